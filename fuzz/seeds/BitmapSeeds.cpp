// The movie fuzzer's bitmaps: each lossless format, JPEG in each tag, PNG in each colour type.
#include <cstdio>  // before jpeglib.h, which uses FILE and size_t
#include <cstdlib>

#include <jpeglib.h>
#include <zlib.h>

#include "MovieSeeds.h"
#include "player/core/Png.h"

namespace fuzzseeds {

using namespace swfwriter;

namespace {

// A stage that shows each bitmap as a clipped fill of one square.
class CBitmapStage {
public:
    CBitmapStage() : m_w(40, 30, 12) { m_w.SetBackground({0, 0, 0, 255}); }
    CSwfWriter& Writer() { return m_w; }
    void Show(uint16_t bitmap) {
        const int32_t x = (m_nDepth % 4) * 10 * TW, y = (m_nDepth / 4) * 10 * TW;
        CShapeBuilder s;
        s.Rect(x, y, x + 10 * TW, y + 10 * TW,
               s.AddFill(CFillW::Bitmap(bitmap, CMatrixW::ScaleRotate(TW, TW, 0, x, y), CFillW::BitmapClipHard)));
        m_w.Place(uint16_t(++m_nDepth), m_w.DefineShape(s, 3), CMatrixW());
    }
    std::vector<uint8_t> Finish() {
        m_w.ShowFrame();
        return m_w.Finish();
    }

private:
    CSwfWriter m_w;
    int m_nDepth = 0;
};

// A w x h picture in straight RGBA: colour ramps that cross, so that no two pixels agree.
std::vector<uint8_t> Ramp(int w, int h, bool bAlpha) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgba.insert(rgba.end(), {uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t(128 + x - y),
                                     uint8_t(bAlpha ? (x + y) * 255 / (w + h) : 255)});
    return rgba;
}

enum class EJpegPart { Whole, Tables, Image };  // Tables and Image: the halves of a DefineBits pair

std::vector<uint8_t> Jpeg(int w, int h, EJpegPart part) {
    jpeg_compress_struct ci;
    jpeg_error_mgr err;
    ci.err = jpeg_std_error(&err);
    jpeg_create_compress(&ci);
    unsigned char* pOut = nullptr;
    unsigned long nOut = 0;
    jpeg_mem_dest(&ci, &pOut, &nOut);
    ci.image_width = JDIMENSION(w);
    ci.image_height = JDIMENSION(h);
    ci.input_components = 3;
    ci.in_color_space = JCS_RGB;
    jpeg_set_defaults(&ci);
    jpeg_set_quality(&ci, 80, TRUE);
    if (part == EJpegPart::Tables) {
        jpeg_write_tables(&ci);
    } else {
        jpeg_start_compress(&ci, part == EJpegPart::Whole ? TRUE : FALSE);
        const std::vector<uint8_t> rgba = Ramp(w, h, false);
        std::vector<uint8_t> row(size_t(w) * 3);
        while (ci.next_scanline < ci.image_height) {
            for (size_t x = 0; x < size_t(w); ++x)
                for (size_t k = 0; k < 3; ++k) row[3 * x + k] = rgba[(ci.next_scanline * size_t(w) + x) * 4 + k];
            JSAMPROW pRow = row.data();
            jpeg_write_scanlines(&ci, &pRow, 1);
        }
        jpeg_finish_compress(&ci);
    }
    std::vector<uint8_t> out(pOut, pOut + nOut);
    jpeg_destroy_compress(&ci);
    std::free(pOut);
    return out;
}

// A PNG of the ramp in one of the colour types the player reads (0 grey, 2 RGB, 3 palette with
// transparency, 4 grey and alpha), each row with the next of the five row filters.
std::vector<uint8_t> Png(int w, int h, uint8_t colorType) {
    auto put32 = [](std::vector<uint8_t>& v, uint32_t x) {
        v.insert(v.end(), {uint8_t(x >> 24), uint8_t(x >> 16), uint8_t(x >> 8), uint8_t(x)});
    };
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        put32(png, uint32_t(data.size()));
        const size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        put32(png, uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
    };
    std::vector<uint8_t> header;
    put32(header, uint32_t(w));
    put32(header, uint32_t(h));
    header.insert(header.end(), {8, colorType, 0, 0, 0});
    chunk("IHDR", header);
    if (colorType == 3) {
        chunk("PLTE", {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
        chunk("tRNS", {255, 128, 0});
    }
    const std::vector<uint8_t> rgba = Ramp(w, h, true);
    std::vector<uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(uint8_t(y % 5));
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            if (colorType == 2) raw.insert(raw.end(), p, p + 3);
            else if (colorType == 3) raw.push_back(uint8_t((x + y) % 4));
            else raw.push_back(p[1]);
            if (colorType == 4) raw.push_back(p[3]);
        }
    }
    uLongf nZ = compressBound(uLong(raw.size()));
    std::vector<uint8_t> z(nZ);
    compress2(z.data(), &nZ, raw.data(), uLong(raw.size()), 9);
    z.resize(nZ);
    chunk("IDAT", z);
    chunk("IEND", {});
    return png;
}

}  // namespace

std::vector<uint8_t> JpegFile(int w, int h) { return Jpeg(w, h, EJpegPart::Whole); }

// The lossless formats: 32-bit with and without alpha, a palette with and without alpha (rows
// padded to four bytes), and 15-bit colour.
std::vector<uint8_t> LosslessMovie() {
    CBitmapStage stage;
    CSwfWriter& w = stage.Writer();
    stage.Show(w.DefineBitsLossless(3, 3, Ramp(3, 3, false), false));
    stage.Show(w.DefineBitsLossless(3, 3, Ramp(3, 3, true), true));
    const std::vector<CColorW> palette = {{255, 0, 0, 255}, {0, 255, 0, 90}, {0, 0, 255, 0}};
    const std::vector<uint8_t> indices = {0, 1, 2, 2, 1, 0, 1, 1, 1};
    stage.Show(w.DefineBitsLosslessPalette(3, 3, palette, indices, false));
    stage.Show(w.DefineBitsLosslessPalette(3, 3, palette, indices, true));
    stage.Show(w.DefineBitsLossless15(3, 3, Ramp(3, 3, false)));
    return stage.Finish();
}

// JPEG the three ways (tables and image apart, whole behind the stray marker pair of older
// movies, whole with an alpha channel), and PNG in a JPEG tag: written by the player's own
// encoder, then in each other colour type, once with an alpha channel.
std::vector<uint8_t> JpegPngMovie() {
    CBitmapStage stage;
    CSwfWriter& w = stage.Writer();
    w.JpegTables(Jpeg(8, 8, EJpegPart::Tables));
    stage.Show(w.DefineBits(Jpeg(8, 8, EJpegPart::Image)));
    std::vector<uint8_t> stray = {0xff, 0xd9, 0xff, 0xd8};
    const std::vector<uint8_t> whole = Jpeg(9, 7, EJpegPart::Whole);
    stray.insert(stray.end(), whole.begin(), whole.end());
    stage.Show(w.DefineBitsJpeg2(stray));
    std::vector<uint8_t> alpha(9 * 7);
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = uint8_t(i * 4);
    stage.Show(w.DefineBitsJpeg3(whole, alpha));
    const uint32_t argb[4] = {0xffff0000u, 0x80008000u, 0xff0000ffu, 0u};
    std::vector<uint8_t> png;
    player::EncodePng(argb, 2, 2, 2, png);
    stage.Show(w.DefineBitsJpeg2(png));
    for (uint8_t colorType : {0, 2, 3, 4}) stage.Show(w.DefineBitsJpeg2(Png(5, 5, colorType)));
    stage.Show(w.DefineBitsJpeg3(Png(3, 2, 2), {0, 50, 100, 150, 200, 250}));
    return stage.Finish();
}

}  // namespace fuzzseeds
