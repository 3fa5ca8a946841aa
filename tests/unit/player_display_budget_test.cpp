// What the display costs a movie's scripts: clips and fields made, bounds and hit tests taken
// by the ten thousand are paid from the frame's steps, so that a script that goes on without
// end stops at its budget; and what clips and fields hold is paid from the memory budget, past
// which they are not made and names and texts are not taken, the player running on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "player/core/Player.h"
#include "player_Fixtures.h"
#include "player_Scripts.h"

using namespace player;
using namespace swfwriter;
using namespace playertest;

namespace {

// s = a string of 2^20 characters.
const std::string kMegaString =
    "push \"s\", \"x\"\nsetvariable\n" +
    Repeat(20, "push \"s\", \"s\"\ngetvariable\npush \"s\"\ngetvariable\nadd2\nsetvariable\n");

// A 200 x 100 stage (SWF 8) with the sprite "box" (a 10 x 10 pixel square) exported under its
// name and placed as "mc"; "star", a sprite whose one shape is a star of 20,000 edges around
// (100, 50); "long", a sprite of 20,000 frames, its box a twip further on each, stopped; a
// frame for each script, the last one stopping.
struct CTestMovie {
    CSwfWriter w{200, 100, 10, 8};
    explicit CTestMovie(const std::vector<std::string>& frames) {
        const uint16_t box = PlaceBox(w, 200);
        constexpr int EDGES = 20000;
        std::vector<std::pair<int32_t, int32_t>> points;
        for (int i = 0; i < EDGES; ++i) {
            const double a = 2 * 3.141592653589793 * i / EDGES, r = i % 2 ? 900 : 1000;
            points.emplace_back(int32_t(2000 + r * std::cos(a)), int32_t(1000 + r * std::sin(a)));
        }
        CShapeBuilder star;
        star.Polygon(points, star.AddFill(CFillW::SolidColor(Rgb(0, 0, 255))));
        CTimelineWriter sprite;
        sprite.Place(1, w.DefineShape(star, 3), CMatrixW());
        sprite.ShowFrame();
        CPlaceW pl;
        pl.depth = 2;
        pl.id = w.DefineSprite(sprite);
        pl.name = "star";
        w.Place(pl);
        CTimelineWriter moving;
        moving.Place(1, box, CMatrixW());
        moving.DoAction(CActionWriter().Asm("stop\n"));
        for (int i = 1; i < 20000; ++i) {
            moving.ShowFrame();
            moving.Move(1, CMatrixW::Translate(i, 0));
        }
        moving.ShowFrame();
        pl.depth = 3;
        pl.id = w.DefineSprite(moving);
        pl.name = "long";
        w.Place(pl);
        ScriptFrames(w, frames);
    }
};

struct CRun {
    CPlayer player;
    std::vector<std::string> lines;
    explicit CRun(CSwfWriter& w) {
        player.SetTraceSink([this](const std::string& s) { lines.push_back(s); });
        Load(player, w);
    }
    std::string Last() const { return lines.empty() ? std::string() : lines.back(); }
};

}  // namespace

TEST(PlayerDisplayBudget, ScriptsThatMakeOrMeasureWithoutEndStopAtTheirBudget) {
    // Each script repeats its work 100,000 times in one frame, counting in n, and traces
    // "done" at the end; the next frame traces n. However cheap each time is, the frame's
    // steps run out first; but a movie can still do a good deal in one frame.
    const std::string fourThousandBoxes =
        Repeat(4000, "push r:1, \"b\", r:1\nadd2\npush \"box\", 3, \"_root\"\ngetvariable\n"
                     "push \"attachMovie\"\ncallmethod\npop\n");
    const struct {
        const char* name;
        std::string setup;
        std::string work;
        int nAtLeast;
        int nBelow = 100000;
    } cases[] = {
        {"empty clips", "", "push r:1, \"e\", r:1\nadd2\npush 2, \"_root\"\ngetvariable\npush \"createEmptyMovieClip\"\ncallmethod\npop\n",
         1000},
        {"text fields", "", "push 10, 10, 0, 0, r:1, \"t\", r:1\nadd2\npush 6, \"_root\"\ngetvariable\n"
                            "push \"createTextField\"\ncallmethod\npop\n",
         1000},
        {"attached clips", "", "push r:1, \"a\", r:1\nadd2\npush \"box\", 3, \"_root\"\ngetvariable\n"
                               "push \"attachMovie\"\ncallmethod\npop\n",
         1000},
        {"duplicates", "", "push r:1, \"d\", r:1\nadd2\npush 2, \"mc\"\ngetvariable\npush \"duplicateMovieClip\"\n"
                           "callmethod\npop\n",
         1000},
        {"bounds of four thousand clips", fourThousandBoxes,
         "push 0, \"_root\"\ngetvariable\npush \"getBounds\"\ncallmethod\npop\n", 10},
        {"the width of four thousand clips", fourThousandBoxes, "push \"_root._width\"\ngetvariable\npop\n", 10},
        {"hit tests against a star of 20,000 edges", "",
         "push true, 50, 100, 3, \"star\"\ngetvariable\npush \"hitTest\"\ncallmethod\npop\n", 50},
        {"depths swapped by a clip named with 2^20 characters",
         kMegaString + "push \"c\", 1, \"s\"\ngetvariable\npush 2, \"_root\"\ngetvariable\n"
                       "push \"createEmptyMovieClip\"\ncallmethod\nsetvariable\n",
         "push r:1, 1, \"c\"\ngetvariable\npush \"swapDepths\"\ncallmethod\npop\n", 1},
        // Going back replays the commands of 20,000 frames each time: a frame's steps pay for
        // a few hundred of them, fewer than the thousand that the gotos' own price allows.
        {"a sprite of 20,000 frames sent to its end and one back", "",
         "push 20000, 1, \"long\"\ngetvariable\npush \"gotoAndStop\"\ncallmethod\npop\n"
         "push 19999, 1, \"long\"\ngetvariable\npush \"gotoAndStop\"\ncallmethod\npop\n",
         1, 600},
    };
    for (const auto& c : cases) {
        CTestMovie m({c.setup + Set("n", "0"), Repeat(100000, c.work + Count("n")) + Trace("done"), T("n")});
        CRun run(m.w);
        run.player.Advance();
        EXPECT_EQ(run.Last(), "") << c.name;  // not "done"
        run.player.Advance();
        const int n = std::atoi(run.Last().c_str());
        EXPECT_GE(n, c.nAtLeast) << c.name;
        EXPECT_LT(n, c.nBelow) << c.name;
    }
}

TEST(PlayerDisplayBudget, WhatTheMemoryBudgetCannotHoldIsNotMadeAndThePlayerRunsOn) {
    // Frames 2 to 46 make clips named with a string of 2^20 characters, as many as their steps
    // allow, counting those made and those that were not; frame 47 tries to rename mc and to
    // give the field f such a string; frame 48 removes twenty of the clips, and frame 49 tries
    // the text again.
    const std::string make = "push \"k\"\ngetvariable\npush \"s\"\ngetvariable\npush 2, \"_root\"\ngetvariable\n"
                             "push \"createEmptyMovieClip\"\ncallmethod\npush undefined\nequals2\nif failed\n" +
                             Count("made") + "jump next\nfailed:\n" + Count("failed") + "next:\n" + Count("k");
    std::vector<std::string> frames = {kMegaString + Set("made", "0") + Set("failed", "0") + Set("k", "1") +
                                       Do("_root", "createTextField", {"\"f\"", "0", "0", "0", "100", "20"})};
    for (int i = 0; i < 45; ++i) frames.push_back(Repeat(15, make));
    frames.push_back(T("made") + T("failed") + SetFrom("mc._name", "s") +
                     "push \"mc._name\"\ngetvariable\npush \"length\"\ngetmember\ntrace\n" + SetFrom("f.text", "s") +
                     T("f.length"));
    frames.push_back(Repeat(20, "push 0, r:1, 1\nadd2\npush 1, \"_root\"\ngetvariable\npush \"getInstanceAtDepth\"\n"
                                "callmethod\npush \"removeMovieClip\"\ncallmethod\npop\n"));
    frames.push_back(SetFrom("f.text", "s") + T("f.length"));
    CTestMovie m(frames);
    CRun run(m.w);
    for (size_t i = 1; i + 2 < frames.size(); ++i) {
        run.player.Advance();
        EXPECT_LE(run.player.Memory().Used(), run.player.Memory().Limit());
    }
    ASSERT_EQ(run.lines.size(), 4u);
    // Each clip holds its name, a MiB: the budget holds a little under 512 of them.
    const int nMade = std::atoi(run.lines[0].c_str());
    EXPECT_GT(nMade, 400);
    EXPECT_LT(nMade, 512);
    EXPECT_GT(std::atoi(run.lines[1].c_str()), 0);
    EXPECT_EQ(run.lines[2], "2");
    EXPECT_EQ(run.lines[3], "0");
    run.player.Advance();
    run.player.Advance();
    EXPECT_EQ(run.Last(), "1048576");
    EXPECT_LE(run.player.Memory().Used(), run.player.Memory().Limit());
}

TEST(PlayerDisplayBudget, AFieldKeepsLittleMoreThanItsTextAndShowsItsLongLineAsScrolled) {
    // A field of one line, 100 pixels wide, with 65,536 characters: a space (3 pixels wide at
    // 12 pixels without a font) and an "a" (none) in turn, scrolled to its end. A click in its
    // middle puts the caret among the last characters.
    const std::string text =
        Set("t", "\" a\"") + Repeat(15, "push \"t\", \"t\"\ngetvariable\npush \"t\"\ngetvariable\nadd2\nsetvariable\n");
    CTestMovie m({text + Do("_root", "createTextField", {"\"f\"", "10", "0", "0", "100", "20"}) + SetFrom("f.text", "t") +
                  SetFrom("f.hscroll", "f.maxhscroll") + T("f.length"),
              TraceCall("Selection", "getCaretIndex")});
    CRun run(m.w);
    EXPECT_EQ(run.Last(), "65536");
    // What the same movie holds without the field: its own data and the script's string.
    CTestMovie bare({text + T("t.length"), Trace("0")});
    CRun bareRun(bare.w);
    const size_t nField = run.player.Memory().Used() - bareRun.player.Memory().Used();
    // What the field keeps is its text, a character, its format and the script's byte each,
    // and little of its layout beyond what shows.
    EXPECT_GT(nField, 65536 * (4 + 4 + 1));
    EXPECT_LT(nField, 65536 * (4 + 4 + 1) + 64 * 1024);
    run.player.MouseMove(50, 10);
    run.player.MouseButton(true);
    run.player.MouseButton(false);
    run.player.Advance();
    const int nCaret = std::atoi(run.Last().c_str());
    EXPECT_GT(nCaret, 65536 - 40);
    EXPECT_LT(nCaret, 65536);
}
