// Clips and text fields found by instance name: among many of the same name the lowest depth
// answers, whatever made, renamed, moved or removed them, and names compare without case
// before SWF 7. Each case runs frame scripts in a small movie and compares what they trace.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "player/core/Player.h"
#include "player_Fixtures.h"
#include "player_Scripts.h"

using namespace player;
using namespace swfwriter;
using namespace playertest;

namespace {

// _root.createEmptyMovieClip(name, depth), and the same for a text field (10 x 10 pixels)
// given text.
std::string Clip(const std::string& name, int nDepth) {
    return Do("_root", "createEmptyMovieClip", {"\"" + name + "\"", std::to_string(nDepth)});
}
std::string Field(const std::string& name, int nDepth, const std::string& text) {
    return Do("_root", "createTextField", {"\"" + name + "\"", std::to_string(nDepth), "0", "0", "10", "10"}) +
           Set(name + ".text", "\"" + text + "\"");
}
// trace(path.getDepth())
std::string TraceDepth(const std::string& path) { return TraceCall(path, "getDepth"); }

// A stage (SWF nVersion) with the sprite "box" exported under its name and placed as "mc" on
// the first depth; its frames run the scripts, the last one stopping. What they trace, frame
// by frame.
std::string RunFrames(const std::vector<std::string>& frames, uint8_t nVersion = 8) {
    CSwfWriter w(100, 100, 10, nVersion);
    PlaceBox(w, 200);
    ScriptFrames(w, frames);
    CPlayer p;
    std::string out;
    TraceInto(p, out);
    Load(p, w);
    for (size_t i = 1; i < frames.size(); ++i) p.Advance();
    return out;
}

struct CCase {
    const char* name;
    std::string script;
    const char* expected;
};

}  // namespace

TEST(PlayerClipNames, TheLowestDepthOfANameAnswers) {
    // Two thousand clips named "a", made from the highest depth down.
    const std::string many = Repeat(2000, "push 2000, r:1\nsubtract\npush \"a\", 2, \"_root\"\ngetvariable\n"
                                          "push \"createEmptyMovieClip\"\ncallmethod\npop\n");
    const CCase cases[] = {
        {"among many", many + TraceDepth("a"), "1\n"},
        {"the lowest removed", many + Do("a", "removeMovieClip") + TraceDepth("a") + Do("a", "removeMovieClip") +
                                   TraceDepth("a"),
         "2\n3\n"},
        {"one made below", many + Clip("a", 0) + TraceDepth("a"), "0\n"},
        {"one made in the lowest's place", many + Clip("a", 1) + TraceDepth("a") + TraceCall("_root", "getNextHighestDepth"),
         "1\n2001\n"},
        {"renamed to and from a name", Clip("a", 5) + Clip("a", 7) + Set("mc._name", "\"a\"") + TraceDepth("a") +
                                           Set("a._name", "\"mc\"") + TraceDepth("a") + TraceDepth("mc"),
         "-16383\n5\n-16383\n"},
        {"a name given up", Clip("a", 5) + Set("a._name", "\"b\"") + T("a") + TraceDepth("b"),
         "undefined\n5\n"},
        {"swapped above another", Clip("a", 5) + Clip("a", 7) + Do("a", "swapDepths", {"9"}) + TraceDepth("a") +
                                      Do("a", "swapDepths", {"3"}) + TraceDepth("a"),
         "7\n3\n"},
        {"swapped with one of another name", Clip("a", 5) + Clip("b", 7) + Do("a", "swapDepths", {"@b"}) +
                                                 TraceDepth("a") + TraceDepth("b"),
         "7\n5\n"},
        {"duplicated and attached below", Clip("a", 5) + Do("mc", "duplicateMovieClip", {"\"a\"", "3"}) +
                                              TraceDepth("a") + Do("_root", "attachMovie", {"\"box\"", "\"a\"", "2"}) +
                                              TraceDepth("a") + Call("a", "getBounds") + TraceMember("xMax"),
         "3\n2\n10\n"},
        {"a clip made where a field of its name stood", Field("a", 5, "x") + Clip("a", 5) + TraceDepth("a") + T("a.text"),
         "5\nundefined\n"},
        {"fields", Field("t", 5, "five") + Field("t", 3, "three") + T("t.text") + Do("t", "removeTextField") +
                       T("t.text"),
         "three\nfive\n"},
    };
    for (const CCase& c : cases) EXPECT_EQ(RunFrames({c.script}), c.expected) << c.name;
}

TEST(PlayerClipNames, NamesCompareWithoutCaseBeforeVersion7) {
    // A clip made under one name and looked for under another: before version 7 the ASCII
    // letters' case does not count, and nothing else is folded.
    const struct {
        const char* made;
        const char* looked;
        bool bFoldedAlike;
    } cases[] = {
        {"Ab", "ab", true},
        {"Ab", "AB", true},
        {"MixedCaseName", "mixedcasename", true},
        {"A@Z[A@Z[x", "a@z[a@z[X", true},
        {"A@Z[A@Z[x", "a`z{a`z{x", false},
        {"\xC3\x84" "b", "\xC3\xA4" "b", false},
    };
    for (const auto& c : cases) {
        const std::string script = Clip(c.made, 5) + "push 0, \"_root\"\ngetvariable\npush \"" + c.looked +
                                   "\"\ngetmember\npush \"getDepth\"\ncallmethod\ntrace\n";
        EXPECT_EQ(RunFrames({script}, 6), c.bFoldedAlike ? "5\n" : "undefined\n") << c.looked;
        EXPECT_EQ(RunFrames({script}, 7), std::string(c.made) == c.looked ? "5\n" : "undefined\n") << c.looked;
    }
    // Fields too; and of names that differ in case only, the lower answers without case, each
    // its own with it.
    const std::string fields = Field("Tx", 6, "text") + T("tx.text") + T("TX.text") + T("Tx.text");
    EXPECT_EQ(RunFrames({fields}, 6), "text\ntext\ntext\n");
    EXPECT_EQ(RunFrames({fields}, 7), "undefined\nundefined\ntext\n");
    const std::string two = Clip("ab", 5) + Clip("AB", 3) + TraceDepth("ab") + TraceDepth("AB") +
                            Set("AB._name", "\"x\"") + TraceDepth("AB");
    EXPECT_EQ(RunFrames({two}, 6), "3\n3\n5\n");
    EXPECT_EQ(RunFrames({two}, 7), "5\n3\nundefined\n");
}

TEST(PlayerClipNames, TheTimelineKeepsItsNamesRightWhenItGoesBack) {
    // Frame 1 places a sprite named "t" at depth 2, frame 2 another one named "u" in its place;
    // going back to frame 1 puts "t" back.
    CSwfWriter w(100, 100, 10, 8);
    CPlaceW t, u;
    t.depth = u.depth = 2;
    t.id = DefineRectSprite(w, 0, 0, 200, 200, Rgb(255, 0, 0));
    t.name = "t";
    u.id = DefineRectSprite(w, 0, 0, 100, 100, Rgb(0, 0, 255));
    u.name = "u";
    w.Place(t);
    w.DoAction(CActionWriter().Asm(T("t._name") + T("u._name")));
    w.ShowFrame();
    w.Remove(2);
    w.Place(u);
    w.DoAction(CActionWriter().Asm(T("t._name") + T("u._name") + "push 1\ngotoframe2\n"));
    w.ShowFrame();
    CPlayer p;
    std::string out;
    TraceInto(p, out);
    Load(p, w);
    p.Advance();
    EXPECT_EQ(out, "t\nundefined\nundefined\nu\nt\nundefined\n");
}

TEST(PlayerClipNames, AMovieLoadedIntoAClipTakesItsChildrensPlace) {
    // "holder" has a child "old"; the movie loaded into it places "inner".
    CSwfWriter part(50, 50, 10, 8);
    CPlaceW inner;
    inner.id = DefineRectSprite(part, 0, 0, 100, 100, Rgb(0, 0, 255));
    inner.name = "inner";
    part.Place(inner);
    part.ShowFrame();
    const std::vector<uint8_t> partBytes = part.Finish(false);
    const std::string script = Do("_root", "createEmptyMovieClip", {"\"holder\"", "5"}) +
                               Do("holder", "createEmptyMovieClip", {"\"old\"", "1"}) + T("holder.old._name") +
                               Do("holder", "loadMovie", {"\"part.swf\""});
    CSwfWriter w(100, 100, 10, 8);
    w.DoAction(CActionWriter().Asm(script));
    w.ShowFrame();
    w.DoAction(CActionWriter().Asm(T("holder.old") + T("holder.inner._name") + "stop\n"));
    w.ShowFrame();
    CPlayer p;
    std::string out;
    TraceInto(p, out);
    p.SetFileSource([&](const std::string& name, size_t, std::vector<uint8_t>& bytes) {
        bytes = partBytes;
        return name == "part.swf";
    });
    Load(p, w);
    p.Advance();
    EXPECT_EQ(out, "old\nundefined\ninner\n");
}
