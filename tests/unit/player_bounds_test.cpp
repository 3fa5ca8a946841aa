// What keeps a movie from holding the saver: the clock that ends a frame's work early, the
// drawing budget, and the memory budget that the script heap is charged to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player_Fixtures.h"
#include "player_Scripts.h"
#include "player/core/Limits.h"
#include "player/core/WorkClock.h"

using namespace player;
using namespace playertest;
using namespace swfwriter;

namespace {

// A clock the test moves, and input that waits when it says so; how often input was asked.
struct CFakeShell {
    uint64_t nNowMs = 1000;
    bool bInput = false;
    int nAsked = 0;
    void Attach(CWorkClock& clock) {
        clock.Set([this] { return nNowMs; }, [this] { ++nAsked; return bInput; });
    }
};

TEST(WorkClockTest, EndsWorkPastItsBoundOrPastTheYieldWhileInputWaits) {
    struct {
        uint64_t nSpentMs;
        bool bInput;
        bool bOverdue;
    } const cases[] = {
        {0, false, false},
        {SCRIPT_WORK_MS - 1, false, false},
        {SCRIPT_WORK_MS, false, true},
        {YIELD_TO_INPUT_MS - 1, true, false},  // a frame of ordinary length is never cut short
        {YIELD_TO_INPUT_MS + INPUT_POLL_MS, true, true},
        {YIELD_TO_INPUT_MS + INPUT_POLL_MS, false, false},
    };
    for (const auto& c : cases) {
        CWorkClock clock;
        CFakeShell shell;
        shell.Attach(clock);
        clock.Begin(SCRIPT_WORK_MS);
        shell.nNowMs += c.nSpentMs;
        shell.bInput = c.bInput;
        EXPECT_EQ(c.bOverdue, clock.Overdue()) << c.nSpentMs << " ms, input " << c.bInput;
    }
}

TEST(WorkClockTest, AsksForInputAtMostEveryPollIntervalAndStaysStoppedUntilTheNextWork) {
    CWorkClock clock;
    CFakeShell shell;
    shell.Attach(clock);
    clock.Begin(SCRIPT_WORK_MS);
    shell.nNowMs += YIELD_TO_INPUT_MS + INPUT_POLL_MS;
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(clock.Overdue());
    EXPECT_EQ(1, shell.nAsked);
    shell.bInput = true;
    EXPECT_FALSE(clock.Overdue());
    shell.nNowMs += INPUT_POLL_MS;
    EXPECT_TRUE(clock.Overdue());
    shell.bInput = false;
    EXPECT_TRUE(clock.Overdue()) << "work once stopped stays stopped";
    clock.Begin(SCRIPT_WORK_MS);
    EXPECT_FALSE(clock.Overdue());
    EXPECT_FALSE(CWorkClock().Overdue()) << "without a clock nothing is timed";
}

// Frame 1 counts in n as long as it is let; frame 2 traces how far it came.
std::vector<uint8_t> CountingMovie() {
    CSwfWriter w(100, 100, 30, 8);
    w.DoAction(CActionWriter().Asm(R"(
        push "n", 0
        setvariable
      loop:
        push "n", "n"
        getvariable
        increment
        setvariable
        jump loop
    )"));
    w.ShowFrame();
    w.DoAction(CActionWriter().Asm(T("n") + "stop"));
    w.ShowFrame();
    return w.Finish();
}

double CountReached(CPlayer& p, const std::vector<uint8_t>& movie) {
    std::string out;
    TraceInto(p, out);
    p.Load(movie.data(), movie.size());
    p.BeginWork();
    p.Advance();
    return std::stod(out);
}

TEST(WorkClockTest, AScriptPastItsTimeStopsWhereItStandsAndTheNextFrameRuns) {
    const std::vector<uint8_t> movie = CountingMovie();
    CPlayer untimed;
    const double nBudgeted = CountReached(untimed, movie);
    EXPECT_GT(nBudgeted, 100000) << "without a clock the step budget ends the loop";

    // Every look at the clock finds a tenth of a second gone: the loop ends after ten looks.
    CPlayer timed;
    uint64_t nNowMs = 0;
    timed.SetWorkClock([&] { return nNowMs += 100; }, [] { return false; });
    const double nTimed = CountReached(timed, movie);
    EXPECT_LT(nTimed, nBudgeted / 4);
    EXPECT_GT(nTimed, 0);
}

// nLayers full-stage rectangles, alternately red and green, the last on top.
std::vector<uint8_t> LayersMovie(int nLayers) {
    CSwfWriter w(1000, 1000, 30, 8);
    CShapeBuilder red, green;
    red.Rect(0, 0, 20000, 20000, red.AddFill(CFillW::SolidColor(Rgb(255, 0, 0))));
    green.Rect(0, 0, 20000, 20000, green.AddFill(CFillW::SolidColor(Rgb(0, 255, 0))));
    const uint16_t ids[2] = {w.DefineShape(red, 1), w.DefineShape(green, 1)};
    for (int i = 0; i < nLayers; ++i) w.Place(uint16_t(i + 1), ids[i % 2], CMatrixW());
    w.ShowFrame();
    return w.Finish();
}

TEST(DrawingBudgetTest, AFrameBeyondItsDrawingShowsTheLayersDrawnUntilThen) {
    // A thousand-pixel square is a million units a layer.
    const int nFit = int(MAX_DRAW_WORK / 1000000) / 2;
    const int nTooMany = int(MAX_DRAW_WORK / 1000000) + 50;
    for (int nLayers : {nFit, nTooMany}) {
        CPlayer p;
        const std::vector<uint8_t> movie = LayersMovie(nLayers | 1);  // odd: red on top
        p.Load(movie.data(), movie.size());
        const CImage img = Render(p, 1000, 1000);
        const bool bCut = nLayers == nTooMany;
        EXPECT_EQ(bCut, p.LastFrameCut()) << nLayers;
        if (!bCut) EXPECT_EQ(255, img.Color(500, 500).r) << nLayers;
        // Some layer was drawn either way: the stage is not left at its background.
        EXPECT_EQ(255, img.Color(500, 500).r + img.Color(500, 500).g) << nLayers;
    }
}

// Frame 1 makes a string of 64 KiB once; frame 2 adds 100 copies of it to an array (6.4 MiB)
// after tracing the array's length. The movie loops.
std::vector<uint8_t> HoardingMovie() {
    CSwfWriter w(100, 100, 30, 8);
    w.DoAction(CActionWriter().Asm(R"(
        push "a"
        getvariable
        if done
        push "s", "xxxxxxxxxxxxxxxx"
        setvariable
        push 0
        storeregister 0
        pop
      grow:
        push "s", "s"
        getvariable
        push "s"
        getvariable
        add2
        setvariable
        push r:0
        increment
        storeregister 0
        push 12
        less2
        if grow
        push "a", 0
        initarray
        setvariable
      done:
    )"));
    w.ShowFrame();
    w.DoAction(CActionWriter().Asm(R"(
        push "a"
        getvariable
        push "length"
        getmember
        trace
        push 0
        storeregister 0
        pop
      more:
        push "s"
        getvariable
        push r:0
        add2
        push 1, "a"
        getvariable
        push "push"
        callmethod
        pop
        push r:0
        increment
        storeregister 0
        push 100
        less2
        if more
    )"));
    w.ShowFrame();
    return w.Finish();
}

// The array's length each time frame 2 began.
std::vector<int> HoardedLengths(CPlayer& p, int nFrames) {
    std::string out;
    TraceInto(p, out);
    const std::vector<uint8_t> movie = HoardingMovie();
    p.Load(movie.data(), movie.size());
    for (int i = 0; i < nFrames; ++i) p.Advance();
    std::vector<int> lengths;
    for (size_t b = 0, e; (e = out.find('\n', b)) != std::string::npos; b = e + 1)
        lengths.push_back(std::stoi(out.substr(b, e - b)));
    return lengths;
}

TEST(MemoryBudgetTest, TheScriptHeapIsChargedAndAScriptPastTheBudgetStopsWhileThePlayerRunsOn) {
    CPlayer whole;
    const std::vector<int> grown = HoardedLengths(whole, 14);
    ASSERT_EQ(7u, grown.size());
    EXPECT_EQ(600, grown.back());
    EXPECT_GT(whole.Memory().Used(), size_t(600) << 16) << "the strings the array holds are charged";

    // With 24 MiB the array stops growing short of 400 strings, each frame's script stops
    // there, and the frames go on.
    CPlayer held;
    const size_t nLimit = size_t(24) << 20;
    held.SetMemoryLimit(nLimit);
    const std::vector<int> capped = HoardedLengths(held, 14);
    ASSERT_EQ(7u, capped.size()) << "the movie stopped";
    EXPECT_LT(capped.back(), 400);
    EXPECT_LE(capped.back() - capped[capped.size() - 2], 1) << "it still grows";
    EXPECT_LE(held.Memory().Used(), nLimit);
}

}  // namespace
