#pragma once
// The movies of the movie fuzzer's seeds, by subject, and what they share.
#include <cstdint>
#include <vector>

#include "Seeds.h"
#include "SwfWriter.h"

namespace fuzzseeds {

constexpr int32_t TW = 20;  // twips per pixel

inline swfwriter::CPlaceW Placement(uint16_t depth, uint16_t id, const swfwriter::CMatrixW& m) {
    swfwriter::CPlaceW p;
    p.depth = depth;
    p.id = id;
    p.hasMatrix = true;
    p.matrix = m;
    return p;
}

// Each shape version with every fill and line style; morph shapes of both versions.
std::vector<uint8_t> ShapesMovie();
std::vector<uint8_t> MorphMovie();
// The lossless bitmap formats; JPEG in each of its tags and PNG in a JPEG tag.
std::vector<uint8_t> LosslessMovie();
std::vector<uint8_t> JpegPngMovie();
// A JPEG file of w x h pixels, as loadMovie reads one.
std::vector<uint8_t> JpegFile(int w, int h);
// Static text in each font version; text fields of every kind, in a movie of the version given.
std::vector<uint8_t> StaticTextMovie();
std::vector<uint8_t> TextFieldsMovie(uint8_t nSwfVersion);
// A font of "A" (the em square), "B" (its left half, with a curve) and the space, on a
// 1024-unit em with its layout; the font's id.
uint16_t DefineFontAB(swfwriter::CSwfWriter& w);
// One movie per frame script.
CSeeds ScriptMovieSeeds();

}  // namespace fuzzseeds
