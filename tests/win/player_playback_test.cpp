// The player control's decisions without the platform: locations, scale modes, and when the
// next frame is due on a clock the test drives.
#include "player/win/ControlPlayback.h"

#include "ColourFramesMovie.h"
#include "SwfWriter.h"

#include <gtest/gtest.h>

namespace {

using player::CPlayback;
using player::EScaleMode;

TEST(PlayerPlaybackTest, LocationsFetchedOverTheInternetHaveAnotherSchemeThanFile)
{
    const struct {
        const char* location;
        bool bInternet;
    } cases[] = {
        {"http://127.0.0.1:8080/a.swf", true},
        {"HTTPS://example.com/a.swf", true},
        {"ftp://example.com/a.swf", true},
        {"file:///C:/Filme/a.swf", false},
        {"FILE://server/a.swf", false},
        {"C:\\Filme\\FILE0000.SWF", false},
        {"C://Filme/a.swf", false},
        {"\\\\server\\share\\a.swf", false},
        {"a b://x", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bInternet, player::IsInternetLocation(c.location)) << c.location;
}

TEST(PlayerPlaybackTest, MoviesReportTheirLocationAsAUrl)
{
    const struct {
        const char* location;
        const char* url;
    } cases[] = {
        {"C:\\Filme\\FILE0000.SWF", "file:///C|/Filme/FILE0000.SWF"},
        {"\\\\server\\share\\a.swf", "file://server/share/a.swf"},
        {"http://127.0.0.1:8080/a.swf", "http://127.0.0.1:8080/a.swf"},
        {"file:///C:/Filme/a.swf", "file:///C:/Filme/a.swf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.url, player::MovieUrlOfLocation(c.location)) << c.location;
}

TEST(PlayerPlaybackTest, ScaleModePropertyValues)
{
    const struct {
        long value;
        EScaleMode mode;
    } cases[] = {
        {0, EScaleMode::ShowAll}, {1, EScaleMode::NoBorder}, {2, EScaleMode::ExactFit},
        {3, EScaleMode::NoScale}, {4, EScaleMode::ShowAll},  {-1, EScaleMode::ShowAll},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.mode, player::ScaleModeOfProperty(c.value)) << c.value;
}

// Three frames at 10 per second: frame k is due k * 100 ms after the load.
class PlayerClockTest : public ::testing::Test {
protected:
    void Load(bool bLoop, uint64_t nNowMs = 1000)
    {
        const auto movie = BuildColourFramesMovie(20, 10, 10, {0xFF0000, 0x00FF00, 0x0000FF});
        ASSERT_EQ(player::ELoadError::None, m_playback.Load(movie.data(), movie.size(), nNowMs));
        m_playback.SetLoop(bLoop, nNowMs);
    }
    uint32_t Frame() const { return m_playback.Player().GetCurrentFrame(); }

    CPlayback m_playback{nullptr};
};

TEST_F(PlayerClockTest, LateTimersDoNotMakeTheMovieDrift)
{
    Load(true);
    EXPECT_EQ(100u, m_playback.NextTickDelay(1000));
    EXPECT_FALSE(m_playback.Tick(1099)) << "early: nothing due";
    EXPECT_EQ(1u, m_playback.NextTickDelay(1099));
    EXPECT_TRUE(m_playback.Tick(1130));  // 30 ms late
    EXPECT_EQ(1u, Frame());
    EXPECT_EQ(70u, m_playback.NextTickDelay(1130)) << "the next frame keeps its own time";
    EXPECT_TRUE(m_playback.Tick(1315));  // two frames due at once
    EXPECT_EQ(0u, Frame()) << "frame 2, then round to frame 0";
    EXPECT_EQ(85u, m_playback.NextTickDelay(1315));
}

TEST_F(PlayerClockTest, WithoutLoopTheLastFrameStaysAndNoTickIsAsked)
{
    Load(false);
    EXPECT_TRUE(m_playback.Tick(1100));
    EXPECT_NE(CPlayback::NO_TICK, m_playback.NextTickDelay(1100));
    EXPECT_TRUE(m_playback.Tick(1250));
    EXPECT_EQ(2u, Frame());
    EXPECT_EQ(CPlayback::NO_TICK, m_playback.NextTickDelay(1250));
    EXPECT_FALSE(m_playback.Tick(5000));
    EXPECT_EQ(2u, Frame());

    // Looping turned on later plays on from then, without frames owed for the pause.
    m_playback.SetLoop(true, 9000);
    EXPECT_EQ(100u, m_playback.NextTickDelay(9000));
    EXPECT_TRUE(m_playback.Tick(9100));
    EXPECT_EQ(0u, Frame());
}

TEST_F(PlayerClockTest, StaticAndMissingMoviesAskForNoTick)
{
    const auto one = BuildColourFramesMovie(20, 10, 10, {0xFF0000});
    ASSERT_EQ(player::ELoadError::None, m_playback.Load(one.data(), one.size(), 0));
    EXPECT_EQ(CPlayback::NO_TICK, m_playback.NextTickDelay(0)) << "one frame";
    EXPECT_NE(player::ELoadError::None, m_playback.Load(nullptr, 0, 0));
    EXPECT_EQ(CPlayback::NO_TICK, m_playback.NextTickDelay(0)) << "no movie";
}

// A movie of 20 frames at 10 per second whose main timeline streams 4410 samples a frame.
std::vector<uint8_t> StreamingMovie()
{
    swfwriter::CSwfWriter w(20, 10, 10);
    w.SoundStreamHead({3, 3, true, false}, 4410);
    for (int f = 0; f < 20; ++f) {
        w.SoundStreamBlock(std::vector<uint8_t>(2 * 4410, 0));
        w.ShowFrame();
    }
    return w.Finish();
}

TEST(PlayerSoundClockTest, FramesFollowTheStreamHeardOrNot)
{
    // Unheard (no device, a preview), the sound is mixed into nothing as time passes, and the
    // frames follow it as they would follow the device.
    CPlayback silent{nullptr};
    const auto movie = StreamingMovie();
    ASSERT_EQ(player::ELoadError::None, silent.Load(movie.data(), movie.size(), 1000));
    silent.SetSoundHeard(false, 1000);
    silent.Tick(1100);
    EXPECT_EQ(1u, silent.Player().GetCurrentFrame());
    silent.Tick(1350);
    EXPECT_EQ(3u, silent.Player().GetCurrentFrame());

    // Heard, the device leads: while it takes nothing, the frames wait whatever the clock says.
    CPlayback heard{nullptr};
    ASSERT_EQ(player::ELoadError::None, heard.Load(movie.data(), movie.size(), 1000));
    heard.SetSoundHeard(true, 1000);
    heard.Tick(2000);
    EXPECT_EQ(0u, heard.Player().GetCurrentFrame());
    std::vector<int16_t> taken(2 * 2 * 4410);
    heard.Player().Sound().Mixer().Mix(taken.data(), 2 * 4410);
    heard.Tick(2100);
    EXPECT_EQ(2u, heard.Player().GetCurrentFrame());
}

// One frame that stops, and a script that starts a sound of 2000 samples (45 ms at 44.1 kHz)
// whose end it traces: the movie never changes frame, yet the sound's time must pass.
std::vector<uint8_t> StillMovieWithSound()
{
    swfwriter::CSwfWriter w(20, 10, 10);
    const std::vector<uint8_t> samples(2 * 2000, 0x10);
    w.ExportAssets(w.DefineSound({3, 3, true, false}, 2000, samples), "tone");
    w.DoAction(swfwriter::CActionWriter().Asm(R"(
        stop
        push "tone", 1, 0, "Sound"
        newobject
        storeregister 1
        push "attachSound"
        callmethod
        pop
        push r:1, "onSoundComplete"
        function () END
        push "done"
        trace
      END:
        setmember
        push 0, r:1, "start"
        callmethod
        pop
    )"));
    w.ShowFrame();
    return w.Finish();
}

TEST(PlayerSoundClockTest, AStillMovieTicksWhileItsSoundPlaysHeardOrNot)
{
    const auto movie = StillMovieWithSound();
    for (bool bHeard : {false, true}) {
        CPlayback playback{nullptr};
        std::string traced;
        playback.Player().SetTraceSink([&](const std::string& s) { traced += s + "\n"; });
        ASSERT_EQ(player::ELoadError::None, playback.Load(movie.data(), movie.size(), 1000));
        playback.SetSoundHeard(bHeard, 1000);
        ASSERT_TRUE(playback.Player().IsStatic());
        EXPECT_EQ(100u, playback.NextTickDelay(1000)) << bHeard << ": the sound's time is to pass";
        if (bHeard) {
            // The device takes a tenth of a second meanwhile.
            std::vector<int16_t> taken(2 * 4410);
            playback.Player().Sound().Mixer().Mix(taken.data(), 4410);
        }
        playback.Tick(1100);
        EXPECT_EQ("done\n", traced) << bHeard;
        EXPECT_EQ(CPlayback::NO_TICK, playback.NextTickDelay(1100)) << bHeard << ": nothing is left to happen";
    }
}

}  // namespace
