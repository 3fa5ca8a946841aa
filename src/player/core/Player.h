#pragma once
// The movie player as a windowed control drives it: load a movie from bytes, advance it a
// frame at a time on a timer (see CFrameClock), and render the stage into a 32-bit
// premultiplied pixel buffer of any size, placed by one of the four scale modes.
//
//   player::CPlayer player(pJpegDecoder);       // or CPlayer() for the build's default
//   if (player.Load(bytes, size) != player::ELoadError::None) ...show the failure
//   player.SetLoop(bLoop);
//   clock.Start(nowMs, player.GetFrameRate());
//   on timer:  for (n = clock.FramesDue(nowMs); n; --n) bDirty |= player.Advance();
//              if (bDirty) player.Render(bits, w, h, w, player::EScaleMode::ExactFit);
//              if (player.IsStatic()) stop the timer, else re-arm for clock.MsUntilNext(nowMs)
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "player/core/Bitmap.h"
#include "player/core/Movie.h"
#include "player/core/Renderer.h"
#include "player/core/SideFiles.h"
#include "player/core/SwfFile.h"
#include "player/core/Timeline.h"
#include "player/core/WorkClock.h"
#include "player/sound/SoundPlayer.h"

namespace player {

class CPlayer {
public:
    // Text in device fonts shows only with pFonts.
    // MP3 sound plays only with pMp3.
    explicit CPlayer(IJpegDecoder* pJpeg = DefaultJpegDecoder(), IDeviceFonts* pFonts = nullptr,
                     sound::IMp3Decoder* pMp3 = sound::DefaultMp3Decoder());
    ~CPlayer();
    CPlayer(const CPlayer&) = delete;
    CPlayer& operator=(const CPlayer&) = delete;

    // Replaces any movie loaded before. On success the first frame is on the stage.
    ELoadError Load(const uint8_t* pData, size_t nSize);
    bool IsLoaded() const { return m_stage.pRoot != nullptr; }

    // With the loop flag off the main timeline stops on its last frame (sprites always loop).
    void SetLoop(bool bLoop) { m_stage.bLoopRoot = bLoop; }
    // The screen the movie is shown on, in pixels, as scripts read it (System.capabilities);
    // until it is set they see a screen of the stage's size. It holds for later movies too.
    void SetScreenSize(int nWidth, int nHeight) {
        m_stage.nScreenWidth = nWidth;
        m_stage.nScreenHeight = nHeight;
    }
    bool GetLoop() const { return m_stage.bLoopRoot; }

    // Frames per second to play at: the movie's own rate, or 12 when it states none, at most 120.
    double GetFrameRate() const;
    uint32_t GetFrameCount() const;    // main timeline
    uint32_t GetCurrentFrame() const;  // 0-based
    bool IsPlaying() const;            // main timeline
    CRect GetStageRect() const { return m_movie.header.rcFrame; }
    int GetStageWidth() const;         // pixels, at least 1
    int GetStageHeight() const;
    CColor GetBackground() const { return m_movie.background; }
    const CMovie& Movie() const { return m_movie; }
    // What the movies hold now, of MAX_MOVIE_MEMORY.
    const CMemoryBudget& Memory() const { return *m_stage.pMemory; }
    // Another total than MAX_MOVIE_MEMORY, for a tool or a test that wants a smaller one.
    void SetMemoryLimit(size_t nBytes) { m_stage.pMemory->SetLimit(nBytes); }

    // Runs one frame of every timeline and the scripts it triggers; true when anything moved
    // to another frame (the picture may have changed).
    bool Advance();
    // While a timeline streams sound the frames follow the stream (the main timeline's, else
    // the clip's whose stream started first): how many frames that timeline is behind the
    // sound now (0: the sound has not reached the next frame yet); -1 when no stream plays
    // and the frame clock decides.
    int StreamFramesDue();
    // What the movie sounds like: the platform's output pulls it from Sound().Mixer().
    sound::CSoundPlayer& Sound() { return m_sound; }
    const sound::CSoundPlayer& Sound() const { return m_sound; }

    // True when Advance() would change nothing, now and ever after: everything is stopped or
    // has one frame. The shell can then stop its timer.
    bool IsStatic() const;

    // The pointer and keys as the movie receives them: the pointer at (x, y) in stage pixels,
    // its button, a key by its key code (the platform's virtual-key code) and character. The
    // events they cause run before these return; true when a script ran (the picture may have
    // changed).
    bool MouseMove(double x, double y);
    // The same for a point of a w x h view that shows the stage in eMode, as Render draws it.
    bool MouseMoveInView(double x, double y, int w, int h, EScaleMode eMode);
    // The view the stage shows in is w x h pixels now: a movie that does not scale sees its
    // Stage size change and its onResize listeners hear of it. True when a script ran.
    bool SetViewSize(int w, int h);
    bool MouseButton(bool bDown);
    bool Key(bool bDown, uint16_t nCode, uint16_t nAscii);
    // The pointer the movie shows over the stage now (see PointerCursor).
    ECursor Cursor() { return PointerCursor(m_stage); }
    // Where loadVariables, loadMovie, loadSound and the pictures of text fields read the files
    // beside the movie from (see SideFileSource). Without a source nothing is read.
    void SetFileSource(SideFileSource source) { m_stage.fileSource = std::move(source); }
    // What _url reports.
    void SetMovieUrl(const std::string& url) { m_stage.strUrl = url; }
    // A key for the text field that has the keyboard (see Selection.setFocus): a typed
    // character (eKey Char, with c) or an editing key. True when what the stage shows changed.
    bool TypeKey(EEditKey eKey, char32_t c = 0);

    // The shell's monotonic clock and its question whether input waits for the window: from
    // then on the work of each call (a frame's or an input event's scripts, a frame's
    // drawing) ends early when it runs past its bound (see CWorkClock). Without it the work
    // is bounded by its budgets alone and runs the same on every machine.
    void SetWorkClock(CWorkClock::NowFn now, CWorkClock::InputFn inputWaiting) {
        m_work.Set(std::move(now), std::move(inputWaiting));
    }
    // Starts the time of a piece of work that spans several calls (the frames one timer tick
    // runs), and whether it has ended early; frames after that wait for the next tick.
    void BeginWork(uint32_t nBoundMs = SCRIPT_WORK_MS) { m_work.Begin(nBoundMs); }
    bool WorkOverdue() { return m_work.Overdue(); }

    // Where the text of the movie's trace actions goes, a line each; by default nowhere, as
    // in the saver. Applies to the movie loaded and those loaded after.
    void SetTraceSink(std::function<void(const std::string&)> sink);

    // Draws the stage into w x h pixels (0xAARRGGBB premultiplied; BGRA bytes in memory), with
    // nStride pixels per row. Without a movie the buffer is cleared to opaque black.
    // A frame whose drawing takes too long shows what was drawn until then (see CRenderer).
    void Render(uint32_t* pPixels, int w, int h, int nStride, EScaleMode eMode);
    bool LastFrameCut() const { return m_renderer.LastFrameCut(); }

private:
    void Unload();

    IJpegDecoder* m_pJpeg;
    IDeviceFonts* m_pFonts;
    CMovie m_movie;
    CStage m_stage;
    CRenderer m_renderer;
    sound::CSoundPlayer m_sound;
    std::function<void(const std::string&)> m_trace;
    CWorkClock m_work;
};

// Runs nFrames frames (frame 1 is the one on the stage) as the saver does, without a clock:
// each frame's time of sound is mixed into audio (44.1 kHz stereo) after it, and the frames
// follow the clock, or the main timeline's stream while one plays.
void PlayFramesWithSound(CPlayer& player, uint32_t nFrames, std::vector<int16_t>& audio);

}  // namespace player
