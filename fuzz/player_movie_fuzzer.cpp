// Any bytes as a movie: load, play a few frames with and without loop and their sound, render
// small, with the pointer moving, its button and keys going down and up, and the view changing
// size, as the input bytes say; the files it loads come from the input too. Device fonts come from a stand-in that gives every character a
// square, so text in them is laid out and drawn too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "player/core/Player.h"

namespace {

class CSquareFonts : public player::IDeviceFonts {
public:
    bool Outline(const std::string&, bool, bool, const std::vector<uint16_t>& codes, player::CFont& font) override {
        const float em = font.fEmSquare;
        player::CShapeLayer square;
        square.fillEdges.push_back({{0, -em, 0, 0, em, -em, false},
                                    {em, -em, 0, 0, em, 0, false},
                                    {em, 0, 0, 0, 0, 0, false},
                                    {0, 0, 0, 0, 0, -em, false}});
        player::CShape glyph;
        glyph.layers.push_back(square);
        font.glyphs.assign(codes.size(), glyph);
        font.advances.assign(codes.size(), em);
        font.fAscent = em * 0.8f;
        font.fDescent = em * 0.2f;
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CSquareFonts fonts;
    player::CPlayer p(player::DefaultJpegDecoder(), &fonts);
    // The files the movie loads are the input's bytes past the movie's declared length (a
    // second movie or a picture, in the seeds), or else the movie itself.
    p.SetFileSource([data, size](const std::string&, size_t nMaxBytes, std::vector<uint8_t>& out) {
        size_t nAt = size >= 8 ? size_t(data[4] | data[5] << 8 | data[6] << 16) | size_t(data[7]) << 24 : 0;
        if (nAt >= size) nAt = 0;
        if (size - nAt > nMaxBytes) return false;
        out.assign(data + nAt, data + size);
        return true;
    });
    if (p.Load(data, size) != player::ELoadError::None) return 0;
    p.SetLoop(size % 2 == 0);
    std::vector<uint32_t> pixels(48 * 36);
    std::vector<int16_t> sound(2 * 1024);
    for (int frame = 0; frame < 4; ++frame) {
        p.Render(pixels.data(), 48, 36, 48, player::EScaleMode(frame % 4));
        // The movie's own bytes from its end choose the input, so that mutants vary it too.
        const uint8_t k = data[size - 1 - size_t(frame) % size];
        p.MouseMoveInView(k % 48, (k >> 2) % 36, 48, 36, player::EScaleMode(frame % 4));
        p.MouseButton(k & 1);
        p.Key((k & 2) != 0, uint16_t(k & 4 ? 33 + k % 14 : 'A' + k % 26), uint16_t('a' + k % 26));
        p.SetViewSize(48 + (k & 8), 36);
        // A frame's time of sound, so that the sounds it started and its stream are decoded
        // and mixed.
        p.Sound().Mixer().Mix(sound.data(), 1024);
        p.StreamFramesDue();
        p.Cursor();
        p.Advance();
        p.IsStatic();
    }
    return 0;
}
