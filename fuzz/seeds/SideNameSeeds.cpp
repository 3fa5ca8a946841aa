// Names a movie gives the files it loads: bare names, the spellings of the movie's own folder,
// and what a saver never reads (folders, drives, URLs, devices, streams).
#include "Seeds.h"

namespace fuzzseeds {

CSeeds PlayerSideNameSeeds() {
    const char* const kNames[] = {"vars.txt",      "Music.MP3",  "./ok.mp3",   ".\\ok.mp3?v=2", "../ok.mp3",
                                  "sub/ok.mp3",    "C:\\ok.mp3", "\\\\server\\share\\ok.mp3", "file://ok.mp3",
                                  "con.txt",       "COM1.",      "nul .txt",   "ok.mp3:secret", "ok.mp3. ",
                                  "COM\xC2\xB9.txt", ".hidden"};
    CSeeds seeds;
    int n = 0;
    for (const char* name : kNames) {
        CSeed seed{"name" + std::to_string(++n), {}};
        for (const char* p = name; *p; ++p) seed.bytes.push_back(uint8_t(*p));
        seeds.push_back(std::move(seed));
    }
    return seeds;
}

}  // namespace fuzzseeds
