#include "player/sound/Decode.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace player::sound {

namespace {

constexpr int ADPCM_PACKET = 4096;  // samples per channel; the first is stored whole
// MP3 bytes handed to a decoder at a time: a decoder keeps a copy of what it is fed, and a
// long sound fed whole would be held twice.
constexpr size_t MP3_FEED_BYTES = 16384;
constexpr size_t MP3_PIECE_FRAMES = 1152;  // a layer III frame's samples at most
// A stream's frames of ADPCM or uncompressed samples decoded at a time: a block may be as long
// as the movie, and the output's thread decodes it.
constexpr size_t STREAM_PIECE_FRAMES = 4096;

const int16_t s_adpcmSteps[89] = {
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97,
    107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796,
    876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871,
    5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623,
    27086, 29794, 32767};

// How the step index moves after a code, by the code's magnitude, for 2 to 5 bits.
const int8_t s_adpcmIndex2[2] = {-1, 2};
const int8_t s_adpcmIndex3[4] = {-1, -1, 2, 4};
const int8_t s_adpcmIndex4[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
const int8_t s_adpcmIndex5[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16};
const int8_t* const s_adpcmIndex[4] = {s_adpcmIndex2, s_adpcmIndex3, s_adpcmIndex4, s_adpcmIndex5};

int16_t AdpcmStep(int& nSample, int& nIndex, uint32_t code, unsigned nBits) {
    const uint32_t sign = 1u << (nBits - 1);
    int nStep = s_adpcmSteps[nIndex];
    int nDiff = nStep >> (nBits - 1);
    for (uint32_t m = sign >> 1; m; m >>= 1, nStep >>= 1)
        if (code & m) nDiff += nStep;
    nSample += (code & sign) ? -nDiff : nDiff;
    nSample = std::clamp(nSample, -32768, 32767);
    nIndex = std::clamp(nIndex + s_adpcmIndex[nBits - 2][code & (sign - 1)], 0, 88);
    return int16_t(nSample);
}

// Reads up to nMaxFrames from s, feeding it the bytes at p (nLeft of them; both move on) a
// piece at a time as it asks for more.
size_t ReadFeeding(IMp3Stream& s, const uint8_t*& p, size_t& nLeft, int16_t* pOut, size_t nMaxFrames) {
    for (;;) {
        const size_t n = s.Read(pOut, nMaxFrames);
        if (n || !nLeft) return n;
        const size_t nFeed = std::min(nLeft, MP3_FEED_BYTES);
        s.Feed(p, nFeed);
        p += nFeed;
        nLeft -= nFeed;
    }
}

// Room for nFrames frames of out's channels, charged before it is taken; false, taking
// nothing, when the budget (or the machine) has none.
bool Reserve(CPcm& out, size_t nFrames) {
    const size_t n = nFrames * size_t(out.nChannels);
    if (!out.charge.Resize(n * sizeof(int16_t))) return false;
    try {
        out.samples.reserve(n);
    } catch (const std::bad_alloc&) {
        out.charge.Resize(0);
        return false;
    }
    return true;
}

}  // namespace

uint32_t AdpcmSampleCount(const uint8_t* pData, size_t nSize, int nChannels) {
    if (nSize == 0) return 0;
    const unsigned nBits = (pData[0] >> 6) + 2;
    const uint64_t nHeader = uint64_t(nChannels) * 22, nFrameBits = uint64_t(nChannels) * nBits;
    const uint64_t nPacketBits = nHeader + (ADPCM_PACKET - 1) * nFrameBits;
    uint64_t nLeft = uint64_t(nSize) * 8 - 2;
    uint64_t n = nLeft / nPacketBits * ADPCM_PACKET;
    nLeft %= nPacketBits;
    if (nLeft >= nHeader) n += 1 + (nLeft - nHeader) / nFrameBits;
    return uint32_t(std::min<uint64_t>(n, UINT32_MAX));
}

CAdpcmDecoder::CAdpcmDecoder(const uint8_t* pData, size_t nSize, int nChannels)
    : m_r(pData, nSize), m_nChannels(nChannels) {
    if (nSize == 0) return;
    m_nBits = m_r.UB(2) + 2;
    m_nBitsLeft = nSize * 8 - 2;
}

size_t CAdpcmDecoder::Decode(size_t nMaxFrames, std::vector<int16_t>& out) {
    const unsigned nHeader = unsigned(m_nChannels) * 22, nFrameBits = unsigned(m_nChannels) * m_nBits;
    size_t nFrames = 0;
    for (; nFrames < nMaxFrames; ++nFrames) {
        if (m_nInPacket == 0 || m_nInPacket == ADPCM_PACKET) {
            if (m_nBitsLeft < nHeader) break;
            for (int c = 0; c < m_nChannels; ++c) {
                m_nSample[c] = m_r.SB(16);
                m_nIndex[c] = int(m_r.UB(6));
                out.push_back(int16_t(m_nSample[c]));
            }
            m_nBitsLeft -= nHeader;
            m_nInPacket = 1;
        } else {
            // Bytes that end inside a packet end the sound there: a header is longer than codes.
            if (m_nBitsLeft < nFrameBits) break;
            for (int c = 0; c < m_nChannels; ++c)
                out.push_back(AdpcmStep(m_nSample[c], m_nIndex[c], m_r.UB(m_nBits), m_nBits));
            m_nBitsLeft -= nFrameBits;
            ++m_nInPacket;
        }
    }
    return nFrames;
}

size_t DecodeAdpcm(const uint8_t* pData, size_t nSize, int nChannels, size_t nMaxFrames, std::vector<int16_t>& out) {
    return CAdpcmDecoder(pData, nSize, nChannels).Decode(nMaxFrames, out);
}

size_t DecodeRaw(const uint8_t* pData, size_t nSize, const CSoundFormat& f, size_t nMaxFrames,
                 std::vector<int16_t>& out) {
    const size_t nBytes = f.b16Bit ? 2 : 1;
    const size_t nFrames = std::min(nSize / nBytes / size_t(f.Channels()), nMaxFrames);
    const size_t nSamples = nFrames * size_t(f.Channels());
    if (nSamples == 0) return 0;
    const size_t nBase = out.size();
    out.resize(nBase + nSamples);
    int16_t* p = out.data() + nBase;
    if (!f.b16Bit) {
        // 8-bit samples are unsigned, centred on 128.
        for (size_t i = 0; i < nSamples; ++i) p[i] = int16_t((int(pData[i]) - 128) * 256);
    } else if (f.eCodec == ECodec::PcmNative) {
        // "Native" meant the authoring machine's order, which was little-endian on every machine
        // that made these movies, as it is on ours.
        std::memcpy(p, pData, nSamples * 2);
    } else {
        for (size_t i = 0; i < nSamples; ++i) p[i] = int16_t(pData[2 * i] | (pData[2 * i + 1] << 8));
    }
    return nFrames;
}

EDecoded DecodeSound(const CSoundDef& def, IMp3Decoder* pMp3, size_t nMaxFrames, CPcm& out, MemoryBudgetPtr pBudget) {
    out = CPcm();
    out.charge = CMemoryCharge(std::move(pBudget));
    const CSoundFormat& f = def.format;
    out.nRate = f.nRate;
    out.nChannels = f.Channels();
    // Of the nHeld frames the bytes hold, those the sound may have.
    auto framesOf = [&](uint64_t nHeld) {
        uint64_t n = std::min<uint64_t>({nHeld, nMaxFrames, MAX_SOUND_BYTES / sizeof(int16_t) / size_t(out.nChannels)});
        // The stated count bounds the samples: the codecs pad their last block.
        if (def.nSampleCount) n = std::min<uint64_t>(n, def.nSampleCount);
        return size_t(n);
    };
    const uint8_t* p = def.data.data();
    size_t nLeft = def.data.size();
    switch (f.eCodec) {
    case ECodec::PcmNative:
    case ECodec::PcmLittle: {
        const size_t nFrames = framesOf(nLeft / (f.b16Bit ? 2 : 1) / size_t(out.nChannels));
        if (!Reserve(out, nFrames)) return EDecoded::NoRoom;
        DecodeRaw(p, nLeft, f, nFrames, out.samples);
        break;
    }
    case ECodec::Adpcm: {
        const size_t nFrames = framesOf(AdpcmSampleCount(p, nLeft, out.nChannels));
        if (!Reserve(out, nFrames)) return EDecoded::NoRoom;
        DecodeAdpcm(p, nLeft, out.nChannels, nFrames, out.samples);
        break;
    }
    case ECodec::Mp3: {
        size_t nOffset = 0;
        CMp3Header h;
        if (!pMp3 || !FindMp3Header(p, nLeft, nOffset, h)) return EDecoded::Silent;
        p += nOffset;
        nLeft -= nOffset;
        std::unique_ptr<IMp3Stream> pStream = pMp3->Open(h);
        if (!pStream) return EDecoded::Silent;
        out.nRate = h.nRate;
        out.nChannels = h.nChannels;
        // The decoder makes no more samples than the frames hold, the first nSkip of them its delay.
        size_t nSkip = size_t(std::max(def.nSeek, 0));
        const uint64_t nHeld = Mp3SampleCount(p, nLeft);
        const size_t nFrames = framesOf(nHeld - std::min<uint64_t>(nHeld, nSkip));
        if (!Reserve(out, nFrames)) return EDecoded::NoRoom;
        const size_t nCh = size_t(h.nChannels);
        int16_t piece[MP3_PIECE_FRAMES * 2];
        while (out.Frames() < nFrames) {
            const size_t n = ReadFeeding(*pStream, p, nLeft, piece, MP3_PIECE_FRAMES);
            if (!n) break;
            const size_t nDrop = std::min(n, nSkip);
            nSkip -= nDrop;
            const size_t nKeep = std::min(n - nDrop, nFrames - out.Frames());
            out.samples.insert(out.samples.end(), piece + nDrop * nCh, piece + (nDrop + nKeep) * nCh);
        }
        break;
    }
    default:
        return EDecoded::Silent;
    }
    if (out.samples.empty()) {
        out = CPcm();
        return EDecoded::Silent;
    }
    // Frames that a decoder could not make leave room that no sample takes.
    out.samples.shrink_to_fit();
    out.charge.Resize(out.samples.capacity() * sizeof(int16_t));
    return EDecoded::Samples;
}

CStreamDecoder::CStreamDecoder(std::shared_ptr<const CStreamDef> pStream, size_t nFirstBlock, IMp3Decoder* pMp3)
    : m_pStream(std::move(pStream)), m_nNext(nFirstBlock), m_pMp3(pMp3), m_nRate(m_pStream->format.nRate),
      m_nChannels(m_pStream->format.Channels()) {
    const CStreamDef& s = *m_pStream;
    if (s.format.eCodec != ECodec::Mp3 || m_nNext >= s.blocks.size()) return;
    // MP3 plays at what its frames say; the first block's seek drops the decoder delay.
    CMp3Header h;
    size_t nOffset = 0;
    const CStreamBlock& b = s.blocks[m_nNext];
    if (!m_pMp3 || !FindMp3Header(s.data.data() + b.nOffset, s.data.size() - b.nOffset, nOffset, h)) {
        m_nNext = s.blocks.size();
        return;
    }
    m_pMp3Stream = m_pMp3->Open(h);
    if (!m_pMp3Stream) m_nNext = s.blocks.size();
    m_nRate = h.nRate;
    m_nChannels = h.nChannels;
    m_nSkip = size_t(std::max(b.nSeek, 0));
}

bool CStreamDecoder::DecodePiece() {
    const CSoundFormat& f = m_pStream->format;
    switch (f.eCodec) {
    case ECodec::Mp3:
        if (!m_pMp3Stream) return false;
        // What the frames fed so far still hold comes first; more of the block when they are done.
        m_pending.resize(MP3_PIECE_FRAMES * size_t(m_nChannels));
        m_pending.resize(ReadFeeding(*m_pMp3Stream, m_pBlock, m_nBlockLeft, m_pending.data(), MP3_PIECE_FRAMES) *
                         size_t(m_nChannels));
        break;
    case ECodec::Adpcm:
        m_adpcm.Decode(STREAM_PIECE_FRAMES, m_pending);
        break;
    default: {
        const size_t nFrames = DecodeRaw(m_pBlock, m_nBlockLeft, f, STREAM_PIECE_FRAMES, m_pending);
        const size_t nBytes = nFrames * size_t(m_nChannels) * (f.b16Bit ? 2 : 1);
        m_pBlock += nBytes;
        m_nBlockLeft -= nBytes;
        break;
    }
    }
    return !m_pending.empty();
}

bool CStreamDecoder::Refill() {
    const CStreamDef& s = *m_pStream;
    m_pending.clear();
    m_nPendingPos = 0;
    while (!DecodePiece()) {
        if (m_nNext >= s.blocks.size()) return false;
        const CStreamBlock& b = s.blocks[m_nNext++];
        m_pBlock = s.data.data() + b.nOffset;
        m_nBlockLeft = b.nSize;
        if (s.format.eCodec == ECodec::Adpcm) m_adpcm = CAdpcmDecoder(m_pBlock, m_nBlockLeft, m_nChannels);
    }
    const size_t nDrop = std::min(m_nSkip, m_pending.size() / size_t(m_nChannels));
    m_nPendingPos = nDrop * size_t(m_nChannels);
    m_nSkip -= nDrop;
    return true;
}

size_t CStreamDecoder::Read(int16_t* pOut, size_t nMaxFrames) {
    size_t nDone = 0;
    while (nDone < nMaxFrames) {
        if (m_nPendingPos >= m_pending.size() && !Refill()) break;
        const size_t n = std::min(nMaxFrames - nDone, (m_pending.size() - m_nPendingPos) / size_t(m_nChannels));
        std::memcpy(pOut + nDone * size_t(m_nChannels), m_pending.data() + m_nPendingPos, n * size_t(m_nChannels) * 2);
        m_nPendingPos += n * size_t(m_nChannels);
        nDone += n;
    }
    return nDone;
}

}  // namespace player::sound
