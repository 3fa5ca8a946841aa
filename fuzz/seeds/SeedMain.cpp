// Writes every fuzz target's seeds into <directory>/<target>/, replacing what an earlier build
// left there, so that a seed dropped from the code does not linger in the corpus.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "Seeds.h"

namespace {

struct CTarget {
    const char* name;
    fuzzseeds::CSeeds (*make)();
};

const CTarget TARGETS[] = {
    {"content_data_directory_fuzzer", fuzzseeds::ContentDataDirectorySeeds},
    {"content_settings_fuzzer", fuzzseeds::ContentSettingsSeeds},
    {"content_swf_probe_fuzzer", fuzzseeds::ContentSwfProbeSeeds},
    {"player_html_fuzzer", fuzzseeds::PlayerHtmlSeeds},
    {"player_movie_fuzzer", fuzzseeds::PlayerMovieSeeds},
    {"player_raster_fuzzer", fuzzseeds::PlayerRasterSeeds},
    {"player_script_fuzzer", fuzzseeds::PlayerScriptSeeds},
    {"player_side_name_fuzzer", fuzzseeds::PlayerSideNameSeeds},
    {"player_sound_fuzzer", fuzzseeds::PlayerSoundSeeds},
};

bool WriteSeeds(const std::filesystem::path& dir, const fuzzseeds::CSeeds& seeds) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    if (ec) return false;
    for (const fuzzseeds::CSeed& seed : seeds) {
        std::ofstream out(dir / seed.strName, std::ios::binary);
        out.write(reinterpret_cast<const char*>(seed.bytes.data()), std::streamsize(seed.bytes.size()));
        if (!out) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <directory>\n");
        return 2;
    }
    for (const CTarget& t : TARGETS) {
        const fuzzseeds::CSeeds seeds = t.make();
        if (!WriteSeeds(std::filesystem::path(argv[1]) / t.name, seeds)) {
            std::fprintf(stderr, "fuzz_seeds: cannot write the seeds of %s\n", t.name);
            return 1;
        }
    }
    return 0;
}
