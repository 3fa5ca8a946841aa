// What scripts ask of a clip beyond its frames and properties: clips made and removed at run
// time, depths, bounds and coordinates, hit tests, dragging and masks.
#include <algorithm>
#include <cmath>

#include "player/core/Limits.h"
#include "player/core/Timeline.h"

namespace player {

int32_t CClip::Depth() const {
    const CDisplayObject* pSelf = Self();
    return pSelf ? pSelf->nDepth - SCRIPT_DEPTH_OFFSET : 0;
}

CDisplayObject* CClip::AddScripted(int32_t nScriptDepth, const std::string& name, size_t nBytes) {
    if (nScriptDepth < -SCRIPT_DEPTH_OFFSET || nScriptDepth > MAX_SCRIPT_DEPTH) return nullptr;
    const int32_t nDepth = nScriptDepth + SCRIPT_DEPTH_OFFSET;
    // A creation costs the script by what it makes, before anything changes; what the
    // budget cannot hold is not made, and what stood at the depth stays.
    CDisplayObject made;
    m_stage.ChargeWork((Footprint(made) + name.size() + nBytes) * MAKING_WORK_PER_BYTE);
    if (!Charged(made, name, nBytes)) return nullptr;
    Remove(nDepth);
    if (m_stage.nObjects >= MAX_DISPLAY_OBJECTS) return nullptr;
    ++m_stage.nObjects;
    ++m_stage.done.nMade;
    CDisplayObject& obj = m_display.emplace(nDepth, std::move(made)).first->second;
    obj.nDepth = nDepth;
    obj.bDynamic = true;
    obj.nPlacedFrame = m_nFrame;
    return &obj;
}

script::IClip* CClip::DuplicateClip(const std::string& newName, int32_t nDepth) {
    const CDisplayObject* pSelf = Self();
    if (!pSelf) return nullptr;
    // What the copy takes, read before the depth is cleared: it may be this clip's own.
    const CMatrix matrix = pSelf->matrix;
    const CColorTransform cxform = pSelf->cxform;
    const bool bVisible = pSelf->bVisible;
    const uint16_t nCharacterId = pSelf->nCharacterId;
    // The onClipEvent blocks come along (a snowfall's one flake falls in every copy); the
    // handlers that scripts set on the original do not.
    const std::shared_ptr<const CClipActions> pClipActions = pSelf->pClipActions;
    CClip& parent = *m_pParent;
    CDisplayObject* pObj = parent.AddScripted(nDepth, newName, ClipBytes());
    if (!pObj) return nullptr;
    const CStage::CDone before = m_stage.done;
    pObj->matrix = matrix;
    pObj->cxform = cxform;
    pObj->bVisible = bVisible;
    pObj->pClipActions = pClipActions;
    parent.SetCharacter(*pObj, nCharacterId);
    parent.Reindex(*pObj);
    m_stage.ChargeDone(before);
    return pObj->pClip.get();
}

void CClip::RemoveClip() {
    const CDisplayObject* pSelf = Self();
    const int32_t nDepth = Depth();
    if (pSelf && nDepth >= 0 && nDepth <= MAX_SCRIPT_DEPTH) m_pParent->Remove(pSelf->nDepth);
}

script::IClip* CClip::AttachClip(const std::string& exportName, const std::string& newName, int32_t nDepth) {
    const auto& exports = m_pMovie->exports;
    auto it = exports.find(exportName);
    if (it == exports.end())
        it = std::find_if(exports.begin(), exports.end(), [&](const auto& kv) { return SameName(kv.first, exportName); });
    if (it == exports.end()) return nullptr;
    const CCharacter* pChar = m_pMovie->Find(it->second);
    if (!pChar || pChar->eKind != ECharacterKind::Sprite) return nullptr;
    CDisplayObject* pObj = AddScripted(nDepth, newName, ClipBytes());
    if (!pObj) return nullptr;
    const CStage::CDone before = m_stage.done;
    SetCharacter(*pObj, it->second);
    Reindex(*pObj);
    m_stage.ChargeDone(before);
    return pObj->pClip.get();
}

const CCharacter& EmptyClipCharacter() {
    static const CCharacter c = [] {
        CCharacter e;
        e.eKind = ECharacterKind::Sprite;
        auto def = std::make_shared<CTimelineDef>();
        def->frames.resize(1);
        e.pSprite = std::move(def);
        return e;
    }();
    return c;
}

script::IClip* CClip::CreateEmptyClip(const std::string& newName, int32_t nDepth) {
    if (m_nNesting + 1 >= MAX_SPRITE_NESTING) return nullptr;
    CDisplayObject* pObj = AddScripted(nDepth, newName, ClipBytes());
    if (!pObj) return nullptr;
    pObj->pCharacter = &EmptyClipCharacter();
    // The budget had room for the clip when its object was made.
    if (!MakeChild(*pObj, *pObj->pCharacter->pSprite)) {
        Remove(pObj->nDepth);
        return nullptr;
    }
    pObj->pClip->Enter();
    Reindex(*pObj);
    return pObj->pClip.get();
}

std::string CClip::ExportName() const {
    const CDisplayObject* pSelf = Self();
    if (!pSelf || !pSelf->nCharacterId) return std::string();
    for (const auto& [name, nId] : m_pMovie->exports)
        if (nId == pSelf->nCharacterId) return name;
    return std::string();
}

void CClip::SwapDepth(int32_t nScriptDepth) {
    CDisplayObject* pSelf = Self();
    if (!pSelf || nScriptDepth < -SCRIPT_DEPTH_OFFSET || nScriptDepth > MAX_SCRIPT_DEPTH) return;
    const int32_t nTo = nScriptDepth + SCRIPT_DEPTH_OFFSET, nFrom = pSelf->nDepth;
    if (nTo == nFrom) return;
    CClip& parent = *m_pParent;
    auto& display = parent.m_display;
    // Both names are indexed again, which a script pays for by their length.
    auto other = display.find(nTo);
    m_stage.ChargeWork((pSelf->strName.size() + (other != display.end() ? other->second.strName.size() : 0)) *
                       MAKING_WORK_PER_BYTE);
    // Node handles keep both objects where they are in memory: the clips' links to them, and
    // the name index's to their names, hold.
    auto mine = display.extract(nFrom);
    auto theirs = display.extract(nTo);
    parent.Unindex(mine.mapped());
    mine.key() = nTo;
    mine.mapped().nDepth = nTo;
    // A clip a script has moved between depths is the script's: the timeline leaves it alone.
    mine.mapped().bDynamic = true;
    parent.Reindex(display.insert(std::move(mine)).position->second);
    if (!theirs.empty()) {
        parent.Unindex(theirs.mapped());
        theirs.key() = nFrom;
        theirs.mapped().nDepth = nFrom;
        theirs.mapped().bDynamic = true;
        parent.Reindex(display.insert(std::move(theirs)).position->second);
    }
}

int32_t CClip::NextHighestDepth() const {
    if (m_display.empty()) return 0;
    return std::max(0, m_display.rbegin()->first - SCRIPT_DEPTH_OFFSET + 1);
}

script::IClip* CClip::ClipAtDepth(int32_t nScriptDepth) {
    auto it = m_display.find(int64_t(nScriptDepth) + SCRIPT_DEPTH_OFFSET > INT32_MAX ? INT32_MAX : nScriptDepth + SCRIPT_DEPTH_OFFSET);
    return it == m_display.end() ? nullptr : it->second.pClip.get();
}

bool CClip::Bounds(script::IClip* pSpace, bool bStrokes, double& xMin, double& yMin, double& xMax, double& yMax) {
    CMatrix toSpace;
    if (pSpace) {
        CMatrix inverse;
        if (!static_cast<CClip*>(pSpace)->WorldMatrix().Invert(inverse)) return false;
        toSpace = inverse.Concat(WorldMatrix());
    } else {
        toSpace = WorldMatrix();
    }
    CBoundsF b;
    ChargedBounds(toSpace, b, bStrokes);
    if (b.bEmpty) return false;
    xMin = b.xMin / 20.0;
    yMin = b.yMin / 20.0;
    xMax = b.xMax / 20.0;
    yMax = b.yMax / 20.0;
    return true;
}

void CClip::ToGlobal(double& x, double& y, bool bInverse) {
    CMatrix m = WorldMatrix();
    CMatrix inverse;
    if (bInverse) {
        if (!m.Invert(inverse)) return;
        m = inverse;
    }
    const CPointF p = m.Apply(float(x * 20), float(y * 20));
    x = p.x / 20.0;
    y = p.y / 20.0;
}

// Even-odd crossings of a rightward ray from p with the segment a-b.
static bool Crosses(const CPointF& p, float x0, float y0, float x1, float y1) {
    if ((y0 > p.y) == (y1 > p.y)) return false;
    const float x = x0 + (p.y - y0) / (y1 - y0) * (x1 - x0);
    return x > p.x;
}

static float DistanceSquared(const CPointF& p, float x0, float y0, float x1, float y1) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float len = dx * dx + dy * dy;
    float t = len > 0 ? ((p.x - x0) * dx + (p.y - y0) * dy) / len : 0;
    t = std::max(0.0f, std::min(1.0f, t));
    const float ex = x0 + t * dx - p.x, ey = y0 + t * dy - p.y;
    return ex * ex + ey * ey;
}

// Calls fn(x0, y0, x1, y1) for the segment, curves as eight chords.
template <typename Fn>
static void ForChords(const CSegment& s, Fn fn) {
    if (!s.bCurve) {
        fn(s.x0, s.y0, s.x1, s.y1);
        return;
    }
    float px = s.x0, py = s.y0;
    for (int i = 1; i <= 8; ++i) {
        const float t = i / 8.0f, u = 1 - t;
        const float x = u * u * s.x0 + 2 * u * t * s.cx + t * t * s.x1;
        const float y = u * u * s.y0 + 2 * u * t * s.cy + t * t * s.y1;
        fn(px, py, x, y);
        px = x;
        py = y;
    }
}

// Whether p (shape space) is inside the shape's fills or near its lines; nWork counts the
// edges tested (bytes visited). Outside its bounds nothing is tested.
static bool ShapeHit(const CShape& shape, const CPointF& p, size_t& nWork) {
    if (p.x < shape.rcBounds.xMin || p.x > shape.rcBounds.xMax || p.y < shape.rcBounds.yMin || p.y > shape.rcBounds.yMax)
        return false;
    size_t nChords = 0;
    const bool bHit = [&] {
        for (const CShapeLayer& layer : shape.layers) {
            for (const std::vector<CSegment>& edges : layer.fillEdges) {
                bool bInside = false;
                for (const CSegment& s : edges) {
                    nChords += s.bCurve ? 8 : 1;
                    ForChords(s, [&](float x0, float y0, float x1, float y1) { bInside ^= Crosses(p, x0, y0, x1, y1); });
                }
                if (bInside) return true;
            }
            for (const CLinePath& line : layer.linePaths) {
                const float half = line.nStyle < layer.lines.size() ? layer.lines[line.nStyle].fWidth / 2 : 10;
                for (const CSegment& s : line.segments) {
                    bool bNear = false;
                    nChords += s.bCurve ? 8 : 1;
                    ForChords(s, [&](float x0, float y0, float x1, float y1) {
                        bNear |= DistanceSquared(p, x0, y0, x1, y1) <= half * half;
                    });
                    if (bNear) return true;
                }
            }
        }
        return false;
    }();
    nWork += nChords * sizeof(CSegment);
    return bHit;
}

bool CClip::HitShapes(const CPointF& p, const CMatrix& m, int nNesting, size_t* pWork) const {
    size_t nIgnored = 0;
    size_t& nWork = pWork ? *pWork : nIgnored;
    if (nNesting >= MAX_SPRITE_NESTING) return false;
    if (m_pButton) {
        // A button answers where its hit state's shapes are, whatever state it shows.
        for (const CPlaceCommand& hit : m_pButton->hit) {
            const CCharacter* pChar = m_pMovie->Find(hit.nCharacterId);
            CMatrix inverse;
            if (!pChar || !m.Concat(hit.matrix).Invert(inverse)) continue;
            const CPointF local = inverse.Apply(p.x, p.y);
            if (pChar->eKind == ECharacterKind::Shape && ShapeHit(*pChar->pShape, local, nWork)) return true;
            if (pChar->eKind == ECharacterKind::Text) {
                const CRect& rc = pChar->pText->rcBounds;
                if (local.x >= rc.xMin && local.x <= rc.xMax && local.y >= rc.yMin && local.y <= rc.yMax) return true;
            }
        }
        return false;
    }
    if (const CShape* pDrawn = DrawnShape()) {
        CMatrix inverse;
        if (m.Invert(inverse) && ShapeHit(*pDrawn, inverse.Apply(p.x, p.y), nWork)) return true;
    }
    for (const auto& [nDepth, obj] : m_display) {
        nWork += sizeof(CDisplayObject);
        if (!obj.pCharacter || obj.nClipDepth > 0 || obj.bMask) continue;
        const CMatrix om = m.Concat(obj.matrix);
        CMatrix inverse;
        if (!om.Invert(inverse)) continue;
        const CPointF local = inverse.Apply(p.x, p.y);
        const CCharacter& c = *obj.pCharacter;
        switch (c.eKind) {
        case ECharacterKind::Shape:
            if (ShapeHit(*c.pShape, local, nWork)) return true;
            break;
        case ECharacterKind::Sprite:
            if (obj.pClip && obj.pClip->HitShapes(p, om, nNesting + 1, &nWork)) return true;
            break;
        default: {
            CBoundsF b;
            ObjectBounds(obj, m, b, nNesting);
            if (!b.bEmpty && p.x >= b.xMin && p.x <= b.xMax && p.y >= b.yMin && p.y <= b.yMax) return true;
            break;
        }
        }
    }
    return false;
}

bool CClip::HitPoint(double x, double y, bool bShape) {
    const CPointF p{float(x * 20), float(y * 20)};
    if (bShape) {
        size_t nWork = 0;
        const bool bHit = HitShapes(p, WorldMatrix(), 0, &nWork);
        m_stage.ChargeWork(nWork);
        return bHit;
    }
    CBoundsF b;
    ChargedBounds(WorldMatrix(), b);
    return !b.bEmpty && p.x >= b.xMin && p.x <= b.xMax && p.y >= b.yMin && p.y <= b.yMax;
}

bool CClip::HitClip(script::IClip* pOther) {
    if (!pOther) return false;
    CBoundsF a, b;
    ChargedBounds(WorldMatrix(), a);
    CClip* pClip = static_cast<CClip*>(pOther);
    pClip->ChargedBounds(pClip->WorldMatrix(), b);
    return !a.bEmpty && !b.bEmpty && a.xMin <= b.xMax && b.xMin <= a.xMax && a.yMin <= b.yMax && b.yMin <= a.yMax;
}

void CClip::StartDrag(bool bLockCenter, bool bConstrain, double l, double t, double r, double b) {
    CDisplayObject* pSelf = Self();
    if (!pSelf) return;
    m_stage.nDragSerial = m_nSerial;
    m_stage.nDropSerial = 0;
    m_stage.bDragConstrain = bConstrain;
    m_stage.dragRect = CBoundsF();
    m_stage.dragRect.Add({float(std::min(l, r) * 20), float(std::min(t, b) * 20)});
    m_stage.dragRect.Add({float(std::max(l, r) * 20), float(std::max(t, b) * 20)});
    // Without the lock the clip keeps its distance from the pointer, in the parent's space.
    m_stage.dragOffset = {0, 0};
    if (!bLockCenter) {
        CMatrix inverse;
        if (m_pParent->WorldMatrix().Invert(inverse)) {
            const CPointF p = inverse.Apply(m_stage.mouse.x, m_stage.mouse.y);
            m_stage.dragOffset = {pSelf->matrix.tx - p.x, pSelf->matrix.ty - p.y};
        }
    }
    FollowPointer(m_stage);
}

// The topmost clip whose shapes are under the stage point on any level shown, other than
// pExcept and its children.
// The script that asks is charged the work.
static CClip* ClipUnderPointer(CStage& stage, const CPointF& p, const CClip* pExcept) {
    const std::vector<CClip*> levels = LevelsInOrder(stage);
    CClip* pUnder = nullptr;
    size_t nWork = 0;
    for (auto it = levels.rbegin(); it != levels.rend() && !pUnder; ++it)
        if ((*it)->LevelPlacement()->bVisible) pUnder = (*it)->ClipUnder(p, pExcept, &nWork);
    stage.ChargeWork(nWork);
    return pUnder;
}

void CClip::StopDrag() {
    if (!m_stage.nDragSerial) return;
    auto it = m_stage.clips.find(m_stage.nDragSerial);
    // What the clip was dropped on stays its _droptarget.
    CClip* pUnder = it != m_stage.clips.end() ? ClipUnderPointer(m_stage, m_stage.mouse, it->second) : nullptr;
    m_stage.nDragSerial = 0;
    m_stage.nDropSerial = pUnder ? pUnder->m_nSerial : 0;
}

void CClip::FollowPointer(CStage& stage) {
    if (!stage.nDragSerial) return;
    auto it = stage.clips.find(stage.nDragSerial);
    if (it == stage.clips.end() || !it->second->m_pSelf) {
        stage.nDragSerial = 0;
        return;
    }
    CClip& clip = *it->second;
    CMatrix inverse;
    if (!clip.m_pParent->WorldMatrix().Invert(inverse)) return;
    CPointF p = inverse.Apply(stage.mouse.x, stage.mouse.y);
    p.x += stage.dragOffset.x;
    p.y += stage.dragOffset.y;
    if (stage.bDragConstrain) {
        p.x = std::max(stage.dragRect.xMin, std::min(stage.dragRect.xMax, p.x));
        p.y = std::max(stage.dragRect.yMin, std::min(stage.dragRect.yMax, p.y));
    }
    clip.m_pSelf->matrix.tx = std::trunc(p.x);
    clip.m_pSelf->matrix.ty = std::trunc(p.y);
    clip.m_pSelf->bScripted = true;
}

CClip* CClip::ClipUnder(const CPointF& p, const CClip* pExcept, size_t* pWork) {
    if (this == pExcept) return nullptr;
    size_t nIgnored = 0;
    size_t& nWork = pWork ? *pWork : nIgnored;
    const CMatrix m = WorldMatrix();
    for (auto it = m_display.rbegin(); it != m_display.rend(); ++it) {
        const CDisplayObject& obj = it->second;
        nWork += sizeof(CDisplayObject);
        if (!obj.bVisible || obj.bMask || obj.nClipDepth > 0) continue;
        if (obj.pClip) {
            if (CClip* pChild = obj.pClip->ClipUnder(p, pExcept, &nWork)) return pChild;
            continue;
        }
        // A shape of this clip under the point: the clip itself is the target.
        CMatrix inverse;
        const CMatrix om = m.Concat(obj.matrix);
        if (obj.pCharacter && obj.pCharacter->eKind == ECharacterKind::Shape && om.Invert(inverse) &&
            ShapeHit(*obj.pCharacter->pShape, inverse.Apply(p.x, p.y), nWork))
            return m_pParent ? this : nullptr;
    }
    return nullptr;
}

script::IClip* CClip::DropTarget() {
    if (m_stage.nDragSerial == m_nSerial) return ClipUnderPointer(m_stage, m_stage.mouse, this);
    return m_stage.nDropSerial ? m_stage.FindClip(m_stage.nDropSerial) : nullptr;
}

const CClip* CClip::MaskOf(const CDisplayObject& obj) const {
    if (!obj.nMaskSerial) return nullptr;
    auto it = m_stage.clips.find(obj.nMaskSerial);
    return it == m_stage.clips.end() || !it->second->m_pSelf ? nullptr : it->second;
}

void CClip::SetMask(script::IClip* pMask) {
    CDisplayObject* pSelf = Self();
    if (!pSelf) return;
    // The mask it had shows again.
    if (pSelf->nMaskSerial) {
        auto it = m_stage.clips.find(pSelf->nMaskSerial);
        if (it != m_stage.clips.end() && it->second->m_pSelf) it->second->m_pSelf->bMask = false;
    }
    pSelf->nMaskSerial = 0;
    CClip* pClip = static_cast<CClip*>(pMask);
    if (!pClip || pClip == this || !pClip->m_pSelf) return;
    pSelf->nMaskSerial = pClip->m_nSerial;
    pClip->m_pSelf->bMask = true;
}

void CClip::GetColorTransform(double out[8]) const {
    const CDisplayObject* pSelf = Placed();
    const CColorTransform cx = pSelf ? pSelf->cxform : CColorTransform();
    const float v[8] = {cx.mr, cx.mg, cx.mb, cx.ma, cx.ar, cx.ag, cx.ab, cx.aa};
    for (int i = 0; i < 8; ++i) out[i] = v[i];
}

void CClip::SetColorTransform(const double in[8]) {
    CDisplayObject* pSelf = Placed();
    if (!pSelf) return;
    // Stored as the format stores them: multipliers in 8.8 fixed point, offsets whole.
    auto mul = [](double f) { return float(std::trunc(std::max(-128.0, std::min(127.99, f)) * 256) / 256); };
    auto add = [](double f) { return float(std::trunc(std::max(-32768.0, std::min(32767.0, f)))); };
    CColorTransform& cx = pSelf->cxform;
    cx.mr = mul(in[0]);
    cx.mg = mul(in[1]);
    cx.mb = mul(in[2]);
    cx.ma = mul(in[3]);
    cx.ar = add(in[4]);
    cx.ag = add(in[5]);
    cx.ab = add(in[6]);
    cx.aa = add(in[7]);
    pSelf->bScripted = true;
}

}  // namespace player
