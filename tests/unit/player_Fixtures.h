#pragma once
// Helpers for the player tests: render a movie built with swfwriter, read pixels back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "SwfWriter.h"
#include "player/core/Player.h"
#include "player/core/Raster.h"

namespace playertest {

struct CImage {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t At(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
    uint8_t Alpha(int x, int y) const { return uint8_t(At(x, y) >> 24); }
    player::CColor Color(int x, int y) const { return player::Unpremultiply(At(x, y)); }
    player::CCanvas Canvas() { return {px.data(), w, h, w}; }
    static CImage Blank(int w, int h, uint32_t fill = 0) { return {w, h, std::vector<uint32_t>(size_t(w) * size_t(h), fill)}; }
    double AlphaSum() const {
        double s = 0;
        for (uint32_t p : px) s += (p >> 24) / 255.0;
        return s;
    }
};

inline CImage Render(player::CPlayer& p, int w, int h, player::EScaleMode mode = player::EScaleMode::ExactFit) {
    CImage img = CImage::Blank(w, h);
    p.Render(img.px.data(), w, h, w, mode);
    return img;
}

// What the movie traces, a line each, appended to out.
inline void TraceInto(player::CPlayer& p, std::string& out) {
    p.SetTraceSink([&out](const std::string& s) { out += s + "\n"; });
}

inline void Load(player::CPlayer& p, const swfwriter::CSwfWriter& w, bool compress = false) {
    std::vector<uint8_t> bytes = w.Finish(compress);
    p.Load(bytes.data(), bytes.size());
}

// Frames of MPEG 1 layer III at 128 kbit/s, 44.1 kHz, stereo, each 417 bytes of silence: 1152
// samples a frame.
inline std::vector<uint8_t> SilentMp3(int nFrames) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < nFrames; ++i) {
        const uint8_t header[4] = {0xFF, 0xFB, 0x90, 0x00};
        bytes.insert(bytes.end(), header, header + 4);
        bytes.resize(bytes.size() + 413, 0);
    }
    return bytes;
}

inline swfwriter::CColorW Rgb(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return {r, g, b, a}; }

// A sprite of one frame showing a rectangle (twips) of one colour; its character id.
inline uint16_t DefineRectSprite(swfwriter::CSwfWriter& w, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                 swfwriter::CColorW color) {
    swfwriter::CShapeBuilder s;
    s.Rect(x0, y0, x1, y1, s.AddFill(swfwriter::CFillW::SolidColor(color)));
    swfwriter::CTimelineWriter sprite;
    sprite.Place(1, w.DefineShape(s, 1), swfwriter::CMatrixW());
    sprite.ShowFrame();
    return w.DefineSprite(sprite);
}

// The sprite "box", a red square of size twips from its origin, exported under its name and
// placed as "mc" on the first depth; its character id.
inline uint16_t PlaceBox(swfwriter::CSwfWriter& w, int32_t size) {
    const uint16_t box = DefineRectSprite(w, 0, 0, size, size, Rgb(255, 0, 0));
    w.ExportAssets(box, "box");
    swfwriter::CPlaceW pl;
    pl.id = box;
    pl.name = "mc";
    w.Place(pl);
    return box;
}

// A frame for each script, the last one stopping.
inline void ScriptFrames(swfwriter::CSwfWriter& w, const std::vector<std::string>& frames) {
    for (size_t i = 0; i < frames.size(); ++i) {
        w.DoAction(swfwriter::CActionWriter().Asm(frames[i] + (i + 1 == frames.size() ? "stop\n" : "")));
        w.ShowFrame();
    }
}

// Where this source's data folder is, whatever the build directory.
inline std::string DataPath(const std::string& name) {
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of("/\\") + 1) + "data/" + name;
}

// A JPEG of w x h pixels, left half red, right half blue, made by libjpeg; mode 1 and 2 give the
// abbreviated streams of a DefineBits pair (tables only, image only).
inline std::vector<uint8_t> MakeJpeg(int w, int h, int mode) {
    jpeg_compress_struct ci;
    jpeg_error_mgr err;
    ci.err = jpeg_std_error(&err);
    jpeg_create_compress(&ci);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&ci, &buf, &size);
    ci.image_width = unsigned(w);
    ci.image_height = unsigned(h);
    ci.input_components = 3;
    ci.in_color_space = JCS_RGB;
    jpeg_set_defaults(&ci);
    jpeg_set_quality(&ci, 95, TRUE);
    if (mode == 1) {
        jpeg_write_tables(&ci);
    } else {
        jpeg_start_compress(&ci, mode == 2 ? FALSE : TRUE);
        std::vector<uint8_t> row(size_t(w) * 3);
        for (int x = 0; x < w; ++x) {
            bool left = x < w / 2;
            row[3 * x] = left ? 255 : 0;
            row[3 * x + 1] = 0;
            row[3 * x + 2] = left ? 0 : 255;
        }
        while (ci.next_scanline < ci.image_height) {
            JSAMPROW r = row.data();
            jpeg_write_scanlines(&ci, &r, 1);
        }
        jpeg_finish_compress(&ci);
    }
    std::vector<uint8_t> out(buf, buf + size);
    jpeg_destroy_compress(&ci);
    free(buf);
    return out;
}

}  // namespace playertest
