// The one rule for the files a movie may load beside itself, and every loader going by it:
// loadVariables, loadMovie, the pictures of text fields and loadSound ask the file source for
// the same name, or for nothing, whatever the movie wrote.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "player/core/Player.h"
#include "player/core/SideFiles.h"
#include "player_Fixtures.h"
#include "player_Scripts.h"

using namespace player;
using namespace swfwriter;
using namespace playertest;

namespace {

const std::string REFUSED;

struct CNameCase {
    std::string url;
    std::string name;  // what the file source is asked for, or REFUSED
    bool bUtf8 = true;  // false: bytes that are no UTF-8, and so no text a field holds
};

const CNameCase kNames[] = {
    {"vars.txt", "vars.txt"},
    {"Music.MP3", "music.mp3"},
    {"./ok.mp3", "ok.mp3"},
    {".\\ok.mp3", "ok.mp3"},
    {"././ok.mp3", "ok.mp3"},
    {"ok.mp3?v=2", "ok.mp3"},
    {"ok.mp3?../../secret", "ok.mp3"},
    {".hidden", ".hidden"},
    {"a..b.txt", "a..b.txt"},  // no separator: no way out of the folder
    {"#1 Song.mp3", "#1 song.mp3"},
    {" lead.txt", " lead.txt"},
    {"Gr\xC3\xBC\xC3\x9F" "e.TXT", "gr\xC3\xBC\xC3\x9F" "e.txt"},  // only ASCII letters change case
    {"console.txt", "console.txt"},
    {"com10.txt", "com10.txt"},
    {"lpt.txt", "lpt.txt"},
    {"nul_.txt", "nul_.txt"},
    {std::string(MAX_SIDE_FILE_NAME, 'a'), std::string(MAX_SIDE_FILE_NAME, 'a')},
    {std::string(MAX_SIDE_FILE_NAME + 1, 'a'), REFUSED},
    // Nothing, or nothing but a query or the folder itself.
    {"", REFUSED},
    {"?x=1", REFUSED},
    {"./", REFUSED},
    {".", REFUSED},
    {"..", REFUSED},
    {"...", REFUSED},
    // Out of the folder, into another, or from the root, a drive, a share.
    {"../ok.mp3", REFUSED},
    {"..\\ok.mp3", REFUSED},
    {"./../ok.mp3", REFUSED},
    {".//ok.mp3", REFUSED},
    {"sub/ok.mp3", REFUSED},
    {"sub\\ok.mp3", REFUSED},
    {"/ok.mp3", REFUSED},
    {"\\ok.mp3", REFUSED},
    {"C:ok.mp3", REFUSED},
    {"C:\\ok.mp3", REFUSED},
    {"c:/ok.mp3", REFUSED},
    {"\\\\server\\share\\ok.mp3", REFUSED},
    {"//server/share/ok.mp3", REFUSED},
    // URLs of every scheme.
    {"file://ok.mp3", REFUSED},
    {"file:///C:/ok.mp3", REFUSED},
    {"http://example.com/ok.mp3", REFUSED},
    // Devices, with any extension and in any case.
    {"CON", REFUSED},
    {"con.txt", REFUSED},
    {"Nul.mp3", REFUSED},
    {"PRN.swf", REFUSED},
    {"aux", REFUSED},
    {"COM1", REFUSED},
    {"com9.txt", REFUSED},
    {"com0", REFUSED},
    {"LPT1.mp3", REFUSED},
    {"lpt0.jpg", REFUSED},
    {"con.tar.gz", REFUSED},
    {"nul .txt", REFUSED},
    {"CONIN$", REFUSED},
    {"conout$.txt", REFUSED},
    {"CLOCK$", REFUSED},
    {"COM\xC2\xB9.txt", REFUSED},  // a superscript one in UTF-8
    {"lpt\xB2", REFUSED, false},   // and a superscript two in the Western code page
    // Names Windows would change or read otherwise.
    {"COM1.", REFUSED},
    {"ok.mp3.", REFUSED},
    {"ok.mp3 ", REFUSED},
    {"ok. . ", REFUSED},
    {"ok.mp3:secret", REFUSED},
    {"ok.mp3::$DATA", REFUSED},
    {"ok*.mp3", REFUSED},
    {"ok<1>.mp3", REFUSED},
    {"\"ok\".mp3", REFUSED},
    {"ok|1.mp3", REFUSED},
    {"ok\t.mp3", REFUSED},
    {"ok\n.mp3", REFUSED},
    {"ok\x7f.mp3", REFUSED},
    {std::string("ok\0.mp3", 7), REFUSED},
};

}  // namespace

TEST(SideFiles, ABareNameBesideTheMovieIsTheOnlyFileAMovieLoads) {
    for (const CNameCase& c : kNames) {
        std::string name = "stale";
        EXPECT_EQ(SideFileName(c.url, name), c.name != REFUSED) << "\"" << c.url << "\"";
        EXPECT_EQ(name, c.name) << "\"" << c.url << "\"";
        // A name the rule gave is its own name: one file, one name.
        std::string again;
        EXPECT_EQ(c.name == REFUSED || (SideFileName(name, again) && again == name), true) << "\"" << c.url << "\"";
    }
}

namespace {

// text as the assembler's string operand, every byte as it is.
std::string Quoted(const std::string& text) {
    std::string s = "\"";
    for (char c : text) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
        s += c == '\\' || c == '"' || static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F
                 ? std::string(hex)
                 : std::string(1, c);
    }
    return s + "\"";
}

// A frame's script that loads url the way one loader does.
struct CLoader {
    const char* name;
    std::string (*script)(const std::string& url);
    bool bText = false;  // the url goes through a field's text
};

const CLoader kLoaders[] = {
    {"loadVariables", [](const std::string& url) { return Do("_root", "loadVariables", {Quoted(url)}); }},
    {"loadMovie",
     [](const std::string& url) {
         return Do("_root", "createEmptyMovieClip", {"\"mc\"", "1"}) + Do("mc", "loadMovie", {Quoted(url)});
     }},
    {"loadMovieNum", [](const std::string& url) { return "push " + Quoted(url) + ", \"_level1\"\ngeturl2 0\n"; }},
    {"a field's picture",
     [](const std::string& url) {
         return Do("_root", "createTextField", {"\"tf\"", "1", "0", "0", "100", "40"}) + Set("tf.html", "true") +
                Set("tf.htmlText", Quoted("<img src='" + url + "'>"));
     },
     true},
    {"loadSound",
     [](const std::string& url) {
         return "push \"s\", 0, \"Sound\"\nnewobject\nsetvariable\n" + Do("s", "loadSound", {Quoted(url), "false"});
     }},
};

// The names a movie asks the file source for when frame 1 runs script and frame 2 follows.
std::vector<std::string> Asked(const std::string& script) {
    CSwfWriter w(100, 40, 12, 8);
    w.DoAction(CActionWriter().Asm(script));
    w.ShowFrame();
    w.DoAction(CActionWriter().Asm("stop\n"));
    w.ShowFrame();
    CPlayer p;
    std::vector<std::string> asked;
    p.SetFileSource([&asked](const std::string& name, size_t, std::vector<uint8_t>&) {
        asked.push_back(name);
        return false;
    });
    Load(p, w);
    p.Advance();
    return asked;
}

}  // namespace

TEST(SideFiles, EveryLoaderAsksForTheSameNameOrForNothing) {
    for (const CLoader& loader : kLoaders)
        for (const CNameCase& c : kNames) {
            // A movie's strings end at a zero byte.
            if (c.url.find('\0') != std::string::npos || (loader.bText && !c.bUtf8)) continue;
            const std::vector<std::string> expected = c.name != REFUSED ? std::vector<std::string>{c.name} : std::vector<std::string>{};
            EXPECT_EQ(Asked(loader.script(c.url)), expected) << loader.name << " \"" << c.url << "\"";
        }
}

TEST(SideFiles, OneSoundFileSpelledManyWaysIsReadAndKeptOnce) {
    // Five Sound objects load the same file under five spellings, and one loads another file;
    // each says how long its sound is.
    const std::vector<std::string> spellings = {"ok.mp3", "./ok.mp3", "OK.MP3", ".\\Ok.mp3", "ok.mp3?again"};
    std::string script;
    for (size_t i = 0; i < spellings.size(); ++i) {
        const std::string s = "s" + std::to_string(i);
        script += "push \"" + s + "\", 0, \"Sound\"\nnewobject\nsetvariable\n" +
                  Do(s, "loadSound", {Quoted(spellings[i]), "false"}) + T(s + ".duration");
    }
    script += "push \"t\", 0, \"Sound\"\nnewobject\nsetvariable\n" + Do("t", "loadSound", {"\"other.mp3\"", "false"}) +
              T("t.duration");
    CSwfWriter w(10, 10, 10, 8);
    w.DoAction(CActionWriter().Asm(script + "stop\n"));
    w.ShowFrame();
    CPlayer p;
    std::string out;
    TraceInto(p, out);
    std::vector<std::string> asked;
    p.SetFileSource([&asked](const std::string& name, size_t nMaxBytes, std::vector<uint8_t>& bytes) {
        asked.push_back(name);
        bytes = SilentMp3(name == "ok.mp3" ? 40 : 80);
        return bytes.size() <= nMaxBytes;
    });
    Load(p, w);
    EXPECT_EQ(asked, (std::vector<std::string>{"ok.mp3", "other.mp3"}));
    // 40 and 80 frames of 1152 samples at 44.1 kHz, in milliseconds.
    const std::string one = "1044\n", other = "2089\n";
    EXPECT_EQ(out, one + one + one + one + one + other);
}
