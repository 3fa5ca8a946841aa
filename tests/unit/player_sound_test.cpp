// The movie's sound: each codec against a reference decode, the mixer's rate conversion and
// its start rules (loops, in and out points, envelopes, sync stop, no-multiple, saturation),
// streams and the frames that follow them, and the Sound object of scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <mpg123.h>
#include <unistd.h>

#include "player_Fixtures.h"
#include "player_Scripts.h"
#include "player/sound/Decode.h"
#include "player/sound/SoundPlayer.h"

using namespace swfwriter;
using player::CPlayer;
namespace snd = player::sound;

namespace {

constexpr double PI = 3.14159265358979323846;

std::vector<uint8_t> Le16(const std::vector<int16_t>& v) {
    std::vector<uint8_t> out;
    for (int16_t s : v) {
        out.push_back(uint8_t(uint16_t(s)));
        out.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return out;
}

// What the movie sounds like over nFrames frames, stereo.
std::vector<int16_t> Hear(const CSwfWriter& w, uint32_t nFrames) {
    CPlayer p;
    playertest::Load(p, w);
    std::vector<int16_t> audio;
    player::PlayFramesWithSound(p, nFrames, audio);
    return audio;
}

std::vector<int16_t> Sine(size_t n, double fHz, double fRate, double fAmp, int nChannels = 1) {
    std::vector<int16_t> v;
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < nChannels; ++c)
            v.push_back(int16_t(std::lround(fAmp * std::sin(2 * PI * fHz * double(i) / fRate + c))));
    return v;
}

// ---- Uncompressed ----

struct CRawCase {
    const char* name;
    uint8_t codec;
    bool is16, stereo;
};

class RawSound : public ::testing::TestWithParam<CRawCase> {};

TEST_P(RawSound, PlaysItsSamplesUnchangedAt44kHz) {
    const CRawCase& c = GetParam();
    const int nCh = c.stereo ? 2 : 1;
    const std::vector<int16_t> samples = Sine(3000, 441, 44100, 12000, nCh);
    std::vector<uint8_t> data;
    std::vector<int16_t> expected;  // what 8-bit keeps of them
    if (c.is16) {
        data = Le16(samples);
        expected = samples;
    } else {
        for (int16_t s : samples) {
            data.push_back(uint8_t((s >> 8) + 128));
            expected.push_back(int16_t((s >> 8) * 256));
        }
    }
    CSwfWriter w(10, 10, 10);
    w.StartSound(w.DefineSound({c.codec, 3, c.is16, c.stereo}, 3000, data));
    w.ShowFrame();
    const std::vector<int16_t> out = Hear(w, 1);
    for (size_t i = 0; i < 3000; ++i) {
        ASSERT_EQ(out[2 * i], expected[i * size_t(nCh)]) << i;
        ASSERT_EQ(out[2 * i + 1], expected[i * size_t(nCh) + size_t(nCh - 1)]) << i;
    }
    EXPECT_EQ(out[2 * 3000], 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RawSound,
                         ::testing::Values(CRawCase{"LittleEndian16Mono", 3, true, false},
                                           CRawCase{"LittleEndian16Stereo", 3, true, true},
                                           CRawCase{"Native16Mono", 0, true, false},
                                           CRawCase{"Unsigned8Mono", 3, false, false},
                                           CRawCase{"Unsigned8Stereo", 0, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nellymoser and Speex are recognised and not played: their sounds and streams are silent, and
// the sounds around them play as ever.
class SilentCodec : public ::testing::TestWithParam<uint8_t> {};

TEST_P(SilentCodec, IsNotHeardAndHushesNothingElse) {
    CSwfWriter w(10, 10, 10);
    const uint16_t silent = w.DefineSound({GetParam(), 1, true, false}, 1000, std::vector<uint8_t>(512, 0x5A));
    const uint16_t heard = w.DefineSound({3, 3, true, false}, 100, Le16(std::vector<int16_t>(100, 1234)));
    w.SoundStreamHead({GetParam(), 1, true, false}, 1102);
    w.StartSound(silent);
    w.StartSound(heard);
    w.SoundStreamBlock(std::vector<uint8_t>(256, 0x5A));
    w.ShowFrame();
    const std::vector<int16_t> out = Hear(w, 1);
    EXPECT_EQ(out[2 * 50], 1234);
    EXPECT_EQ(out[2 * 200], 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentCodec, ::testing::Values(uint8_t(4), uint8_t(5), uint8_t(6), uint8_t(11)));

// A ramp at a lower rate comes out as the ramp at 44.1 kHz: the rate conversion interpolates
// between neighbouring samples.
struct CRateCase {
    uint8_t rateCode;
    double fRate;
};

class SoundRate : public ::testing::TestWithParam<CRateCase> {};

TEST_P(SoundRate, InterpolatesLinearlyTo44kHz) {
    const CRateCase& c = GetParam();
    std::vector<int16_t> ramp;
    for (int i = 0; i < 500; ++i) ramp.push_back(int16_t(i * 40));
    CSwfWriter w(10, 10, 10);
    w.StartSound(w.DefineSound({3, c.rateCode, true, false}, 500, Le16(ramp)));
    w.ShowFrame();
    const std::vector<int16_t> out = Hear(w, 1);
    const double fStep = c.fRate / 44100;
    const size_t nLast = size_t(499 / fStep);
    for (size_t i = 0; i + 1 < nLast; ++i) ASSERT_NEAR(out[2 * i], 40 * fStep * double(i), 1.5) << i;
    // It lasts as long as the sound at its own rate.
    EXPECT_EQ(out[2 * (nLast + 10)], 0);
    EXPECT_NE(out[2 * (nLast - 10)], 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundRate,
                         ::testing::Values(CRateCase{0, 5512}, CRateCase{1, 11025}, CRateCase{2, 22050}));

// ---- ADPCM ----

// The format's ADPCM as its definition gives it: an IMA step table, a step-index table for
// each code size, and a code's magnitude bits adding halving steps.
const int kSteps[89] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
                        25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
                        88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
                        307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
                        1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
                        3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
                        12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

int IndexMove(unsigned nBits, unsigned nMagnitude) {
    static const std::vector<std::vector<int>> kMoves = {
        {-1, 2}, {-1, -1, 2, 4}, {-1, -1, -1, -1, 2, 4, 6, 8}, {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 4, 6, 8, 10, 13, 16}};
    return kMoves[nBits - 2][nMagnitude];
}

struct CAdpcmState {
    int sample = 0, index = 0;
    void Apply(unsigned code, unsigned nBits) {
        const unsigned sign = 1u << (nBits - 1);
        int step = kSteps[index], diff = step >> (nBits - 1);
        for (unsigned m = sign >> 1; m; m >>= 1, step >>= 1)
            if (code & m) diff += step;
        sample = std::max(-32768, std::min(32767, sample + ((code & sign) ? -diff : diff)));
        index = std::max(0, std::min(88, index + IndexMove(nBits, code & (sign - 1))));
    }
};

// Encodes interleaved samples, each code the one whose decoded sample comes nearest; what the
// decoder must give back is in decoded.
std::vector<uint8_t> EncodeAdpcm(const std::vector<int16_t>& in, int nCh, unsigned nBits, std::vector<int16_t>& decoded) {
    CBitWriter w;
    w.UB(nBits - 2, 2);
    CAdpcmState st[2];
    const size_t nFrames = in.size() / size_t(nCh);
    for (size_t i = 0; i < nFrames; ++i) {
        if (i % 4096 == 0) {
            for (int c = 0; c < nCh; ++c) {
                st[c].sample = in[i * size_t(nCh) + size_t(c)];
                st[c].index = 20;
                w.SB(st[c].sample, 16);
                w.UB(uint32_t(st[c].index), 6);
                decoded.push_back(int16_t(st[c].sample));
            }
            continue;
        }
        for (int c = 0; c < nCh; ++c) {
            unsigned best = 0;
            int bestErr = 1 << 30;
            for (unsigned code = 0; code < (1u << nBits); ++code) {
                CAdpcmState t = st[c];
                t.Apply(code, nBits);
                const int err = std::abs(t.sample - in[i * size_t(nCh) + size_t(c)]);
                if (err < bestErr) bestErr = err, best = code;
            }
            st[c].Apply(best, nBits);
            w.UB(best, nBits);
            decoded.push_back(int16_t(st[c].sample));
        }
    }
    return w.Data();
}

struct CAdpcmCase {
    unsigned nBits;
    bool stereo;
    double fMaxRms;  // how near a 441 Hz sine the encoding stays
};

class AdpcmSound : public ::testing::TestWithParam<CAdpcmCase> {};

TEST_P(AdpcmSound, DecodesAsDefinedAcrossPackets) {
    const CAdpcmCase& c = GetParam();
    const int nCh = c.stereo ? 2 : 1;
    const size_t nFrames = 9000;  // two whole packets and part of a third
    const std::vector<int16_t> sine = Sine(nFrames, 441, 44100, 8000, nCh);
    std::vector<int16_t> expected;
    const std::vector<uint8_t> data = EncodeAdpcm(sine, nCh, c.nBits, expected);
    // The last byte's padding may hold codes of its own: the sound's stated count bounds them.
    const uint32_t nCounted = snd::AdpcmSampleCount(data.data(), data.size(), nCh);
    EXPECT_GE(nCounted, nFrames);
    EXPECT_LE(nCounted, nFrames + 7 / (c.nBits * unsigned(nCh)));

    CSwfWriter w(10, 10, 10);
    w.StartSound(w.DefineSound({1, 3, true, c.stereo}, uint32_t(nFrames), data));
    w.ShowFrame();
    const std::vector<int16_t> out = Hear(w, 3);
    double fErr = 0;
    for (size_t i = 0; i < nFrames; ++i) {
        ASSERT_EQ(out[2 * i], expected[i * size_t(nCh)]) << i;
        ASSERT_EQ(out[2 * i + 1], expected[i * size_t(nCh) + size_t(nCh - 1)]) << i;
        fErr += std::pow(double(out[2 * i]) - sine[i * size_t(nCh)], 2);
    }
    EXPECT_LT(std::sqrt(fErr / double(nFrames)), c.fMaxRms);
    EXPECT_EQ(out[2 * nFrames + 2], 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdpcmSound,
                         ::testing::Values(CAdpcmCase{2, false, 3000}, CAdpcmCase{3, false, 1500},
                                           CAdpcmCase{4, false, 400}, CAdpcmCase{5, false, 200},
                                           CAdpcmCase{2, true, 3000}, CAdpcmCase{4, true, 400},
                                           CAdpcmCase{5, true, 200}));

// A stream's long block is decoded a piece at a time: in pieces of any size, ADPCM gives the
// same samples as whole, across its packets.
TEST(AdpcmSound, DecodesTheSameInPiecesOfAnySize) {
    std::vector<int16_t> expected;
    const std::vector<uint8_t> data = EncodeAdpcm(Sine(9000, 441, 44100, 8000, 2), 2, 3, expected);
    std::vector<int16_t> whole;
    snd::DecodeAdpcm(data.data(), data.size(), 2, SIZE_MAX, whole);
    for (size_t nPiece : {1, 7, 4095, 4096, 4097, 20000}) {
        snd::CAdpcmDecoder d(data.data(), data.size(), 2);
        std::vector<int16_t> pieces;
        while (d.Decode(nPiece, pieces)) {
        }
        EXPECT_EQ(pieces, whole) << "pieces of " << nPiece;
    }
}

struct CLongBlockCase {
    const char* name;
    snd::ECodec eCodec;
    bool b16Bit;
};

class LongStreamBlocks : public ::testing::TestWithParam<CLongBlockCase> {};

// Two blocks of 10000 stereo frames each, longer than the pieces a stream decodes at a time.
TEST_P(LongStreamBlocks, PlayEverySampleInOrder) {
    const CLongBlockCase& c = GetParam();
    snd::CStreamDef s;
    s.format.eCodec = c.eCodec;
    s.format.b16Bit = c.b16Bit;
    s.format.bStereo = true;
    std::vector<int16_t> expected;
    for (uint32_t nBlock = 0; nBlock < 2; ++nBlock) {
        const std::vector<int16_t> sine = Sine(10000, 300 + 200 * nBlock, 44100, 8000, 2);
        std::vector<uint8_t> bytes;
        if (c.eCodec == snd::ECodec::Adpcm) {
            bytes = EncodeAdpcm(sine, 2, 4, expected);  // 8 bits a frame: no padding codes
        } else if (c.b16Bit) {
            bytes = Le16(sine);
            expected.insert(expected.end(), sine.begin(), sine.end());
        } else {
            for (int16_t v : sine) {
                bytes.push_back(uint8_t((v >> 8) + 128));
                expected.push_back(int16_t((v >> 8) * 256));
            }
        }
        player::CSwfReader r(bytes.data(), bytes.size());
        ASSERT_TRUE(snd::ReadStreamBlock(r, nBlock, s));
    }
    snd::CStreamDecoder dec(std::make_shared<const snd::CStreamDef>(s), 0, nullptr);
    std::vector<int16_t> out;
    int16_t buf[2 * 1000];
    for (size_t n; (n = dec.Read(buf, 1000)) > 0;) out.insert(out.end(), buf, buf + 2 * n);
    EXPECT_EQ(out, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LongStreamBlocks,
                         ::testing::Values(CLongBlockCase{"Adpcm", snd::ECodec::Adpcm, true},
                                           CLongBlockCase{"Pcm16", snd::ECodec::PcmLittle, true},
                                           CLongBlockCase{"Pcm8", snd::ECodec::PcmLittle, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- MP3 ----

// A tone encoded by lame, as bare frames; empty when the tools are missing.
std::vector<uint8_t> LameTone(double fRate, int nCh, double fSeconds) {
    char dir[] = "/tmp/soundtestXXXXXX";
    if (!mkdtemp(dir)) return {};
    const std::string d = dir;
    char cmd[512];
    std::snprintf(cmd, sizeof cmd,
                  "sox -n -r %d -c %d -b 16 %s/t.wav synth %.3f sine 440 gain -6 2>/dev/null && "
                  "lame --quiet -t -m %s --cbr -b %d %s/t.wav %s/t.mp3",
                  int(fRate), nCh, d.c_str(), fSeconds, nCh == 1 ? "m" : "j", fRate > 30000 ? 128 : fRate >= 16000 ? 64 : 32, d.c_str(),
                  d.c_str());
    std::vector<uint8_t> bytes;
    if (std::system(cmd) == 0) {
        std::ifstream f(d + "/t.mp3", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    std::system(("rm -rf " + d).c_str());
    return bytes;
}

// libmpg123's own decode of the frames, read whole: the reference.
std::vector<int16_t> Mpg123Decode(const std::vector<uint8_t>& mp3, int& nCh) {
    mpg123_init();
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_open_feed(h);
    mpg123_feed(h, mp3.data(), mp3.size());
    std::vector<int16_t> out;
    long rate = 0;
    int enc = 0;
    nCh = 1;
    for (;;) {
        unsigned char buf[8192];
        size_t n = 0;
        const int e = mpg123_read(h, buf, sizeof buf, &n);
        if (e == MPG123_NEW_FORMAT) mpg123_getformat(h, &rate, &nCh, &enc);
        for (size_t i = 0; i + 1 < n; i += 2) out.push_back(int16_t(buf[i] | (buf[i + 1] << 8)));
        if (e != MPG123_OK && e != MPG123_NEW_FORMAT) break;
    }
    mpg123_delete(h);
    return out;
}

struct CMp3Case {
    const char* name;
    double fRate;
    int nCh;
};

class Mp3Sound : public ::testing::TestWithParam<CMp3Case> {};

TEST_P(Mp3Sound, DecodesAsLibmpg123DoesAfterItsSeekSamples) {
    const CMp3Case& c = GetParam();
    const std::vector<uint8_t> mp3 = LameTone(c.fRate, c.nCh, 0.5);
    if (mp3.empty()) GTEST_SKIP() << "sox and lame make the test sounds (scripts/setup.sh installs them)";
    int nCh = 0;
    const std::vector<int16_t> ref = Mpg123Decode(mp3, nCh);
    ASSERT_EQ(nCh, c.nCh);
    snd::CMp3Header h;
    size_t nOffset = 0;
    ASSERT_TRUE(snd::FindMp3Header(mp3.data(), mp3.size(), nOffset, h));
    EXPECT_EQ(h.nRate, uint32_t(c.fRate));

    snd::CSoundDef def;
    def.format.eCodec = snd::ECodec::Mp3;
    def.nSeek = 1105;
    def.data = mp3;
    def.nSampleCount = uint32_t(c.fRate / 4);
    snd::CPcm pcm;
    ASSERT_EQ(snd::DecodeSound(def, snd::DefaultMp3Decoder(), SIZE_MAX, pcm), snd::EDecoded::Samples);
    EXPECT_EQ(pcm.nRate, uint32_t(c.fRate));
    ASSERT_EQ(pcm.Frames(), def.nSampleCount);
    for (size_t i = 0; i < pcm.samples.size(); ++i) ASSERT_EQ(pcm.samples[i], ref[1105 * size_t(nCh) + i]) << i;

    // The same frames as a timeline's stream, a few to a block, decode to the same samples.
    snd::CStreamDef stream;
    stream.format = def.format;
    for (size_t at = nOffset, nBlock = 0; at < mp3.size(); ++nBlock) {
        std::vector<uint8_t> block = {0, 0, uint8_t(nBlock ? 0 : 1105 & 0xFF), uint8_t(nBlock ? 0 : 1105 >> 8)};
        for (int k = 0; k < 3 && at < mp3.size(); ++k) {
            snd::CMp3Header fh;
            ASSERT_TRUE(snd::ReadMp3Header(mp3.data() + at, mp3.size() - at, fh));
            const size_t n = std::min(fh.nFrameBytes, mp3.size() - at);
            block.insert(block.end(), mp3.begin() + std::ptrdiff_t(at), mp3.begin() + std::ptrdiff_t(at + n));
            at += n;
        }
        player::CSwfReader r(block.data(), block.size());
        ASSERT_TRUE(snd::ReadStreamBlock(r, uint32_t(nBlock), stream));
    }
    snd::CStreamDecoder dec(std::make_shared<const snd::CStreamDef>(stream), 0, snd::DefaultMp3Decoder());
    std::vector<int16_t> streamed(ref.size());
    const size_t nGot = dec.Read(streamed.data(), ref.size() / size_t(nCh));
    ASSERT_EQ(nGot, ref.size() / size_t(nCh) - 1105);
    for (size_t i = 0; i < nGot * size_t(nCh); ++i) ASSERT_EQ(streamed[i], ref[1105 * size_t(nCh) + i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, Mp3Sound,
                         ::testing::Values(CMp3Case{"Mpeg1At44kMono", 44100, 1}, CMp3Case{"Mpeg1At48kStereo", 48000, 2},
                                           CMp3Case{"Mpeg1At32kMono", 32000, 1}, CMp3Case{"Mpeg2At22kMono", 22050, 1},
                                           CMp3Case{"Mpeg2At24kStereo", 24000, 2}, CMp3Case{"Mpeg2At16kMono", 16000, 1},
                                           CMp3Case{"Mpeg25At11kMono", 11025, 1}, CMp3Case{"Mpeg25At8kStereo", 8000, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Mp3Sound, PlaysInAMovieAtItsPitch) {
    const std::vector<uint8_t> mp3 = LameTone(22050, 1, 0.5);
    if (mp3.empty()) GTEST_SKIP() << "sox and lame make the test sounds (scripts/setup.sh installs them)";
    std::vector<uint8_t> data = {0, 0};  // no seek samples
    data.insert(data.end(), mp3.begin(), mp3.end());
    CSwfWriter w(10, 10, 10);
    w.StartSound(w.DefineSound({2, 2, true, false}, 11025, data));
    w.ShowFrame();
    const std::vector<int16_t> out = Hear(w, 10);
    // 440 Hz: 880 sign changes a second, 220 in the quarter second from 0.1 s on.
    int nCrossings = 0;
    for (size_t i = 4410; i < 4410 + 11025; ++i) nCrossings += (out[2 * i] < 0) != (out[2 * i + 2] < 0);
    EXPECT_NEAR(nCrossings, 220, 4);
    EXPECT_EQ(out[2 * 23000], 0);  // half a second of it, then silence
}

// ---- Memory ----

// MP3 sounds are as long as their frames, whatever their DefineSound states, and what they
// decode to is held against the movie's budget. The movies start kSounds copies of a short
// stereo tone on their first frame.
constexpr int kSounds = 6;
constexpr int kSeek = 1105;  // lame's encoder delay and libmpg123's decoder delay together

struct CShortMp3 {
    std::vector<uint8_t> mp3;
    uint32_t nFrames = 0;  // what libmpg123 decodes the frames to, after the seek samples
    size_t nBytes = 0;     // the memory those take
};

const CShortMp3& ShortMp3() {
    static const CShortMp3 s_tone = [] {
        CShortMp3 t;
        t.mp3 = LameTone(22050, 2, 0.3);
        int nCh = 0;
        const std::vector<int16_t> ref = t.mp3.empty() ? std::vector<int16_t>() : Mpg123Decode(t.mp3, nCh);
        if (nCh) t.nFrames = uint32_t(ref.size() / size_t(nCh) - kSeek);
        t.nBytes = size_t(t.nFrames) * size_t(nCh) * sizeof(int16_t);
        return t;
    }();
    return s_tone;
}

// The tone kSounds times, stating nCount samples; the first nStarted of them start on frame 1.
CSwfWriter ShortSoundsMovie(uint32_t nCount, int nStarted = kSounds) {
    std::vector<uint8_t> data(2 + ShortMp3().mp3.size());
    data[0] = uint8_t(kSeek & 0xFF);
    data[1] = uint8_t(kSeek >> 8);
    std::copy(ShortMp3().mp3.begin(), ShortMp3().mp3.end(), data.begin() + 2);
    CSwfWriter w(10, 10, 10);
    for (int i = 0; i < kSounds; ++i) {
        const uint16_t id = w.DefineSound({2, 2, true, true}, nCount, data);
        if (i < nStarted) w.StartSound(id);
    }
    w.ShowFrame();
    w.ShowFrame();
    return w;
}

struct CPlayed {
    std::vector<int16_t> audio;
    size_t nUsed = 0;  // what the player's memory budget holds after
    uint32_t nFrame = 0;
};

// Five frames of the movie with the loop off. Its budget has nRoom bytes for the sounds beside
// nHeld, what the movie holds without them (SIZE_MAX: no other limit than the player's own).
CPlayed PlayShortSounds(const CSwfWriter& w, size_t nRoom = SIZE_MAX, size_t nHeld = 0) {
    CPlayer p;
    if (nRoom != SIZE_MAX) p.SetMemoryLimit(nHeld + nRoom);
    p.SetLoop(false);
    playertest::Load(p, w);
    CPlayed out;
    player::PlayFramesWithSound(p, 5, out.audio);
    out.nUsed = p.Memory().Used();
    out.nFrame = p.GetCurrentFrame();
    return out;
}

// What the movie read holds itself, its tags' data among it.
size_t MovieBytes(const CSwfWriter& w) {
    CPlayer p;
    playertest::Load(p, w);
    return p.Movie().nHeldBytes;
}

// What the movie of short sounds that starts nStarted of them holds without their samples: the
// movie that starts none, with the tags that start them.
size_t HeldWithoutSounds(int nStarted = kSounds) {
    return PlayShortSounds(ShortSoundsMovie(0, 0)).nUsed - MovieBytes(ShortSoundsMovie(0, 0)) +
           MovieBytes(ShortSoundsMovie(0, nStarted));
}

struct CStatedCountCase {
    const char* name;
    uint32_t (*count)(uint32_t nTrue);
};

class ShortMp3Sounds : public ::testing::TestWithParam<CStatedCountCase> {};

TEST_P(ShortMp3Sounds, PlayTheirFramesAndHoldTheirSamplesWhateverTheirCountSays) {
    if (ShortMp3().mp3.empty()) GTEST_SKIP() << "sox and lame make the test sounds (scripts/setup.sh installs them)";
    const uint32_t nTrue = ShortMp3().nFrames;
    const CPlayed stated = PlayShortSounds(ShortSoundsMovie(GetParam().count(nTrue)));
    const CPlayed truth = PlayShortSounds(ShortSoundsMovie(nTrue));
    ASSERT_EQ(stated.audio.size(), truth.audio.size());
    for (size_t i = 0; i < truth.audio.size(); ++i) ASSERT_EQ(stated.audio[i], truth.audio[i]) << i;
    EXPECT_GT(*std::max_element(truth.audio.begin(), truth.audio.end()), 8000);
    EXPECT_EQ(stated.nUsed - HeldWithoutSounds(), kSounds * ShortMp3().nBytes);
    EXPECT_EQ(truth.nUsed, stated.nUsed);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortMp3Sounds,
                         ::testing::Values(CStatedCountCase{"None", [](uint32_t) { return 0u; }},
                                           CStatedCountCase{"FourBillion", [](uint32_t) { return 0xFFFFFFFFu; }},
                                           CStatedCountCase{"AThousandTimesTheFrames",
                                                            [](uint32_t n) { return n * 1000; }},
                                           CStatedCountCase{"AFrameMore", [](uint32_t n) { return n + 1; }}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CBudgetCase {
    const char* name;
    double fRoom;  // the budget's room for sounds, in the tone's decoded sizes
    int nHeard;
};

class ShortMp3Budget : public ::testing::TestWithParam<CBudgetCase> {};

// What does not fit is silent, the sounds started before it play, and so do the frames.
TEST_P(ShortMp3Budget, LeavesTheSoundsWithoutRoomSilentAndThePlayerPlaying) {
    if (ShortMp3().mp3.empty()) GTEST_SKIP() << "sox and lame make the test sounds (scripts/setup.sh installs them)";
    const CBudgetCase& c = GetParam();
    const size_t nHeld = HeldWithoutSounds();
    const CPlayed small = PlayShortSounds(ShortSoundsMovie(0), size_t(c.fRoom * double(ShortMp3().nBytes)), nHeld);
    const CPlayed heard = PlayShortSounds(ShortSoundsMovie(0, c.nHeard));
    ASSERT_EQ(small.audio.size(), heard.audio.size());
    for (size_t i = 0; i < heard.audio.size(); ++i) ASSERT_EQ(small.audio[i], heard.audio[i]) << i;
    EXPECT_EQ(small.nUsed - nHeld, size_t(c.nHeard) * ShortMp3().nBytes);
    EXPECT_EQ(small.nFrame, 1u);  // the last of two, reached with the loop off
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortMp3Budget,
                         ::testing::Values(CBudgetCase{"None", 0, 0}, CBudgetCase{"LessThanOne", 0.99, 0},
                                           CBudgetCase{"TwoAndAHalf", 2.5, 2},
                                           CBudgetCase{"AllOfThem", kSounds, kSounds}),
                         [](const auto& info) { return std::string(info.param.name); });

// A sound without room is not remembered as silent: once the movie holds less, it plays.
TEST(ShortMp3Budget, ASoundWithoutRoomPlaysOnceThereIsRoom) {
    if (ShortMp3().mp3.empty()) GTEST_SKIP() << "sox and lame make the test sounds (scripts/setup.sh installs them)";
    const size_t nHeld = HeldWithoutSounds(1);
    CPlayer p;
    p.SetMemoryLimit(nHeld);
    playertest::Load(p, ShortSoundsMovie(0, 1));  // loops: frame 1 starts the tone every other frame
    std::vector<int16_t> before, after;
    player::PlayFramesWithSound(p, 2, before);
    EXPECT_EQ(*std::max_element(before.begin(), before.end()), 0);
    EXPECT_EQ(p.Memory().Used(), nHeld);
    p.SetMemoryLimit(player::MAX_MOVIE_MEMORY);
    player::PlayFramesWithSound(p, 2, after);
    EXPECT_GT(*std::max_element(after.begin(), after.end()), 8000);
    EXPECT_EQ(p.Memory().Used(), nHeld + ShortMp3().nBytes);
}

struct CDecodeCase {
    const char* name;
    snd::CSoundDef def;
    size_t nSamples;  // what the bytes hold, interleaved
};

CDecodeCase Decoding(const char* name, snd::ECodec eCodec, bool b16Bit, uint32_t nCount, std::vector<uint8_t> data,
                     size_t nSamples) {
    CDecodeCase c{name, {}, nSamples};
    c.def.format.eCodec = eCodec;
    c.def.format.b16Bit = b16Bit;
    c.def.format.bStereo = true;
    c.def.nSampleCount = nCount;
    c.def.data = std::move(data);
    return c;
}

class DecodedSound : public ::testing::TestWithParam<CDecodeCase> {};

// A decoded sound takes the memory of its samples and no more, charged while it lives; a
// budget one byte too small takes nothing and decodes nothing.
TEST_P(DecodedSound, TakesExactlyTheMemoryOfItsSamples) {
    const CDecodeCase& c = GetParam();
    snd::CSoundDef def = c.def;
    size_t nSamples = c.nSamples;
    if (def.format.eCodec == snd::ECodec::Mp3) {
        if (ShortMp3().mp3.empty())
            GTEST_SKIP() << "sox and lame make the test sounds (scripts/setup.sh installs them)";
        def.data = ShortMp3().mp3;
        def.nSeek = kSeek;
        nSamples = ShortMp3().nBytes / sizeof(int16_t);
    }
    const size_t nBytes = nSamples * sizeof(int16_t);
    auto pBudget = std::make_shared<player::CMemoryBudget>(nBytes);
    {
        snd::CPcm pcm;
        ASSERT_EQ(snd::DecodeSound(def, snd::DefaultMp3Decoder(), SIZE_MAX, pcm, pBudget), snd::EDecoded::Samples);
        EXPECT_EQ(pcm.samples.size(), nSamples);
        EXPECT_EQ(pcm.samples.capacity(), nSamples);
        EXPECT_EQ(pBudget->Used(), nBytes);
    }
    EXPECT_EQ(pBudget->Used(), 0u);

    auto pSmall = std::make_shared<player::CMemoryBudget>(nBytes - 1);
    snd::CPcm pcm;
    EXPECT_EQ(snd::DecodeSound(def, snd::DefaultMp3Decoder(), SIZE_MAX, pcm, pSmall), snd::EDecoded::NoRoom);
    EXPECT_TRUE(pcm.samples.empty());
    EXPECT_EQ(pcm.samples.capacity(), 0u);
    EXPECT_EQ(pSmall->Used(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodedSound,
    ::testing::Values(Decoding("Mp3WithoutCount", snd::ECodec::Mp3, true, 0, {}, 0),
                      Decoding("Mp3CountingFourBillion", snd::ECodec::Mp3, true, 0xFFFFFFFF, {}, 0),
                      Decoding("Pcm16WithoutCount", snd::ECodec::PcmLittle, true, 0, std::vector<uint8_t>(4000, 7),
                               2000),
                      Decoding("Pcm16CountingFourBillion", snd::ECodec::PcmLittle, true, 0xFFFFFFFF,
                               std::vector<uint8_t>(4001, 7), 2000),
                      Decoding("Pcm8CountingFewer", snd::ECodec::PcmNative, false, 300,
                               std::vector<uint8_t>(4000, 7), 600),
                      Decoding("AdpcmCountingFourBillion", snd::ECodec::Adpcm, true, 0xFFFFFFFF,
                               std::vector<uint8_t>(3000, 0x5A),
                               2 * snd::AdpcmSampleCount(std::vector<uint8_t>(3000, 0x5A).data(), 3000, 2))),
    [](const auto& info) { return std::string(info.param.name); });

// A sound the mixer still plays keeps its memory after the player forgot it; when it ends on
// the output's thread, the memory goes back only on the player's, which alone keeps the budget.
TEST(DecodedSound, ItsMemoryGoesBackOnThePlayersThreadOnceItsChannelEnds) {
    auto pBudget = std::make_shared<player::CMemoryBudget>();
    snd::CSoundDef def;
    def.format.bStereo = true;
    def.data.assign(4000, 7);
    auto pPcm = std::make_shared<snd::CPcm>();
    ASSERT_EQ(snd::DecodeSound(def, nullptr, SIZE_MAX, *pPcm, pBudget), snd::EDecoded::Samples);
    snd::CMixer mixer;
    mixer.Play(snd::MakePcmSource(pPcm, 0, 0, 1), snd::CChannelParams());
    pPcm.reset();
    std::thread output([&] {
        std::vector<int16_t> out(2 * 100000);
        mixer.Mix(out.data(), 100000);
    });
    output.join();
    EXPECT_EQ(mixer.ChannelCount(), 0u);
    EXPECT_EQ(pBudget->Used(), 4000u);
    EXPECT_EQ(mixer.TakeEnded().size(), 1u);
    EXPECT_EQ(pBudget->Used(), 0u);
}

// ---- Starts ----

// A sound of 2000 samples at 8000, so that what each rule does shows in the levels.
constexpr int kLevel = 8000;

struct CStartCase {
    const char* name;
    std::vector<std::vector<CSoundInfoW>> frames;  // the starts of each frame
    struct CCheck {
        size_t nSample;
        int left, right;
    };
    std::vector<CCheck> checks;
};

class SoundStarts : public ::testing::TestWithParam<CStartCase> {};

TEST_P(SoundStarts, PlayAsTheirSoundInfoSays) {
    const CStartCase& c = GetParam();
    CSwfWriter w(10, 10, 10);  // 4410 samples a frame
    const uint16_t id = w.DefineSound({3, 3, true, false}, 2000, Le16(std::vector<int16_t>(2000, kLevel)));
    for (const auto& starts : c.frames) {
        for (const CSoundInfoW& info : starts) w.StartSound(id, info);
        w.ShowFrame();
    }
    const std::vector<int16_t> out = Hear(w, uint32_t(c.frames.size()) + 2);
    for (const auto& k : c.checks) {
        EXPECT_NEAR(out[2 * k.nSample], k.left, 2) << "left at " << k.nSample;
        EXPECT_NEAR(out[2 * k.nSample + 1], k.right, 2) << "right at " << k.nSample;
    }
}

CSoundInfoW Info(std::function<void(CSoundInfoW&)> f) {
    CSoundInfoW i;
    f(i);
    return i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundStarts,
    ::testing::Values(
        CStartCase{"Once", {{CSoundInfoW()}}, {{0, kLevel, kLevel}, {1999, kLevel, kLevel}, {2000, 0, 0}}},
        CStartCase{"Loops", {{Info([](auto& i) { i.loops = 3; })}}, {{5999, kLevel, kLevel}, {6000, 0, 0}}},
        CStartCase{"InAndOutPoints",
                   {{Info([](auto& i) { i.hasIn = i.hasOut = true, i.in = 500, i.out = 1500; })}},
                   {{999, kLevel, kLevel}, {1000, 0, 0}}},
        CStartCase{"LoopsBetweenInAndOut",
                   {{Info([](auto& i) { i.hasIn = i.hasOut = true, i.in = 1500, i.out = 2000, i.loops = 2; })}},
                   {{999, kLevel, kLevel}, {1000, 0, 0}}},
        CStartCase{"EnvelopeFadesLeftAndRaisesRight",
                   {{Info([](auto& i) { i.envelope = {{0, 32768, 0}, {1000, 0, 32768}}; })}},
                   {{0, kLevel, 0}, {500, kLevel / 2, kLevel / 2}, {1500, 0, kLevel}}},
        CStartCase{"EnvelopeHoldsBeforeItsFirstPoint",
                   {{Info([](auto& i) { i.envelope = {{1000, 16384, 16384}}; })}},
                   {{10, kLevel / 2, kLevel / 2}, {1900, kLevel / 2, kLevel / 2}}},
        CStartCase{"TwoStartsAdd", {{CSoundInfoW(), CSoundInfoW()}}, {{100, 2 * kLevel, 2 * kLevel}}},
        CStartCase{"NoMultipleWhilePlaying",
                   {{CSoundInfoW(), Info([](auto& i) { i.noMultiple = true; })}},
                   {{100, kLevel, kLevel}}},
        CStartCase{"NoMultipleOnceEnded",
                   {{CSoundInfoW()}, {Info([](auto& i) { i.noMultiple = true; })}},
                   {{4410 + 100, kLevel, kLevel}}},
        CStartCase{"SumSaturates",
                   {{CSoundInfoW(), CSoundInfoW(), CSoundInfoW(), CSoundInfoW(), CSoundInfoW()}},
                   {{100, 32767, 32767}}},
        CStartCase{"SyncStopStopsItAtItsFrame",
                   {{Info([](auto& i) { i.loops = 100; })}, {}, {Info([](auto& i) { i.syncStop = true; })}},
                   {{2 * 4410 - 1, kLevel, kLevel}, {2 * 4410 + 1, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A button's sounds play as the pointer changes its state: one level for rolling over, another
// for pressing.
TEST(ButtonSounds, PlayOnTheChangesOfStateTheyBelongTo) {
    CSwfWriter w(60, 40, 10, 6);
    CShapeBuilder s;
    s.Rect(0, 0, 400, 400, s.AddFill(CFillW::SolidColor(playertest::Rgb(255, 0, 0))));
    const uint16_t square = w.DefineShape(s, 1);
    const uint16_t button = w.DefineButton({{0x0F, square, 1, CMatrixW(), CCxformW(), {}}}, 2);
    const uint16_t over = w.DefineSound({3, 3, true, false}, 100, Le16(std::vector<int16_t>(100, 3000)));
    const uint16_t press = w.DefineSound({3, 3, true, false}, 100, Le16(std::vector<int16_t>(100, 5000)));
    CBitWriter sounds;  // DefineButtonSound: idle to over and over to down have a sound
    sounds.U16(button);
    sounds.U16(0);
    sounds.U16(over);
    sounds.U8(0);
    sounds.U16(press);
    sounds.U8(0);
    sounds.U16(0);
    w.Tag(17, sounds.Data());
    w.Place(1, button, CMatrixW::Translate(200, 200));
    w.ShowFrame();
    CPlayer p;
    playertest::Load(p, w);
    std::vector<int16_t> out(2 * 200);
    const auto level = [&] {
        p.Sound().Mixer().Mix(out.data(), 200);
        return out[0];
    };
    EXPECT_EQ(level(), 0);
    p.MouseMove(15, 15);
    EXPECT_EQ(level(), 3000);
    p.MouseButton(true);
    EXPECT_EQ(level(), 5000);
    p.MouseButton(false);  // down to over has no sound
    p.MouseMove(45, 35);   // nor has over to idle
    EXPECT_EQ(level(), 0);
}

// ---- Streams ----

struct CStreamAtCase {
    size_t nFirst;
    uint64_t nPlayed;
    int nSeek;
    uint32_t nFrame;
};

class StreamPosition : public ::testing::TestWithParam<CStreamAtCase> {};

// Ten blocks on frames 0, 1, 2, 4, 5, ... (frame 3 has none) of 100 samples each.
TEST_P(StreamPosition, FallsInTheBlockItHasReached) {
    const CStreamAtCase& c = GetParam();
    snd::CStreamDef s;
    s.format.eCodec = c.nSeek ? snd::ECodec::Mp3 : snd::ECodec::PcmLittle;
    for (uint32_t i = 0; i < 10; ++i) s.blocks.push_back({i < 3 ? i : i + 1, 100, i == c.nFirst ? c.nSeek : 0, 0, 0});
    size_t nHint = 0;
    uint64_t nHintStart = 0;
    EXPECT_EQ(snd::StreamFrameAt(s, c.nFirst, c.nPlayed, nHint, nHintStart), c.nFrame);
    // Asked again from where it stands, and after going back, it answers the same.
    EXPECT_EQ(snd::StreamFrameAt(s, c.nFirst, c.nPlayed, nHint, nHintStart), c.nFrame);
    size_t nFresh = 0;
    uint64_t nFreshStart = 0;
    snd::StreamFrameAt(s, c.nFirst, c.nPlayed + 500, nFresh, nFreshStart);
    EXPECT_EQ(snd::StreamFrameAt(s, c.nFirst, c.nPlayed, nFresh, nFreshStart), c.nFrame);
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamPosition,
                         ::testing::Values(CStreamAtCase{0, 0, 0, 0}, CStreamAtCase{0, 99, 0, 0},
                                           CStreamAtCase{0, 100, 0, 1}, CStreamAtCase{0, 300, 0, 4},
                                           CStreamAtCase{0, 999, 0, 10}, CStreamAtCase{0, 5000, 0, 11}, CStreamAtCase{3, 0, 0, 4},
                                           CStreamAtCase{3, 250, 0, 6}, CStreamAtCase{0, 60, 50, 1},
                                           CStreamAtCase{2, 149, 50, 4}));

// A movie of 20 frames at 10 per second streaming a level that tells its frame: 1000 times
// the frame's number, 4410 samples a frame.
CSwfWriter StreamMovie() {
    CSwfWriter w(10, 10, 10);
    w.SoundStreamHead({3, 3, true, false}, 4410);
    for (int f = 0; f < 20; ++f) {
        w.SoundStreamBlock(Le16(std::vector<int16_t>(4410, int16_t(1000 * f))));
        w.ShowFrame();
    }
    return w;
}

// The same stream in a sprite on a main timeline of one frame that stops: the sprite's frames
// follow it as the main timeline's would.
CSwfWriter SpriteStreamMovie() {
    CSwfWriter w(10, 10, 10);
    CTimelineWriter sprite;
    sprite.SoundStreamHead({3, 3, true, false}, 4410);
    for (int f = 0; f < 20; ++f) {
        sprite.SoundStreamBlock(Le16(std::vector<int16_t>(4410, int16_t(1000 * f))));
        sprite.ShowFrame();
    }
    w.Place(1, w.DefineSprite(sprite), CMatrixW());
    w.DoAction(CActionWriter().Asm("stop"));
    w.ShowFrame();
    return w;
}

struct CStreamTimingCase {
    const char* name;
    size_t nChunk;                       // samples the output takes at a time
    std::vector<int> framesDue;          // after each take
};

class StreamTiming : public ::testing::TestWithParam<CStreamTimingCase> {};

TEST_P(StreamTiming, FramesFollowTheSound) {
    const CStreamTimingCase& c = GetParam();
    for (bool bInSprite : {false, true}) {
        CPlayer p;
        playertest::Load(p, bInSprite ? SpriteStreamMovie() : StreamMovie());
        std::vector<int16_t> buf(2 * c.nChunk);
        std::vector<int> due;
        for (size_t i = 0; i < c.framesDue.size(); ++i) {
            p.Sound().Mixer().Mix(buf.data(), c.nChunk);
            // The sound never waits for the frames: each take holds the stream's next samples.
            EXPECT_EQ(buf[0], 1000 * int(i * c.nChunk / 4410)) << "take " << i << " in sprite " << bInSprite;
            const int n = p.StreamFramesDue();
            due.push_back(n);
            for (int k = 0; k < n; ++k) p.Advance();
        }
        EXPECT_EQ(due, c.framesDue) << "in sprite " << bInSprite;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamTiming,
                         ::testing::Values(CStreamTimingCase{"AFrameATake", 4410, {1, 1, 1, 1}},
                                           CStreamTimingCase{"HalfAFrameATake", 2205, {0, 1, 0, 1, 0, 1}},
                                           // Rendering fell behind: frames are skipped, the
                                           // sound plays on.
                                           CStreamTimingCase{"ThreeFramesATake", 3 * 4410, {3, 3, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StreamTiming, AStreamThatPlayedOutAheadIsNotHeardAgain) {
    CPlayer p;
    playertest::Load(p, StreamMovie());
    std::vector<int16_t> buf(2 * 25 * 4410);
    p.Sound().Mixer().Mix(buf.data(), 25 * 4410);
    EXPECT_EQ(buf[2 * (19 * 4410 + 10)], 19000);
    EXPECT_EQ(buf[2 * (20 * 4410 + 10)], 0);
    // The frames catch up one at a time, as the clock runs them; none starts its block again.
    EXPECT_EQ(p.StreamFramesDue(), 20);
    for (int k = 0; k < 10; ++k) p.Advance();
    p.Sound().Mixer().Mix(buf.data(), 4410);
    EXPECT_EQ(buf[10], 0);
    EXPECT_EQ(p.StreamFramesDue(), 10);
    for (int k = 0; k < 10; ++k) p.Advance();
    // The timeline looped: its stream starts again from the first block.
    EXPECT_EQ(p.GetCurrentFrame(), 0u);
    p.Sound().Mixer().Mix(buf.data(), 4410 + 100);
    EXPECT_EQ(buf[2 * (4410 + 10)], 1000);
}

TEST(StreamTiming, OutputLatencyHoldsTheFramesBack) {
    CPlayer p;
    playertest::Load(p, StreamMovie());
    p.Sound().SetOutputLatency(4410);
    std::vector<int16_t> buf(2 * 4410);
    p.Sound().Mixer().Mix(buf.data(), 4410);
    EXPECT_EQ(p.StreamFramesDue(), 0);
    p.Sound().Mixer().Mix(buf.data(), 4410);
    EXPECT_EQ(p.StreamFramesDue(), 1);
}

TEST(StreamTiming, StoppingTheTimelineSilencesItsStream) {
    CSwfWriter stopping(10, 10, 10);
    stopping.SoundStreamHead({3, 3, true, false}, 4410);
    stopping.SoundStreamBlock(Le16(std::vector<int16_t>(4410, 500)));
    stopping.ShowFrame();
    stopping.SoundStreamBlock(Le16(std::vector<int16_t>(4410, 700)));
    stopping.DoAction(CActionWriter().Asm("stop"));
    stopping.ShowFrame();
    stopping.SoundStreamBlock(Le16(std::vector<int16_t>(4410, 900)));
    stopping.ShowFrame();
    const std::vector<int16_t> heard = Hear(stopping, 4);
    EXPECT_EQ(heard[2 * 100], 500);
    EXPECT_EQ(heard[2 * (4410 + 100)], 700);
    EXPECT_EQ(heard[2 * (2 * 4410 + 100)], 0);
    EXPECT_EQ(heard[2 * (3 * 4410 + 100)], 0);
}

TEST(StreamTiming, AStreamStartsAgainWhenTheTimelineLoops) {
    const std::vector<int16_t> out = Hear(StreamMovie(), 23);
    EXPECT_EQ(out[2 * (19 * 4410 + 10)], 19000);
    EXPECT_EQ(out[2 * (20 * 4410 + 10)], 0);
    EXPECT_EQ(out[2 * (22 * 4410 + 10)], 2000);
}

// ---- Scripts ----

// Scripts on a Sound object s: making it, and calling a method with the arguments as push
// lists them (the last first), its result dropped.
const char* const kNewSound = "push \"s\", 0, \"Sound\"\nnewobject\nsetvariable\n";

std::string CallS(const std::string& method, const std::string& args, int nArgs) {
    return "push " + (args.empty() ? "" : args + ", ") + std::to_string(nArgs) + ", \"s\"\ngetvariable\npush \"" +
           method + "\"\ncallmethod\npop\n";
}

TEST(SoundObject, AttachesStartsMixesAndReportsCompletion) {
    CSwfWriter w(10, 10, 10);
    const uint16_t id = w.DefineSound({3, 3, true, false}, 2000, Le16(std::vector<int16_t>(2000, kLevel)));
    w.ExportAssets(id, "Tone");
    w.DoAction(CActionWriter().Asm(std::string(kNewSound) + CallS("attachSound", "\"tone\"", 1) +
                                   CallS("setVolume", "50", 1) + CallS("setPan", "-100", 1) + CallS("start", "2, 0", 2) + R"(
        push "s"
        getvariable
        push "onSoundComplete"
        function () END
        push "done"
        trace
      END:
        setmember
        push "s"
        getvariable
        push "duration"
        getmember
        trace
        push 0, "s"
        getvariable
        push "getPan"
        callmethod
        trace
    )"));
    w.ShowFrame();
    w.ShowFrame();
    CPlayer p;
    std::string traced;
    p.SetTraceSink([&](const std::string& s) { traced += s + "\n"; });
    playertest::Load(p, w);
    std::vector<int16_t> out;
    player::PlayFramesWithSound(p, 2, out);
    EXPECT_EQ(traced, "45\n-100\ndone\n");
    EXPECT_NEAR(out[2 * 100], kLevel / 2, 1);      // half the volume
    EXPECT_EQ(out[2 * 100 + 1], 0);                // panned hard left
    EXPECT_NEAR(out[2 * 3999], kLevel / 2, 1);     // twice over
    EXPECT_EQ(out[2 * 4000], 0);
}

// loadSound plays an MP3 file from the movie's folder, and nothing from anywhere else; start
// with an offset begins that far into the sound.
TEST(SoundObject, LoadsAFileBesideTheMovieAndStartsAtAnOffset) {
    const std::vector<uint8_t> mp3 = LameTone(44100, 1, 0.5);
    if (mp3.empty()) GTEST_SKIP() << "sox and lame make the test sounds (scripts/setup.sh installs them)";
    const auto movie = [](const std::string& file, double fOffset) {
        CSwfWriter w(10, 10, 10);
        w.DoAction(CActionWriter().Asm(std::string(kNewSound) + CallS("loadSound", "false, \"" + file + "\"", 2) +
                                       CallS("start", "1, " + std::to_string(fOffset), 2) +
                                       "push \"s\"\ngetvariable\npush \"duration\"\ngetmember\ntrace\n"));
        w.ShowFrame();
        return w.Finish();
    };
    const auto hear = [&](const std::string& file, double fOffset, std::string& traced) {
        CPlayer p;
        p.SetTraceSink([&](const std::string& line) { traced += line + "\n"; });
        p.SetFileSource([&](const std::string& name, size_t nMaxBytes, std::vector<uint8_t>& bytes) {
            bytes = mp3;
            return name == "tone.mp3" && mp3.size() <= nMaxBytes;
        });
        const std::vector<uint8_t> bytes = movie(file, fOffset);
        p.Load(bytes.data(), bytes.size());
        std::vector<int16_t> out;
        player::PlayFramesWithSound(p, 8, out);
        size_t nLoud = 0;
        for (size_t i = 0; i < out.size(); i += 2) nLoud += std::abs(out[i]) > 1000;
        return nLoud;
    };
    std::string traced;
    // Half a second of tone, and its decoder's delay: about 23000 loud samples.
    const size_t nWhole = hear("tone.mp3", 0, traced);
    EXPECT_NEAR(double(nWhole), 22050, 1500);
    // Milliseconds, with the encoder's and decoder's padding.
    EXPECT_GE(std::atoi(traced.c_str()), 500);
    EXPECT_LE(std::atoi(traced.c_str()), 600);
    traced.clear();
    const size_t nLater = hear("tone.mp3", 0.25, traced);
    // A quarter second less, less the silent padding at the sound's start that it skipped too.
    EXPECT_LT(nLater, nWhole - 9000);
    EXPECT_GT(nLater, nWhole - 11025);
    for (const char* elsewhere : {"../tone.mp3", "/tmp/tone.mp3", "http://127.0.0.1/tone.mp3", "missing.mp3"}) {
        traced.clear();
        EXPECT_EQ(hear(elsewhere, 0, traced), 0u) << elsewhere;
        EXPECT_EQ(traced, "0\n") << elsewhere;
    }
}

TEST(SoundObject, StopAllSoundsSilencesTheMovie) {
    CSwfWriter w(10, 10, 10);
    const uint16_t id = w.DefineSound({3, 3, true, false}, 2000, Le16(std::vector<int16_t>(2000, kLevel)));
    CSoundInfoW loop;
    loop.loops = 50;
    w.StartSound(id, loop);
    w.ShowFrame();
    w.DoAction(CActionWriter().Asm("raw 0x09"));
    w.ShowFrame();
    w.ShowFrame();
    const std::vector<int16_t> out = Hear(w, 3);
    EXPECT_EQ(out[2 * 4000], kLevel);
    EXPECT_EQ(out[2 * (4410 + 10)], 0);
}

// A Sound object made for a clip sets the sound of that clip and of the clips inside it; one
// made without a target sets every sound. Targets are clips or their paths.
TEST(SoundObject, ATargetsTransformReachesItsClipAndTheClipsInside) {
    // The stage holds "a", which holds "c", and "b" beside it.
    const auto clip = [](const std::string& path) {
        const size_t dot = path.find('.');
        return "push \"" + path.substr(0, dot) + "\"\ngetvariable\n" +
               (dot == std::string::npos ? "" : "push \"" + path.substr(dot + 1) + "\"\ngetmember\n");
    };
    const auto string = [](const std::string& path) { return "push \"" + path + "\"\n"; };
    // var = new Sound(target), target pushed by the given code; none for the global object.
    const auto make = [](const std::string& var, const std::string& target) {
        return "push \"" + var + "\"\n" + target + "push " + (target.empty() ? "0" : "1") +
               ", \"Sound\"\nnewobject\nsetvariable\n";
    };
    const auto call = [](const std::string& var, const std::string& method, const std::string& arg) {
        return "push " + (arg.empty() ? "" : arg + ", ") + (arg.empty() ? "0" : "1") + ", \"" + var +
               "\"\ngetvariable\npush \"" + method + "\"\ncallmethod\npop\n";
    };
    const struct {
        const char* name;
        std::string player;   // the target of the object that starts the tone
        std::string mixer;    // the target of the object that sets the volume to 50, or stops
        const char* method;   // setVolume or stop
        double fLevel;        // of the tone, heard
    } cases[] = {
        {"the clip's own", clip("a.c"), clip("a.c"), "setVolume", 0.5},
        {"a clip inside", clip("a.c"), clip("a"), "setVolume", 0.5},
        {"a clip beside", clip("a.c"), clip("b"), "setVolume", 1},
        {"the clip around it is not inside", clip("a"), clip("a.c"), "setVolume", 1},
        {"the global object reaches every clip", clip("a.c"), "", "setVolume", 0.5},
        {"a clip does not reach the movie's own", "", clip("a"), "setVolume", 1},
        {"slash path", string("/a/c"), string("/a"), "setVolume", 0.5},
        {"dot path", string("_root.a.c"), string("a"), "setVolume", 0.5},
        {"a path that names nothing is global", clip("b"), string("nowhere"), "setVolume", 0.5},
        {"stop inside", clip("a.c"), clip("a"), "stop", 0},
        {"stop beside", clip("a.c"), clip("b"), "stop", 1},
    };
    for (const auto& c : cases) {
        CSwfWriter w(10, 10, 10);
        const uint16_t id = w.DefineSound({3, 3, true, false}, 8820, Le16(std::vector<int16_t>(8820, kLevel)));
        w.ExportAssets(id, "tone");
        CTimelineWriter empty;
        empty.ShowFrame();
        const uint16_t leaf = w.DefineSprite(empty);
        CTimelineWriter around;
        CPlaceW inner;
        inner.id = leaf;
        inner.name = "c";
        around.Place(inner);
        around.ShowFrame();
        CPlaceW a;
        a.id = w.DefineSprite(around);
        a.name = "a";
        w.Place(a);
        CPlaceW b;
        b.depth = 2;
        b.id = leaf;
        b.name = "b";
        w.Place(b);
        const std::string mix = std::string(c.method) == "stop" ? call("m", "stop", "") : call("m", "setVolume", "50");
        w.DoAction(CActionWriter().Asm(make("p", c.player) + call("p", "attachSound", "\"tone\"") + call("p", "start", "") +
                                       make("m", c.mixer) + mix));
        w.ShowFrame();
        const std::vector<int16_t> out = Hear(w, 1);
        EXPECT_NEAR(out[2 * 100], c.fLevel * kLevel, 1) << c.name;
    }
}

// ---- Movies loaded beside the first ----

// Sound 1 of the first movie and sound 1 of a loaded one are different sounds at different
// levels; each movie exports its own as "tone". The first movie starts its sound in frame 1
// and loads part.swf, which arrives at the next frame (4410 samples a frame); a later frame may
// unload it.
constexpr int kMainLevel = 1000, kPartLevel = 3000;

struct CLoadedSoundCase {
    const char* name;
    std::vector<std::string> frames;  // the first movie's scripts, one a frame
    bool bPartStarts;                 // part.swf's frame starts its sound 1 (no-multiple)
    std::string partScript;
    std::vector<std::pair<size_t, int>> levels;  // sample: level heard
};

class LoadedMovieSounds : public ::testing::TestWithParam<CLoadedSoundCase> {};

TEST_P(LoadedMovieSounds, AreTheirMoviesOwnAndStopWhenItGoes) {
    const CLoadedSoundCase& c = GetParam();
    const auto define = [](CSwfWriter& w, int nLevel) {
        const uint16_t id = w.DefineSound({3, 3, true, false}, 20000, Le16(std::vector<int16_t>(20000, int16_t(nLevel))));
        w.ExportAssets(id, "tone");
        return id;
    };
    CSwfWriter part(10, 10, 10, 8);
    const uint16_t partId = define(part, kPartLevel);
    CSoundInfoW once;
    once.noMultiple = true;
    if (c.bPartStarts) part.StartSound(partId, once);
    part.DoAction(CActionWriter().Asm(c.partScript + "stop\n"));
    part.ShowFrame();
    const std::vector<uint8_t> partBytes = part.Finish(true);

    CSwfWriter w(10, 10, 10, 8);
    EXPECT_EQ(define(w, kMainLevel), partId);
    w.StartSound(partId);
    for (size_t i = 0; i < c.frames.size(); ++i) {
        w.DoAction(CActionWriter().Asm(c.frames[i] + (i + 1 == c.frames.size() ? "stop\n" : "")));
        w.ShowFrame();
    }
    CPlayer p;
    p.SetFileSource([&](const std::string& name, size_t nMax, std::vector<uint8_t>& bytes) {
        if (name != "part.swf" || partBytes.size() > nMax) return false;
        bytes = partBytes;
        return true;
    });
    playertest::Load(p, w);
    std::vector<int16_t> out;
    player::PlayFramesWithSound(p, 4, out);
    for (const auto& [nSample, nLevel] : c.levels) {
        EXPECT_EQ(out[2 * nSample], nLevel) << "at " << nSample;
        EXPECT_EQ(out[2 * nSample + 1], nLevel) << "at " << nSample;
    }
}

const std::string kLoadLevel = "geturl \"part.swf\" \"_level1\"\n";
const std::string kLoadClip = playertest::Do("_root", "createEmptyMovieClip", {"\"mc\"", "1"}) + playertest::Do("mc", "loadMovie", {"\"part.swf\""});
// In part.swf: a Sound object of its main timeline, attached to "tone" and started.
const std::string kAttachTone = "push \"s\", \"this\"\ngetvariable\npush 1, \"Sound\"\nnewobject\nsetvariable\n" +
                                playertest::Do("s", "attachSound", {"\"tone\""}) + playertest::Do("s", "start");

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadedMovieSounds,
    ::testing::Values(
        CLoadedSoundCase{"ALevelsFrameSoundIsItsOwnBesideTheSameIdOfTheFirst",
                         {kLoadLevel},
                         true,
                         "",
                         {{100, kMainLevel}, {4410 + 100, kMainLevel + kPartLevel}, {3 * 4410 + 100, kMainLevel + kPartLevel}}},
        CLoadedSoundCase{"AClipsFrameSoundIsItsOwn",
                         {kLoadClip},
                         true,
                         "",
                         {{100, kMainLevel}, {4410 + 100, kMainLevel + kPartLevel}}},
        CLoadedSoundCase{"UnloadingALevelStopsItsSounds",
                         {kLoadLevel, "geturl \"\" \"_level1\"\n", ""},
                         true,
                         kAttachTone,
                         {{4410 + 100, kMainLevel + 2 * kPartLevel}, {3 * 4410 + 100, kMainLevel}}},
        CLoadedSoundCase{"UnloadingAClipStopsItsSounds",
                         {kLoadClip, playertest::Do("mc", "unloadMovie"), ""},
                         true,
                         "",
                         {{4410 + 100, kMainLevel + kPartLevel}, {3 * 4410 + 100, kMainLevel}}},
        CLoadedSoundCase{"RemovingTheClipThatShowsItStopsItsSounds",
                         {kLoadClip, "", playertest::Do("mc", "removeMovieClip"), ""},
                         true,
                         "",
                         {{4410 + 100, kMainLevel + kPartLevel}, {2 * 4410 + 100, kMainLevel}}},
        CLoadedSoundCase{"AttachSoundFindsTheExportOfItsClipsMovie",
                         {kLoadLevel},
                         false,
                         kAttachTone,
                         {{4410 + 100, kMainLevel + kPartLevel}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
