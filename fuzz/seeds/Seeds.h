#pragma once
// The inputs each fuzz target starts from, made in code at build time: valid inputs in the
// exact layout the target reads, so that mutation begins inside the formats rather than at
// their first bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzseeds {

struct CSeed {
    std::string strName;
    std::vector<uint8_t> bytes;
};
using CSeeds = std::vector<CSeed>;

// Movies that together use every tag and action the player reads.
CSeeds PlayerMovieSeeds();
// Field flags, a version byte and markup, for the text fields' HTML reader.
CSeeds PlayerHtmlSeeds();
// A version byte and frame scripts, for the script machine alone.
CSeeds PlayerScriptSeeds();
// Names of files beside the movie, as scripts give them.
CSeeds PlayerSideNameSeeds();
// A sound info and a sound character, in the sound fuzzer's byte layout.
CSeeds PlayerSoundSeeds();
// Paths and paints in the rasteriser fuzzer's byte layout.
CSeeds PlayerRasterSeeds();
// Settings files as the generator writes them, and damaged ones.
CSeeds ContentSettingsSeeds();
// First bytes of movies, with a window and settings to place them in.
CSeeds ContentSwfProbeSeeds();
// The platform's answers to the data-directory search, one situation each.
CSeeds ContentDataDirectorySeeds();

}  // namespace fuzzseeds
