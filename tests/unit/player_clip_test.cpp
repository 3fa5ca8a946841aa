// Movie clips from scripts: their properties, the clips scripts make and arrange, bounds,
// coordinates and hit tests. Each case runs a frame script in a small movie and compares what
// it traces.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "player/core/Player.h"
#include "player_Fixtures.h"
#include "player_Scripts.h"

using namespace player;
using namespace swfwriter;
using namespace playertest;

namespace {

// A 100 x 100 stage (SWF 8) with the sprite "box", a red 20 x 10 pixel rectangle from its
// origin, exported as "box" and placed as "mc" at (100, 60) pixels on depth 1.
struct CBoxMovie {
    CSwfWriter w{200, 100, 10, 8};
    uint16_t box = 0;
    CBoxMovie() {
        box = playertest::DefineRectSprite(w, 0, 0, 400, 200, playertest::Rgb(255, 0, 0));
        w.ExportAssets(box, "box");
        CPlaceW pl;
        pl.id = box;
        pl.name = "mc";
        pl.hasMatrix = true;
        pl.matrix = CMatrixW::Translate(2000, 1200);
        w.Place(pl);
    }
    // Another instance of the box, placed at the origin.
    CPlaceW Box(uint16_t depth, const char* name) const {
        CPlaceW p;
        p.depth = depth;
        p.id = box;
        p.name = name;
        return p;
    }
};

struct CRun {
    CPlayer player;
    std::string out;
    explicit CRun(CSwfWriter& w) {
        player.SetTraceSink([this](const std::string& s) { out += s + "\n"; });
        playertest::Load(player, w);
    }
    // What the next tick traces.
    std::string Next() {
        out.clear();
        player.Advance();
        return out;
    }
};

// The lines a frame script traces in the box movie.
std::string RunInBox(const std::string& script) {
    CBoxMovie m;
    m.w.DoAction(CActionWriter().Asm(script));
    m.w.ShowFrame();
    CRun run(m.w);
    return run.out;
}

struct CCase {
    const char* name;
    std::string script;
    const char* expected;
};

void Check(const std::vector<CCase>& cases) {
    for (const CCase& c : cases) EXPECT_EQ(RunInBox(c.script), c.expected) << c.name;
}

}  // namespace

TEST(PlayerClip, PropertiesReadBackAsTheReferenceStoresThem) {
    Check({
        {"rotation kept within -180..180", Set("mc._rotation", "270") + T("mc._rotation") + Set("mc._rotation", "-190") +
                                               T("mc._rotation"), "-90\n170\n"},
        {"scale and rotation round-trip apart from the matrix",
         Set("mc._rotation", "30") + Set("mc._xscale", "33.3") + Set("mc._yscale", "-50") + T("mc._xscale") +
             T("mc._yscale") + T("mc._rotation"), "33.3\n-50\n30\n"},
        {"scale read from the placed matrix", T("mc._xscale") + T("mc._rotation"), "100\n0\n"},
        {"alpha in 8.8 fixed point", Set("mc._alpha", "33") + T("mc._alpha"), "32.8125\n"},
        {"positions in whole twips", Set("mc._x", "10.08") + T("mc._x") + Set("mc._y", "-0.06") + T("mc._y"),
         "10.05\n-0.05\n"},
        {"size from the bounds", T("mc._width") + T("mc._height"), "20\n10\n"},
        {"setting the width scales", Set("mc._width", "40") + T("mc._xscale") + T("mc._width") + T("mc._height"),
         "200\n40\n10\n"},
        {"size of a turned clip", Set("mc._rotation", "90") + T("mc._width") + T("mc._height"), "10\n20\n"},
        {"the width of a turned clip scales across", Set("mc._rotation", "90") + Set("mc._width", "30") +
                                                        T("mc._yscale") + T("mc._width"), "300\n30\n"},
        {"renaming", Set("mc._name", "\"other\"") + T("other._x") + T("other._name") + T("other._target"),
         "100\nother\n/other\n"},
        {"the player's settings", Set("_quality", "\"low\"") + T("_quality") + T("mc._highquality") +
                                      Set("_highquality", "2") + T("_quality") + Set("_focusrect", "false") +
                                      T("_focusrect") + Set("_soundbuftime", "12") + T("mc._soundbuftime"),
         "LOW\n0\nBEST\nfalse\n12\n"},
        {"the pointer in the clip's coordinates", T("mc._xmouse") + T("mc._ymouse") + T("_xmouse"), "-100\n-60\n0\n"},
        {"paths and levels", T("mc._target") + T("_target") + T("mc._level0") + T("mc._parent") +
                                 T("mc._totalframes") + T("mc._framesloaded") + T("mc._droptarget"),
         "/mc\n/\n_level0\n_level0\n1\n1\n\n"},
        {"by number", "push \"mc\", 10, 200\nsetproperty\npush \"mc\", 10\ngetproperty\ntrace\n"
                      "push \"mc\", 13\ngetproperty\ntrace\n",
         "-160\nmc\n"},
    });
}

TEST(PlayerClip, ScriptsMakeAndArrangeClips) {
    Check({
        {"attachMovie", Call("_root", "attachMovie", {"\"box\"", "\"b1\"", "5"}) + TraceMember("_name") +
                            TraceCall("b1", "getDepth") + T("b1._width") + TraceCall("_root", "getNextHighestDepth"),
         "b1\n5\n20\n6\n"},
        {"attachMovie of a symbol not exported",
         Call("_root", "attachMovie", {"\"none\"", "\"b1\"", "5"}) + "trace\n" + T("b1"), "undefined\nundefined\n"},
        {"createEmptyMovieClip", Call("_root", "createEmptyMovieClip", {"\"e\"", "7"}) + TraceMember("_name") +
                                     T("e._width") + Call("e", "getBounds") + TraceMember("xMin"),
         "e\n0\n6710886.35\n"},
        {"depths", Do("_root", "attachMovie", {"\"box\"", "\"b1\"", "5"}) +
                       Do("_root", "createEmptyMovieClip", {"\"e\"", "7"}) + Call("_root", "getInstanceAtDepth", {"5"}) +
                       TraceMember("_name") + Do("b1", "swapDepths", {"7"}) + TraceCall("b1", "getDepth") +
                       TraceCall("e", "getDepth") + TraceCall("mc", "getDepth") + Do("mc", "swapDepths", {"@e"}) +
                       TraceCall("mc", "getDepth") + TraceCall("e", "getDepth"),
         "b1\n7\n5\n-16383\n5\n-16383\n"},
        {"removeMovieClip leaves the timeline's clips",
         Do("_root", "attachMovie", {"\"box\"", "\"b1\"", "5"}) + Do("b1", "removeMovieClip") + T("b1") +
             Do("mc", "removeMovieClip") + T("mc._name"),
         "undefined\nmc\n"},
        {"bounds in other spaces", Set("mc._xscale", "50") + Call("mc", "getBounds", {"\"_root\""}) +
                                       TraceMember("xMax") + Call("mc", "getBounds") + TraceMember("xMax") +
                                       Call("mc", "getRect", {"\"_root\""}) + TraceMember("yMax"),
         "110\n20\n70\n"},
        {"coordinates", "push \"p\", \"x\", 1, \"y\", 2, 2\ninitobject\nsetvariable\n" +
                            Do("mc", "localToGlobal", {"@p"}) + T("p.x") + T("p.y") + Set("mc._xscale", "200") +
                            Do("mc", "globalToLocal", {"@p"}) + T("p.x") + T("p.y"),
         "101\n62\n0.5\n2\n"},
        {"hit tests", TraceCall("mc", "hitTest", {"105", "65", "true"}) + TraceCall("mc", "hitTest", {"99", "65"}) +
                          TraceCall("mc", "hitTest", {"119", "69", "false"}) +
                          Do("_root", "attachMovie", {"\"box\"", "\"b1\"", "5"}) + TraceCall("mc", "hitTest", {"@b1"}) +
                          Set("b1._x", "110") + Set("b1._y", "65") + TraceCall("mc", "hitTest", {"\"_root.b1\""}),
         "true\nfalse\ntrue\nfalse\ntrue\n"},
        {"what scripts drew is hit", Do("_root", "createEmptyMovieClip", {"\"e\"", "1"}) +
                                         Do("e", "beginFill", {"16711680"}) + Do("e", "moveTo", {"0", "0"}) +
                                         Do("e", "lineTo", {"30", "0"}) + Do("e", "lineTo", {"30", "20"}) +
                                         Do("e", "lineTo", {"0", "20"}) + Do("e", "endFill") +
                                         TraceCall("e", "hitTest", {"10", "10", "true"}) +
                                         TraceCall("e", "hitTest", {"40", "10", "true"}) +
                                         TraceCall("e", "hitTest", {"29", "19"}),
         "true\nfalse\ntrue\n"},
    });
}


TEST(PlayerClip, GetRectLeavesOutTheLinesThatGetBoundsCounts) {
    // A 20 x 10 pixel rectangle with a line 4 pixels wide, in DefineShape and DefineShape4; an
    // arch whose control point lies twice as high as the curve reaches; and a drawn corner
    // with a line 10 pixels wide.
    CSwfWriter w(100, 100, 10, 8);
    CShapeBuilder framed;
    CLineW line;
    line.width = 80;
    framed.Rect(0, 0, 400, 200, framed.AddFill(CFillW::SolidColor(Rgb(255, 0, 0))), framed.AddLine(line));
    CShapeBuilder arch;
    arch.SetStyle(0, arch.AddFill(CFillW::SolidColor(Rgb(0, 0, 255))), 0);
    arch.MoveTo(0, 0);
    arch.CurveTo(200, 400, 400, 0);
    arch.LineTo(0, 0);
    const std::pair<const char*, uint16_t> shapes[] = {
        {"s1", w.DefineShape(framed, 1)}, {"s4", w.DefineShape(framed, 4)}, {"arch", w.DefineShape(arch, 3)}};
    uint16_t depth = 1;
    for (const auto& [name, id] : shapes) {
        CTimelineWriter t;
        t.Place(1, id, CMatrixW());
        t.ShowFrame();
        CPlaceW pl;
        pl.depth = depth++;
        pl.id = w.DefineSprite(t);
        pl.name = name;
        w.Place(pl);
    }
    std::string script = Do("_root", "createEmptyMovieClip", {"\"d\"", "10"}) + Do("d", "lineStyle", {"10"}) +
                         Do("d", "moveTo", {"0", "0"}) + Do("d", "lineTo", {"30", "0"}) + Do("d", "lineTo", {"30", "20"});
    for (const char* name : {"s1", "s4", "arch", "d"})
        for (const char* method : {"getBounds", "getRect"})
            script += Call(name, method) + "push \"yMax\"\ngetmember\n" + Call(name, method) +
                      "push \"xMin\"\ngetmember\nsubtract\ntrace\n";
    w.DoAction(CActionWriter().Asm(script));
    w.ShowFrame();
    CRun run(w);
    // yMax - xMin of each, getBounds then getRect: the bounds reach half the line further out,
    // and the arch's stored bounds its control point.
    EXPECT_EQ(run.out, "14\n10\n14\n10\n20\n10\n30\n20\n");
}

namespace {

// The placement, named, of a new sprite of one frame with that frame script.
CPlaceW ScriptedSprite(CSwfWriter& w, const char* name, const std::string& script) {
    CTimelineWriter sprite;
    sprite.DoAction(CActionWriter().Asm(script));
    sprite.ShowFrame();
    CPlaceW pl;
    pl.id = w.DefineSprite(sprite);
    pl.name = name;
    return pl;
}

}  // namespace

TEST(PlayerClip, EventsRunInTheReferenceOrder) {
    // "a" is placed on frame 1 with load, enterFrame and unload blocks and a script of its own;
    // the main timeline's frame 3 removes it.
    CSwfWriter w(20, 20, 10, 6);
    CPlaceW pl = ScriptedSprite(w, "a", Trace("a frame"));
    pl.clipActions = {OnClipEvent(0x01, Trace("a load")), OnClipEvent(0x02, Trace("a enter")),
                      OnClipEvent(0x04, Trace("a unload"))};
    w.Place(pl);
    w.DoAction(CActionWriter().Asm(Trace("root 1")));
    w.ShowFrame();
    w.DoAction(CActionWriter().Asm(Trace("root 2")));
    w.ShowFrame();
    w.Remove(1);
    w.DoAction(CActionWriter().Asm(Trace("root 3") + "stop\n"));
    w.ShowFrame();
    CRun run(w);
    EXPECT_EQ(run.out, "root 1\na load\na frame\n");
    EXPECT_EQ(run.Next(), "a enter\nroot 2\n");
    EXPECT_EQ(run.Next(), "a enter\nroot 3\na unload\n");
    EXPECT_EQ(run.Next(), "");
}

TEST(PlayerClip, ClassesTiedToSymbolsAndHandlers) {
    CBoxMovie m;
    m.w.DoAction(CActionWriter().Asm(
        "function Box() ctorEnd\n" + TraceThis("ctor ") + "ctorEnd:\n" +
        "push \"Box\"\ngetvariable\npush \"prototype\", 0, \"MovieClip\"\nnewobject\nsetmember\n" +
        SetFunction("Box.prototype", "onLoad", TraceThis("load ")) +
        SetFunction("Box.prototype", "onUnload", TraceThis("unload ")) +
        SetFunction("Box.prototype", "onEnterFrame", TraceThis("enter ")) +
        Do("Object", "registerClass", {"\"box\"", "@Box"}) + Do("_root", "attachMovie", {"\"box\"", "\"b1\"", "1"}) +
        Trace("attached") + "stop\n"));
    m.w.ShowFrame();
    CRun run(m.w);
    EXPECT_EQ(run.out, "ctor b1\nattached\nload b1\n");
    EXPECT_EQ(run.Next(), "enter b1\n");
}

TEST(PlayerClip, PointerAndKeysReachClipsAndListeners) {
    // mc (100..120, 60..70) answers as a button; the main timeline listens to Mouse and Key,
    // and mc has keyDown and keyPress "a" blocks.
    CBoxMovie m;
    m.w.DoAction(CActionWriter().Asm(
        SetFunction("mc", "onRollOver", Trace("over")) + SetFunction("mc", "onRollOut", Trace("out")) +
        SetFunction("mc", "onPress", Trace("press")) + SetFunction("mc", "onRelease", Trace("release")) +
        SetFunction("mc", "onReleaseOutside", Trace("release outside")) +
        SetFunction("mc", "onDragOut", Trace("drag out")) + SetFunction("mc", "onDragOver", Trace("drag over")) +
        SetFunction("mc", "onMouseDown", Trace("mc down")) +
        "push \"l\", 0\ninitobject\nsetvariable\n" + SetFunction("l", "onMouseDown", Trace("listener down")) +
        SetFunction("l", "onKeyDown", "push 0, \"Key\"\ngetvariable\npush \"getCode\"\ncallmethod\ntrace\n" +
                                          TraceCall("Key", "isDown", {"65"})) +
        Do("Mouse", "addListener", {"@l"}) + Do("Key", "addListener", {"@l"}) + "stop\n"));
    m.w.ShowFrame();
    CRun run(m.w);
    struct CStep {
        std::function<void(CPlayer&)> act;
        const char* expected;
    } steps[] = {
        {[](CPlayer& p) { p.MouseMove(50, 50); }, ""},
        {[](CPlayer& p) { p.MouseMove(105, 65); }, "over\n"},
        {[](CPlayer& p) { p.MouseButton(true); }, "mc down\npress\nlistener down\n"},
        {[](CPlayer& p) { p.MouseMove(150, 90); }, "drag out\n"},
        {[](CPlayer& p) { p.MouseMove(110, 62); }, "drag over\n"},
        {[](CPlayer& p) { p.MouseButton(false); }, "release\n"},
        {[](CPlayer& p) { p.MouseButton(true); }, "mc down\npress\nlistener down\n"},
        {[](CPlayer& p) { p.MouseMove(10, 10); }, "drag out\n"},
        {[](CPlayer& p) { p.MouseButton(false); }, "release outside\n"},
        {[](CPlayer& p) { p.MouseMove(101, 61); }, "over\n"},
        {[](CPlayer& p) { p.MouseMove(1, 1); }, "out\n"},
        {[](CPlayer& p) { p.Key(true, 65, 'a'); }, "65\ntrue\n"},
        {[](CPlayer& p) { p.Key(false, 65, 'a'); }, ""},
    };
    run.out.clear();
    for (const CStep& s : steps) {
        s.act(run.player);
        EXPECT_EQ(run.out, s.expected);
        run.out.clear();
    }
}

TEST(PlayerClip, ClipBlocksHearThePointerAndKeys) {
    CSwfWriter w(20, 20, 10, 6);
    CPlaceW pl;
    pl.id = playertest::DefineRectSprite(w, 0, 0, 20, 20, playertest::Rgb(0, 0, 0));
    pl.clipActions = {OnClipEvent(0x08, Trace("move")), OnClipEvent(0x10 | 0x20, Trace("button")),
                      OnClipEvent(0x40, Trace("key down")), OnClipEvent(0x80, Trace("key up")),
                      OnClipEvent(0x20000, Trace("pressed a"), 'a'), OnClipEvent(0x20000, Trace("left"), 1)};
    w.Place(pl);
    w.ShowFrame();
    CRun run(w);
    run.player.MouseMove(3, 4);
    run.player.MouseButton(true);
    run.player.MouseButton(false);
    run.player.Key(true, 65, 'a');
    run.player.Key(false, 65, 'a');
    run.player.Key(true, 37, 0);
    EXPECT_EQ(run.out, "move\nbutton\nbutton\nkey down\npressed a\nkey up\nkey down\nleft\n");
}

TEST(PlayerClip, DraggingFollowsThePointer) {
    EXPECT_EQ(RunInBox(Do("mc", "startDrag", {"true"}) + T("mc._x") + Do("mc", "stopDrag")), "0\n");
    CBoxMovie m;
    m.w.DoAction(CActionWriter().Asm(Do("mc", "startDrag", {"false", "0", "0", "150", "80"}) + "stop\n"));
    m.w.ShowFrame();
    CRun run(m.w);
    // The clip keeps its distance from where the pointer was, (100, 60), within its rectangle.
    auto red = [&](int x, int y) { return playertest::Render(run.player, 200, 100).Color(x, y).g == 0; };
    run.player.MouseMove(10, 10);
    EXPECT_TRUE(red(115, 75));
    run.player.MouseMove(100, 100);
    EXPECT_TRUE(red(155, 85));
    EXPECT_FALSE(red(115, 75));
    run.player.MouseMove(30, 20);
    EXPECT_TRUE(red(140, 85));
    EXPECT_FALSE(red(155, 85));
}

TEST(PlayerClip, ColorAndMasksChangeWhatShows) {
    // Color turns mc green; a script mask (a clip of the box at 105, 62) shows the full-stage
    // red "big" only where it covers.
    CBoxMovie m;
    CPlaceW big;
    big.depth = 2;
    big.id = playertest::DefineRectSprite(m.w, 0, 0, 4000, 2000, playertest::Rgb(255, 0, 0));
    big.name = "big";
    m.w.Place(big);
    m.w.DoAction(CActionWriter().Asm(
        "push \"c\", \"mc\"\ngetvariable\npush 1, \"Color\"\nnewobject\nsetvariable\n" + Do("c", "setRGB", {"65280"}) +
        TraceCall("c", "getRGB") + Call("c", "getTransform") + TraceMember("gb") +
        Do("_root", "attachMovie", {"\"box\"", "\"hole\"", "5"}) + Set("hole._x", "150") + Set("hole._y", "80") +
        Do("big", "setMask", {"@hole"}) + "stop\n"));
    m.w.ShowFrame();
    CRun run(m.w);
    EXPECT_EQ(run.out, "65280\n255\n");
    const playertest::CImage img = playertest::Render(run.player, 200, 100);
    EXPECT_EQ(img.Color(110, 65), (CColor{0, 255, 0, 255}));    // mc, green, under no mask
    EXPECT_EQ(img.Color(155, 85), (CColor{255, 0, 0, 255}));    // big, through the mask
    EXPECT_EQ(img.Color(50, 30), (CColor{255, 255, 255, 255})); // big, masked away
}

TEST(PlayerClip, TimelineAndScriptClipsShareTheDepths) {
    // Frame 1 places "t" (depth 2); frame 2 removes it. A script attaches "s", and moves "mc"
    // by script. Going back to frame 1 brings "t" back, keeps "s", and mc where the script put it.
    CBoxMovie m;
    m.w.Place(m.Box(2, "t"));
    m.w.DoAction(CActionWriter().Asm(T("t._name") + T("s._name") + T("mc._x")));
    m.w.ShowFrame();
    m.w.Remove(2);
    m.w.DoAction(CActionWriter().Asm(Do("_root", "attachMovie", {"\"box\"", "\"s\"", "3"}) + Set("mc._x", "7") +
                                     T("t._name") + "push 1\ngotoframe2\n"));
    m.w.ShowFrame();
    CRun run(m.w);
    EXPECT_EQ(run.out, "t\nundefined\n100\n");
    EXPECT_EQ(run.Next(), "undefined\nt\ns\n7\n");
}

TEST(PlayerClip, ButtonsAnswerThePointerAndKeys) {
    // A button at (10, 10): red up, green over and blue down squares of 20 pixels, hit by the
    // up square; actions on roll over, release and the key "k" trace on the main timeline.
    for (int version : {1, 2}) {
        CSwfWriter w(60, 40, 10, 6);
        auto square = [&](uint8_t r, uint8_t g, uint8_t b) {
            CShapeBuilder s;
            s.Rect(0, 0, 400, 400, s.AddFill(CFillW::SolidColor(playertest::Rgb(r, g, b))));
            return w.DefineShape(s, 1);
        };
        const uint16_t up = square(255, 0, 0), over = square(0, 255, 0), down = square(0, 0, 255);
        const std::vector<CSwfWriter::CButtonActionW> actions = {
            {0x08, CActionWriter().Asm(Trace("release") + T("_name")).Bytes()},
            {0x01, CActionWriter().Asm(Trace("over")).Bytes()},
            {uint16_t('k' << 9), CActionWriter().Asm(Trace("k")).Bytes()}};
        const uint16_t button = w.DefineButton(
            {{0x09, up, 1, CMatrixW(), CCxformW(), {}}, {0x02, over, 1, CMatrixW(), CCxformW(), {}},
             {0x04, down, 1, CMatrixW(), CCxformW(), {}}},
            version, actions);
        w.Place(1, button, CMatrixW::Translate(200, 200));
        w.ShowFrame();
        CRun run(w);
        auto colour = [&] { return playertest::Render(run.player, 60, 40).Color(20, 20); };
        EXPECT_EQ(colour(), (CColor{255, 0, 0, 255}));
        run.player.MouseMove(15, 15);
        EXPECT_EQ(colour(), (CColor{0, 255, 0, 255}));
        run.player.MouseButton(true);
        EXPECT_EQ(colour(), (CColor{0, 0, 255, 255}));
        run.player.MouseButton(false);
        EXPECT_EQ(colour(), (CColor{0, 255, 0, 255}));
        run.player.MouseMove(45, 35);
        EXPECT_EQ(colour(), (CColor{255, 0, 0, 255}));
        run.player.Key(true, 75, 'k');
        EXPECT_EQ(run.out, version == 1 ? "release\n\n" : "over\nrelease\n\nk\n") << version;
    }
}

TEST(PlayerClip, MenuButtonsHandTheHeldPointerOn) {
    // Two buttons of 20 pixels at (0, 0) and (40, 0), tracked as menus or not, whose actions
    // trace their name and condition: pressed on the first and held, the pointer leaves it and
    // is released over the second.
    for (bool bMenu : {true, false}) {
        CSwfWriter w(100, 40, 10, 6);
        CShapeBuilder s;
        s.Rect(0, 0, 400, 400, s.AddFill(CFillW::SolidColor(playertest::Rgb(255, 0, 0))));
        const uint16_t square = w.DefineShape(s, 1);
        for (uint16_t n : {1, 2}) {
            std::vector<CSwfWriter::CButtonActionW> actions;
            for (uint16_t nCondition = 1; nCondition <= 0x100; nCondition <<= 1)
                actions.push_back({nCondition, CActionWriter().Asm(Trace(std::to_string(n) + " " + std::to_string(nCondition))).Bytes()});
            w.Place(n, w.DefineButton({{0x0F, square, 1, CMatrixW(), CCxformW(), {}}}, 2, actions, bMenu),
                    CMatrixW::Translate((n - 1) * 800, 0));
        }
        w.ShowFrame();
        CRun run(w);
        const std::string expected[] = {"1 1\n", "1 4\n", bMenu ? "1 256\n" : "1 16\n", bMenu ? "2 128\n" : "",
                                        bMenu ? "2 8\n" : "1 64\n2 1\n"};
        const std::function<void()> steps[] = {
            [&] { run.player.MouseMove(10, 10); }, [&] { run.player.MouseButton(true); },
            [&] { run.player.MouseMove(30, 10); }, [&] { run.player.MouseMove(50, 10); },
            [&] { run.player.MouseButton(false); }};
        for (size_t i = 0; i < 5; ++i) {
            run.out.clear();
            steps[i]();
            EXPECT_EQ(run.out, expected[i]) << bMenu << " step " << i;
        }
    }
}

TEST(PlayerClip, TheViewMapsToTheStageAsScriptsSetIt) {
    // A 200 x 100 stage shown all in a 400 x 400 view: twice the size, 100 pixels down.
    CBoxMovie m;
    m.w.DoAction(CActionWriter().Asm(
        "push \"l\", 0\ninitobject\nsetvariable\n" + SetFunction("l", "onMouseMove", T("_xmouse") + T("_ymouse")) +
        SetFunction("l", "onResize", T("Stage.width") + T("Stage.height")) + Do("Mouse", "addListener", {"@l"}) +
        Do("Stage", "addListener", {"@l"}) + "stop\n"));
    m.w.ShowFrame();
    CRun run(m.w);
    run.player.MouseMoveInView(220, 230, 400, 400, EScaleMode::ShowAll);
    EXPECT_EQ(run.out, "110\n65\n");
    run.out.clear();
    // A scaled stage keeps its size whatever the view's.
    run.player.SetViewSize(400, 400);
    EXPECT_EQ(run.out, "");
    // A movie that does not scale, pinned to the top left: the view's pixels are the stage's,
    // and its size is the view's.
    CBoxMovie fixed;
    fixed.w.DoAction(CActionWriter().Asm(
        "push \"Stage.scaleMode\", \"noScale\"\nsetvariable\npush \"Stage.align\", \"lt\"\nsetvariable\n" +
        T("Stage.align") + "push \"l\", 0\ninitobject\nsetvariable\n" +
        SetFunction("l", "onResize", T("Stage.width") + T("Stage.height")) + Do("Stage", "addListener", {"@l"}) +
        "stop\n"));
    fixed.w.ShowFrame();
    CRun still(fixed.w);
    still.player.SetViewSize(300, 150);
    EXPECT_EQ(still.out, "TL\n300\n150\n");
    EXPECT_EQ(playertest::Render(still.player, 300, 150).Color(105, 65), (CColor{255, 0, 0, 255}));
    EXPECT_EQ(playertest::Render(still.player, 300, 150).Color(95, 65), (CColor{255, 255, 255, 255}));
}

TEST(PlayerClip, VariablesComeFromFilesBesideTheMovieOnly) {
    // v hears its data event; loadVariables asks for a file beside the movie, and for others
    // that a saver never reads.
    CBoxMovie m;
    CPlaceW loader = m.Box(3, "v");
    loader.clipActions = {OnClipEvent(0x100, T("greeting") + T("count") + T("_name"))};
    m.w.Place(loader);
    m.w.DoAction(CActionWriter().Asm(Do("v", "loadVariables", {"\"vars.txt?nocache=1\""}) +
                                     Do("v", "loadVariables", {"\"../secret.txt\""}) +
                                     Do("v", "loadVariables", {"\"C:\\\\boot.ini\""}) +
                                     "push \"http://example.com/x.txt\", \"_root.mc\"\ngeturl2 192\nstop\n"));
    m.w.ShowFrame();
    CPlayer p;
    std::string out;
    std::vector<std::string> asked;
    playertest::TraceInto(p, out);
    p.SetFileSource([&](const std::string& name, size_t, std::vector<uint8_t>& bytes) {
        asked.push_back(name);
        const std::string text = "greeting=Guten+Tag%21&count=3\r\n";
        bytes.assign(text.begin(), text.end());
        return name == "vars.txt";
    });
    playertest::Load(p, m.w);
    EXPECT_EQ(out, "");
    p.Advance();
    EXPECT_EQ(out, "Guten Tag!\n3\nv\n");
    EXPECT_EQ(asked, std::vector<std::string>{"vars.txt"});
}

TEST(PlayerClip, TheTabKeyMovesTheFocusAndEnterPresses) {
    // Three buttons by their handlers: b2 highest on the stage, then b1, then mc. Each traces
    // when it gets the focus and when it is released.
    std::string script = Do("_root", "attachMovie", {"\"box\"", "\"b1\"", "1"}) + Set("b1._y", "10") +
                         Do("_root", "attachMovie", {"\"box\"", "\"b2\"", "2"}) + Set("b2._x", "150") +
                         Set("b2._y", "5");
    for (const char* name : {"mc", "b1", "b2"}) {
        script += SetFunction(name, "onSetFocus", TraceThis("focus "));
        script += SetFunction(name, "onRelease", TraceThis("release "));
    }
    CBoxMovie m;
    m.w.DoAction(CActionWriter().Asm(script + "stop\n"));
    m.w.ShowFrame();
    CRun run(m.w);
    auto press = [&](std::initializer_list<uint16_t> keys) {
        run.out.clear();
        for (uint16_t k : keys) run.player.Key(true, k, 0);
        for (uint16_t k : keys) run.player.Key(false, k, 0);
        return run.out;
    };
    EXPECT_EQ(press({9}), "focus b2\n");
    EXPECT_EQ(press({9}), "focus b1\n");
    EXPECT_EQ(press({9}), "focus mc\n");
    EXPECT_EQ(press({9}), "focus b2\n");
    EXPECT_EQ(press({16, 9}), "focus mc\n");
    EXPECT_EQ(press({13}), "release mc\n");
}

TEST(PlayerClip, ThePointerShowsTheHandOverButtonsAndHidesOnRequest) {
    // The box movie's "mc" (100..120, 60..70) with what the case's script gives it, and a
    // button "btn" of 20 pixels at (10, 10) that the script may also change.
    const struct {
        const char* name;
        std::string script;
        ECursor over;  // the pointer over mc or btn, as the case names
        ECursor off;   // the pointer on neither
        const char* at = "mc";
    } cases[] = {
        {"a clip without handlers", "", ECursor::Arrow, ECursor::Arrow},
        {"a button clip", SetFunction("mc", "onRelease", ""), ECursor::Hand, ECursor::Arrow},
        {"a button clip without the hand", SetFunction("mc", "onPress", "") + Set("mc.useHandCursor", "false"),
         ECursor::Arrow, ECursor::Arrow},
        {"the hand turned off for every clip",
         SetFunction("mc", "onRollOver", "") + Set("MovieClip.prototype.useHandCursor", "false"), ECursor::Arrow,
         ECursor::Arrow},
        {"a disabled button clip", SetFunction("mc", "onPress", "") + Set("mc.enabled", "false"), ECursor::Arrow,
         ECursor::Arrow},
        {"a button", "", ECursor::Hand, ECursor::Arrow, "btn"},
        {"a button without the hand", Set("btn.useHandCursor", "false"), ECursor::Arrow, ECursor::Arrow, "btn"},
        {"hidden", SetFunction("mc", "onPress", "") + Do("Mouse", "hide"), ECursor::None, ECursor::None},
        {"hidden and shown again", SetFunction("mc", "onPress", "") + Do("Mouse", "hide") + Do("Mouse", "show"),
         ECursor::Hand, ECursor::Arrow},
    };
    for (const auto& c : cases) {
        CBoxMovie m;
        CShapeBuilder s;
        s.Rect(0, 0, 400, 400, s.AddFill(CFillW::SolidColor(playertest::Rgb(0, 0, 255))));
        const uint16_t square = m.w.DefineShape(s, 1);
        CPlaceW pl;
        pl.depth = 2;
        pl.id = m.w.DefineButton({{0x0F, square, 1, CMatrixW(), CCxformW(), {}}}, 2, {});
        pl.name = "btn";
        pl.hasMatrix = true;
        pl.matrix = CMatrixW::Translate(200, 200);
        m.w.Place(pl);
        m.w.DoAction(CActionWriter().Asm(c.script + "stop\n"));
        m.w.ShowFrame();
        CRun run(m.w);
        const bool bButton = std::string(c.at) == "btn";
        run.player.MouseMove(bButton ? 15 : 105, bButton ? 15 : 65);
        EXPECT_EQ(run.player.Cursor(), c.over) << c.name;
        run.player.MouseMove(60, 40);
        EXPECT_EQ(run.player.Cursor(), c.off) << c.name;
    }
    EXPECT_EQ(RunInBox(T("mc.useHandCursor")), "true\n");
}

TEST(PlayerClip, DuplicatesKeepTheOriginalsClipEventsButNotItsHandlers) {
    // "flake" has load and enterFrame blocks and an onEnterFrame handler set by script; frame 2
    // duplicates it, by the method and by the action.
    CSwfWriter w(20, 20, 10, 7);
    CPlaceW pl = ScriptedSprite(w, "flake", "");
    pl.clipActions = {OnClipEvent(0x01, TraceThis("load ")), OnClipEvent(0x02, TraceThis("enter "))};
    w.Place(pl);
    w.DoAction(CActionWriter().Asm(SetFunction("flake", "onEnterFrame", TraceThis("handler "))));
    w.ShowFrame();
    w.DoAction(CActionWriter().Asm(Do("flake", "duplicateMovieClip", {"\"f1\"", "1"}) +
                                   "push \"flake\", \"f2\", 2\nclonesprite\nstop\n"));
    w.ShowFrame();
    CRun run(w);
    EXPECT_EQ(run.out, "load flake\n");
    EXPECT_EQ(run.Next(), "enter flake\nhandler flake\nload f1\nload f2\n");
    EXPECT_EQ(run.Next(), "enter f2\nenter f1\nenter flake\nhandler flake\n");
}

TEST(PlayerClip, InitializeAndConstructComeBeforeTheClassAndLoad) {
    // A clip with initialize, construct and load blocks, of a symbol tied to a class either by
    // a frame before it (placed on frame 2) or by the symbol's #initclip on the frame that
    // places it, as a compiled ActionScript 2 class is: the first instance is already the
    // class's either way.
    for (bool bInitClip : {false, true}) {
        CSwfWriter w(100, 100, 10, 7);
        CPlaceW pl = ScriptedSprite(w, "a", Trace("frame"));
        w.ExportAssets(pl.id, "sym");
        pl.clipActions = {OnClipEvent(0x01, TraceThis("load ")), OnClipEvent(0x40000, TraceThis("construct ")),
                          OnClipEvent(0x200, TraceThis("initialize "))};
        const CActionWriter registration = CActionWriter().Asm(
            Trace("register") + "function C() ctorEnd\n" + TraceThis("class ") + "ctorEnd:\n" +
            Do("Object", "registerClass", {"\"sym\"", "@C"}));
        if (bInitClip) {
            w.DoInitAction(pl.id, registration);
        } else {
            w.DoAction(registration);
            w.ShowFrame();
        }
        w.Place(pl);
        w.DoAction(CActionWriter().Asm(Trace("root") + "stop\n"));
        w.ShowFrame();
        CRun run(w);
        std::string out = run.out;
        if (!bInitClip) out += run.Next();
        EXPECT_EQ(out, "register\ninitialize a\nconstruct a\nclass a\nroot\nload a\nframe\n") << bInitClip;
    }
}
