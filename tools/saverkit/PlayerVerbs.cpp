#include "PlayerVerbs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DemoMovie.h"
#include "FilesBeside.h"
#include "Options.h"
#include "RenderSize.h"
#include "player/core/Limits.h"
#include "player/core/Player.h"
#include "player/core/Png.h"

namespace {

const char* const kRenderHelp =
    "usage: saverkit render MOVIE --frames N --out FILE.png [--audio FILE.wav] [--size WxH] [--scale MODE]\n"
    "                             [--no-loop]\n"
    "Renders the stage as it stands after N frames have run (frame 1 is the first shown), and\n"
    "what the movie sounds like over those frames. One of --out and --audio is required.\n"
    "\n"
    "  --frames N      how many frames to run, 1 or more\n"
    "  --out FILE      the PNG to write\n"
    "  --audio FILE    the WAV to write: the sound over the N frames, 44.1 kHz stereo 16-bit\n"
    "  --size WxH      the picture's size in pixels, each from 1 to 16384 (default: the movie's own\n"
    "                  size, scaled down to 16384 pixels a side and 8192 x 8192 in all at most)\n"
    "  --scale MODE    show-all (default), no-border, exact-fit or no-scale\n"
    "  --no-loop       stop on the last frame instead of looping, as a saver set not to loop does\n";

const char* const kTraceHelp =
    "usage: saverkit trace MOVIE --frames N [--no-loop]\n"
    "Runs the movie for N frames without showing it (frame 1 is the first shown) and prints\n"
    "the text of every trace action, a line each, as the reference player's trace log shows it.\n"
    "\n"
    "  --frames N      how many frames to run, 1 or more\n"
    "  --no-loop       stop on the last frame instead of looping, as a saver set not to loop does\n";

const char* const kDemoHelp =
    "usage: saverkit demo OUT.swf [--compressed]\n"
    "Writes the demo movie: 1024 x 768, 30 frames per second, a four-second loop. It is stored\n"
    "uncompressed (FWS), the only form a saver plays.\n"
    "\n"
    "  --compressed    write a zlib-compressed CWS movie instead, for the render verb\n";

int Fail(const char* verb, const std::string& message) {
    std::fprintf(stderr, "saverkit %s: %s\n", verb, message.c_str());
    return 1;
}

bool WantsHelp(int argc, char** argv) {
    for (int i = 0; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") return true;
    return false;
}

// --frames N, from 1 to a million; false with the message given.
bool ParseFrames(const COptions& opts, long& nFrames) {
    char* end = nullptr;
    const std::string text = opts.Get("frames");
    nFrames = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == 0 && nFrames >= 1 && nFrames <= 1000000;
}

// What render and trace share: help, options, one movie, --frames, and the movie's bytes. A
// result of -1 means go on; any other is the verb's exit code.
// The required options come first in values, nRequired of them, as the message names them.
int ReadMovieOptions(const char* verb, const char* help, int argc, char** argv, std::initializer_list<std::string> values,
                     size_t nRequired, const char* requiredMessage, COptions& opts, long& nFrames,
                     std::vector<uint8_t>& bytes) {
    if (WantsHelp(argc, argv)) {
        std::fputs(help, stdout);
        return 0;
    }
    std::string error;
    if (!opts.Parse(argc, argv, values, {"no-loop"}, error)) {
        std::fputs(help, stderr);
        return Fail(verb, error);
    }
    if (opts.m_positional.size() != 1) {
        std::fputs(help, stderr);
        return Fail(verb, "name one movie");
    }
    for (size_t i = 0; i < nRequired; ++i)
        if (!opts.Has(values.begin()[i])) {
            std::fputs(help, stderr);
            return Fail(verb, requiredMessage);
        }
    if (!ParseFrames(opts, nFrames)) return Fail(verb, "--frames must be a number from 1 to 1000000");
    if (!ReadWholeFile(opts.m_positional[0], bytes)) return Fail(verb, "cannot read " + opts.m_positional[0]);
    return -1;
}

bool ParseScale(const std::string& s, player::EScaleMode& mode) {
    static const struct {
        const char* name;
        player::EScaleMode mode;
    } kModes[] = {{"show-all", player::EScaleMode::ShowAll},
                  {"no-border", player::EScaleMode::NoBorder},
                  {"exact-fit", player::EScaleMode::ExactFit},
                  {"no-scale", player::EScaleMode::NoScale}};
    for (const auto& m : kModes)
        if (s == m.name) {
            mode = m.mode;
            return true;
        }
    return false;
}

// The movie's loads read files from its folder as the saver reads them.
void ReadFilesBeside(player::CPlayer& p, const std::string& moviePath) {
    const std::string folder = moviePath.substr(0, moviePath.find_last_of("\\/") + 1);
    p.SetFileSource([folder](const std::string& name, size_t nMaxBytes, std::vector<uint8_t>& out) {
        out = ReadFileBeside(folder, name, nMaxBytes);
        return !out.empty();
    });
}

bool WriteWavFile(const std::string& path, const std::vector<int16_t>& samples) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const uint32_t nData = uint32_t(samples.size() * 2), nRate = player::sound::OUTPUT_RATE;
    uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0};
    const auto put32 = [&h](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) h[at + i] = uint8_t(v >> (8 * i));
    };
    put32(4, 36 + nData);
    put32(24, nRate);
    put32(28, nRate * 4);
    h[32] = 4;   // bytes per frame
    h[34] = 16;  // bits per sample
    std::memcpy(h + 36, "data", 4);
    put32(40, nData);
    bool bOk = std::fwrite(h, 1, sizeof h, f) == sizeof h;
    for (int16_t v : samples) {
        const uint8_t b[2] = {uint8_t(uint16_t(v)), uint8_t(uint16_t(v) >> 8)};
        bOk = bOk && std::fwrite(b, 1, 2, f) == 2;
    }
    return std::fclose(f) == 0 && bOk;
}

}  // namespace

int RunRenderVerb(int argc, char** argv) {
    COptions opts;
    long nFrames = 0;
    std::vector<uint8_t> bytes;
    const int rc = ReadMovieOptions("render", kRenderHelp, argc, argv, {"frames", "out", "audio", "size", "scale"}, 1,
                                   "--frames is required", opts, nFrames, bytes);
    if (rc >= 0) return rc;
    if (!opts.Has("out") && !opts.Has("audio")) {
        std::fputs(kRenderHelp, stderr);
        return Fail("render", "--out or --audio is required");
    }
    player::EScaleMode mode = player::EScaleMode::ShowAll;
    if (opts.Has("scale") && !ParseScale(opts.Get("scale"), mode))
        return Fail("render", "--scale must be show-all, no-border, exact-fit or no-scale");
    const std::string moviePath = opts.m_positional[0];

    player::CPlayer p;
    ReadFilesBeside(p, moviePath);
    player::ELoadError e = p.Load(bytes.data(), bytes.size());
    if (e != player::ELoadError::None) return Fail("render", moviePath + ": " + player::DescribeLoadError(e));
    p.SetLoop(!opts.Has("no-loop"));
    std::vector<int16_t> audio;
    player::PlayFramesWithSound(p, uint32_t(nFrames), audio);
    if (opts.Has("audio") && !WriteWavFile(opts.Get("audio"), audio))
        return Fail("render", "cannot write " + opts.Get("audio"));
    if (!opts.Has("out")) return 0;

    int w = p.GetStageWidth(), h = p.GetStageHeight();
    if (opts.Has("size")) {
        if (!ParseSize(opts.Get("size"), w, h))
            return Fail("render", "--size must be WxH, each from 1 to " + std::to_string(MAX_RENDER_SIDE));
    } else if (FitStageSize(w, h)) {
        std::fprintf(stderr, "saverkit render: the stage of %d x %d pixels is drawn at %d x %d\n", p.GetStageWidth(),
                     p.GetStageHeight(), w, h);
    }
    player::CBitmap image;
    image.nWidth = w;
    image.nHeight = h;
    image.pixels.assign(size_t(w) * size_t(h), 0);
    p.Render(image.pixels.data(), w, h, w, mode);
    const std::string out = opts.Get("out");
    if (!player::WritePngFile(out, image)) return Fail("render", "cannot write " + out);
    return 0;
}

int RunTraceVerb(int argc, char** argv) {
    COptions opts;
    long nFrames = 0;
    std::vector<uint8_t> bytes;
    const int rc = ReadMovieOptions("trace", kTraceHelp, argc, argv, {"frames"}, 1, "--frames is required", opts, nFrames,
                                   bytes);
    if (rc >= 0) return rc;
    const std::string moviePath = opts.m_positional[0];
    player::CPlayer p;
    p.SetTraceSink([](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    });
    ReadFilesBeside(p, moviePath);
    player::ELoadError e = p.Load(bytes.data(), bytes.size());
    if (e != player::ELoadError::None) return Fail("trace", moviePath + ": " + player::DescribeLoadError(e));
    p.SetLoop(!opts.Has("no-loop"));
    for (long i = 1; i < nFrames; ++i) p.Advance();
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int RunDemoVerb(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        std::fputs(kDemoHelp, stdout);
        return 0;
    }
    COptions opts;
    std::string error;
    if (!opts.Parse(argc, argv, {}, {"compressed"}, error)) {
        std::fputs(kDemoHelp, stderr);
        return Fail("demo", error);
    }
    if (opts.m_positional.size() != 1) {
        std::fputs(kDemoHelp, stderr);
        return Fail("demo", "name the movie to write");
    }
    std::vector<uint8_t> movie = swfwriter::BuildDemoMovie(opts.Has("compressed"));
    const std::string path = opts.m_positional[0];
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return Fail("demo", "cannot write " + path);
    bool bOk = std::fwrite(movie.data(), 1, movie.size(), f) == movie.size();
    if (std::fclose(f) != 0 || !bOk) return Fail("demo", "cannot write " + path);
    return 0;
}
