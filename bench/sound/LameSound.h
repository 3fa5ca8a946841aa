#pragma once
// The sound benchmarks' MP3 sounds, made when they run by maintained tools: sox synthesises a
// sound, lame encodes it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace soundbench {

// A sound made by sox (the arguments of its synth effect) and encoded by lame at a constant bit
// rate, as bare frames; empty when either tool is missing.
inline std::vector<uint8_t> Lame(const std::string& synth, int nRate, int nChannels, int nKbps) {
    const std::string dir = "/tmp/sound_bench_" + std::to_string(getpid()) + "_" + std::to_string(nRate) + "_" +
                            std::to_string(nChannels);
    const std::string cmd = "mkdir -p " + dir + " && sox -n -r " + std::to_string(nRate) + " -c " +
                            std::to_string(nChannels) + " -b 16 " + dir + "/s.wav synth " + synth +
                            " 2>/dev/null && lame --quiet -t --cbr -b " + std::to_string(nKbps) + " " + dir +
                            "/s.wav " + dir + "/s.mp3";
    std::vector<uint8_t> bytes;
    if (std::system(cmd.c_str()) == 0) {
        std::ifstream f(dir + "/s.mp3", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    std::system(("rm -rf " + dir).c_str());
    return bytes;
}

}  // namespace soundbench
