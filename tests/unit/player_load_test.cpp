// Movies loaded beside the first: loadMovie into clips, loadMovieNum into levels, pictures,
// unloads, and files a saver never reads. Each case loads movies the test made from a file
// source that hands them out by name.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "player/core/Png.h"
#include "player/core/Player.h"
#include "player_Fixtures.h"
#include "player_Scripts.h"

using namespace player;
using namespace swfwriter;
using namespace playertest;

namespace {

const CColor RED{255, 0, 0, 255}, BLUE{0, 0, 255, 255}, WHITE{255, 255, 255, 255}, GREEN{0, 255, 0, 255};

// A 200 x 100 stage (SWF 8, white) with the sprite "box", a red 20 x 10 pixel rectangle, placed
// as "mc" at (100, 60) with onClipEvent blocks that trace its load and data events.
struct CShell {
    CSwfWriter w;
    explicit CShell(uint8_t nVersion = 8) : w(200, 100, 10, nVersion) {
        CPlaceW pl;
        pl.id = DefineRectSprite(w, 0, 0, 400, 200, Rgb(255, 0, 0));
        pl.name = "mc";
        pl.hasMatrix = true;
        pl.matrix = CMatrixW::Translate(2000, 1200);
        pl.clipActions = {OnClipEvent(0x01, TraceThis("load ")), OnClipEvent(0x100, TraceThis("data "))};
        pl.wideEvents = nVersion >= 6;
        w.Place(pl);
    }
};

// A movie of one frame of version nVersion showing a rectangle (pixels) of one colour from
// its origin, whose frame script is script.
std::vector<uint8_t> PartMovie(uint8_t nVersion, CColorW color, int w, int h, const std::string& script) {
    CSwfWriter part(w, h, 30, nVersion);
    CShapeBuilder s;
    s.Rect(0, 0, w * 20, h * 20, s.AddFill(CFillW::SolidColor(color)));
    part.Place(1, part.DefineShape(s, 1), CMatrixW());
    part.DoAction(CActionWriter().Asm(script));
    part.ShowFrame();
    return part.Finish(nVersion >= 6);
}

// The player with the files beside its movie, and what it traces and asks for.
struct CLoadRun {
    CPlayer player;
    std::string out;
    std::map<std::string, std::vector<uint8_t>> files;
    std::vector<std::string> asked;
    CLoadRun() {
        TraceInto(player, out);
        player.SetFileSource([this](const std::string& name, size_t nMaxBytes, std::vector<uint8_t>& bytes) {
            asked.push_back(name);
            auto it = files.find(name);
            if (it == files.end() || it->second.size() > nMaxBytes) return false;
            bytes = it->second;
            return true;
        });
    }
    // Loads the movie with a frame for each script, the last one stopping; what it traced.
    std::string Start(CSwfWriter& w, const std::vector<std::string>& frames) {
        for (size_t i = 0; i < frames.size(); ++i) {
            w.DoAction(CActionWriter().Asm(frames[i] + (i + 1 == frames.size() ? "stop\n" : "")));
            w.ShowFrame();
        }
        Load(player, w);
        return out;
    }
    std::string Next() {
        out.clear();
        player.Advance();
        return out;
    }
    CColor At(int x, int y) { return Render(player, 200, 100).Color(x, y); }
};

bool Near(const CColor& a, const CColor& b) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a.r, b.r) < 24 && d(a.g, b.g) < 24 && d(a.b, b.b) < 24 && a.a == b.a;
}

}  // namespace

TEST(PlayerLoad, AMovieLoadedIntoAClipTakesItsPlaceAtTheNextFrame) {
    // mc is given a variable and a handler, then a movie whose script tells what it finds: its
    // name and place stay, what scripts set on it is gone, its timeline and size are the new
    // movie's. Frame 2 unloads it; frame 3 finds mc still there.
    CShell shell;
    CLoadRun run;
    const std::vector<uint8_t>& part = run.files["part.swf"] =
        PartMovie(6, Rgb(0, 0, 255), 30, 20,
                  TraceThis("part in ") + T("_x") + T("v") + T("_totalframes") + TraceCall("this", "getBytesTotal"));
    EXPECT_EQ(run.Start(shell.w, {Set("mc.v", "5") + SetFunction("mc", "onEnterFrame", Trace("old handler")) +
                                      Do("mc", "loadMovie", {"\"part.swf\""}) + T("mc.v"),
                                  Do("mc", "unloadMovie"), T("mc._name") + T("mc._x") + T("mc._totalframes")}),
              "5\nload mc\n");
    EXPECT_EQ(run.At(105, 65), RED);
    // The size it reports is the one its header declares, the movie's whole length unpacked.
    const uint32_t nDeclared = part[4] | part[5] << 8 | part[6] << 16 | uint32_t(part[7]) << 24;
    EXPECT_EQ(run.Next(), "load mc\npart in mc\n100\nundefined\n1\n" + std::to_string(nDeclared) + "\ndata mc\n");
    // The new content shows where mc stood, and the old is gone.
    EXPECT_EQ(run.At(105, 65), BLUE);
    EXPECT_EQ(run.At(125, 75), BLUE);
    EXPECT_EQ(run.At(95, 65), WHITE);
    EXPECT_EQ(run.Next(), "mc\n100\n1\n");
    EXPECT_EQ(run.At(105, 65), WHITE);
    EXPECT_EQ(run.asked, std::vector<std::string>{"part.swf"});
}

TEST(PlayerLoad, LevelsStackAboveLevelZeroAndAnswerByName) {
    // GetURL to "_level1" and GetURL2 to "_level2" load; the levels read each other; frame 2
    // unloads level 2, frame 3 level 0, which takes every level with it.
    CShell shell;
    CLoadRun run;
    run.files["one.swf"] = PartMovie(7, Rgb(0, 0, 255), 110, 100, Set("v", "\"one\"") + T("_target") + T("_root._target"));
    // Each runs by its own version's rules: version 5 counts a string's bytes, 6 on its characters.
    const std::string length = "push \"\\xC3\\xA9\"\nstringlength\ntrace\n";
    run.files["two.swf"] = PartMovie(5, Rgb(0, 255, 0), 50, 100, T("_level1.v") + T("_level0.mc._name") + length);
    EXPECT_EQ(run.Start(shell.w, {"geturl \"one.swf\" \"_level1\"\npush \"two.swf\", \"_level2\"\ngeturl2 0\n" + T("_level1"),
                                  T("_level2._target") + length + "geturl \"\" \"_level2\"\n", T("_level2") + "geturl \"\" \"_level0\"\n"}),
              "undefined\nload mc\n");
    EXPECT_EQ(run.Next(), "_level1\n_level1\none\nmc\n2\n_level2\n1\n");
    EXPECT_EQ(run.At(105, 65), BLUE);  // level 1 over mc
    EXPECT_EQ(run.At(115, 65), RED);
    EXPECT_EQ(run.At(30, 50), GREEN);  // level 2 over level 1
    EXPECT_EQ(run.At(150, 5), WHITE);
    EXPECT_EQ(run.Next(), "undefined\n");
    EXPECT_EQ(run.At(30, 50), BLUE);
    // Level 0 unloaded: the stage shows its background only, and the player goes on.
    EXPECT_EQ(run.Next(), "");
    EXPECT_EQ(run.At(105, 65), WHITE);
    EXPECT_EQ(run.At(30, 50), WHITE);
    EXPECT_TRUE(run.player.IsLoaded());
    EXPECT_EQ(run.Next(), "");
}

TEST(PlayerLoad, TheMainTimelineMovesAsAWholeByItsProperties) {
    // mc is the red 20 x 10 pixel box at (100, 60); each script moves the whole main timeline.
    struct {
        const char* name;
        std::string script;
        std::vector<std::pair<int, int>> red, white;
        const char* traced;
    } cases[] = {
        {"_x and _y", Set("_root._x", "50") + Set("_y", "-20") + T("_root._x") + T("_level0._y"),
         {{155, 45}}, {{105, 65}}, "50\n-20\n"},
        {"scale", Set("_root._xscale", "50") + Set("_root._yscale", "50") + T("_root._xscale") + T("mc._width"),
         {{55, 32}}, {{105, 65}, {65, 32}}, "50\n20\n"},
        {"rotation", Set("_root._rotation", "90") + T("_root._rotation"), {}, {{105, 65}}, "90\n"},
        {"alpha", Set("_root._alpha", "0") + T("_root._alpha"), {}, {{105, 65}}, "0\n"},
        {"visibility", Set("_root._visible", "false") + T("_root._visible"), {}, {{105, 65}}, "false\n"},
        {"the pointer and coordinates follow", Set("_root._x", "50") + T("_root._xmouse") + T("mc._xmouse") +
                                                    "push \"p\", \"x\", 0, \"y\", 0, 2\ninitobject\nsetvariable\n" +
                                                    Do("mc", "localToGlobal", {"@p"}) + T("p.x"),
         {{155, 65}}, {{105, 65}}, "-50\n-150\n150\n"},
    };
    for (const auto& c : cases) {
        CShell shell;
        CLoadRun run;
        EXPECT_EQ(run.Start(shell.w, {c.script}), std::string(c.traced) + "load mc\n") << c.name;
        const CImage img = Render(run.player, 200, 100);
        for (const auto& [x, y] : c.red) EXPECT_EQ(img.Color(x, y), RED) << c.name << " " << x << "," << y;
        for (const auto& [x, y] : c.white) EXPECT_EQ(img.Color(x, y), WHITE) << c.name << " " << x << "," << y;
    }
}

TEST(PlayerLoad, PicturesShowAtTheirSizeFromVersionsThatLoadThem) {
    // A JPEG (left half red, right half blue) into mc, and a PNG into level 1.
    CShell shell;
    CLoadRun run;
    run.files["pic.jpg"] = MakeJpeg(40, 20, 0);
    const std::vector<uint32_t> green(4 * 2, 0xff00ff00u);
    ASSERT_TRUE(EncodePng(green.data(), 4, 2, 4, run.files["pic.png"]));
    run.Start(shell.w, {Do("mc", "loadMovie", {"\"pic.jpg\""}) + "geturl \"pic.png\" \"_level1\"\n",
                        T("mc._width") + T("mc._height") + TraceCall("mc", "getBytesTotal")});
    EXPECT_EQ(run.Next(), "load mc\ndata mc\n40\n20\n" + std::to_string(run.files["pic.jpg"].size()) + "\n");
    EXPECT_TRUE(Near(run.At(105, 65), RED));
    EXPECT_TRUE(Near(run.At(135, 75), BLUE));
    EXPECT_EQ(run.At(145, 65), WHITE);
    EXPECT_EQ(run.At(3, 1), GREEN);
    EXPECT_EQ(run.At(5, 1), WHITE);
}

TEST(PlayerLoad, FilesASaverDoesNotReadOrCannotShowChangeNothing) {
    struct {
        const char* name;
        uint8_t nVersion;
        std::string url;
        std::vector<uint8_t> file;  // under the url's name, when not empty
        std::vector<std::string> asked;
    } cases[] = {
        {"a missing file", 8, "none.swf", {}, {"none.swf"}},
        {"bytes that are no movie", 8, "junk.swf", {'h', 'e', 'l', 'l', 'o'}, {"junk.swf"}},
        {"a movie cut in its header", 8, "cut.swf", {'F', 'W', 'S', 6, 200, 0, 0, 0, 0x50}, {"cut.swf"}},
        {"a parent folder", 8, "../part.swf", {}, {}},
        {"a drive", 8, "C:\\part.swf", {}, {}},
        {"a folder", 8, "parts/part.swf", {}, {}},
        {"a web address", 8, "http://example.com/part.swf", {}, {}},
        {"a JPEG for version 5", 5, "pic.jpg", MakeJpeg(8, 8, 0), {"pic.jpg"}},
        {"a PNG for version 7", 7, "pic.png", {}, {"pic.png"}},
    };
    const std::vector<uint32_t> green(4, 0xff00ff00u);
    for (auto& c : cases) {
        CShell shell(c.nVersion);
        CLoadRun run;
        if (c.url == "pic.png") ASSERT_TRUE(EncodePng(green.data(), 2, 2, 2, c.file));
        if (!c.file.empty()) run.files[c.url] = c.file;
        const std::string load = "push \"" + c.url + "\", \"mc\"\ngeturl2 64\ngeturl \"" + c.url + "\" \"_level1\"\n";
        run.Start(shell.w, {load, T("mc._name") + T("_level1")});
        // The request of the movie and of the level each read the file once.
        std::vector<std::string> asked;
        for (const std::string& name : c.asked) asked.insert(asked.end(), {name, name});
        EXPECT_EQ(run.Next(), "mc\nundefined\n") << c.name;
        EXPECT_EQ(run.At(105, 65), RED) << c.name;
        EXPECT_EQ(run.asked, asked) << c.name;
    }
}

TEST(PlayerLoad, APictureTheMemoryBudgetHasNoRoomForIsNotLoaded) {
    // A picture of a thousand pixels square holds 4 MB once decoded; with only a mebibyte
    // left, loading it into mc changes nothing and the movie goes on. Outside mc's rectangle at
    // (150, 90) the stage is white until the picture shows there.
    for (bool bRoom : {true, false}) {
        CShell shell;
        CLoadRun run;
        run.files["big.jpg"] = MakeJpeg(1000, 1000, 0);
        run.Start(shell.w, {Do("mc", "loadMovie", {"\"big.jpg\""}), Trace("on")});
        if (!bRoom) run.player.SetMemoryLimit(run.player.Memory().Used() + (size_t(1) << 20));
        EXPECT_EQ(run.Next(), bRoom ? "load mc\ndata mc\non\n" : "on\n") << bRoom;
        EXPECT_EQ(bRoom, Near(run.At(150, 90), RED)) << bRoom;
        EXPECT_EQ(!bRoom, run.At(150, 90) == WHITE) << bRoom;
        EXPECT_LE(run.player.Memory().Used(), run.player.Memory().Limit());
    }
}
