#pragma once
// The size of the picture that saverkit render draws: the one asked for, or the stage's own.

#include <cstdint>
#include <string>

// The longest side of a picture render draws: larger ones are no thumbnail and no screen.
constexpr int MAX_RENDER_SIDE = 16384;
// The most pixels of a picture that a movie's stage alone makes render draw, 8192 x 8192 (an 8K
// screen fits): the largest picture that may be asked for takes over 3 GB to draw and write,
// more than a movie of a few bytes should cost whoever renders it.
constexpr int64_t MAX_STAGE_RENDER_PIXELS = int64_t(8192) * 8192;

// "WxH", each side from 1 to MAX_RENDER_SIDE; false for anything else.
bool ParseSize(const std::string& s, int& w, int& h);
// A stage of w x h pixels (each at least 1) as render draws it by default: as it is, or, with a
// side beyond MAX_RENDER_SIDE or more than MAX_STAGE_RENDER_PIXELS in all, scaled down to fit,
// its sides in the stage's proportion and at least 1. True when it was scaled down.
bool FitStageSize(int& w, int& h);
