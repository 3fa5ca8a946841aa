#include "player/core/Timeline.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "player/core/Footprint.h"
#include "player/core/Limits.h"

namespace player {

CClip::CClip(CStage& stage, const CTimelineDef& def, CClip* pParent, int nNesting, const CMovie* pMovie)
    : m_stage(stage), m_pMovie(pMovie ? pMovie : pParent ? pParent->m_pMovie : stage.pMovie), m_pDef(&def),
      m_pParent(pParent), m_nShownTick(stage.nTick), m_nNesting(nNesting), m_nSerial(stage.nNextSerial++) {
    if (pParent && m_pMovie == pParent->m_pMovie) m_pOwnMovie = pParent->m_pOwnMovie;
    m_stage.clips[m_nSerial] = this;
}

CClip::~CClip() {
    m_stage.nObjects -= m_display.size();
    m_stage.clips.erase(m_nSerial);
    if (m_stage.pMachine) {
        m_stage.pMachine->ClipGone(m_nSerial);
        for (auto& [nDepth, obj] : m_display)
            if (obj.pField && obj.pField->nSerial) m_stage.pMachine->FieldGone(obj.pField->nSerial);
    }
    if (m_stage.pSound && m_pDef->pStream) m_stage.pSound->StopStream(m_nSerial);
}

script::IClip* CStage::FindClip(uint32_t nSerial) {
    auto it = clips.find(nSerial);
    return it == clips.end() ? nullptr : it->second;
}

script::IClip* CStage::Root() { return pRoot; }

void CStage::ChargeDone(const CDone& before) {
    ChargeWork((done.nMade - before.nMade) * (sizeof(CDisplayObject) + CClip::ClipBytes()) * MAKING_WORK_PER_BYTE +
               (done.nCommands - before.nCommands) * COMMAND_WORK);
}

double CStage::StageWidth() const { return pMovie ? pMovie->header.rcFrame.Width() / TWIPS_PER_PIXEL : 0; }
double CStage::StageHeight() const { return pMovie ? pMovie->header.rcFrame.Height() / TWIPS_PER_PIXEL : 0; }

void CClip::Enter() {
    m_nFrame = 0;
    RunFrame(0, true);
}

void CClip::QueueUnload(CClip& clip) {
    clip.QueueEvent(CLIP_UNLOAD);
    for (auto& [nDepth, obj] : clip.m_display)
        if (obj.pClip) QueueUnload(*obj.pClip);
}

void CClip::Bury(CClip& clip) {
    m_stage.clips.erase(clip.m_nSerial);
    m_stage.gone[clip.m_nSerial] = &clip;
    for (auto& [nDepth, obj] : clip.m_display)
        if (obj.pClip) Bury(*obj.pClip);
}

void CClip::Discard(CDisplayObject& obj) {
    if (!obj.pClip) return;
    // Its unload events run later in the tick, while the clip waits in the graveyard; its
    // frame scripts still queued do not run, and scripts find it no more.
    if (m_stage.pMachine) QueueUnload(*obj.pClip);
    // A clip that showed a loaded movie unloads it, and the movie's sounds stop.
    if (m_stage.pSound && obj.pClip->m_pOwnMovie != m_pOwnMovie) m_stage.pSound->StopSounds(0, obj.pClip->m_nSerial);
    obj.pClip->m_pSelf = nullptr;
    Bury(*obj.pClip);
    m_stage.graveyard.push_back(std::move(obj.pClip));
}

bool CClip::MakeChild(CDisplayObject& obj, const CTimelineDef& def) {
    CMemoryCharge memory(m_stage.pMemory);
    if (!memory.Resize(ClipBytes())) return false;
    obj.pClip.reset(new CClip(m_stage, def, this, m_nNesting + 1));
    obj.pClip->m_memory = std::move(memory);
    obj.pClip->m_pSelf = &obj;
    return true;
}

void CClip::SetCharacter(CDisplayObject& obj, uint16_t nId) {
    obj.nCharacterId = nId;
    obj.pCharacter = m_pMovie->Find(nId);
    Discard(obj);
    if (obj.pCharacter && obj.pCharacter->eKind == ECharacterKind::Sprite && m_nNesting + 1 < MAX_SPRITE_NESTING) {
        // Without room in the memory budget the object shows nothing, as one nested too deep.
        if (!MakeChild(obj, *obj.pCharacter->pSprite)) return;
        if ((obj.pClip->m_pButton = obj.pCharacter->pButton.get())) obj.pClip->m_bPlaying = false;
        obj.pClip->Enter();
        // A clip the timeline places is made by its class before any script runs; one a
        // script makes, by the script that makes it.
        if (m_stage.pPlaced) m_stage.constructs.push_back(obj.pClip->m_nSerial);
        obj.pClip->QueueEvent(CLIP_LOAD, m_stage.pPlaced);
    }
}

void CClip::Place(const CPlaceCommand& p, uint32_t nFrame) {
    auto it = m_display.find(p.nDepth);
    if (it == m_display.end()) {
        if (p.bMove || !p.bHasCharacter) return;
        CDisplayObject made;
        if (m_stage.nObjects >= MAX_DISPLAY_OBJECTS || !Charged(made, p.strName, 0)) return;
        ++m_stage.nObjects;
        ++m_stage.done.nMade;
        it = m_display.emplace(p.nDepth, std::move(made)).first;
        CDisplayObject& obj = it->second;
        obj.nDepth = p.nDepth;
        obj.nPlacedFrame = nFrame;
        obj.pClipActions = p.pClipActions;
        SetCharacter(obj, p.nCharacterId);
    } else {
        // Placing without the move flag on an occupied depth leaves the depth as it is.
        if (!p.bMove) return;
        CDisplayObject& obj = it->second;
        if (p.bHasCharacter && p.nCharacterId != obj.nCharacterId) {
            obj.nPlacedFrame = nFrame;
            if (p.pClipActions) obj.pClipActions = p.pClipActions;
            SetCharacter(obj, p.nCharacterId);
        }
        if (p.bHasName) Rename(obj, p.strName);
    }
    CDisplayObject& obj = it->second;
    Reindex(obj);
    if (p.bHasMatrix && !obj.bScripted) {
        obj.matrix = p.matrix;
        obj.bScaleRotation = false;
    }
    if (p.bHasCxform && !obj.bScripted) obj.cxform = p.cxform;
    if (p.bHasRatio) obj.nRatio = p.nRatio;
    if (p.bHasClipDepth) obj.nClipDepth = p.nClipDepth;
}

void CClip::Remove(int32_t nDepth) {
    auto it = m_display.find(nDepth);
    if (it == m_display.end()) return;
    Unindex(it->second);
    Discard(it->second);
    if (it->second.pField && it->second.pField->nSerial && m_stage.pMachine)
        m_stage.pMachine->FieldGone(it->second.pField->nSerial);
    m_display.erase(it);
    --m_stage.nObjects;
}

namespace {

// What a frame's commands queue, in the order it runs: the frame's own scripts first, then the
// load events of the clips it placed, then what those clips' first frames queued in turn.
class CFrameScope {
public:
    explicit CFrameScope(CStage& stage) : m_stage(stage), m_nMark(stage.queue.size()), m_pOuter(stage.pPlaced) {
        stage.pPlaced = &m_placed;
    }
    ~CFrameScope() {
        m_stage.pPlaced = m_pOuter;
        m_own.insert(m_own.end(), m_placed.begin(), m_placed.end());
        m_stage.queue.insert(m_stage.queue.begin() + std::ptrdiff_t(std::min(m_nMark, m_stage.queue.size())),
                             m_own.begin(), m_own.end());
    }
    CFrameScope(const CFrameScope&) = delete;
    CFrameScope& operator=(const CFrameScope&) = delete;
    void Script(uint32_t nSerial, const CFrameCommand& cmd) {
        // An init action runs once, the first time its frame is reached, and ahead of the
        // frame's placements.
        if (cmd.bOnce) {
            if (m_stage.onceDone.insert(cmd.pScript.get()).second) m_stage.inits.push_back({nSerial, cmd.pScript, 0});
            return;
        }
        m_own.push_back({nSerial, cmd.pScript, 0});
    }

private:
    CStage& m_stage;
    size_t m_nMark;
    std::vector<CQueued>* m_pOuter;
    std::vector<CQueued> m_own, m_placed;
};

}  // namespace

void CClip::RunFrame(uint32_t nFrame, bool bScripts) {
    if (nFrame >= m_pDef->frames.size()) return;
    m_stage.done.nCommands += m_pDef->frames[nFrame].size();
    CFrameScope scope(m_stage);
    for (const CFrameCommand& cmd : m_pDef->frames[nFrame]) {
        switch (cmd.eKind) {
        case CFrameCommand::EKind::Place: Place(cmd.place, nFrame); break;
        case CFrameCommand::EKind::Remove: Remove(cmd.nDepth); break;
        case CFrameCommand::EKind::Actions:
            if (bScripts) scope.Script(m_nSerial, cmd);
            break;
        case CFrameCommand::EKind::Sound: break;  // FrameSounds
        }
    }
    if (bScripts) FrameSounds(nFrame);
}

void CClip::FrameSounds(uint32_t nFrame) {
    if (!m_stage.pSound || nFrame >= m_pDef->frames.size()) return;
    for (const CFrameCommand& cmd : m_pDef->frames[nFrame])
        if (cmd.eKind == CFrameCommand::EKind::Sound) m_stage.pSound->Start(*cmd.pSound, m_nSerial);
    if (m_pDef->pStream) m_stage.pSound->StreamFrame(m_nSerial, m_pDef->pStream, nFrame);
}

void CClip::Rebuild(uint32_t nTarget) {
    // What the display list holds at nTarget when played from the start: the same commands on
    // a plan without instances. Objects whose placement survives keep their instance (and a
    // sprite its own frame), the others are replaced.
    struct CPlan {
        uint16_t nCharacterId;
        uint32_t nPlacedFrame;
        CPlaceCommand state;
    };
    std::map<int32_t, CPlan> plan;
    for (uint32_t f = 0; f <= nTarget && f < m_pDef->frames.size(); ++f) {
        m_stage.done.nCommands += m_pDef->frames[f].size();
        for (const CFrameCommand& cmd : m_pDef->frames[f]) {
            if (cmd.eKind == CFrameCommand::EKind::Remove) {
                plan.erase(cmd.nDepth);
                continue;
            }
            if (cmd.eKind != CFrameCommand::EKind::Place) continue;
            const CPlaceCommand& p = cmd.place;
            auto it = plan.find(p.nDepth);
            if (it == plan.end()) {
                if (p.bMove || !p.bHasCharacter) continue;
                it = plan.emplace(p.nDepth, CPlan{p.nCharacterId, f, CPlaceCommand()}).first;
                it->second.state.nDepth = p.nDepth;
                it->second.state.strName = p.strName;
            } else {
                if (!p.bMove) continue;
                if (p.bHasCharacter && p.nCharacterId != it->second.nCharacterId) {
                    it->second.nCharacterId = p.nCharacterId;
                    it->second.nPlacedFrame = f;
                }
                if (p.bHasName) it->second.state.strName = p.strName;
            }
            CPlaceCommand& s = it->second.state;
            if (p.bHasMatrix) s.matrix = p.matrix;
            if (p.bHasCxform) s.cxform = p.cxform;
            if (p.bHasRatio) s.nRatio = p.nRatio;
            if (p.bHasClipDepth) s.nClipDepth = p.nClipDepth;
        }
    }
    for (auto it = m_display.begin(); it != m_display.end();) {
        auto pit = plan.find(it->first);
        if (it->second.bDynamic) {
            ++it;
        } else if (pit == plan.end() || pit->second.nCharacterId != it->second.nCharacterId ||
            pit->second.nPlacedFrame != it->second.nPlacedFrame) {
            Unindex(it->second);
            Discard(it->second);
            it = m_display.erase(it);
            --m_stage.nObjects;
        } else {
            ++it;
        }
    }
    for (auto& [nDepth, p] : plan) {
        CPlaceCommand full = p.state;
        full.bHasCharacter = true;
        full.nCharacterId = p.nCharacterId;
        full.bHasMatrix = full.bHasCxform = full.bHasRatio = full.bHasClipDepth = full.bHasName = true;
        full.bMove = m_display.count(nDepth) != 0;
        Place(full, p.nPlacedFrame);
    }
}

void CClip::GotoFrame(uint32_t nFrame) {
    if (m_pDef->frames.empty()) return;
    nFrame = std::min<uint32_t>(nFrame, uint32_t(m_pDef->frames.size() - 1));
    if (nFrame == m_nFrame) return;
    if (nFrame > m_nFrame) {
        for (uint32_t f = m_nFrame + 1; f <= nFrame; ++f) RunFrame(f, f == nFrame);
    } else {
        CFrameScope scope(m_stage);
        Rebuild(nFrame);
        // The rebuild placed the frame's objects; its scripts still run.
        for (const CFrameCommand& cmd : m_pDef->frames[nFrame])
            if (cmd.eKind == CFrameCommand::EKind::Actions) scope.Script(m_nSerial, cmd);
        FrameSounds(nFrame);
    }
    m_nFrame = nFrame;
}

bool CClip::AdvanceSelf() {
    // A timeline that stands still silences its stream.
    if (!m_bPlaying && m_pDef->pStream && m_stage.pSound) m_stage.pSound->StopStream(m_nSerial);
    uint32_t n = FrameCount();
    if (!m_bPlaying || n <= 1) return false;
    if (m_nFrame + 1 < n) {
        GotoFrame(m_nFrame + 1);
        return true;
    }
    if (IsRoot() && !m_stage.bLoopRoot) {
        m_bPlaying = false;
        return false;
    }
    GotoFrame(0);
    return true;
}

bool AdvanceClips(CStage& stage) {
    // The reference player keeps its clips in one list, newest first: each hears its
    // enter-frame event and then moves to its next frame, queueing that frame's scripts. Clips
    // placed during the tick show their first frame and wait for the next.
    std::vector<uint32_t> serials;
    serials.reserve(stage.clips.size());
    for (const auto& [nSerial, pClip] : stage.clips) serials.push_back(nSerial);
    std::sort(serials.begin(), serials.end(), std::greater<uint32_t>());
    bool bChanged = false;
    for (uint32_t nSerial : serials) {
        auto it = stage.clips.find(nSerial);
        if (it == stage.clips.end()) continue;
        CClip& clip = *it->second;
        if (clip.ShownThisTick()) continue;
        if (stage.pMachine) clip.QueueEvent(CLIP_ENTER_FRAME);
        bChanged |= clip.AdvanceSelf();
    }
    return bChanged;
}

bool CClip::IsStaticTree() const {
    if (m_bPlaying && FrameCount() > 1) {
        if (!IsRoot() || m_stage.bLoopRoot || m_nFrame + 1 < FrameCount()) return false;
    }
    for (const auto& [nDepth, obj] : m_display) {
        if (obj.pClip && !obj.pClip->IsStaticTree()) return false;
        // onClipEvent(enterFrame) runs on every tick.
        if (obj.pClipActions)
            for (const CClipAction& a : *obj.pClipActions)
                if (a.nEvents & CLIP_ENTER_FRAME) return false;
    }
    return true;
}

void CClip::ActionGotoFrame(int32_t nFrame, bool bPlay) {
    if (nFrame < 0) nFrame = 0;
    const CStage::CDone before = m_stage.done;
    GotoFrame(uint32_t(nFrame));
    m_bPlaying = bPlay;
    m_stage.ChargeDone(before);
}

bool CClip::ActionGotoLabel(const std::string& label, bool bPlay) {
    auto it = m_pDef->labels.find(label);
    if (it == m_pDef->labels.end()) {
        it = std::find_if(m_pDef->labels.begin(), m_pDef->labels.end(),
                          [&](const auto& kv) { return SameName(kv.first, label); });
        if (it == m_pDef->labels.end()) return false;
    }
    ActionGotoFrame(int32_t(it->second), bPlay);
    return true;
}

void CClip::ActionStep(int nDelta) {
    int64_t f = int64_t(m_nFrame) + nDelta;
    const CStage::CDone before = m_stage.done;
    if (f >= 0 && f < int64_t(FrameCount())) GotoFrame(uint32_t(f));
    m_bPlaying = false;
    m_stage.ChargeDone(before);
}

namespace {

// Which name index holds a display object (CDisplayObject::nIndexed).
enum : uint8_t { INDEXED_NONE, INDEXED_CLIP, INDEXED_FIELD };

}  // namespace

void CClip::Unindex(CDisplayObject& obj) {
    if (obj.nIndexed == INDEXED_CLIP) m_clipNames.Remove(obj.strName, obj.nDepth);
    if (obj.nIndexed == INDEXED_FIELD) m_fieldNames.Remove(obj.strName, obj.nDepth);
    obj.nIndexed = INDEXED_NONE;
}

void CClip::Reindex(CDisplayObject& obj) {
    const uint8_t nKind = obj.pClip ? INDEXED_CLIP : IsField(obj) ? INDEXED_FIELD : INDEXED_NONE;
    if (nKind == obj.nIndexed) return;
    Unindex(obj);
    if (nKind == INDEXED_CLIP) m_clipNames.Add(obj.strName, obj.nDepth);
    if (nKind == INDEXED_FIELD) m_fieldNames.Add(obj.strName, obj.nDepth);
    obj.nIndexed = nKind;
}

CDisplayObject* CClip::Named(const CNameIndex& index, std::string_view name, bool bCaseSensitive) {
    int32_t nDepth = 0;
    if (!index.Lowest(name, bCaseSensitive, nDepth)) return nullptr;
    auto it = m_display.find(nDepth);
    return it == m_display.end() ? nullptr : &it->second;
}

size_t CClip::ClipBytes() {
    // The clip, and its entry among the stage's clips by serial.
    return sizeof(CClip) + HEAP_BLOCK_OVERHEAD + sizeof(std::pair<const uint32_t, CClip*>) + 3 * sizeof(void*) +
           HEAP_BLOCK_OVERHEAD;
}

size_t CClip::Footprint(const CDisplayObject& obj) {
    // Its node in the display list, and its entry in a name index whether it has one or not:
    // what it is may change while its charge stays.
    size_t n = sizeof(std::pair<const int32_t, CDisplayObject>) + 4 * sizeof(void*) + HEAP_BLOCK_OVERHEAD +
               CNameIndex::ENTRY_BYTES + StringBytes(obj.strName) + StringBytes(obj.strShownText);
    if (obj.pField) n += FieldBytes(*obj.pField);
    if (obj.pShownText) n += TextBytes(*obj.pShownText);
    return n;
}

bool CClip::Charged(CDisplayObject& made, const std::string& name, size_t nBytes) {
    // A long name is not copied for an object the budget has no room for.
    const size_t nLeft = m_stage.pMemory->Left();
    if (name.size() > nLeft || nBytes > nLeft - name.size()) return false;
    made.strName = name;
    made.memory = CMemoryCharge(m_stage.pMemory);
    const size_t nOwn = Footprint(made);
    return nOwn <= nLeft && nBytes <= nLeft - nOwn && made.memory.Resize(nOwn);
}

bool CClip::Rename(CDisplayObject& obj, const std::string& name) {
    if (obj.strName == name) return true;
    std::string renamed = name;
    if (!obj.memory.Resize(Footprint(obj) - StringBytes(obj.strName) + StringBytes(renamed))) return false;
    Unindex(obj);
    obj.strName = std::move(renamed);
    Reindex(obj);
    return true;
}

script::IClip* CClip::ChildClip(std::string_view name, bool bCaseSensitive) {
    CDisplayObject* pObj = Named(m_clipNames, name, bCaseSensitive);
    return pObj ? pObj->pClip.get() : nullptr;
}

void CClip::ChildNames(std::vector<std::string>& out) {
    // The names are copied: a script pays for their length first.
    size_t nBytes = 0;
    for (const auto& [nDepth, obj] : m_display)
        if (obj.pClip && !obj.strName.empty()) nBytes += sizeof(std::string) + obj.strName.size();
    m_stage.ChargeAhead(nBytes);
    for (const auto& [nDepth, obj] : m_display)
        if (obj.pClip && !obj.strName.empty()) out.push_back(obj.strName);
}

CDisplayObject* CClip::Self() const { return m_pSelf; }

std::string CClip::InstanceName() const {
    const CDisplayObject* pSelf = Self();
    return pSelf ? pSelf->strName : std::string();
}

uint32_t CClip::BytesTotal() const { return m_pMovie ? m_pMovie->header.nDeclaredLength : 0; }

void CClip::SetInstanceName(const std::string& name) {
    // A script pays for the name as for a new one; a name the memory budget cannot hold is
    // not taken.
    m_stage.ChargeWork(name.size() * MAKING_WORK_PER_BYTE);
    if (CDisplayObject* pSelf = Self()) m_pParent->Rename(*pSelf, name);
}

void CBoundsF::Add(const CPointF& p) {
    if (bEmpty) {
        xMin = xMax = p.x;
        yMin = yMax = p.y;
        bEmpty = false;
        return;
    }
    xMin = std::min(xMin, p.x);
    xMax = std::max(xMax, p.x);
    yMin = std::min(yMin, p.y);
    yMax = std::max(yMax, p.y);
}

void CBoundsF::AddRect(float x0, float y0, float x1, float y1, const CMatrix& m) {
    Add(m.Apply(x0, y0));
    Add(m.Apply(x1, y0));
    Add(m.Apply(x0, y1));
    Add(m.Apply(x1, y1));
}

void CClip::ObjectBounds(const CDisplayObject& obj, const CMatrix& parent, CBoundsF& out, int nNesting, bool bStrokes,
                         size_t* pWork) {
    if (pWork) *pWork += sizeof(CDisplayObject);
    if (!obj.pCharacter || obj.nClipDepth > 0) return;
    const CMatrix m = parent.Concat(obj.matrix);
    auto rect = [&](const CRect& rc) { out.AddRect(float(rc.xMin), float(rc.yMin), float(rc.xMax), float(rc.yMax), m); };
    const CCharacter& c = *obj.pCharacter;
    switch (c.eKind) {
    case ECharacterKind::Shape: {
        const CRect& rc = c.pShape->rcEdges;
        rect(bStrokes || (rc.xMax <= rc.xMin && rc.yMax <= rc.yMin) ? c.pShape->rcBounds : rc);
        break;
    }
    case ECharacterKind::Morph: {
        const float t = obj.nRatio / 65535.0f;
        const CRect& a = c.pMorph->rcStart;
        const CRect& b = c.pMorph->rcEnd;
        auto l = [t](int32_t v0, int32_t v1) { return float(v0) + (float(v1) - float(v0)) * t; };
        out.AddRect(l(a.xMin, b.xMin), l(a.yMin, b.yMin), l(a.xMax, b.xMax), l(a.yMax, b.yMax), m);
        break;
    }
    case ECharacterKind::Text: {
        const CText& text = obj.pShownText ? *obj.pShownText : *c.pText;
        rect(text.rcBounds);
        break;
    }
    case ECharacterKind::Sprite:
        if (obj.pClip) obj.pClip->ContentBounds(m, out, nNesting + 1, bStrokes, pWork);
        break;
    case ECharacterKind::Bitmap:
    case ECharacterKind::Font: break;
    }
}

void CClip::ContentBounds(const CMatrix& m, CBoundsF& out, int nNesting, bool bStrokes, size_t* pWork) const {
    if (nNesting >= MAX_SPRITE_NESTING) return;
    // What scripts drew lies beneath the children and counts with them: its edges, and with
    // the strokes half the widest line beyond them.
    if (const CShape* pDrawn = DrawnShape()) {
        const CRect& rc = pDrawn->rcBounds;
        float fHalf = 0;
        for (const CShapeLayer& layer : pDrawn->layers) {
            for (const CLineStyle& line : layer.lines) fHalf = std::max(fHalf, bStrokes ? line.fWidth / 2 : 0.0f);
            if (pWork) *pWork += layer.lines.size() * sizeof(CLineStyle);
        }
        if (rc.xMax > rc.xMin || rc.yMax > rc.yMin)
            out.AddRect(float(rc.xMin) - fHalf, float(rc.yMin) - fHalf, float(rc.xMax) + fHalf, float(rc.yMax) + fHalf, m);
    }
    for (const auto& [nDepth, obj] : m_display) ObjectBounds(obj, m, out, nNesting, bStrokes, pWork);
}

void CClip::ChargedBounds(const CMatrix& m, CBoundsF& out, bool bStrokes) const {
    size_t nWork = 0;
    ContentBounds(m, out, 0, bStrokes, &nWork);
    m_stage.ChargeWork(nWork);
}

CMatrix CClip::WorldMatrix() const {
    CMatrix m;
    // A main timeline moved by script moves everything on it.
    for (const CClip* p = this; p; p = p->m_pParent)
        if (const CDisplayObject* pSelf = p->Placed()) m = pSelf->matrix.Concat(m);
    return m;
}

static constexpr double RADIANS_TO_DEGREES = 57.29577951308232;

// The scale and rotation a matrix shows, as a script reads them: a mirrored matrix shows as a
// negative vertical scale.
void CClip::ReadScaleRotation(CDisplayObject& obj) {
    if (obj.bScaleRotation) return;
    const CMatrix& m = obj.matrix;
    obj.fXScale = std::hypot(m.a, m.b) * 100.0;
    obj.fYScale = std::hypot(m.c, m.d) * 100.0;
    if (double(m.a) * m.d - double(m.b) * m.c < 0) obj.fYScale = -obj.fYScale;
    obj.fRotation = std::atan2(m.b, m.a) * RADIANS_TO_DEGREES;
    obj.bScaleRotation = true;
}

void CClip::ApplyScaleRotation(CDisplayObject& obj) {
    const double r = obj.fRotation / RADIANS_TO_DEGREES;
    const double sx = obj.fXScale / 100, sy = obj.fYScale / 100;
    obj.matrix.a = float(std::cos(r) * sx);
    obj.matrix.b = float(std::sin(r) * sx);
    obj.matrix.c = float(-std::sin(r) * sy);
    obj.matrix.d = float(std::cos(r) * sy);
}

// Positions are whole twips and colour multipliers 8.8 fixed point in the reference player:
// a script reads back the value as stored, not as it set it.
static float Twips(double fPixels) { return float(std::trunc(std::max(-1e7, std::min(1e7, fPixels)) * 20)); }
static float Fixed8(double f) { return float(std::trunc(std::max(-128.0, std::min(127.99, f)) * 256) / 256); }

double CClip::GetDisplayProperty(script::EClipProperty e) const {
    using script::EClipProperty;
    CDisplayObject* pSelf = Placed();
    if (e == EClipProperty::XMouse || e == EClipProperty::YMouse) {
        CMatrix inverse;
        if (!WorldMatrix().Invert(inverse)) return 0;
        const CPointF p = inverse.Apply(m_stage.mouse.x, m_stage.mouse.y);
        return std::round(e == EClipProperty::XMouse ? p.x : p.y) / 20.0;
    }
    if (e == EClipProperty::Width || e == EClipProperty::Height) {
        CBoundsF b;
        ChargedBounds(pSelf ? pSelf->matrix : CMatrix(), b);
        if (b.bEmpty) return 0;
        return std::round(e == EClipProperty::Width ? b.xMax - b.xMin : b.yMax - b.yMin) / 20.0;
    }
    if (!pSelf) {
        switch (e) {
        case EClipProperty::XScale: case EClipProperty::YScale: case EClipProperty::Alpha: return 100;
        case EClipProperty::Visible: return 1;
        default: return 0;
        }
    }
    switch (e) {
    case EClipProperty::X: return pSelf->matrix.tx / 20.0;
    case EClipProperty::Y: return pSelf->matrix.ty / 20.0;
    case EClipProperty::XScale: ReadScaleRotation(*pSelf); return pSelf->fXScale;
    case EClipProperty::YScale: ReadScaleRotation(*pSelf); return pSelf->fYScale;
    case EClipProperty::Rotation: ReadScaleRotation(*pSelf); return pSelf->fRotation;
    case EClipProperty::Alpha: return pSelf->cxform.ma * 100.0;
    case EClipProperty::Visible: return pSelf->bVisible ? 1 : 0;
    default: return 0;
    }
}

void CClip::SetDisplayProperty(script::EClipProperty e, double f) {
    using script::EClipProperty;
    CDisplayObject* pSelf = Placed();
    if (!pSelf) return;
    ReadScaleRotation(*pSelf);
    switch (e) {
    case EClipProperty::X: pSelf->matrix.tx = Twips(f); break;
    case EClipProperty::Y: pSelf->matrix.ty = Twips(f); break;
    case EClipProperty::XScale: pSelf->fXScale = std::max(-1e7, std::min(1e7, f)); ApplyScaleRotation(*pSelf); break;
    case EClipProperty::YScale: pSelf->fYScale = std::max(-1e7, std::min(1e7, f)); ApplyScaleRotation(*pSelf); break;
    case EClipProperty::Rotation: {
        // Kept within -180..180 as the reference player keeps it.
        double r = std::fmod(f, 360.0);
        if (r > 180) r -= 360;
        if (r < -180) r += 360;
        pSelf->fRotation = r;
        ApplyScaleRotation(*pSelf);
        break;
    }
    case EClipProperty::Width:
    case EClipProperty::Height: {
        // The rotated, scaled content is w * |cos| * sx + h * |sin| * sy wide and
        // w * |sin| * sx + h * |cos| * sy high: the scale of the axis that counts most there
        // changes so that the size is as asked, the other kept.
        CBoundsF b;
        ChargedBounds(CMatrix(), b);
        const double w = b.bEmpty ? 0 : b.xMax - b.xMin, h = b.bEmpty ? 0 : b.yMax - b.yMin;
        const double r = pSelf->fRotation / RADIANS_TO_DEGREES;
        double cs = std::fabs(std::cos(r)), sn = std::fabs(std::sin(r));
        if (e == EClipProperty::Height) std::swap(cs, sn);
        const double target = std::max(0.0, std::min(1e7, f)) * 20;
        const double sx = std::fabs(pSelf->fXScale / 100), sy = std::fabs(pSelf->fYScale / 100);
        if (w * cs >= h * sn) {
            if (w * cs <= 0) return;
            pSelf->fXScale = std::copysign(std::max(0.0, (target - h * sn * sy) / (w * cs)) * 100, pSelf->fXScale);
        } else {
            pSelf->fYScale = std::copysign(std::max(0.0, (target - w * cs * sx) / (h * sn)) * 100, pSelf->fYScale);
        }
        ApplyScaleRotation(*pSelf);
        break;
    }
    case EClipProperty::Alpha: pSelf->cxform.ma = Fixed8(f / 100); break;
    case EClipProperty::Visible: pSelf->bVisible = f != 0; return;
    default: return;
    }
    pSelf->bScripted = true;
}

script::IDrawing& CClip::Drawing() {
    if (!m_pDrawing) m_pDrawing = std::make_unique<CDrawing>(m_pMovie);
    return *m_pDrawing;
}

}  // namespace player
