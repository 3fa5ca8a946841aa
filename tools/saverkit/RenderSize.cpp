#include "RenderSize.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

bool ParseSize(const std::string& s, int& w, int& h) {
    size_t x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    char* end = nullptr;
    long lw = std::strtol(s.c_str(), &end, 10);
    if (end != s.c_str() + x) return false;
    long lh = std::strtol(s.c_str() + x + 1, &end, 10);
    if (*end != 0) return false;
    if (lw < 1 || lh < 1 || lw > MAX_RENDER_SIDE || lh > MAX_RENDER_SIDE) return false;
    w = int(lw);
    h = int(lh);
    return true;
}

bool FitStageSize(int& w, int& h) {
    const double fPixels = double(w) * h;
    if (w <= MAX_RENDER_SIDE && h <= MAX_RENDER_SIDE && fPixels <= double(MAX_STAGE_RENDER_PIXELS)) return false;
    const double fScale = std::min(double(MAX_RENDER_SIDE) / std::max(w, h), std::sqrt(MAX_STAGE_RENDER_PIXELS / fPixels));
    int fitW = std::clamp(int(std::lround(w * fScale)), 1, MAX_RENDER_SIDE);
    int fitH = std::clamp(int(std::lround(h * fScale)), 1, MAX_RENDER_SIDE);
    // Rounding up may have crossed the line by a row or a column.
    while (int64_t(fitW) * fitH > MAX_STAGE_RENDER_PIXELS) (fitW >= fitH ? fitW : fitH)--;
    w = fitW;
    h = fitH;
    return true;
}
