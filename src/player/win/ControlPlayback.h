// What the windowed player control decides without the platform: what a property value means,
// where a movie location is fetched from, and when the next frame is due.
#pragma once

#include "player/core/FrameClock.h"
#include "player/core/Player.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace player {

// A location with a scheme other than "file" ("http://host/a.swf") is fetched over the
// internet; anything else ("C:\Filme\a.swf", "\\server\share\a.swf") is a file on this machine.
bool IsInternetLocation(const std::string& strLocation);

// What a movie's _url reports for its location: a URL as it stands, a path as a file URL in the
// form the Windows players gave ("C:\Filme\a.swf" is "file:///C|/Filme/a.swf").
std::string MovieUrlOfLocation(const std::string& strLocation);

// The scale-mode property as the format's players number it: 0 show all, 1 no border, 2 exact
// fit, 3 no scale. Values outside these show all, the players' default.
EScaleMode ScaleModeOfProperty(long nValue);

// A CPlayer played against a millisecond clock. The shell calls Tick when its timer fires,
// redraws when Tick says so, and re-arms the timer for NextTickDelay, or stops it at NO_TICK:
// a movie that can no longer change costs nothing between frames. While a sound plays the
// ticks go on, still movie or not: its time passes, and its end reaches onSoundComplete.
class CPlayback {
public:
    static constexpr uint32_t NO_TICK = 0xFFFFFFFFu;

    CPlayback(IJpegDecoder* pJpeg, IDeviceFonts* pFonts = nullptr, sound::IMp3Decoder* pMp3 = nullptr)
        : m_player(pJpeg, pFonts, pMp3) {}

    // The first frame is on the stage and counts as shown at nNowMs.
    ELoadError Load(const uint8_t* pData, size_t nSize, uint64_t nNowMs);
    // Whether the platform's output pulls the sound now. Without it the sound is mixed into
    // nothing as time passes, so that sounds end, handlers run and streams lead the frames as
    // when it is heard.
    void SetSoundHeard(bool bHeard, uint64_t nNowMs);
    // A movie that stood still on its last frame plays on from nNowMs when looping is turned on.
    void SetLoop(bool bLoop, uint64_t nNowMs);
    // Runs the frames that have come due; true when the picture may have changed.
    bool Tick(uint64_t nNowMs);
    uint32_t NextTickDelay(uint64_t nNowMs) const;
    // The movie's input, as a call fn(player) of MouseMoveInView, MouseButton, Key or
    // SetViewSize: a movie that stood still plays on from nNowMs when a script has given it
    // work. True when the picture may have changed.
    template <typename Fn>
    bool Input(uint64_t nNowMs, Fn fn)
    {
        const bool bWasIdle = IsIdle();
        m_player.BeginWork();
        const bool bChanged = fn(m_player);
        if (bWasIdle && !IsIdle())
            m_clock.Start(nNowMs, m_player.GetFrameRate());
        return bChanged;
    }

    CPlayer& Player() { return m_player; }
    const CPlayer& Player() const { return m_player; }

private:
    // Nothing will change any more: the movie is static and no sound plays or has ended unheard of.
    bool IsIdle() const { return m_player.IsStatic() && m_player.Sound().Mixer().IsIdle(); }
    void MixUnheard(uint64_t nNowMs);

    CPlayer m_player;
    CFrameClock m_clock;
    bool m_bHeard = false;
    uint64_t m_nUnheardFromMs = 0;  // the time the unheard sound is mixed up to
};

}  // namespace player
