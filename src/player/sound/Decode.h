#pragma once
// Sound bytes to 16-bit samples: uncompressed (8-bit unsigned or 16-bit), the format's ADPCM
// (2 to 5 bits a sample), and MP3 through an IMp3Decoder. A sound character decodes whole
// when it is first started; a stream decodes a piece at a time while it plays.
//
// What a sound decodes to is sized by its bytes, never by the sample count its tag states: a
// hostile or careless movie states 0 or billions. Its memory is held against the movie's
// budget for as long as the sound lives.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "player/core/MemoryBudget.h"
#include "player/sound/Mp3.h"
#include "player/sound/SoundTags.h"

namespace player::sound {

// The most one sound character decodes to: more than twelve minutes of 44.1 kHz stereo, longer
// than a saver's music, and a quarter of what a movie may hold, so that one sound leaves room
// for everything else.
constexpr size_t MAX_SOUND_BYTES = size_t(128) << 20;

struct CPcm {
    uint32_t nRate = 44100;
    int nChannels = 1;
    std::vector<int16_t> samples;  // interleaved by channel; its capacity is its size
    // The bytes of samples, held until the last channel that plays the sound lets it go.
    CMemoryCharge charge;

    size_t Frames() const { return samples.size() / size_t(nChannels); }
};

// The samples per channel that ADPCM bytes hold.
uint32_t AdpcmSampleCount(const uint8_t* pData, size_t nSize, int nChannels);

// ADPCM bytes decoded a piece at a time, so that a stream's long block never needs a buffer of
// its own size. Packets of 4096 frames each open with every channel's sample and step index
// whole; the codes between them are not aligned to bytes.
class CAdpcmDecoder {
public:
    CAdpcmDecoder() = default;
    CAdpcmDecoder(const uint8_t* pData, size_t nSize, int nChannels);
    // Appends up to nMaxFrames frames (interleaved by channel) to out; how many, 0 at the end.
    size_t Decode(size_t nMaxFrames, std::vector<int16_t>& out);

private:
    CSwfReader m_r;
    int m_nChannels = 1;
    unsigned m_nBits = 2;
    size_t m_nBitsLeft = 0;
    int m_nInPacket = 0;  // frames of the packet decoded so far
    int m_nSample[2] = {0, 0}, m_nIndex[2] = {0, 0};
};

// Appends the samples of ADPCM bytes to out (interleaved by nChannels), at most nMaxFrames;
// how many frames.
size_t DecodeAdpcm(const uint8_t* pData, size_t nSize, int nChannels, size_t nMaxFrames, std::vector<int16_t>& out);
// Appends the samples of uncompressed bytes in format f; how many frames.
size_t DecodeRaw(const uint8_t* pData, size_t nSize, const CSoundFormat& f, size_t nMaxFrames,
                 std::vector<int16_t>& out);

enum class EDecoded {
    Samples,  // out holds the sound
    Silent,   // its codec is not played, or its bytes decode to nothing
    NoRoom,   // the budget has no room for its samples now
};

// A sound character as samples: at most nMaxFrames, MAX_SOUND_BYTES and the count its tag
// states (unless 0: the codecs pad their last block), and no more than its bytes hold. Their
// memory is charged to pBudget (none: to nothing) before it is taken. Anything but Samples
// leaves out empty.
EDecoded DecodeSound(const CSoundDef& def, IMp3Decoder* pMp3, size_t nMaxFrames, CPcm& out,
                     MemoryBudgetPtr pBudget = nullptr);

// A timeline's stream decoded from one of its blocks on, as far as its blocks go.
class CStreamDecoder {
public:
    CStreamDecoder(std::shared_ptr<const CStreamDef> pStream, size_t nFirstBlock, IMp3Decoder* pMp3);
    uint32_t Rate() const { return m_nRate; }
    int Channels() const { return m_nChannels; }
    // Up to nMaxFrames sample frames, interleaved by Channels(); fewer only at the end.
    size_t Read(int16_t* pOut, size_t nMaxFrames);

private:
    bool Refill();
    // The next piece of the block being decoded, into m_pending; false when it has no more.
    bool DecodePiece();

    std::shared_ptr<const CStreamDef> m_pStream;
    size_t m_nNext;
    IMp3Decoder* m_pMp3;
    std::unique_ptr<IMp3Stream> m_pMp3Stream;
    uint32_t m_nRate;
    int m_nChannels;
    size_t m_nSkip = 0;  // samples still to drop (the first block's decoder delay)
    // The bytes of the block being decoded that are not decoded (MP3: not fed) yet.
    const uint8_t* m_pBlock = nullptr;
    size_t m_nBlockLeft = 0;
    CAdpcmDecoder m_adpcm;
    std::vector<int16_t> m_pending;
    size_t m_nPendingPos = 0;
};

}  // namespace player::sound
