// A URL movie from a server that is slow, stalls or breaks off, with no Flash control installed:
// the start-up waits for the movie's first bytes, and our player for the whole movie, while the
// saver goes on handling input; the first bytes have a deadline of their own.
#include "MovieHarness.h"

#include "ColourFramesMovie.h"
#include "movie/MovieStartup.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace e2e;

namespace {

const char kMovieFirst[] = "Folgendes konnte nicht gefunden werden:";
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr char kArgs[] = "--scale-mode 2 --key-mode 0 --mouse-ends-saver 0 --url ";

// One red frame: small enough to trickle in within a few seconds.
const std::vector<uint8_t>& RedMovie()
{
    static const std::vector<uint8_t> movie = BuildColourFramesMovie(32, 24, 12, {0xFF0000});
    return movie;
}

COLORREF CentrePixel()
{
    return ScreenPixel(::GetSystemMetrics(SM_CXSCREEN) / 2, ::GetSystemMetrics(SM_CYSCREEN) / 2);
}

struct NetRun {
    Process process;
    HWND hWnd = nullptr;

    bool Start(const std::string& scr)
    {
        if (scr.empty() || !process.Start(scr, "/s"))
            return false;
        hWnd = WaitForTopWindow(process.Pid(), 15000);
        return hWnd != nullptr;
    }
    HWND Player() const { return ::FindWindowExA(hWnd, nullptr, "VfPlayerControl", nullptr); }
    // Presses a key and gives how long the saver took to end after it, or ~0 when it did not
    // end cleanly.
    ULONGLONG MsToEndOnKey(WORD vk)
    {
        const ULONGLONG start = ::GetTickCount64();
        if (!PressKeyIn(hWnd, vk))
            return ~0ull;
        DWORD code = 1;
        if (!process.WaitExit(10000, &code) || code != 0)
            return ~0ull;
        return ::GetTickCount64() - start;
    }
};

class MovieNetworkTest : public ::testing::Test {
protected:
    // No Flash control: our player plays, and fetches the movie itself.
    void SetUp() override { FlashDoubleRegistration::Remove(); }
};

}  // namespace

TEST_F(MovieNetworkTest, KeyEndsTheSaverAtOnceWhileTheMovieIsStillComing)
{
    const struct {
        const char* name;
        HttpTestServer::Mode mode;
    } cases[] = {
        // A byte every 200 ms: the movie would take about 20 s to come whole.
        {"trickle", HttpTestServer::Mode::Trickle},
        {"stall", HttpTestServer::Mode::StallAfterHeaders},
    };
    for (const auto& c : cases) {
        // The start-up's first bytes come at once; only the player's fetch meets the slow server.
        HttpTestServer server(c.mode, RedMovie(), 1, 200);
        ASSERT_TRUE(server.Ok()) << c.name;
        const std::string dir = FreshDir(std::string("net_key_") + c.name);
        NetRun run;
        ASSERT_TRUE(run.Start(MakeSaver(dir, "Slow", kArgs + server.Url("/slow.swf"), {}))) << c.name;
        // The player is in place and its fetch is under way: the headers have gone out, and for
        // the trickle the first bytes of the body.
        ASSERT_TRUE(WaitUntil(
            [&] {
                return run.Player() && server.Connections() >= 2 &&
                       (c.mode == HttpTestServer::Mode::Trickle ? server.BodyBytesSent() >= 2
                                                                : server.Answered() >= 2);
            },
            20000))
            << c.name;
        const ULONGLONG ms = run.MsToEndOnKey('Q');
        std::printf("[ %s ] saver ended %llu ms after the key, %zu of %zu bytes sent\n", c.name, ms,
                    server.BodyBytesSent(), RedMovie().size());
        EXPECT_LT(ms, 3000u) << c.name;
        EXPECT_LT(server.BodyBytesSent(), RedMovie().size()) << c.name << ": the movie was still coming";
    }
}

TEST_F(MovieNetworkTest, TrickledMoviePlaysOnceItIsComplete)
{
    // Every fetch trickles, the start-up's 32 bytes as well: well within its deadline.
    HttpTestServer server(HttpTestServer::Mode::Trickle, RedMovie(), 0, 20);
    ASSERT_TRUE(server.Ok());
    const std::string dir = FreshDir("net_trickle_plays");
    NetRun run;
    ASSERT_TRUE(run.Start(MakeSaver(dir, "Slow", kArgs + server.Url("/red.swf"), {})));
    EXPECT_TRUE(WaitUntil([] { return CentrePixel() == kRed; }, 30000));
    SaveScreenshot("net_trickle_plays", run.hWnd);
    EXPECT_EQ(RedMovie().size(), server.BodyBytesSent());
    EXPECT_EQ(2, server.Connections());
    EXPECT_NE(~0ull, run.MsToEndOnKey('Q'));
}

TEST_F(MovieNetworkTest, MovieBrokenOffHalfWayLeavesTheStageBlack)
{
    HttpTestServer server(HttpTestServer::Mode::BreakOff, RedMovie(), 1);
    ASSERT_TRUE(server.Ok());
    const std::string dir = FreshDir("net_breakoff");
    NetRun run;
    ASSERT_TRUE(run.Start(MakeSaver(dir, "Broken", kArgs + server.Url("/broken.swf"), {})));
    ASSERT_TRUE(WaitUntil([&] { return run.Player() && server.Answered() >= 2; }, 20000));
    // Half a movie is no movie: it never shows, and the saver goes on.
    EXPECT_FALSE(WaitUntil([] { return CentrePixel() == kRed; }, 2000));
    EXPECT_EQ(RGB(0, 0, 0), CentrePixel());
    SaveScreenshot("net_breakoff", run.hWnd);
    EXPECT_TRUE(run.process.Running());
    EXPECT_NE(~0ull, run.MsToEndOnKey('Q'));
}

// The start-up's first bytes from a server that sends its headers, then a byte every half second:
// the 32 bytes would take 16 s, far past their deadline, so the start-up is still waiting for
// them when the input comes, about a second into the body.
TEST_F(MovieNetworkTest, InputEndsTheSaverAtOnceWhileTheFirstBytesAreStillComing)
{
    // A user sees the saver end within 200 ms. The margin is five times that, for Wine on a
    // shared machine, and still well below the 4 to 5 s that the rest of the deadline would have
    // held the input back.
    const ULONGLONG kEndMarginMs = 1000;
    enum class Input { Key, Mouse, ParentGone };
    const struct {
        const char* name;
        Input input;
    } cases[] = {
        {"key", Input::Key},
        {"mouse", Input::Mouse},  // 200 pixels, far past the threshold
        {"preview", Input::ParentGone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTestServer server(HttpTestServer::Mode::Trickle, SwfMovie(550, 400), 0, 500);
        ASSERT_TRUE(server.Ok());
        const std::string dir = FreshDir(std::string("net_head_input_") + c.name);
        const std::string scr = MakeSaver(dir, "Slow", kArgs + server.Url("/a.swf"), {});
        ASSERT_FALSE(scr.empty());
        ASSERT_TRUE(MoveCursorTo(500, 400));
        Process process;
        HWND hWnd = nullptr;
        HWND hParent = nullptr;
        if (c.input == Input::ParentGone) {
            // The Display control panel's preview: a small window of another process.
            hParent = ::CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 600, 100, 152, 112,
                                        nullptr, nullptr, nullptr, nullptr);
            ASSERT_NE(nullptr, hParent);
            ASSERT_TRUE(process.Start(scr, "/p " + std::to_string(reinterpret_cast<INT_PTR>(hParent))));
            ASSERT_TRUE(WaitUntil([&] { return (hWnd = ::GetWindow(hParent, GW_CHILD)) && ::IsWindowVisible(hWnd); },
                                  15000));
        } else {
            ASSERT_TRUE(process.Start(scr, "/s"));
            ASSERT_NE(nullptr, hWnd = WaitForTopWindow(process.Pid(), 15000));
            ASSERT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == hWnd; }, INPUT_READY_TIMEOUT));
        }
        ASSERT_TRUE(WaitUntil([&] { return server.BodyBytesSent() >= 2; }, 15000));
        // The window paints meanwhile, black, and starts no second start-up. A window that
        // handled nothing until the deadline would not paint within the two seconds allowed.
        ::InvalidateRect(hWnd, nullptr, TRUE);
        EXPECT_TRUE(WaitPainted(hWnd, 2000));

        const std::size_t nBytesAtInput = server.BodyBytesSent();
        const ULONGLONG start = ::GetTickCount64();
        switch (c.input) {
        case Input::Key:
            ASSERT_TRUE(PressKeyIn(hWnd, 'Q'));
            break;
        case Input::Mouse:
            ASSERT_TRUE(MoveCursorTo(700, 600));
            break;
        case Input::ParentGone:
            ASSERT_TRUE(::DestroyWindow(hParent));
            break;
        }
        DWORD code = 1;
        const bool bEnded = process.WaitExit(10000, &code);
        const ULONGLONG ms = ::GetTickCount64() - start;
        std::printf("[ %s ] saver ended %llu ms after the input, which came after %zu of %u first bytes\n", c.name,
                    ms, nBytesAtInput, unsigned(SwfMovie(550, 400).size()));
        ASSERT_TRUE(bEnded);
        EXPECT_EQ(0u, code);
        EXPECT_LT(ms, kEndMarginMs);
        EXPECT_LT(server.BodyBytesSent(), SwfMovie(550, 400).size()) << "the first bytes were still coming";
        EXPECT_EQ(1, server.Connections()) << "one start-up, one fetch";
    }
}

TEST_F(MovieNetworkTest, FirstBytesTooSlowOrUnreachableShowTheNoticeWithinTheDeadline)
{
    const struct {
        const char* name;
        HttpTestServer::Mode mode;
        const char* url;  // empty: the server's
        DWORD gapMs;
    } cases[] = {
        // Headers, then a byte every two and a half seconds: 32 bytes would take 80 s.
        {"slow", HttpTestServer::Mode::Trickle, "", 2500},
        // Headers, then nothing: the read fails by its time-out, which is a failed open too.
        {"stall", HttpTestServer::Mode::StallAfterHeaders, "", 0},
        // A name that no resolver knows.
        {"unknownhost", HttpTestServer::Mode::Silent, "http://vfsaver-test.invalid/a.swf", 0},
        // No server at all: the connection is refused.
        {"refused", HttpTestServer::Mode::Silent, "http://127.0.0.1:1/a.swf", 0},
    };
    for (const auto& c : cases) {
        HttpTestServer server(c.mode, SwfMovie(550, 400), 0, c.gapMs);
        ASSERT_TRUE(server.Ok()) << c.name;
        const std::string dir = FreshDir(std::string("net_head_") + c.name);
        const std::string url = *c.url ? std::string(c.url) : server.Url("/a.swf");
        NetRun run;
        ASSERT_TRUE(run.Start(MakeSaver(dir, "Slow", kArgs + url, {}))) << c.name;
        const ULONGLONG start = ::GetTickCount64();
        const RECT rc = ExpectedNoticeRect(NoticeTextSize(kMovieFirst, url), 0);
        // The deadline, and as much again for a busy machine and the look at the screen.
        EXPECT_TRUE(WaitUntil([&] { return WhiteOnlyInside(rc); }, 2 * URL_HEAD_DEADLINE_MS)) << c.name;
        std::printf("[ %s ] notice %llu ms after the window appeared\n", c.name, ::GetTickCount64() - start);
        SaveScreenshot(std::string("net_head_") + c.name, run.hWnd);
        EXPECT_EQ(nullptr, run.Player()) << c.name;
        EXPECT_NE(~0ull, run.MsToEndOnKey('Q')) << c.name;
    }
}
