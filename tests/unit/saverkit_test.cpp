// saverkit's render and trace as a saver's maker uses them: the files beside a movie read as
// the saver reads them, and a stage larger than any picture drawn smaller.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FilesBeside.h"
#include "RenderSize.h"
#include "SwfWriter.h"
#include "player_Fixtures.h"
#include "player_Scripts.h"

using namespace swfwriter;
using namespace playertest;

namespace {

// A folder of its own under /tmp for one test, gone with it.
struct CTempFolder {
    std::string path;
    CTempFolder() {
        char name[] = "/tmp/saverkitXXXXXX";
        path = mkdtemp(name) ? std::string(name) + "/" : std::string();
    }
    ~CTempFolder() {
        if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
    }
};

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A movie's folder (empty when it could not be made), "movie/" in a temporary folder that
// holds "secret.txt" beside it, outside.
struct CMovieFolder : CTempFolder {
    std::string folder;
    explicit CMovieFolder(const std::string& secret) {
        if (path.empty()) return;
        WriteFile(path + "secret.txt", secret);
        if (mkdir((path + "movie/").c_str(), 0700) == 0) folder = path + "movie/";
    }
};

}  // namespace

TEST(SaverkitFiles, OnlyPlainFilesOfTheFolderAreRead) {
    // The movie's folder holds files, links, a folder and a pipe.
    CMovieFolder dir("secret=1");
    ASSERT_FALSE(dir.folder.empty());
    const std::string& folder = dir.folder;
    for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
             {"vars.txt", "a=1"}, {"Mixed.TXT", "b=2"}, {"twin.TXT", "one"}, {"TWIN.txt", "two"}, {"empty.txt", ""},
             {"exact.bin", std::string(100, 'x')}, {"large.bin", std::string(101, 'x')}})
        WriteFile(folder + name, text);
    ASSERT_EQ(symlink("../secret.txt", (folder + "out.txt").c_str()), 0);
    ASSERT_EQ(symlink((dir.path + "secret.txt").c_str(), (folder + "abs.txt").c_str()), 0);
    ASSERT_EQ(symlink("vars.txt", (folder + "in.txt").c_str()), 0);
    ASSERT_EQ(symlink("../secret.txt", (folder + "Upper.TXT").c_str()), 0);
    ASSERT_EQ(symlink("nowhere.txt", (folder + "dangling.txt").c_str()), 0);
    ASSERT_EQ(mkdir((folder + "sub").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((folder + "pipe").c_str(), 0600), 0);
    const struct {
        const char* name;
        std::string expected;  // empty: nothing
    } cases[] = {
        {"vars.txt", "a=1"},
        {"mixed.txt", "b=2"},  // found under its own case, as Windows finds it
        {"twin.txt", ""},      // two files of that name but for case: no Windows folder has them
        {"empty.txt", ""},
        {"exact.bin", std::string(100, 'x')},  // as large as may be
        {"large.bin", ""},
        {"missing.txt", ""},
        {"out.txt", ""},       // a link out of the folder
        {"abs.txt", ""},       // the same by its full path
        {"in.txt", ""},        // and a link within it: a link is never followed
        {"upper.txt", ""},     // a link found by another case
        {"dangling.txt", ""},
        {"sub", ""},
        {"pipe", ""},          // refused at once, not waited on for a writer
    };
    for (const auto& c : cases) EXPECT_EQ(Text(ReadFileBeside(folder, c.name, 100)), c.expected) << c.name;
}

TEST(SaverkitRender, ParsesSizesAndFitsLargeStages) {
    const struct {
        const char* text;
        bool bOk;
        int w, h;
    } sizes[] = {
        {"640x480", true, 640, 480}, {"1X1", true, 1, 1}, {"16384x16384", true, 16384, 16384},
        {"16385x10", false, 0, 0},   {"0x10", false, 0, 0}, {"10x", false, 0, 0},
        {"x10", false, 0, 0},        {"10x10x", false, 0, 0}, {"-5x10", false, 0, 0},
    };
    for (const auto& c : sizes) {
        int w = 0, h = 0;
        EXPECT_EQ(ParseSize(c.text, w, h), c.bOk) << c.text;
        EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.w, c.h)) << c.text;
    }
    const struct {
        int w, h;
        bool bScaled;
        int fitW, fitH;
    } stages[] = {
        {800, 600, false, 800, 600},
        {7680, 4320, false, 7680, 4320},
        {8192, 8192, false, 8192, 8192},
        {16384, 4096, false, 16384, 4096},
        {16385, 100, true, 16384, 100},
        {8193, 8192, true, 8192, 8192},
        {50000, 50000, true, 8192, 8192},
        {16384, 16384, true, 8192, 8192},
        {50000, 500, true, 16384, 164},
        {500, 50000, true, 164, 16384},
        {20000, 10000, true, 11584, 5793},
        {107374182, 1, true, 16384, 1},  // the widest stage a movie declares: a side stays a pixel
    };
    for (const auto& c : stages) {
        int w = c.w, h = c.h;
        EXPECT_EQ(FitStageSize(w, h), c.bScaled) << c.w << " x " << c.h;
        EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.fitW, c.fitH)) << c.w << " x " << c.h;
    }
}

namespace {

// saverkit with args, its output and messages in out and err; its exit code.
int RunSaverkit(const CTempFolder& dir, const std::string& args, std::string& out, std::string& err) {
    const int rc = std::system(("'" SAVERKIT_PROGRAM "' " + args + " >'" + dir.path + "out.txt' 2>'" + dir.path + "err.txt'").c_str());
    out = ReadFile(dir.path + "out.txt");
    err = ReadFile(dir.path + "err.txt");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace

TEST(SaverkitRender, AStageBeyondTheLargestPictureIsDrawnScaledDown) {
    CTempFolder dir;
    ASSERT_FALSE(dir.path.empty());
    CSwfWriter w(50000, 500, 12);
    w.ShowFrame();
    WriteFile(dir.path + "huge.swf", Text(w.Finish()));
    std::string out, err;
    ASSERT_EQ(RunSaverkit(dir, "render '" + dir.path + "huge.swf' --frames 1 --out '" + dir.path + "huge.png'", out, err), 0)
        << err;
    EXPECT_EQ(err, "saverkit render: the stage of 50000 x 500 pixels is drawn at 16384 x 164\n");
    // The picture's size, from its header.
    const std::string png = ReadFile(dir.path + "huge.png");
    ASSERT_GE(png.size(), 24u);
    const auto be32 = [&png](size_t at) {
        return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 | uint32_t(uint8_t(png[at + 2])) << 8 |
               uint8_t(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 16384u);
    EXPECT_EQ(be32(20), 164u);
    // Asked for, a size is drawn as it is, and beyond the largest picture refused.
    EXPECT_EQ(RunSaverkit(dir, "render '" + dir.path + "huge.swf' --frames 1 --size 20x10 --out '" + dir.path + "small.png'",
                          out, err),
              0);
    EXPECT_EQ(err, "");
    EXPECT_NE(RunSaverkit(dir, "render '" + dir.path + "huge.swf' --frames 1 --size 20000x10 --out '" + dir.path + "x.png'",
                          out, err),
              0);
}

TEST(SaverkitTrace, TheMovieLoadsTheFilesBesideItAsTheSaverDoes) {
    // Frame 1 loads variables, a sound spelled two ways, and variables through a link out of
    // the folder; frame 2 tells what arrived.
    CMovieFolder dir("secret=found");
    ASSERT_FALSE(dir.folder.empty());
    const std::string& folder = dir.folder;
    WriteFile(folder + "Vars.TXT", "greeting=Hallo");
    WriteFile(folder + "Tone.mp3", Text(SilentMp3(40)));
    ASSERT_EQ(symlink("../secret.txt", (folder + "link.txt").c_str()), 0);
    CSwfWriter w(10, 10, 10, 8);
    const std::string newSound = "push \"s\", 0, \"Sound\"\nnewobject\nsetvariable\n";
    w.DoAction(CActionWriter().Asm(Do("_root", "loadVariables", {"\"vars.txt\""}) + Do("_root", "loadVariables", {"\"link.txt\""}) +
                                   newSound + Do("s", "loadSound", {"\"./tone.mp3\"", "false"}) + T("s.duration") +
                                   newSound + Do("s", "loadSound", {"\"TONE.MP3?x\"", "false"}) + T("s.duration")));
    w.ShowFrame();
    w.DoAction(CActionWriter().Asm(T("greeting") + T("secret") + "stop\n"));
    w.ShowFrame();
    WriteFile(folder + "movie.swf", Text(w.Finish()));
    std::string out, err;
    ASSERT_EQ(RunSaverkit(dir, "trace '" + folder + "movie.swf' --frames 2", out, err), 0) << err;
    EXPECT_EQ(out, "1044\n1044\nHallo\nundefined\n");
    EXPECT_EQ(err, "");
}
