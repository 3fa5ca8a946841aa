// What a movie's event sounds cost in memory when their DefineSound tags state no sample count
// (0) or a wrong one: a small movie whose first frame starts 1, 2, 4, 8 and 24 short MP3 sounds
// (half a second of 22.05 kHz stereo each). For each, the process's peak resident memory, what
// the player's memory budget holds and how many channels play a quarter second in, beside the
// same movie with the true counts. Each case runs in a process of its own (its peak is its own), limited to 4 GiB of
// address space, so that a decoder that asks for far more fails there instead of taking the
// machine's memory. It measures; it never fails on a figure.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "LameSound.h"
#include "SwfWriter.h"
#include "player/core/Player.h"

using namespace swfwriter;
using soundbench::Lame;

namespace {

constexpr double FPS = 12;
constexpr int SOUND_RATE = 22050;
constexpr double SOUND_SECONDS = 0.5;
constexpr uint16_t SEEK = 1105;  // lame's encoder delay and libmpg123's decoder delay together
constexpr size_t ADDRESS_LIMIT = size_t(4) << 30;

std::vector<uint8_t> Movie(const std::vector<uint8_t>& mp3, int nSounds, uint32_t nStatedCount) {
    CSwfWriter w(100, 100, FPS, 8);
    std::vector<uint8_t> data(2 + mp3.size());
    data[0] = uint8_t(SEEK & 0xFF);
    data[1] = uint8_t(SEEK >> 8);
    std::copy(mp3.begin(), mp3.end(), data.begin() + 2);
    for (int i = 0; i < nSounds; ++i) w.StartSound(w.DefineSound({2, 2, true, true}, nStatedCount, data));
    w.ShowFrame();
    w.ShowFrame();
    return w.Finish();
}

long PeakKiB() {
    long nPeak = 0;
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) nPeak = std::atol(line + 6);
    std::fclose(f);
    return nPeak;
}

// Plays the movie's first quarter second in this process, while its sounds play, and prints a row.
void Run(const std::vector<uint8_t>& movie, int nSounds, const char* what) {
    rlimit limit{ADDRESS_LIMIT, ADDRESS_LIMIT};
    setrlimit(RLIMIT_AS, &limit);
    try {
        player::CPlayer p;
        if (p.Load(movie.data(), movie.size()) != player::ELoadError::None) {
            std::printf("%6d  %-16s  the movie does not load\n", nSounds, what);
            return;
        }
        p.SetLoop(false);
        std::vector<int16_t> audio;
        player::PlayFramesWithSound(p, uint32_t(FPS / 4), audio);
        std::printf("%6d  %-16s  %12.1f  %14.1f  %9zu\n", nSounds, what, double(PeakKiB()) / 1024,
                    double(p.Memory().Used()) / 1024, p.Sound().Mixer().ChannelCount());
    } catch (const std::bad_alloc&) {
        std::printf("%6d  %-16s  std::bad_alloc at %.1f MiB of peak resident memory\n", nSounds, what,
                    double(PeakKiB()) / 1024);
    }
}

}  // namespace

int main() {
    // Half a second of a plucked string.
    const std::vector<uint8_t> mp3 = Lame(std::to_string(SOUND_SECONDS) + " pluck 440", SOUND_RATE, 2, 64);
    if (mp3.empty()) {
        std::fprintf(stderr, "sound_memory_bench: sox and lame make its sounds (scripts/setup.sh installs them)\n");
        return 1;
    }
    const uint32_t nTrue = uint32_t(SOUND_RATE * SOUND_SECONDS);
    const struct {
        const char* what;
        uint32_t nCount;
    } counts[] = {{"true count", nTrue}, {"count 0", 0}, {"count 0xFFFFFFFF", 0xFFFFFFFFu}};
    std::printf("sound memory: N MP3 event sounds of %.1f s (%u samples, %zu bytes of MP3 each) started on frame 1\n",
                SOUND_SECONDS, nTrue, mp3.size());
    std::printf("%6s  %-16s  %12s  %14s  %9s\n", "sounds", "stated count", "peak MiB", "budget KiB", "channels");
    std::fflush(stdout);
    for (int nSounds : {1, 2, 4, 8, 24}) {
        for (const auto& c : counts) {
            const std::vector<uint8_t> movie = Movie(mp3, nSounds, c.nCount);
            const pid_t pid = fork();
            if (pid == 0) {
                Run(movie, nSounds, c.what);
                std::fflush(stdout);
                _exit(0);
            }
            int status = 0;
            if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
                std::printf("%6d  %-16s  the case ended abnormally\n", nSounds, c.what);
            std::fflush(stdout);
        }
    }
    return 0;
}
