#pragma once
// MP3 comes to the player through the platform's decoder (Windows' MP3 codec) or, natively,
// through libmpg123; neither is written here. What the player itself reads of MP3 is the frame
// header, which says the rate, the channels and where the next frame starts.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace player::sound {

struct CMp3Header {
    uint32_t nRate = 0;
    int nChannels = 0;
    size_t nFrameBytes = 0;
    uint32_t nSamples = 0;  // per channel: 1152 (MPEG 1) or 576 (MPEG 2 and 2.5)
    uint32_t nBitrate = 0;  // bits per second
};

// The layer III frame header at p; false when there is none.
bool ReadMp3Header(const uint8_t* p, size_t n, CMp3Header& out);
// The first frame header in the bytes, searched from their start; false when none.
bool FindMp3Header(const uint8_t* p, size_t n, size_t& nOffset, CMp3Header& out);
// The samples per channel that the frames in the bytes hold, walked from header to header and
// over bytes that begin no frame, as a decoder finds its way back: what a decoder can make of
// them at most.
uint64_t Mp3SampleCount(const uint8_t* p, size_t n);

// One stream of MP3 frames being decoded: frames go in as they come, 16-bit samples
// interleaved by the stream's channels come out.
class IMp3Stream {
public:
    virtual ~IMp3Stream() = default;
    virtual void Feed(const uint8_t* pData, size_t nSize) = 0;
    // Up to nMaxFrames sample frames decoded from what was fed; 0 when it needs more.
    virtual size_t Read(int16_t* pOut, size_t nMaxFrames) = 0;
};

class IMp3Decoder {
public:
    virtual ~IMp3Decoder() = default;
    // A stream of frames at nRate with nChannels, as its first header says; null when the
    // platform cannot decode it.
    virtual std::unique_ptr<IMp3Stream> Open(const CMp3Header& first) = 0;
};

// The build's own decoder: libmpg123 natively; none on Windows, where the shell hands the
// player one over the platform's codec.
IMp3Decoder* DefaultMp3Decoder();

}  // namespace player::sound
