#include "player/win/ControlPlayback.h"

#include <algorithm>
#include <cctype>

namespace player {

bool IsInternetLocation(const std::string& strLocation)
{
    const size_t nColon = strLocation.find("://");
    // One letter before the colon is a drive ("C://x" is a path written loosely), not a scheme.
    if (nColon == std::string::npos || nColon < 2)
        return false;
    for (size_t i = 0; i < nColon; ++i) {
        const unsigned char ch = static_cast<unsigned char>(strLocation[i]);
        if (!std::isalnum(ch) && ch != '+' && ch != '-' && ch != '.')
            return false;
    }
    std::string strScheme = strLocation.substr(0, nColon);
    for (char& ch : strScheme)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return strScheme != "file";
}

std::string MovieUrlOfLocation(const std::string& strLocation)
{
    if (strLocation.find("://") != std::string::npos && strLocation.find("://") >= 2)
        return strLocation;
    std::string strPath = strLocation;
    for (char& ch : strPath)
        if (ch == '\\')
            ch = '/';
    // A network path keeps its server as the URL's host.
    if (strPath.compare(0, 2, "//") == 0)
        return "file:" + strPath;
    if (strPath.size() >= 2 && strPath[1] == ':')
        strPath[1] = '|';
    return "file:///" + strPath;
}

EScaleMode ScaleModeOfProperty(long nValue)
{
    switch (nValue) {
    case 1:
        return EScaleMode::NoBorder;
    case 2:
        return EScaleMode::ExactFit;
    case 3:
        return EScaleMode::NoScale;
    default:
        return EScaleMode::ShowAll;
    }
}

ELoadError CPlayback::Load(const uint8_t* pData, size_t nSize, uint64_t nNowMs)
{
    const ELoadError e = m_player.Load(pData, nSize);
    m_clock.Start(nNowMs, m_player.GetFrameRate());
    m_nUnheardFromMs = nNowMs;
    return e;
}

void CPlayback::SetSoundHeard(bool bHeard, uint64_t nNowMs)
{
    if (bHeard == m_bHeard)
        return;
    m_bHeard = bHeard;
    m_nUnheardFromMs = nNowMs;
}

void CPlayback::MixUnheard(uint64_t nNowMs)
{
    // After a stall, a second at most: what was missed is not owed.
    const uint64_t nMs = nNowMs > m_nUnheardFromMs ? std::min<uint64_t>(nNowMs - m_nUnheardFromMs, 1000) : 0;
    m_nUnheardFromMs = nNowMs;
    size_t nFrames = size_t(nMs * sound::OUTPUT_RATE / 1000);
    int16_t scratch[2 * 1024];
    while (nFrames > 0) {
        const size_t n = std::min<size_t>(nFrames, 1024);
        m_player.Sound().Mixer().Mix(scratch, n);
        nFrames -= n;
    }
}

void CPlayback::SetLoop(bool bLoop, uint64_t nNowMs)
{
    const bool bWasIdle = IsIdle();
    m_player.SetLoop(bLoop);
    // The clock stood still with the movie; frames missed meanwhile are not owed.
    if (bWasIdle && !IsIdle())
        m_clock.Start(nNowMs, m_player.GetFrameRate());
}

bool CPlayback::Tick(uint64_t nNowMs)
{
    if (!m_bHeard)
        MixUnheard(nNowMs);
    bool bChanged = false;
    const uint32_t nClock = m_clock.FramesDue(nNowMs);
    // While the main timeline streams sound, its frames follow the sound; when rendering
    // falls behind, frames are run without being shown, and the sound plays on.
    const int nStream = m_player.StreamFramesDue();
    // The frames of one tick share the time one frame may take: a movie that runs late drops
    // the rest of them rather than holding the window.
    m_player.BeginWork();
    for (uint32_t n = nStream >= 0 ? uint32_t(nStream) : nClock; n > 0 && !IsIdle() && !m_player.WorkOverdue(); --n)
        bChanged |= m_player.Advance();
    return bChanged;
}

uint32_t CPlayback::NextTickDelay(uint64_t nNowMs) const
{
    return IsIdle() ? NO_TICK : m_clock.MsUntilNext(nNowMs);
}

}  // namespace player
