// What a user hears: a saver whose movie streams a tone plays it through the sound device,
// its preview stays silent, and a key ends the sound with the saver. Wine plays into ALSA,
// whose file plugin records what reaches the device into a WAV file (the test run names the
// ALSA configuration that says so; see CMakeLists.txt).
#include "MovieHarness.h"

#include "SwfWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace e2e;

namespace {

constexpr double TONE_HZ = 440;
constexpr double TONE_SECONDS = 2;  // as the fixture made it
constexpr double FPS = 12;

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The tone's MP3 frames as the movie's stream, as many frames to each movie frame as its
// time covers, then a second of frames without sound; it plays once.
std::vector<uint8_t> ToneMovie(const std::vector<uint8_t>& mp3)
{
    swfwriter::CSwfWriter w(64, 48, FPS, 8);
    w.SetBackground({0, 0, 128, 255});
    const uint16_t nPerFrame = uint16_t(44100 / FPS);
    w.SoundStreamHead({2, 3, true, false}, nPerFrame);
    size_t at = 0, nDecoded = 0;
    for (int f = 0; at < mp3.size(); ++f) {
        std::vector<uint8_t> frames;
        size_t nSamples = 0;
        while (at + 4 <= mp3.size() && nDecoded + nSamples < size_t(f + 1) * nPerFrame) {
            // MPEG 1 layer III at 44.1 kHz: 1152 samples in 144 * bitrate / rate bytes.
            static const int kKbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
            const size_t n = size_t(144 * kKbps[mp3[at + 2] >> 4] * 1000 / 44100 + ((mp3[at + 2] >> 1) & 1));
            if (mp3[at] != 0xFF || n < 4)
                return {};
            frames.insert(frames.end(), mp3.begin() + std::ptrdiff_t(at), mp3.begin() + std::ptrdiff_t(std::min(at + n, mp3.size())));
            at += n;
            nSamples += 1152;
        }
        swfwriter::CBitWriter block;
        block.U16(uint16_t(nSamples));
        block.U16(0);  // no samples of the first frame belong before it
        block.Bytes(frames);
        w.SoundStreamBlock(block.Data());
        nDecoded += nSamples;
        w.ShowFrame();
    }
    for (int f = 0; f < int(FPS); ++f)
        w.ShowFrame();
    return w.Finish();
}

struct Recording {
    std::vector<int16_t> left;  // the left channel
    unsigned rate = 0;
};

// The WAV file the file plugin wrote; the data chunk as far as it goes (the plugin fills in
// its length only when the device is closed).
bool ReadRecording(const std::string& path, Recording& out)
{
    const std::vector<uint8_t> b = ReadAll(path);
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0)
        return false;
    auto u16 = [&](size_t i) { return unsigned(b[i] | b[i + 1] << 8); };
    auto u32 = [&](size_t i) { return unsigned(u16(i) | u16(i + 2) << 16); };
    size_t at = 12;
    unsigned channels = 0, bits = 0;
    while (at + 8 <= b.size()) {
        const size_t n = u32(at + 4);
        if (std::memcmp(&b[at], "fmt ", 4) == 0) {
            channels = u16(at + 10);
            out.rate = u32(at + 12);
            bits = u16(at + 22);
        } else if (std::memcmp(&b[at], "data", 4) == 0) {
            if (channels == 0 || bits != 16)
                return false;
            for (size_t i = at + 8; i + 2 * channels <= b.size(); i += 2 * channels)
                out.left.push_back(int16_t(u16(i)));
            return true;
        }
        at += 8 + n;
    }
    return false;
}

// Where the recording is loud: the first and last sample above a tenth of full scale.
bool LoudSpan(const Recording& r, size_t& first, size_t& last)
{
    first = last = 0;
    bool found = false;
    for (size_t i = 0; i < r.left.size(); ++i)
        if (std::abs(int(r.left[i])) > 3276) {
            if (!found)
                first = i;
            last = i;
            found = true;
        }
    return found;
}

// The audio drivers Wine tries for the programs started while this lives ("alsa"; the empty
// list: none, so that a program finds no sound device at all).
class AudioDrivers {
public:
    explicit AudioDrivers(const char* pszList)
    {
        HKEY h;
        if (::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Drivers", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                              nullptr) == ERROR_SUCCESS) {
            m_bSet = ::RegSetValueExA(h, "Audio", 0, REG_SZ, reinterpret_cast<const BYTE*>(pszList),
                                      static_cast<DWORD>(std::strlen(pszList) + 1)) == ERROR_SUCCESS;
            ::RegCloseKey(h);
        }
    }
    ~AudioDrivers()
    {
        HKEY h;
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Drivers", 0, KEY_ALL_ACCESS, &h) == ERROR_SUCCESS) {
            ::RegDeleteValueA(h, "Audio");
            ::RegCloseKey(h);
        }
    }
    AudioDrivers(const AudioDrivers&) = delete;
    AudioDrivers& operator=(const AudioDrivers&) = delete;
    bool Set() const { return m_bSet; }

private:
    bool m_bSet = false;
};

// The recording of what the savers play: Wine's audio goes through ALSA while this lives.
class SoundRecorder {
public:
    SoundRecorder() : m_wav(Config().buildDir + "\\e2e-sound\\heard.wav") { ::DeleteFileA(m_wav.c_str()); }
    // The configuration that makes the device a file is there.
    bool Ready() const
    {
        return ::GetFileAttributesA((Config().buildDir + "\\e2e-sound\\asound.conf").c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    bool Exists() const { return ::GetFileAttributesA(m_wav.c_str()) != INVALID_FILE_ATTRIBUTES; }
    ULONGLONG Size() const
    {
        WIN32_FILE_ATTRIBUTE_DATA d;
        return ::GetFileAttributesExA(m_wav.c_str(), GetFileExInfoStandard, &d)
                   ? (ULONGLONG(d.nFileSizeHigh) << 32 | d.nFileSizeLow)
                   : 0;
    }
    bool Read(Recording& r) const { return ReadRecording(m_wav, r); }

private:
    AudioDrivers m_drivers{"alsa"};
    std::string m_wav;
};

std::string ToneSaver(const std::string& dir)
{
    const std::vector<uint8_t> mp3 = ReadAll(Config().buildDir + "\\e2e-sound\\tone.mp3");
    if (mp3.empty())
        return std::string();
    return MakeSaver(dir, "Tone", "--scale-mode 2 --loop 0 --key-mode 1 --mouse-ends-saver 0", ToneMovie(mp3));
}

// Red, green and blue frames at four a second, each with a quarter second of its main
// timeline's stream (a quiet hum, uncompressed), looping: where the frames follow the sound,
// the colours on screen show that its time passes.
std::vector<uint8_t> StreamedColoursMovie()
{
    swfwriter::CSwfWriter w(64, 48, 4, 8);
    const uint16_t nPerFrame = 44100 / 4;
    w.SoundStreamHead({3, 3, true, false}, nPerFrame);
    std::vector<uint8_t> block;
    for (uint16_t i = 0; i < nPerFrame; ++i) {
        const int16_t v = static_cast<int16_t>(std::lround(2000 * std::sin(i * 2 * 3.141592653589793 * 220 / 44100)));
        block.push_back(static_cast<uint8_t>(v & 0xFF));
        block.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
    for (size_t i = 0; i < 3; ++i) {
        swfwriter::CShapeBuilder shape;
        const uint32_t rgb = colours[i];
        shape.Rect(0, 0, 64 * 20, 48 * 20,
                   shape.AddFill(swfwriter::CFillW::SolidColor(
                       {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255})));
        const uint16_t id = w.DefineShape(shape);
        if (i > 0)
            w.Remove(1);
        w.Place(1, id, swfwriter::CMatrixW{});
        w.SoundStreamBlock(block);
        w.ShowFrame();
    }
    return w.Finish();
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override { FlashDoubleRegistration::Remove(); }
};

}  // namespace

TEST_F(SoundTest, TheSaverPlaysItsMoviesToneAndAKeyEndsIt)
{
    const std::string dir = FreshDir("sound_run");
    const std::string scr = ToneSaver(dir);
    ASSERT_FALSE(scr.empty()) << "the tone (made by the e2e_sound_tone fixture) or the saver is missing";
    SoundRecorder recorder;
    ASSERT_TRUE(recorder.Ready()) << "the e2e_sound_tone fixture makes the recording's configuration";
    Process p;
    ASSERT_TRUE(p.Start(scr, "/s"));
    HWND hWnd = WaitForTopWindow(p.Pid(), 15000);
    ASSERT_NE(nullptr, hWnd);
    // The whole tone has been played once the recording has held it and then a stretch of
    // the silence after it.
    Recording r;
    size_t first = 0, last = 0;
    const bool bHeard = WaitUntil(
        [&] {
            r = Recording();
            return recorder.Read(r) && LoudSpan(r, first, last) && r.left.size() > last + r.rate / 2;
        },
        30000);
    SaveScreenshot("sound_run", hWnd);
    ASSERT_TRUE(bHeard) << "no tone recorded; " << r.left.size() << " samples";
    EXPECT_EQ(44100u, r.rate);
    const double fSeconds = double(last - first) / r.rate;
    EXPECT_NEAR(TONE_SECONDS, fSeconds, 0.25) << "the tone's length";
    // The pitch: two sign changes a period, counted over the tone's middle.
    int nCrossings = 0;
    const size_t from = first + r.rate / 4, to = last - r.rate / 4;
    for (size_t i = from; i + 1 < to; ++i)
        nCrossings += (r.left[i] < 0) != (r.left[i + 1] < 0);
    EXPECT_NEAR(TONE_HZ, nCrossings / 2.0 / (double(to - from) / r.rate), 5) << "the tone's pitch";

    ASSERT_TRUE(PressKeyIn(hWnd, 'Q'));
    DWORD code = 1;
    ASSERT_TRUE(p.WaitExit(10000, &code));
    EXPECT_EQ(0u, code);
    // Once the saver has gone nothing more is played.
    const ULONGLONG nAtExit = recorder.Size();
    EXPECT_FALSE(WaitUntil([&] { return recorder.Size() != nAtExit; }, 1000))
        << "the recording went on after the saver ended";
}

TEST_F(SoundTest, ThePreviewIsSilent)
{
    const std::string dir = FreshDir("sound_preview");
    const std::string scr = ToneSaver(dir);
    ASSERT_FALSE(scr.empty());
    SoundRecorder recorder;
    ASSERT_TRUE(recorder.Ready());
    HWND parent = ::CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | SS_WHITERECT, 600, 100,
                                    152, 112, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, parent);
    Process p;
    ASSERT_TRUE(p.Start(scr, "/p " + std::to_string(reinterpret_cast<INT_PTR>(parent))));
    HWND child = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (child = ::GetWindow(parent, GW_CHILD)) != nullptr && ::IsWindowVisible(child); },
                          15000));
    // The player is inside once the saver window has its control; the tone would be heard
    // from its first frame on.
    ASSERT_TRUE(WaitUntil([&] { return ::FindWindowExA(child, nullptr, "VfPlayerControl", nullptr) != nullptr; }, 15000));
    EXPECT_FALSE(WaitUntil([&] { return recorder.Exists(); }, 3000)) << "the preview opened the sound device";
    ::DestroyWindow(parent);
    EXPECT_TRUE(p.WaitExit(10000));
}

TEST_F(SoundTest, WithoutASoundDeviceTheMoviePlaysOnAndAKeyEndsIt)
{
    AudioDrivers none("");
    ASSERT_TRUE(none.Set());
    // What the saver will find, as this process finds it: its first look at the devices is now.
    HMODULE hWinmm = ::LoadLibraryA("winmm.dll");
    ASSERT_NE(nullptr, hWinmm);
    using NumDevsFn = UINT(WINAPI*)();
    const auto numDevs = reinterpret_cast<NumDevsFn>(::GetProcAddress(hWinmm, "waveOutGetNumDevs"));
    ASSERT_NE(nullptr, numDevs);
    EXPECT_EQ(0u, numDevs()) << "a sound device is still there";
    const std::string dir = FreshDir("sound_no_device");
    const std::string scr =
        MakeSaver(dir, "Mute", "--scale-mode 2 --loop 1 --key-mode 1 --mouse-ends-saver 0", StreamedColoursMovie());
    Process p;
    ASSERT_TRUE(p.Start(scr, "/s"));
    HWND hWnd = WaitForTopWindow(p.Pid(), 15000);
    ASSERT_NE(nullptr, hWnd);
    const int x = ::GetSystemMetrics(SM_CXSCREEN) / 2, y = ::GetSystemMetrics(SM_CYSCREEN) / 2;
    // Every colour shows, in the movie's order, twice round: the frames follow the sound's time
    // though nothing hears it.
    const COLORREF order[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    for (int n = 0; n < 6; ++n)
        ASSERT_TRUE(WaitUntil([&] { return ScreenPixel(x, y) == order[n % 3]; }, 5000)) << "frame " << n % 3 + 1;
    SaveScreenshot("sound_no_device", hWnd);
    ASSERT_TRUE(PressKeyIn(hWnd, 'Q'));
    DWORD code = 1;
    ASSERT_TRUE(p.WaitExit(10000, &code));
    EXPECT_EQ(0u, code);
}
