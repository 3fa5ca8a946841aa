#include "player/sound/SoundPlayer.h"

#include <algorithm>
#include <cmath>

#include "player/core/Actions.h"
#include "player/core/Limits.h"
#include "player/core/SideFiles.h"

namespace player::sound {

namespace {

constexpr uint32_t FIRST_HANDLE = 0x10000;  // above every character id of the first movie
// A Sound object keeps its handle beside a channel in one number, exact below 2^53.
constexpr uint32_t HANDLE_END = 1u << 21;
constexpr size_t MAX_REMEMBERED_ENDS = 256;

}  // namespace

uint32_t StreamFrameAt(const CStreamDef& s, size_t nFirst, uint64_t nPlayed, size_t& nHint, uint64_t& nHintStart) {
    if (nFirst >= s.blocks.size()) return 0;
    if (nHint < nFirst || nHint >= s.blocks.size()) {
        nHint = nFirst;
        nHintStart = 0;
    }
    // The first block's skipped samples were never played.
    const uint64_t nSkip = s.format.eCodec == ECodec::Mp3 ? uint64_t(std::max(s.blocks[nFirst].nSeek, 0)) : 0;
    const uint64_t nPos = nPlayed + nSkip;
    if (nPos < nHintStart) {
        nHint = nFirst;
        nHintStart = 0;
    }
    while (nHint + 1 < s.blocks.size() && nHintStart + s.blocks[nHint].nSamples <= nPos) {
        nHintStart += s.blocks[nHint].nSamples;
        ++nHint;
    }
    // Past its last block the stream has played that frame out: the next one is due, so that a
    // timeline that loops starts its stream again without a gap.
    if (nHint + 1 == s.blocks.size() && nHintStart + s.blocks[nHint].nSamples <= nPos) return s.blocks[nHint].nFrame + 1;
    return s.blocks[nHint].nFrame;
}

CSoundPlayer::CSoundPlayer(IMp3Decoder* pMp3) : m_pMp3(pMp3), m_nNextHandle(FIRST_HANDLE) {}

CSoundPlayer::~CSoundPlayer() { m_mixer.StopAll(); }

void CSoundPlayer::SetLibrary(const CSoundLibrary* pLibrary, const std::map<std::string, uint16_t>* pExports) {
    m_mixer.StopAll();
    m_pLibrary = pLibrary;
    m_pExports = pExports;
    m_decoded.clear();
    m_files.clear();
    m_fileCharges.clear();
    m_fileNames.clear();
    m_loaded.clear();
    m_loadedHandles.clear();
    m_nNextHandle = FIRST_HANDLE;
    m_streams.clear();
    m_started.clear();
    m_endedAt.clear();
    m_mixer.SetTransform(0, CSoundTransform());
}

CLibraryView CSoundPlayer::LibraryOf(uint32_t nOwner) const {
    CLibraryView lib = m_libraryOf ? m_libraryOf(nOwner) : CLibraryView();
    if (!lib.pSounds || lib.pSounds == m_pLibrary) return {m_pLibrary, m_pExports};
    return lib;
}

uint32_t CSoundPlayer::Handle(const CLibraryView& lib, uint16_t nId) {
    if (!lib.pSounds) return 0;
    if (lib.pSounds == m_pLibrary) return m_pLibrary->Find(nId) ? nId : 0;
    auto it = lib.pSounds->sounds.find(nId);
    if (it == lib.pSounds->sounds.end() || !it->second) return 0;
    const std::shared_ptr<const CSoundDef>& pDef = it->second;
    // A freed movie's sound may have left its address to this one: its handle is not reused.
    Prune();
    auto known = m_loadedHandles.find(pDef.get());
    if (known != m_loadedHandles.end()) return known->second;
    if (m_nNextHandle >= HANDLE_END) return 0;
    m_loaded[m_nNextHandle] = {pDef, pDef.get()};
    m_loadedHandles[pDef.get()] = m_nNextHandle;
    return m_nNextHandle++;
}

void CSoundPlayer::Prune() {
    for (auto it = m_loaded.begin(); it != m_loaded.end();) {
        if (!it->second.pDef.expired()) {
            ++it;
            continue;
        }
        m_decoded.erase(it->first);
        m_loadedHandles.erase(it->second.pKey);
        it = m_loaded.erase(it);
    }
}

std::shared_ptr<const CPcm> CSoundPlayer::Decoded(uint32_t nSound) {
    auto it = m_decoded.find(nSound);
    if (it != m_decoded.end()) return it->second;
    std::shared_ptr<const CSoundDef> pHeld;  // a loaded movie's, kept while it decodes
    const CSoundDef* pDef = nullptr;
    if (nSound >= FIRST_HANDLE) {
        auto f = m_files.find(nSound);
        auto l = m_loaded.find(nSound);
        if (f != m_files.end()) pDef = f->second.get();
        else if (l != m_loaded.end() && (pHeld = l->second.pDef.lock())) pDef = pHeld.get();
        // A freed movie's sound can no longer be heard, nor is it remembered as silent.
        else if (l != m_loaded.end()) return nullptr;
    } else if (m_pLibrary) {
        pDef = m_pLibrary->Find(uint16_t(nSound));
    }
    std::shared_ptr<CPcm> pPcm;
    if (pDef && pDef->format.Playable()) {
        pPcm = std::make_shared<CPcm>();
        const EDecoded e = DecodeSound(*pDef, m_pMp3, SIZE_MAX, *pPcm, m_pMemory);
        // Without room now the sound is not heard, nor remembered as silent: it plays once the
        // movie holds less.
        if (e == EDecoded::NoRoom) return nullptr;
        if (e == EDecoded::Silent) pPcm.reset();
    }
    m_decoded[nSound] = pPcm;
    return pPcm;
}

CChannelParams CSoundPlayer::ParamsFor(uint32_t nOwner) const {
    CChannelParams params;
    params.nOwner = nOwner;
    // Bounded as the display tree is deep.
    for (uint32_t n = nOwner; m_parentOf && n && params.outer.size() < 256;)
        if ((n = m_parentOf(n)) != 0) params.outer.push_back(n);
    return params;
}

uint32_t CSoundPlayer::Play(uint32_t nSound, const CSoundInfo& info, uint32_t nOwner, size_t nStartFrame) {
    std::shared_ptr<const CPcm> pPcm = Decoded(nSound);
    if (!pPcm) return 0;
    CChannelParams params = ParamsFor(nOwner);
    params.nSoundId = nSound;
    params.envelope = info.envelope;
    std::vector<uint32_t> outer = params.outer;
    const uint32_t nChannel =
        m_mixer.Play(MakePcmSource(pPcm, info.bHasIn ? info.nIn : 0, info.bHasOut ? info.nOut : 0, info.nLoops, nStartFrame),
                     std::move(params));
    if (nChannel) m_started[nChannel] = {nSound, nOwner, std::move(outer)};
    return nChannel;
}

void CSoundPlayer::Start(const CStartSound& start, uint32_t nOwner) {
    const uint32_t nSound =
        start.strClass.empty() ? Handle(LibraryOf(nOwner), start.nSoundId) : SoundByName(start.strClass, nOwner);
    if (!nSound) return;
    if (start.info.bSyncStop) {
        StopSounds(nSound, 0);
        return;
    }
    if (start.info.bNoMultiple && m_mixer.IsSoundPlaying(nSound)) return;
    Play(nSound, start.info, nOwner, 0);
}

void CSoundPlayer::ButtonSound(uint16_t nButtonId, int nTransition, uint32_t nOwner) {
    const CSoundLibrary* pLibrary = LibraryOf(nOwner).pSounds;
    if (!pLibrary || nTransition < 0 || nTransition > 3) return;
    auto it = pLibrary->buttons.find(nButtonId);
    if (it != pLibrary->buttons.end() && it->second.bHas[nTransition]) Start(it->second.transitions[nTransition], nOwner);
}

void CSoundPlayer::StreamFrame(uint32_t nClip, const std::shared_ptr<const CStreamDef>& pStream, uint32_t nFrame) {
    if (!pStream) return;
    auto it = m_streams.find(nClip);
    // A stream plays on while its timeline goes on frame by frame, also once it has played
    // out ahead of the frames: its blocks are not heard twice.
    if (it != m_streams.end() && nFrame == it->second.nLastFrame + 1) {
        it->second.nLastFrame = nFrame;
        return;
    }
    const size_t nBlock = pStream->BlockAt(nFrame);
    if (nBlock >= pStream->blocks.size() || pStream->blocks[nBlock].nFrame != nFrame) {
        // A frame without a block of its own: whatever plays goes on.
        if (it != m_streams.end()) it->second.nLastFrame = nFrame;
        return;
    }
    if (it != m_streams.end()) m_mixer.Stop(it->second.nChannel);
    CStream s;
    s.pDef = pStream;
    s.nFirst = nBlock;
    s.nLastFrame = nFrame;
    s.nChannel = m_mixer.Play(MakeStreamSource(std::make_unique<CStreamDecoder>(pStream, nBlock, m_pMp3)), ParamsFor(nClip));
    // A stream that finds no channel is not heard, and the clock leads its frames.
    if (s.nChannel) m_streams[nClip] = std::move(s);
    else if (it != m_streams.end()) m_streams.erase(it);
}

bool CSoundPlayer::LeadingStream(uint32_t& nClip) const {
    uint32_t nFirstChannel = 0;
    for (const auto& [nOwner, s] : m_streams)
        if (!nFirstChannel || s.nChannel < nFirstChannel) {
            nFirstChannel = s.nChannel;
            nClip = nOwner;
        }
    return nFirstChannel != 0;
}

void CSoundPlayer::StopStream(uint32_t nClip) {
    auto it = m_streams.find(nClip);
    if (it == m_streams.end()) return;
    m_mixer.Stop(it->second.nChannel);
    m_streams.erase(it);
}

bool CSoundPlayer::StreamFrameNow(uint32_t nClip, uint32_t& nFrame, bool& bPlayedOut) {
    auto it = m_streams.find(nClip);
    if (it == m_streams.end()) return false;
    CStream& s = it->second;
    bPlayedOut = !m_mixer.IsPlaying(s.nChannel);
    if (bPlayedOut) {
        nFrame = s.pDef->blocks.back().nFrame + 1;
        return true;
    }
    const uint64_t nTaken = m_mixer.SourcePosition(s.nChannel);
    // The output has not played what it took last; the rate converts output frames to the
    // stream's own.
    const uint64_t nLag = uint64_t(m_nLatency) * s.pDef->format.nRate / OUTPUT_RATE;
    nFrame = StreamFrameAt(*s.pDef, s.nFirst, nTaken > nLag ? nTaken - nLag : 0, s.nHint, s.nHintStart);
    return true;
}

std::vector<uint32_t> CSoundPlayer::TakeEnded() {
    // Once a tick: what an unloaded movie decoded goes soon after it.
    Prune();
    std::vector<uint32_t> out;
    for (const CMixer::CEnded& e : m_mixer.TakeEnded()) {
        if (!m_started.erase(e.nChannel)) continue;
        if (m_endedAt.size() >= MAX_REMEMBERED_ENDS) m_endedAt.erase(m_endedAt.begin());
        m_endedAt[e.nChannel] = e.nPlayed;
        out.push_back(e.nChannel);
    }
    return out;
}

uint32_t CSoundPlayer::SoundByName(const std::string& name, uint32_t nOwner) {
    const CLibraryView lib = LibraryOf(nOwner);
    if (!lib.pSounds || !lib.pExports) return 0;
    auto it = lib.pExports->find(name);
    // Linkage names are matched as the language matches names: exactly first, then ignoring case.
    for (auto at = lib.pExports->begin(); it == lib.pExports->end() && at != lib.pExports->end(); ++at)
        if (SameName(at->first, name)) it = at;
    return it != lib.pExports->end() ? Handle(lib, it->second) : 0;
}

uint32_t CSoundPlayer::LoadSoundFile(const std::string& url) {
    std::string name;
    if (!m_fileSource || !SideFileName(url, name)) return 0;
    // However the movie spells a file's name, it is one sound, read and decoded once.
    auto known = m_fileNames.find(name);
    if (known != m_fileNames.end()) return known->second;
    if (m_nNextHandle >= HANDLE_END) return 0;
    auto pDef = std::make_shared<CSoundDef>();
    if (!m_fileSource(name, MAX_SOUND_FILE_BYTES, pDef->data) || pDef->data.size() > MAX_SOUND_FILE_BYTES) return 0;
    pDef->format.eCodec = ECodec::Mp3;
    CMp3Header h;
    size_t nOffset = 0;
    if (!FindMp3Header(pDef->data.data(), pDef->data.size(), nOffset, h)) {
        // A file that is there but no MP3 stays no sound: a movie asking again reads it no more.
        m_fileNames[name] = 0;
        return 0;
    }
    // The file's bytes are kept as long as the movie: a budget without room for them leaves the
    // sound silent, and the movie may ask again once it holds less.
    CMemoryCharge charge(m_pMemory);
    if (!charge.Resize(pDef->data.size())) return 0;
    pDef->format.nRate = h.nRate;
    pDef->format.bStereo = h.nChannels == 2;
    const uint32_t nHandle = m_nNextHandle++;
    m_fileCharges[nHandle] = std::move(charge);
    m_files[nHandle] = std::move(pDef);
    m_fileNames[name] = nHandle;
    return nHandle;
}

uint32_t CSoundPlayer::StartSound(uint32_t nSound, double fOffsetSec, uint32_t nLoops, uint32_t nOwner) {
    std::shared_ptr<const CPcm> pPcm = Decoded(nSound);
    if (!pPcm) return 0;
    const double fStart = std::isfinite(fOffsetSec) && fOffsetSec > 0 ? fOffsetSec * pPcm->nRate : 0;
    CSoundInfo info;
    info.nLoops = uint16_t(std::min<uint32_t>(std::max<uint32_t>(nLoops, 1), 0xFFFF));
    return Play(nSound, info, nOwner, size_t(std::min<double>(fStart, double(pPcm->Frames()))));
}

void CSoundPlayer::StopSounds(uint32_t nSound, uint32_t nOwner) {
    for (auto it = m_started.begin(); it != m_started.end();) {
        const CStarted& s = it->second;
        // A clip's Sound object stops the sounds of the clips inside it as well.
        const bool bOwned = !nOwner || s.nOwner == nOwner || std::find(s.outer.begin(), s.outer.end(), nOwner) != s.outer.end();
        if ((!nSound || s.nSound == nSound) && bOwned) {
            m_mixer.Stop(it->first);
            it = m_started.erase(it);
        } else {
            ++it;
        }
    }
}

void CSoundPlayer::StopAllSounds() {
    // Streams stop as well, and start again at the next block their timelines reach.
    m_mixer.StopAll();
    m_streams.clear();
    m_started.clear();
}

script::CSoundMix CSoundPlayer::GetMix(uint32_t nOwner) {
    const CSoundTransform t = m_mixer.Transform(nOwner);
    script::CSoundMix m;
    m.fVolume = t.fVolume * 100;
    m.ll = t.ll * 100;
    m.lr = t.lr * 100;
    m.rl = t.rl * 100;
    m.rr = t.rr * 100;
    return m;
}

void CSoundPlayer::SetMix(uint32_t nOwner, const script::CSoundMix& m) {
    auto f = [](double v) { return std::isfinite(v) ? float(std::clamp(v, -1e4, 1e4) / 100) : 0.0f; };
    CSoundTransform t;
    t.fVolume = f(m.fVolume);
    t.ll = f(m.ll);
    t.lr = f(m.lr);
    t.rl = f(m.rl);
    t.rr = f(m.rr);
    m_mixer.SetTransform(nOwner, t);
}

double CSoundPlayer::Duration(uint32_t nSound) {
    std::shared_ptr<const CPcm> pPcm = Decoded(nSound);
    return pPcm ? std::floor(double(pPcm->Frames()) * 1000 / pPcm->nRate) : 0;
}

double CSoundPlayer::Position(uint32_t nChannel) {
    uint64_t n = 0;
    if (m_mixer.IsPlaying(nChannel)) {
        n = m_mixer.OutputPosition(nChannel);
    } else {
        auto it = m_endedAt.find(nChannel);
        if (it != m_endedAt.end()) n = it->second;
    }
    return std::floor(double(n) * 1000 / OUTPUT_RATE);
}

}  // namespace player::sound
