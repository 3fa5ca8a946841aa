// saverkit's render and trace as a saver's maker uses them: the files beside a movie read as
// the saver reads them.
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

namespace {

// saverkit with args, its output and messages in out and err; its exit code.
int RunSaverkit(const CTempFolder& dir, const std::string& args, std::string& out, std::string& err) {
    const int rc = std::system(("'" SAVERKIT_PROGRAM "' " + args + " >'" + dir.path + "out.txt' 2>'" + dir.path + "err.txt'").c_str());
    out = ReadFile(dir.path + "out.txt");
    err = ReadFile(dir.path + "err.txt");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace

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
