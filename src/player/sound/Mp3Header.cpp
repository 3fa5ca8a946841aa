#include "player/sound/Mp3.h"

namespace player::sound {

bool ReadMp3Header(const uint8_t* p, size_t n, CMp3Header& out) {
    if (n < 4 || p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    const int nVersion = (p[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    const int nLayer = (p[1] >> 1) & 3;    // 1: layer III
    const int nBitIndex = p[2] >> 4, nRateIndex = (p[2] >> 2) & 3, nPad = (p[2] >> 1) & 1;
    if (nVersion == 1 || nLayer != 1 || nBitIndex == 0 || nBitIndex == 15 || nRateIndex == 3) return false;
    static const uint16_t s_kbps1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const uint16_t s_kbps2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const uint32_t s_rates[3] = {44100, 48000, 32000};
    const bool bMpeg1 = nVersion == 3;
    out.nRate = s_rates[nRateIndex] >> (nVersion == 3 ? 0 : nVersion == 2 ? 1 : 2);
    out.nBitrate = uint32_t(bMpeg1 ? s_kbps1[nBitIndex] : s_kbps2[nBitIndex]) * 1000;
    out.nSamples = bMpeg1 ? 1152 : 576;
    out.nChannels = (p[3] >> 6) == 3 ? 1 : 2;
    out.nFrameBytes = size_t(out.nSamples / 8) * out.nBitrate / out.nRate + size_t(nPad);
    return out.nFrameBytes >= 4;
}

bool FindMp3Header(const uint8_t* p, size_t n, size_t& nOffset, CMp3Header& out) {
    for (size_t i = 0; i + 4 <= n; ++i)
        if (ReadMp3Header(p + i, n - i, out)) {
            nOffset = i;
            return true;
        }
    return false;
}

uint64_t Mp3SampleCount(const uint8_t* p, size_t n) {
    uint64_t nSamples = 0;
    CMp3Header h;
    for (size_t i = 0; i + 4 <= n;) {
        if (ReadMp3Header(p + i, n - i, h)) {
            nSamples += h.nSamples;
            i += h.nFrameBytes;
        } else {
            ++i;
        }
    }
    return nSamples;
}

}  // namespace player::sound
