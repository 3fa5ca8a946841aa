// Plays a movie for a minute of its time, one core, and prints what share of that time the
// core spent on its sound: an MP3 stream (stereo, 44.1 kHz, 128 kbit/s) along the main
// timeline and eight event sounds looping under it (MP3, ADPCM and uncompressed, at several
// rates). It measures; it never fails on a time.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "LameSound.h"
#include "SwfWriter.h"
#include "player/core/Player.h"
#include "player/sound/Mp3.h"

using namespace swfwriter;
using soundbench::Lame;

namespace {

constexpr double FPS = 30;
constexpr int SECONDS = 60;

std::vector<uint8_t> Noise16(size_t nSamples, unsigned nSeed) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < nSamples; ++i) {
        nSeed = nSeed * 1103515245u + 12345u;
        const int16_t s = int16_t(int(nSeed >> 16) % 8000 - 4000);
        out.push_back(uint8_t(s));
        out.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return out;
}

// ADPCM of 4 bits: packets of a start sample and index, then codes.
std::vector<uint8_t> Adpcm4(size_t nFrames, int nChannels) {
    CBitWriter w;
    w.UB(2, 2);
    for (size_t i = 0; i < nFrames; ++i) {
        for (int c = 0; c < nChannels; ++c) {
            if (i % 4096 == 0) {
                w.SB(0, 16);
                w.UB(20, 6);
            } else {
                w.UB(uint32_t((i * 5 + unsigned(c) * 3) % 16), 4);
            }
        }
    }
    return w.Data();
}

}  // namespace

int main() {
    const std::vector<uint8_t> music = Lame(std::to_string(SECONDS + 2) + " sine 220:880 sine 330", 44100, 2, 128);
    const std::vector<uint8_t> clickMono = Lame("1.5 pluck 440", 22050, 1, 48);
    const std::vector<uint8_t> chimeStereo = Lame("2 sine 660:1320", 44100, 2, 96);
    if (music.empty() || clickMono.empty() || chimeStereo.empty()) {
        std::fprintf(stderr, "sound_bench: sox and lame make its sounds (scripts/setup.sh installs them)\n");
        return 1;
    }

    CSwfWriter w(100, 100, FPS, 8);
    // Eight event sounds, each looping for the whole minute.
    std::vector<uint16_t> events;
    auto mp3Sound = [&](const std::vector<uint8_t>& mp3, uint8_t rate, bool stereo) {
        std::vector<uint8_t> data = {0, 0};
        data.insert(data.end(), mp3.begin(), mp3.end());
        return w.DefineSound({2, rate, true, stereo}, 0, data);
    };
    events.push_back(mp3Sound(clickMono, 2, false));
    events.push_back(mp3Sound(chimeStereo, 3, true));
    events.push_back(w.DefineSound({1, 2, true, false}, 22050, Adpcm4(22050, 1)));
    events.push_back(w.DefineSound({1, 3, true, true}, 44100, Adpcm4(44100, 2)));
    events.push_back(w.DefineSound({3, 1, true, false}, 11025, Noise16(11025, 1)));
    events.push_back(w.DefineSound({3, 3, true, true}, 44100, Noise16(2 * 44100, 2)));
    events.push_back(w.DefineSound({3, 0, false, false}, 5512, std::vector<uint8_t>(5512, 140)));
    events.push_back(w.DefineSound({0, 2, true, true}, 22050, Noise16(2 * 22050, 3)));
    CSoundInfoW loop;
    loop.loops = 200;
    loop.envelope = {{0, 8000, 8000}, {44100, 4000, 6000}};
    for (uint16_t id : events) w.StartSound(id, loop);

    // The stream: as many MP3 frames to each movie frame as its time covers.
    const uint16_t nPerFrame = uint16_t(44100 / FPS);
    w.SoundStreamHead({2, 3, true, true}, nPerFrame);
    size_t at = 0, nDecoded = 0;
    for (int f = 0; f < SECONDS * int(FPS) && at < music.size(); ++f) {
        CBitWriter block;
        std::vector<uint8_t> frames;
        uint16_t nSamples = 0;
        player::sound::CMp3Header h;
        while (nDecoded + nSamples < size_t(f + 1) * nPerFrame &&
               player::sound::ReadMp3Header(music.data() + at, music.size() - at, h)) {
            frames.insert(frames.end(), music.begin() + std::ptrdiff_t(at),
                          music.begin() + std::ptrdiff_t(std::min(at + h.nFrameBytes, music.size())));
            at += h.nFrameBytes;
            nSamples = uint16_t(nSamples + h.nSamples);
        }
        block.U16(nSamples);
        block.U16(0);
        block.Bytes(frames);
        w.SoundStreamBlock(block.Data());
        nDecoded += nSamples;
        w.ShowFrame();
    }
    const std::vector<uint8_t> movie = w.Finish();

    player::CPlayer p;
    if (p.Load(movie.data(), movie.size()) != player::ELoadError::None) {
        std::fprintf(stderr, "sound_bench: the movie does not load\n");
        return 1;
    }
    std::vector<int16_t> audio;
    const auto t0 = std::chrono::steady_clock::now();
    const std::clock_t c0 = std::clock();
    player::PlayFramesWithSound(p, uint32_t(SECONDS * FPS), audio);
    const double fCpuMs = double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC;
    const double fWallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    double fPeak = 0;
    for (int16_t s : audio) fPeak = std::fmax(fPeak, std::fabs(double(s)));
    std::printf("sound: MP3 stream + %zu event sounds, %d s of sound at 44.1 kHz stereo\n", events.size(), SECONDS);
    std::printf("  cpu %7.1f ms (wall %7.1f ms): %.2f %% of one core; %d frames ran; peak level %.0f\n", fCpuMs,
                fWallMs, 100.0 * fCpuMs / (SECONDS * 1000.0), p.GetCurrentFrame(), fPeak);
    return 0;
}
