// Which player plays the movie: the Flash control registered on the machine, or our own in its
// place where that control cannot play. The stand-in control is registered under the Flash
// class id in two builds (a version without the end-of-life block and one with it) and told how
// to behave; the movie's one frame has a colour of its own, the stand-in paints another.
#include "ColourFramesMovie.h"
#include "flashdouble/FlashDouble.h"
#include "MovieHarness.h"
#include "movie/FlashChoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace e2e;

namespace {

const COLORREF MOVIE_COLOUR = RGB(0x30, 0xB0, 0x60);
const DWORD START_TIMEOUT = 15000;

// Sets the stand-in's mode for the savers this process starts, and takes it back.
class DoubleMode {
public:
    explicit DoubleMode(const char* mode) { ::SetEnvironmentVariableA(FLASHDOUBLE_MODE_ENV, *mode ? mode : nullptr); }
    ~DoubleMode() { ::SetEnvironmentVariableA(FLASHDOUBLE_MODE_ENV, nullptr); }
};

std::string ChoiceSaver(const std::string& dir)
{
    const std::uint32_t rgb =
        (GetRValue(MOVIE_COLOUR) << 16) | (GetGValue(MOVIE_COLOUR) << 8) | GetBValue(MOVIE_COLOUR);
    return MakeSaver(dir, "Choice", "--scale-mode 0 --size-percent 100 --mouse-ends-saver 0",
                     BuildColourFramesMovie(400, 300, 12, {rgb}));
}

COLORREF CentrePixel()
{
    return ScreenPixel(::GetSystemMetrics(SM_CXSCREEN) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2);
}

bool OurPlayerIn(HWND hWndSaver)
{
    return ::FindWindowExA(hWndSaver, nullptr, "VfPlayerControl", nullptr) != nullptr;
}

bool Has(const std::vector<std::string>& lines, const std::string& prefix)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

struct SaverRun {
    Process process;
    HWND hWnd = nullptr;

    bool Start(const std::string& scr)
    {
        if (scr.empty() || !process.Start(scr, "/s"))
            return false;
        hWnd = WaitForTopWindow(process.Pid(), START_TIMEOUT);
        return hWnd != nullptr;
    }
    bool EndsOnKey()
    {
        DWORD code = 1;
        return PressKeyIn(hWnd, VK_ESCAPE) && process.WaitExit(10000, &code) && code == 0;
    }
};

class PlayerChoice : public ::testing::Test {
protected:
    void SetUp() override { FlashDoubleRegistration::Remove(); }
    void TearDown() override { FlashDoubleRegistration::Remove(); }
};

}  // namespace

TEST_F(PlayerChoice, OurPlayerTakesThePlaceOfAFlashControlThatCannotPlay)
{
    const struct {
        const char* name;
        const char* dll;
        const char* mode;
        std::vector<const char*> logged;      // lines the stand-in must have written
        std::vector<const char*> notLogged;   // and must not
    } cases[] = {
        // Never asked: the version says it refuses, so nothing of it is loaded.
        {"refusing_build", "flashdouble_eol.dll", "", {}, {"ambient", "create", "put"}},
        // Asked, then released: no window came of in-place activation.
        {"no_activation", "flashdouble.dll", "noactivate", {"activation refused", "released"}, {"create", "put"}},
        // Hosted, handed the movie, found to have loaded nothing and replaced.
        {"loaded_nothing", "flashdouble.dll", "nothing", {"create", "put dispid=102", "close", "destroyed deactivated=1", "released"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlashDoubleRegistration reg(c.dll);
        ASSERT_TRUE(reg.Ok());
        DoubleMode mode(c.mode);
        const std::string dir = FreshDir(std::string("choice_") + c.name);
        FlashLog log(dir);
        SaverRun run;
        ASSERT_TRUE(run.Start(ChoiceSaver(dir)));
        // The replacement waits a few seconds before it looks at what the control has loaded.
        EXPECT_TRUE(WaitUntil([&] { return CentrePixel() == MOVIE_COLOUR; }, START_TIMEOUT + 5000));
        EXPECT_TRUE(OurPlayerIn(run.hWnd));
        SaveScreenshot(std::string("choice_") + c.name);
        EXPECT_TRUE(run.EndsOnKey());
        const std::vector<std::string> lines = log.Lines();
        for (const char* line : c.logged)
            EXPECT_TRUE(Has(lines, line)) << line;
        for (const char* line : c.notLogged)
            EXPECT_FALSE(Has(lines, line)) << line;
    }
}

// A control that says it is loading and never has a frame: our player takes its place at the
// first look when the movie is a file; a movie from a server is given the long grace.
TEST_F(PlayerChoice, AControlStillLoadingAFileIsReplacedAtTheFirstLook)
{
    FlashDoubleRegistration reg;
    ASSERT_TRUE(reg.Ok());
    DoubleMode mode("loading");
    HttpTestServer server(HttpTestServer::Mode::Movie, SwfMovie(400, 300));
    ASSERT_TRUE(server.Ok());
    const struct {
        const char* name;
        bool bUrl;
    } cases[] = {
        {"file", false},
        {"url", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = FreshDir(std::string("choice_loading_") + c.name);
        FlashLog log(dir);
        SaverRun run;
        ASSERT_TRUE(run.Start(c.bUrl ? MakeSaver(dir, "Choice", "--mouse-ends-saver 0 --url " + server.Url("/a.swf"), {})
                                     : ChoiceSaver(dir)));
        // The loop flag is the hand-over's last put.
        ASSERT_TRUE(log.WaitForLine("put dispid=106", START_TIMEOUT));
        const ULONGLONG handedOver = ::GetTickCount64();
        if (c.bUrl) {
            EXPECT_FALSE(WaitUntil([&] { return OurPlayerIn(run.hWnd); }, HOSTED_CHECK_MS + 3000));
            EXPECT_FALSE(Has(log.Lines(), "close"));
        } else {
            // The first look comes HOSTED_CHECK_MS after the hand-over. The margin allows a busy
            // machine four seconds more, and stays far below the FLASH_LOADING_GRACE_MS that a
            // movie from a server is given.
            const bool bReplaced = WaitUntil([&] { return OurPlayerIn(run.hWnd); }, HOSTED_CHECK_MS + 4000);
            std::printf("[ %s ] our player %s %llu ms after the hand-over\n", c.name,
                        bReplaced ? "took the control's place" : "was still not in place",
                        ::GetTickCount64() - handedOver);
            EXPECT_TRUE(bReplaced);
            EXPECT_TRUE(WaitUntil([&] { return CentrePixel() == MOVIE_COLOUR; }, START_TIMEOUT));
            EXPECT_TRUE(Has(log.Lines(), "close"));
        }
        EXPECT_TRUE(run.EndsOnKey());
    }
}

TEST_F(PlayerChoice, AFlashControlThatPlaysIsKept)
{
    FlashDoubleRegistration reg;
    ASSERT_TRUE(reg.Ok());
    const std::string dir = FreshDir("choice_plays");
    FlashLog log(dir);
    SaverRun run;
    ASSERT_TRUE(run.Start(ChoiceSaver(dir)));
    ASSERT_TRUE(WaitUntil([&] { return CentrePixel() == FLASHDOUBLE_COLOUR; }, START_TIMEOUT));
    // Well past the look at what it has loaded: it is still the one that shows.
    EXPECT_FALSE(WaitUntil([&] { return OurPlayerIn(run.hWnd) || CentrePixel() != FLASHDOUBLE_COLOUR; },
                           HOSTED_CHECK_MS + 3000));
    EXPECT_FALSE(Has(log.Lines(), "close"));
    EXPECT_TRUE(run.EndsOnKey());
}

// What a full ActiveX control asks of its container, and how it is let go when the saver ends.
TEST_F(PlayerChoice, AHostedControlFindsAFullContainerAndIsClosedBeforeItsWindowGoes)
{
    FlashDoubleRegistration reg;
    ASSERT_TRUE(reg.Ok());
    const std::string dir = FreshDir("choice_container");
    FlashLog log(dir);
    SaverRun run;
    ASSERT_TRUE(run.Start(ChoiceSaver(dir)));
    std::string ambient, ui;
    ASSERT_TRUE(log.WaitForLine("ambient ", START_TIMEOUT, &ambient));
    ASSERT_TRUE(log.WaitForLine("uiactivate ", START_TIMEOUT, &ui));
    EXPECT_EQ(0u, ambient.find("ambient usermode=-1 backcolor=0x000000 forecolor=0xFFFFFF font=")) << ambient;
    EXPECT_EQ(std::string::npos, ambient.find("font=none")) << ambient;
    EXPECT_EQ(std::string::npos, ambient.find("locale=-1")) << ambient;
    EXPECT_EQ("uiactivate ui=0x00000000 border-request=0x00000000 border-set=0x00000000 focus=0x00000000", ui);
    EXPECT_TRUE(run.EndsOnKey());

    // Deactivated and closed while its window still existed, and every reference the saver took
    // given back.
    const std::vector<std::string> lines = log.Lines();
    const auto at = [&](const char* prefix) {
        return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    ASSERT_NE(lines.end(), at("close"));
    ASSERT_NE(lines.end(), at("destroyed "));
    ASSERT_NE(lines.end(), at("released"));
    EXPECT_EQ("destroyed deactivated=1", *at("destroyed "));
    EXPECT_LT(at("close"), at("released"));
    EXPECT_LT(at("destroyed "), at("released"));
}
