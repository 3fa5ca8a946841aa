#include "player/core/Player.h"

#include <algorithm>
#include <cmath>

namespace player {

static constexpr double DEFAULT_FRAME_RATE = 12.0;
static constexpr double MAX_FRAME_RATE = 120.0;

CPlayer::CPlayer(IJpegDecoder* pJpeg, IDeviceFonts* pFonts, sound::IMp3Decoder* pMp3)
    : m_pJpeg(pJpeg), m_pFonts(pFonts), m_sound(pMp3) {
    m_sound.SetMemoryBudget(m_stage.pMemory);
    m_sound.SetParentLookup([this](uint32_t nClip) {
        auto it = m_stage.clips.find(nClip);
        return it != m_stage.clips.end() && it->second->Parent() ? it->second->Parent()->Serial() : 0u;
    });
    m_sound.SetLibraryLookup([this](uint32_t nClip) {
        // No clip is the main timeline, which may show a movie loaded into level 0.
        auto it = nClip ? m_stage.clips.find(nClip) : m_stage.clips.end();
        const CClip* pClip = it != m_stage.clips.end() ? it->second : nClip ? nullptr : m_stage.pRoot;
        if (!pClip) return sound::CLibraryView();
        return sound::CLibraryView{&pClip->Movie().sounds, &pClip->Movie().exports};
    });
    m_sound.SetFileSource([this](const std::string& name, size_t nMaxBytes, std::vector<uint8_t>& bytes) {
        return m_stage.fileSource && m_stage.fileSource(name, nMaxBytes, bytes);
    });
}

CPlayer::~CPlayer() { Unload(); }

void CPlayer::Unload() {
    // Silence first: nothing may play from a movie that is going.
    m_sound.SetLibrary(nullptr);
    m_stage.levels.clear();
    m_stage.pRoot = nullptr;
    m_stage.movieLoads.clear();
    m_stage.loadedMovies.clear();
    m_stage.gone.clear();
    m_stage.graveyard.clear();
    m_stage.pMachine.reset();
    m_stage.queue.clear();
    m_stage.inits.clear();
    m_stage.constructs.clear();
    m_stage.loads.clear();
    m_stage.input = CInput();
    m_stage.keys = script::CKeyState();
    m_stage.nDragSerial = m_stage.nDropSerial = 0;
    m_stage.onceDone.clear();
    m_stage.clips.clear();
    m_stage.nObjects = 0;
    m_stage.nTick = 0;
    m_stage.focus = CStage::CFocus();
    m_movie = CMovie();
}

ELoadError CPlayer::Load(const uint8_t* pData, size_t nSize) {
    Unload();
    m_work.Begin(SCRIPT_WORK_MS);
    ELoadError e = LoadMovie(pData, nSize, m_pJpeg, m_pFonts, m_movie);
    if (e != ELoadError::None) {
        m_movie = CMovie();
        return e;
    }
    // The first movie plays whatever the budget says: its reader's own bounds keep it well
    // inside the budget, and what it makes later is charged.
    m_movie.charge = CMemoryCharge(m_stage.pMemory);
    m_movie.charge.Resize(m_movie.nHeldBytes);
    m_stage.pMovie = &m_movie;
    m_stage.pMachine.reset(new script::CMachine(m_stage, m_movie.header.nVersion));
    m_stage.pFonts = m_pFonts;
    m_stage.pJpeg = m_pJpeg;
    m_sound.SetLibrary(&m_movie.sounds, &m_movie.exports);
    m_stage.pSound = &m_sound;
    m_stage.pMachine->SetTraceSink(m_trace);
    m_stage.pMachine->SetInterrupt([this] { return m_work.Overdue(); });
    m_stage.pMachine->SetMemoryBudget(m_stage.pMemory);
    std::unique_ptr<CClip>& pRoot = m_stage.levels[0];
    pRoot.reset(new CClip(m_stage, m_movie.root, nullptr, 0));
    pRoot->SetLevel(0);
    m_stage.pRoot = pRoot.get();
    pRoot->Enter();
    RunQueuedScripts(m_stage);
    return ELoadError::None;
}

double CPlayer::GetFrameRate() const {
    double f = m_movie.header.fFrameRate;
    if (!(f > 0.01)) return DEFAULT_FRAME_RATE;
    return std::min(f, MAX_FRAME_RATE);
}

uint32_t CPlayer::GetFrameCount() const { return m_stage.pRoot ? m_stage.pRoot->FrameCount() : 0; }
uint32_t CPlayer::GetCurrentFrame() const { return m_stage.pRoot ? m_stage.pRoot->Frame() : 0; }
bool CPlayer::IsPlaying() const { return m_stage.pRoot && m_stage.pRoot->IsPlaying(); }

int CPlayer::GetStageWidth() const {
    return std::max(1, int(std::lround(m_movie.header.rcFrame.Width() / TWIPS_PER_PIXEL)));
}

int CPlayer::GetStageHeight() const {
    return std::max(1, int(std::lround(m_movie.header.rcFrame.Height() / TWIPS_PER_PIXEL)));
}

bool CPlayer::Advance() {
    if (!m_stage.pRoot) return false;
    ++m_stage.nTick;
    DeliverLoads(m_stage);
    DeliverMovies(m_stage);
    bool bChanged = AdvanceClips(m_stage);
    bChanged |= !m_stage.queue.empty();
    bChanged |= RunQueuedScripts(m_stage, 1000.0 / GetFrameRate());
    bChanged |= BlinkCaret(m_stage);
    const std::vector<uint32_t> ended = m_sound.TakeEnded();
    if (!ended.empty() && m_stage.pMachine) {
        size_t nBudget = script::MAX_STEPS_PER_TICK;
        m_stage.pMachine->SoundsEnded(ended, nBudget);
        bChanged |= RunQueuedScripts(m_stage);
    }
    return bChanged;
}

int CPlayer::StreamFramesDue() {
    uint32_t nFrame = 0;
    bool bPlayedOut = false;
    if (!m_stage.pRoot) return -1;
    // The main timeline's stream leads; without one, the stream a clip started first does:
    // every timeline moves on the same tick, so the ticks follow it, as in the reference player.
    const CClip* pClip = m_stage.pRoot;
    if (!m_sound.StreamFrameNow(pClip->Serial(), nFrame, bPlayedOut)) {
        uint32_t nClip = 0;
        auto it = m_sound.LeadingStream(nClip) ? m_stage.clips.find(nClip) : m_stage.clips.end();
        if (it == m_stage.clips.end() || !m_sound.StreamFrameNow(nClip, nFrame, bPlayedOut)) return -1;
        pClip = it->second;
    }
    if (!pClip->IsPlaying()) return -1;
    if (nFrame > pClip->Frame()) return int(std::min<uint32_t>(nFrame - pClip->Frame(), 1000));
    // Once its stream has played out and the frames have caught up, the clock leads again.
    return bPlayedOut ? -1 : 0;
}

bool CPlayer::TypeKey(EEditKey eKey, char32_t c) {
    if (!m_stage.pRoot || !TypeIntoFocusedField(m_stage, eKey, c)) return false;
    // The field's onChanged, when the user changed its text.
    RunQueuedScripts(m_stage);
    return true;
}

bool CPlayer::IsStatic() const {
    if (!m_stage.pRoot) return true;
    // A movie or variables asked for arrive on a later frame.
    if (!m_stage.movieLoads.empty() || !m_stage.loads.empty()) return false;
    for (const CClip* pLevel : LevelsInOrder(m_stage))
        if (!pLevel->IsStaticTree()) return false;
    // A caret blinks.
    if (m_stage.focus.nSerial) return false;
    // Intervals and onEnterFrame handlers run on every tick, and may change what shows.
    return !m_stage.pMachine || (!m_stage.pMachine->HasIntervals() && !m_stage.pMachine->HasEnterFrame());
}

bool CPlayer::MouseMove(double x, double y) {
    if (!m_stage.pRoot || !std::isfinite(x) || !std::isfinite(y)) return false;
    const CRect& rc = m_movie.header.rcFrame;
    const double fx = std::max(-1e7, std::min(1e7, x * TWIPS_PER_PIXEL + rc.xMin));
    const double fy = std::max(-1e7, std::min(1e7, y * TWIPS_PER_PIXEL + rc.yMin));
    const bool bRan = PointerMoved(m_stage, float(fx), float(fy));
    return PointerSelecting(m_stage) || bRan;
}

bool CPlayer::MouseMoveInView(double x, double y, int w, int h, EScaleMode eMode) {
    if (!m_stage.pRoot || w <= 0 || h <= 0) return false;
    const script::CPlayerSettings& set = m_stage.settings;
    CMatrix inverse;
    if (!StageMatrix(m_movie.header.rcFrame, w, h, set.nScaleMode >= 0 ? EScaleMode(set.nScaleMode) : eMode, set.nAlign)
             .Invert(inverse))
        return false;
    const CPointF p = inverse.Apply(float(x), float(y));
    const CRect& rc = m_movie.header.rcFrame;
    return MouseMove((p.x - rc.xMin) / TWIPS_PER_PIXEL, (p.y - rc.yMin) / TWIPS_PER_PIXEL);
}

bool CPlayer::SetViewSize(int w, int h) {
    script::CPlayerSettings& set = m_stage.settings;
    if (w <= 0 || h <= 0 || (set.fViewWidth == w && set.fViewHeight == h)) return false;
    set.fViewWidth = w;
    set.fViewHeight = h;
    // Only a movie that does not scale has a stage the view's size.
    return m_stage.pRoot && set.nScaleMode == int(EScaleMode::NoScale) && StageResized(m_stage);
}

bool CPlayer::MouseButton(bool bDown) {
    if (!m_stage.pRoot || m_stage.input.bButtonDown == bDown) return false;
    // A press on a text field focuses it before the movie hears of the press.
    const bool bField = PointerOnField(m_stage, *m_stage.pRoot, bDown);
    return PointerButton(m_stage, bDown) || bField;
}

bool CPlayer::Key(bool bDown, uint16_t nCode, uint16_t nAscii) {
    if (!m_stage.pRoot) return false;
    // The movie hears of the key before the text field that has the keyboard types it, so
    // that onKeyDown still sees the text as it was and onChanged comes after; Tab moves the
    // focus rather than typing.
    const bool bRan = KeyChanged(m_stage, bDown, nCode, nAscii);
    bool bTyped = false;
    if (bDown && m_stage.focus.nSerial) {
        EEditKey eKey;
        static const struct {
            uint16_t nCode;
            EEditKey eKey;
        } kControl[] = {{'A', EEditKey::SelectAll}, {'C', EEditKey::Copy}, {'X', EEditKey::Cut}, {'V', EEditKey::Paste}};
        if (m_stage.keys.down[17]) {
            for (const auto& k : kControl)
                if (k.nCode == nCode) bTyped = TypeKey(k.eKey);
        } else if (nAscii == '\r') {
            bTyped = TypeKey(EEditKey::Enter);
        } else if (nAscii >= 0x20) {
            bTyped = TypeKey(EEditKey::Char, nAscii);
        } else if (EditKeyOf(nCode, eKey)) {
            bTyped = TypeKey(eKey);
        }
    }
    return bRan || bTyped;
}

void CPlayer::SetTraceSink(std::function<void(const std::string&)> sink) {
    m_trace = std::move(sink);
    if (m_stage.pMachine) m_stage.pMachine->SetTraceSink(m_trace);
}

void CPlayer::Render(uint32_t* pPixels, int w, int h, int nStride, EScaleMode eMode) {
    if (!pPixels || w <= 0 || h <= 0 || nStride < w) return;
    CCanvas canvas;
    canvas.pPixels = pPixels;
    canvas.nWidth = w;
    canvas.nHeight = h;
    canvas.nStride = nStride;
    if (!m_stage.pRoot) {
        canvas.Clear(0xff000000u);
        return;
    }
    // A script's Stage.scaleMode and Stage.align win over the window's.
    const script::CPlayerSettings& set = m_stage.settings;
    m_work.Begin(DRAW_WORK_MS);
    m_renderer.Render(m_stage, canvas, set.nScaleMode >= 0 ? EScaleMode(set.nScaleMode) : eMode, set.nAlign,
                      m_work.IsSet() ? &m_work : nullptr);
}

void PlayFramesWithSound(CPlayer& player, uint32_t nFrames, std::vector<int16_t>& audio) {
    const double fFps = player.GetFrameRate();
    const auto samplesAt = [fFps](uint32_t i) { return size_t(double(i) * sound::OUTPUT_RATE / fFps + 0.5); };
    audio.assign(samplesAt(nFrames) * 2, 0);
    for (uint32_t i = 1; i <= nFrames; ++i) {
        const size_t nFrom = samplesAt(i - 1), nTo = samplesAt(i);
        player.Sound().Mixer().Mix(audio.data() + 2 * nFrom, nTo - nFrom);
        if (i == nFrames) break;
        const int nDue = player.StreamFramesDue();
        for (int n = nDue < 0 ? 1 : nDue; n > 0; --n) player.Advance();
    }
}

}  // namespace player
