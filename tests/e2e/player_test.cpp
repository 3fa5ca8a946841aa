// The saver on a machine without Flash Player: no control is registered under the Flash class
// id, so the start-up hosts our own player, and the movie plays on screen: frames, and movies
// driven by their scripts (a clock turned to the machine's time, keys the movie keeps).
#include "MovieHarness.h"

#include "ColourFramesMovie.h"
#include "DemoMovie.h"
#include "SwfWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace e2e;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
// Four frames a second: slow enough that a poll of the screen sees every one of them.
const std::vector<uint8_t>& RgbMovie()
{
    static const std::vector<uint8_t> movie = BuildColourFramesMovie(64, 48, 4, {0xFF0000, 0x00FF00, 0x0000FF});
    return movie;
}

struct PlayerRun {
    Process process;
    HWND hWnd = nullptr;

    bool Start(const std::string& scr)
    {
        if (scr.empty() || !process.Start(scr, "/s"))
            return false;
        hWnd = WaitForTopWindow(process.Pid(), 15000);
        return hWnd != nullptr;
    }
    bool EndsOnKeys(std::initializer_list<WORD> keys)
    {
        if (!PressKeysIn(hWnd, keys))
            return false;
        DWORD code = 1;
        return process.WaitExit(10000, &code) && code == 0;
    }
    HWND Control() const { return ::FindWindowExA(hWnd, nullptr, "VfPlayerControl", nullptr); }
};

// The screen's centre, where every placement puts the movie.
COLORREF CentrePixel()
{
    return ScreenPixel(::GetSystemMetrics(SM_CXSCREEN) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2);
}

// A coarse picture of the whole screen: enough to tell one frame of the demo from the next.
std::vector<COLORREF> ScreenSample()
{
    std::vector<COLORREF> sample;
    const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
    for (int y = h / 16; y < h; y += h / 8)
        for (int x = w / 32; x < w; x += w / 16)
            sample.push_back(ScreenPixel(x, y));
    return sample;
}

ULONGLONG CpuMsOf(DWORD pid)
{
    HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    FILETIME created, exited, kernel, user;
    ULONGLONG ms = 0;
    if (h && ::GetProcessTimes(h, &created, &exited, &kernel, &user))
        ms = ((ULONGLONG(kernel.dwHighDateTime) << 32 | kernel.dwLowDateTime) +
              (ULONGLONG(user.dwHighDateTime) << 32 | user.dwLowDateTime)) / 10000;
    if (h)
        ::CloseHandle(h);
    return ms;
}

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override { FlashDoubleRegistration::Remove(); }
};

}  // namespace

TEST_F(PlayerTest, DemoSaverPlaysFramesThatChangeOnScreen)
{
    const std::string dir = FreshDir("player_demo");
    // Uncompressed: the start-up reads the frame size from the first bytes as they are stored.
    const std::string scr = MakeSaver(dir, "Demo", "--scale-mode 2 --loop 1 --key-mode 1 --mouse-ends-saver 0",
                                      swfwriter::BuildDemoMovie(false));
    PlayerRun run;
    ASSERT_TRUE(run.Start(scr));
    // The start-up's last step gives the focus to the control; by then it has its id.
    const DWORD tid = ::GetWindowThreadProcessId(run.hWnd, nullptr);
    auto focus = [tid] {
        GUITHREADINFO gui{};
        gui.cbSize = sizeof gui;
        return ::GetGUIThreadInfo(tid, &gui) ? gui.hwndFocus : nullptr;
    };
    ASSERT_TRUE(WaitUntil([&] { return run.Control() && focus() == run.Control(); }, 15000))
        << "our player was not hosted, or has no focus";
    EXPECT_EQ(123, ::GetDlgCtrlID(run.Control()));

    const RECT all{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    const int total = (all.right - all.left) * (all.bottom - all.top);
    ASSERT_TRUE(WaitUntil([&] { return CountPixels(all, RGB(0, 0, 0)) < total / 2; }, 10000)) << "the stage is drawn";
    SaveScreenshot("player_demo_1");
    const std::vector<COLORREF> first = ScreenSample();
    EXPECT_TRUE(WaitUntil([&] { return ScreenSample() != first; }, 5000)) << "the picture does not move";
    SaveScreenshot("player_demo_2");
    std::vector<COLORREF> seen = ScreenSample();
    EXPECT_TRUE(WaitUntil([&] { return ScreenSample() != seen; }, 5000)) << "it moved once and stopped";
    EXPECT_TRUE(run.EndsOnKeys({'Q'}));
}

TEST_F(PlayerTest, WithoutLoopTheLastFrameStaysAndWithLoopTheFirstComesBack)
{
    for (int nLoop : {0, 1}) {
        const std::string dir = FreshDir("player_loop" + std::to_string(nLoop));
        const std::string scr = MakeSaver(
            dir, "Rgb", "--scale-mode 2 --key-mode 1 --mouse-ends-saver 0 --loop " + std::to_string(nLoop), RgbMovie());
        PlayerRun run;
        ASSERT_TRUE(run.Start(scr)) << nLoop;
        ASSERT_TRUE(WaitUntil([] { return CentrePixel() == kGreen; }, 15000)) << nLoop;
        ASSERT_TRUE(WaitUntil([] { return CentrePixel() == kBlue; }, 5000)) << nLoop;
        const ULONGLONG cpuAtEnd = CpuMsOf(run.process.Pid());
        const ULONGLONG tickAtEnd = ::GetTickCount64();
        // Three frame periods after the last frame: a loop would have shown the first again.
        const bool bRedAgain = WaitUntil([] { return CentrePixel() == kRed; }, 750);
        EXPECT_EQ(nLoop != 0, bRedAgain) << nLoop;
        if (!nLoop) {
            std::printf("[ stopped movie ] saver CPU %llu ms in %llu ms\n", CpuMsOf(run.process.Pid()) - cpuAtEnd,
                        ::GetTickCount64() - tickAtEnd);
            EXPECT_EQ(kBlue, CentrePixel());
        }
        SaveScreenshot("player_loop" + std::to_string(nLoop));
        EXPECT_TRUE(run.EndsOnKeys({VK_ESCAPE})) << nLoop;
    }
}

TEST_F(PlayerTest, MovieFromUrlIsFetchedWholeAndPlays)
{
    HttpTestServer server(HttpTestServer::Mode::Movie, RgbMovie());
    ASSERT_TRUE(server.Ok());
    const std::string dir = FreshDir("player_url");
    const std::string scr =
        MakeSaver(dir, "Net", "--scale-mode 2 --loop 1 --key-mode 1 --url " + server.Url("/rgb.swf"), {});
    PlayerRun run;
    ASSERT_TRUE(run.Start(scr));
    EXPECT_TRUE(WaitUntil([] { return CentrePixel() == kGreen; }, 20000));
    EXPECT_TRUE(WaitUntil([] { return CentrePixel() == kBlue; }, 5000));
    // The start-up's 32 bytes, then the player's whole movie: both as the same product.
    EXPECT_EQ((std::vector<std::string>{"Kestrune Product", "Kestrune Product"}), server.Agents());
    EXPECT_TRUE(run.EndsOnKeys({'Q'}));
}

TEST_F(PlayerTest, KeysOverThePlayerFollowTheRoutingRules)
{
    const struct {
        const char* name;
        const char* args;
        std::initializer_list<WORD> kept;  // pressed one by one; the saver must go on
        std::initializer_list<WORD> ends;  // pressed together; the saver must end
    } cases[] = {
        {"mode2_c", "--key-mode 2 --keys ab", {'A', 'B', VK_RIGHT}, {'C'}},
        {"mode2_esc", "--key-mode 2 --keys ab", {'A'}, {VK_ESCAPE}},
        {"mode1_alt", "--key-mode 1", {VK_SPACE, VK_F1}, {VK_MENU, 'Z'}},
    };
    for (const auto& c : cases) {
        const std::string dir = FreshDir(std::string("player_keys_") + c.name);
        const std::string scr =
            MakeSaver(dir, "Keys", std::string("--scale-mode 2 --loop 1 --mouse-ends-saver 0 ") + c.args, RgbMovie());
        PlayerRun run;
        ASSERT_TRUE(run.Start(scr)) << c.name;
        ASSERT_TRUE(WaitUntil([] { return CentrePixel() == kGreen; }, 15000)) << c.name;
        for (WORD vk : c.kept)
            ASSERT_TRUE(PressKeyIn(run.hWnd, vk)) << c.name;
        // The movie keeps these keys: the saver is still there a while after the last one.
        EXPECT_FALSE(run.process.WaitExit(1000)) << c.name;
        EXPECT_TRUE(run.EndsOnKeys(c.ends)) << c.name;
    }
}

namespace {

using namespace swfwriter;

constexpr int kClockSize = 200;  // stage pixels, the clock's centre in the middle
constexpr int kMinuteLength = 90, kHourLength = 50;

// A sprite of one rectangle (twips from its origin).
uint16_t RectSprite(CSwfWriter& w, int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColorW colour)
{
    CShapeBuilder s;
    s.Rect(x0, y0, x1, y1, s.AddFill(CFillW::SolidColor(colour)));
    CTimelineWriter sprite;
    sprite.Place(1, w.DefineShape(s, 1), CMatrixW());
    sprite.ShowFrame();
    return w.DefineSprite(sprite);
}

// Every frame: d = new Date(); minute._rotation = d.getMinutes() * 6 + d.getSeconds() / 10;
// hour._rotation = d.getHours() % 12 * 30 + d.getMinutes() / 2.
std::vector<uint8_t> ClockMovie()
{
    CSwfWriter w(kClockSize, kClockSize, 10, 8);
    w.SetBackground({255, 255, 255, 255});
    const struct {
        const char* name;
        int length;
        CColorW colour;
        uint16_t depth;
    } hands[] = {{"hour", kHourLength, {0, 0, 255, 255}, 1}, {"minute", kMinuteLength, {255, 0, 0, 255}, 2}};
    for (const auto& h : hands) {
        CPlaceW p;
        p.depth = h.depth;
        // Pointing up from the sprite's origin, so that _rotation turns it as a clock's hand turns.
        p.id = RectSprite(w, -60, -h.length * 20, 60, 0, h.colour);
        p.name = h.name;
        p.hasMatrix = true;
        p.matrix = CMatrixW::Translate(kClockSize * 10, kClockSize * 10);
        w.Place(p);
    }
    w.DoAction(CActionWriter().Asm(R"(
        push "_root"
        getvariable
        push "onEnterFrame"
        function () tickEnd
          push 0, "Date"
          newobject
          storeregister 1
          pop
          push "minute"
          getvariable
          push "_rotation", 0, r:1, "getMinutes"
          callmethod
          push 6
          multiply
          push 0, r:1, "getSeconds"
          callmethod
          push 10
          divide
          add2
          setmember
          push "hour"
          getvariable
          push "_rotation", 0, r:1, "getHours"
          callmethod
          push 12
          modulo
          push 30
          multiply
          push 0, r:1, "getMinutes"
          callmethod
          push 2
          divide
          add2
          setmember
        tickEnd:
        setmember
        stop
    )"));
    w.ShowFrame();
    return w.Finish();
}

// A red panel over the whole stage; a Key listener turns it green for A and blue for any
// other key it hears.
std::vector<uint8_t> KeyPanelMovie()
{
    CSwfWriter w(64, 48, 10, 8);
    CPlaceW p;
    p.id = RectSprite(w, 0, 0, 64 * 20, 48 * 20, {255, 0, 0, 255});
    p.name = "panel";
    w.Place(p);
    w.DoAction(CActionWriter().Asm(R"(
        push "l", 0
        initobject
        setvariable
        push "l"
        getvariable
        push "onKeyDown"
        function () keyEnd
          push "panel"
          getvariable
          push 1, "Color"
          newobject
          storeregister 1
          pop
          push 0, "Key"
          getvariable
          push "getCode"
          callmethod
          push 65
          equals2
          if isA
          push 255
          jump setIt
          isA:
          push 65280
          setIt:
          push 1, r:1, "setRGB"
          callmethod
          pop
        keyEnd:
        setmember
        push "l"
        getvariable
        push 1, "Key"
        getvariable
        push "addListener"
        callmethod
        pop
        stop
    )"));
    w.ShowFrame();
    return w.Finish();
}

// A 60 x 48 stage in thirds: the red clip "b" on the left and the blue clip "n" in the middle
// answer as buttons (onRelease), but "n" has its hand turned off; the green right third is a
// clip without handlers. With bHide the frame's script calls Mouse.hide().
std::vector<uint8_t> ButtonThirdsMovie(bool bHide)
{
    CSwfWriter w(60, 48, 10, 8);
    const struct {
        const char* name;
        CColorW colour;
    } thirds[] = {{"b", {255, 0, 0, 255}}, {"n", {0, 0, 255, 255}}, {"plain", {0, 255, 0, 255}}};
    for (uint16_t i = 0; i < 3; ++i) {
        CPlaceW p;
        p.depth = uint16_t(i + 1);
        p.id = RectSprite(w, i * 20 * 20, 0, (i + 1) * 20 * 20, 48 * 20, thirds[i].colour);
        p.name = thirds[i].name;
        w.Place(p);
    }
    std::string script;
    for (const char* button : {"b", "n"})
        script += std::string("push \"") + button + "\"\ngetvariable\npush \"onRelease\"\nfunction () " + button +
                  "End\n" + button + "End:\nsetmember\n";
    script += R"(
        push "n"
        getvariable
        push "useHandCursor", false
        setmember
    )";
    if (bHide)
        script += R"(
        push 0, "Mouse"
        getvariable
        push "hide"
        callmethod
        pop
    )";
    w.DoAction(CActionWriter().Asm(script + "stop\n"));
    w.ShowFrame();
    return w.Finish();
}

// The cursor the user sees: null when none shows.
HCURSOR ShownCursor()
{
    CURSORINFO ci{};
    ci.cbSize = sizeof ci;
    if (!::GetCursorInfo(&ci) || !(ci.flags & CURSOR_SHOWING))
        return nullptr;
    return ci.hCursor;
}

// Where a stage point of the clock shows on the screen: the stage shown all, centred, in the
// control's rectangle.
POINT ClockPointOnScreen(const RECT& rc, double x, double y)
{
    const double w = rc.right - rc.left, h = rc.bottom - rc.top;
    const double s = std::min(w, h) / kClockSize;
    return {static_cast<LONG>(std::lround(rc.left + (w - kClockSize * s) / 2 + x * s)),
            static_cast<LONG>(std::lround(rc.top + (h - kClockSize * s) / 2 + y * s))};
}

// True when the hand of that length and colour shows at the angle (degrees clockwise from 12)
// three quarters along, and not at the opposite side.
bool HandShows(const RECT& rc, double degrees, int length, COLORREF colour)
{
    const double a = degrees * 3.141592653589793 / 180, r = length * 0.75;
    const POINT on = ClockPointOnScreen(rc, kClockSize / 2 + r * std::sin(a), kClockSize / 2 - r * std::cos(a));
    const POINT off = ClockPointOnScreen(rc, kClockSize / 2 - r * std::sin(a), kClockSize / 2 + r * std::cos(a));
    return ScreenPixel(on.x, on.y) == colour && ScreenPixel(off.x, off.y) != colour;
}

}  // namespace

TEST_F(PlayerTest, ClockHandsShowTheMachinesTime)
{
    const std::string dir = FreshDir("player_clock");
    const std::string scr =
        MakeSaver(dir, "Clock", "--scale-mode 0 --loop 1 --key-mode 1 --mouse-ends-saver 0", ClockMovie());
    PlayerRun run;
    ASSERT_TRUE(run.Start(scr));
    ASSERT_TRUE(WaitUntil([&] { return run.Control() != nullptr; }, 15000)) << "our player was not hosted";
    RECT rc;
    ASSERT_TRUE(::GetWindowRect(run.Control(), &rc));
    // The hands as the machine's clock has them now; a minute may turn while the screen is read.
    auto handsMatchTime = [&] {
        SYSTEMTIME t;
        ::GetLocalTime(&t);
        const double minute = t.wMinute * 6 + t.wSecond / 10.0;
        const double hour = (t.wHour % 12) * 30 + t.wMinute / 2.0;
        // Where the hands cross, the minute hand lies over the hour hand.
        const double apart = std::fabs(std::remainder(minute - hour, 360.0));
        return HandShows(rc, minute, kMinuteLength, kRed) &&
               (apart < 30 || HandShows(rc, hour, kHourLength, kBlue));
    };
    EXPECT_TRUE(WaitUntil(handsMatchTime, 15000)) << "the hands do not show the time";
    SaveScreenshot("player_clock");
    ASSERT_TRUE(PressKeyIn(run.hWnd, VK_ESCAPE));
    DWORD code = 1;
    EXPECT_TRUE(run.process.WaitExit(10000, &code) && code == 0);
}

TEST_F(PlayerTest, KeyModeTwoGivesTheMovieItsKeysAndEndsOnOthers)
{
    const std::string dir = FreshDir("player_key_panel");
    const std::string scr = MakeSaver(dir, "Keys", "--scale-mode 2 --loop 1 --key-mode 2 --keys ab --mouse-ends-saver 0",
                                      KeyPanelMovie());
    PlayerRun run;
    ASSERT_TRUE(run.Start(scr));
    ASSERT_TRUE(WaitUntil([] { return CentrePixel() == kRed; }, 15000)) << "the movie does not show";
    // A and the arrows are the movie's: it hears them and the saver goes on.
    ASSERT_TRUE(PressKeyIn(run.hWnd, 'A'));
    EXPECT_TRUE(WaitUntil([] { return CentrePixel() == kGreen; }, 5000)) << "the movie did not hear A";
    ASSERT_TRUE(PressKeyIn(run.hWnd, VK_RIGHT));
    EXPECT_TRUE(WaitUntil([] { return CentrePixel() == kBlue; }, 5000)) << "the movie did not hear the arrow";
    EXPECT_FALSE(run.process.WaitExit(500));
    // C is not among the keys the movie keeps: the saver ends.
    ASSERT_TRUE(PressKeyIn(run.hWnd, 'C'));
    DWORD code = 1;
    EXPECT_TRUE(run.process.WaitExit(10000, &code) && code == 0);
}

TEST_F(PlayerTest, ThePointerIsTheHandOverAButtonAndGoesWhenTheMovieHidesIt)
{
    // The movie has the mouse and fills the screen, stretched, in thirds. Another process's
    // cursor handles cannot be looked into here (nor compared with this one's IDC_HAND, which
    // Wine loads per process): the hand shows as the one cursor of the three places that
    // differs, and the arrow as the same cursor over a button without the hand and over a
    // plain clip.
    const int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
    const POINT hand{cx / 6, cy / 2}, noHand{cx / 2, cy / 2}, plain{cx * 5 / 6, cy / 2};
    for (bool bHide : {false, true}) {
        const std::string name = bHide ? "player_cursor_hidden" : "player_cursor";
        const std::string scr = MakeSaver(FreshDir(name), "Pointer",
                                          "--scale-mode 2 --loop 1 --key-mode 1 --mouse-ends-saver 0",
                                          ButtonThirdsMovie(bHide));
        PlayerRun run;
        ASSERT_TRUE(run.Start(scr)) << name;
        ASSERT_TRUE(WaitUntil([&] { return ScreenPixel(plain.x, plain.y) == kGreen; }, 15000)) << name;
        // The cursor each place shows once the system has moved it there and asked again. Wine
        // may hear of an earlier move late and carry the cursor back: it is moved again then.
        // Under load the player's window now and then hears of the move into a button only
        // after the system asked it for the cursor, and shows the hand at the next move: the
        // pointer is nudged by a pixel within the place, as a hand on the mouse would.
        auto cursorAt = [](POINT pt, HCURSOR hOther) {
            HCURSOR h = nullptr;
            DWORD dwMoved = ::GetTickCount();
            bool bNudged = false;
            WaitUntil(
                [&] {
                    POINT now{};
                    if (::GetTickCount() - dwMoved > 1000) {
                        bNudged = !bNudged;
                        MoveCursorTo(pt.x + (bNudged ? 1 : 0), pt.y);
                        dwMoved = ::GetTickCount();
                    } else if (!::GetCursorPos(&now) || now.x != pt.x + (bNudged ? 1 : 0) || now.y != pt.y) {
                        MoveCursorTo(pt.x + (bNudged ? 1 : 0), pt.y);
                    }
                    return (h = ShownCursor()) != hOther;
                },
                5000);
            return h;
        };
        const HCURSOR hPlain = cursorAt(plain, nullptr);
        const HCURSOR hHand = cursorAt(hand, hPlain);
        const HCURSOR hNoHand = cursorAt(noHand, hHand);
        if (bHide) {
            EXPECT_EQ(nullptr, hPlain) << "Mouse.hide leaves a cursor";
            EXPECT_EQ(nullptr, hHand);
            EXPECT_EQ(nullptr, hNoHand);
        } else {
            EXPECT_NE(nullptr, hPlain) << "the movie has the mouse: the cursor shows";
            EXPECT_NE(hPlain, hHand) << "the button shows the arrow";
            EXPECT_NE(nullptr, hHand);
            EXPECT_EQ(hPlain, hNoHand) << "useHandCursor false shows the arrow";
        }
        SaveScreenshot(name, run.hWnd);
        EXPECT_TRUE(run.EndsOnKeys({VK_ESCAPE})) << name;
    }
}

// A movie that spends every frame calling a function as often as its scripts are let, red on
// its first frame and blue on its second: without a bound of its own each frame would run
// until the step budget ran out, and the key that should end the saver would wait for it.
std::vector<uint8_t> BusyMovie()
{
    CSwfWriter w(64, 48, 30, 8);
    const uint16_t red = RectSprite(w, 0, 0, 64 * 20, 48 * 20, {255, 0, 0, 255});
    const uint16_t blue = RectSprite(w, 0, 0, 64 * 20, 48 * 20, {0, 0, 255, 255});
    const std::string busy = R"(
        function work(x) workEnd
          push "y", "x"
          getvariable
          definelocal
          push "y"
          getvariable
          return
        workEnd:
        loop:
          push 1, 1, "work"
          callfunction
          pop
          jump loop
    )";
    for (uint16_t id : {red, blue}) {
        w.Remove(1);
        CPlaceW p;
        p.id = id;
        w.Place(p);
        w.DoAction(CActionWriter().Asm(busy));
        w.ShowFrame();
    }
    return w.Finish();
}

TEST_F(PlayerTest, AKeyEndsTheSaverAtOnceWhileEveryFrameOfTheMovieRunsLong)
{
    const std::string dir = FreshDir("player_busy");
    const std::string scr = MakeSaver(dir, "Busy", "--scale-mode 2 --loop 1 --key-mode 0 --mouse-ends-saver 1",
                                      BusyMovie());
    PlayerRun run;
    ASSERT_TRUE(run.Start(scr));
    ASSERT_TRUE(WaitUntil([] { return CentrePixel() == kRed || CentrePixel() == kBlue; }, 15000))
        << "the movie does not show";
    // The frames go on, each as long as the saver lets it run.
    ULONGLONG changes[3] = {};
    for (ULONGLONG& at : changes) {
        const COLORREF now = CentrePixel();
        ASSERT_TRUE(WaitUntil([&] { return CentrePixel() != now; }, 15000)) << "the movie's frames do not move on";
        at = ::GetTickCount64();
    }
    std::printf("[ busy movie ] a frame every %llu ms\n", (changes[2] - changes[0]) / 2);
    ASSERT_TRUE(WaitUntil([&] { return ReadyForKeys(run.hWnd); }, INPUT_READY_TIMEOUT));
    const ULONGLONG pressed = ::GetTickCount64();
    ASSERT_TRUE(PressKeyIn(run.hWnd, 'Q'));
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(run.hWnd) || !::IsWindowVisible(run.hWnd); }, 10000));
    const ULONGLONG latency = ::GetTickCount64() - pressed;
    std::printf("[ busy movie ] the saver's window went %llu ms after the key\n", latency);
    // A frame may take a second of script before its time runs out; waiting input cuts it
    // short after a tenth. Twice that and Wine's own delivery of the key still leave room.
    EXPECT_LT(latency, 500u);
    DWORD code = 1;
    EXPECT_TRUE(run.process.WaitExit(10000, &code) && code == 0);
}
