// The MovieClip methods that make, arrange and measure clips: attachMovie,
// createEmptyMovieClip, depths, bounds, coordinates, hit tests, dragging and masks.
#include <cmath>

#include "player/script/Builtins.h"

namespace player::script {

namespace {

IClip* SelfClip(CMachine& m, const CValue& self) { return self.IsObject() ? m.ClipOf(self.p) : nullptr; }

// A clip given as an object or as a target path.
IClip* ClipArg(CMachine& m, IClip* pFrom, const CValue& v) {
    if (v.IsObject()) return m.ClipOf(v.p);
    if (v.IsUndefined() || !pFrom) return nullptr;
    return m.ResolveClipPath(pFrom, m.ToString(v));
}

// A depth as the clip methods take it: a number, clamped far outside any valid depth.
bool DepthArg(CMachine& m, const CValue& v, int32_t& out) {
    const double f = m.ToNumber(v);
    if (!std::isfinite(f)) return false;
    out = int32_t(std::max(-1e9, std::min(1e9, std::trunc(f))));
    return true;
}

CValue AttachMovie(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    IClip* p = SelfClip(m, self);
    int32_t nDepth = 0;
    if (!p || args.size() < 3 || !DepthArg(m, args[2], nDepth)) return CValue();
    IClip* pNew = p->AttachClip(m.ToString(args[0]), m.ToString(args[1]), nDepth);
    if (!pNew) return CValue();
    const CValue clip = CValue::Obj(m.ClipObject(pNew));
    ApplyInitObject(m, clip, Arg(args, 3));
    m.ConstructClip(*pNew);
    return clip;
}

CValue CreateEmptyMovieClip(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    IClip* p = SelfClip(m, self);
    int32_t nDepth = 0;
    if (!p || args.size() < 2 || !DepthArg(m, args[1], nDepth)) return CValue();
    return CValue::Obj(m.ClipObject(p->CreateEmptyClip(m.ToString(args[0]), nDepth)));
}

CValue SwapDepths(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    IClip* p = SelfClip(m, self);
    if (!p) return CValue();
    const CValue& to = Arg(args, 0);
    if (to.IsObject()) {
        // Another clip: only one beside this one, under the same parent.
        IClip* pOther = m.ClipOf(to.p);
        if (pOther && pOther != p && pOther->ParentClip() == p->ParentClip()) p->SwapDepth(pOther->Depth());
        return CValue();
    }
    int32_t nDepth = 0;
    if (DepthArg(m, to, nDepth)) p->SwapDepth(nDepth);
    return CValue();
}

CValue NextHighestDepth(CMachine& m, const CValue& self, std::vector<CValue>&) {
    IClip* p = SelfClip(m, self);
    return p ? CValue::Num(p->NextHighestDepth()) : CValue();
}

CValue InstanceAtDepth(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    IClip* p = SelfClip(m, self);
    int32_t nDepth = 0;
    if (!p || !DepthArg(m, Arg(args, 0), nDepth)) return CValue();
    IClip* pAt = p->ClipAtDepth(nDepth);
    return pAt ? CValue::Obj(m.ClipObject(pAt)) : CValue();
}

CValue BoundsOf(CMachine& m, const CValue& self, std::vector<CValue>& args, bool bStrokes) {
    IClip* p = SelfClip(m, self);
    if (!p) return CValue();
    IClip* pSpace = args.empty() ? p : ClipArg(m, p, args[0]);
    if (!args.empty() && !pSpace) return CValue();
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!p->Bounds(pSpace, bStrokes, x0, y0, x1, y1)) {
        // An empty clip reports the largest twips value everywhere, as the reference does.
        x0 = y0 = x1 = y1 = 6710886.35;
    }
    CObject* o = m.New(EObject::Object, m.m_pObjectProto);
    const CValue r = CValue::Obj(o);
    m.SetMember(r, "xMin", CValue::Num(x0));
    m.SetMember(r, "xMax", CValue::Num(x1));
    m.SetMember(r, "yMin", CValue::Num(y0));
    m.SetMember(r, "yMax", CValue::Num(y1));
    return r;
}

CValue GetBounds(CMachine& m, const CValue& self, std::vector<CValue>& args) { return BoundsOf(m, self, args, true); }
CValue GetRect(CMachine& m, const CValue& self, std::vector<CValue>& args) { return BoundsOf(m, self, args, false); }

CValue Convert(CMachine& m, const CValue& self, std::vector<CValue>& args, bool bInverse) {
    IClip* p = SelfClip(m, self);
    const CValue& pt = Arg(args, 0);
    if (!p || !pt.IsObject()) return CValue();
    double x = m.ToNumber(m.GetMember(pt, "x")), y = m.ToNumber(m.GetMember(pt, "y"));
    if (!std::isfinite(x) || !std::isfinite(y)) return CValue();
    p->ToGlobal(x, y, bInverse);
    m.SetMember(pt, "x", CValue::Num(x));
    m.SetMember(pt, "y", CValue::Num(y));
    return CValue();
}

CValue LocalToGlobal(CMachine& m, const CValue& self, std::vector<CValue>& args) { return Convert(m, self, args, false); }
CValue GlobalToLocal(CMachine& m, const CValue& self, std::vector<CValue>& args) { return Convert(m, self, args, true); }

CValue HitTest(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    IClip* p = SelfClip(m, self);
    if (!p || args.empty()) return CValue();
    if (args.size() >= 2) {
        const double x = m.ToNumber(args[0]), y = m.ToNumber(args[1]);
        if (!std::isfinite(x) || !std::isfinite(y)) return CValue::Bool(false);
        return CValue::Bool(p->HitPoint(x, y, m.ToBoolean(Arg(args, 2))));
    }
    return CValue::Bool(p->HitClip(ClipArg(m, p, args[0])));
}

CValue StartDrag(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    IClip* p = SelfClip(m, self);
    if (!p) return CValue();
    double r[4] = {0, 0, 0, 0};
    const bool bConstrain = args.size() >= 5;
    for (size_t i = 0; bConstrain && i < 4; ++i) {
        r[i] = m.ToNumber(args[i + 1]);
        if (!std::isfinite(r[i])) r[i] = 0;
    }
    p->StartDrag(m.ToBoolean(Arg(args, 0)), bConstrain, r[0], r[1], r[2], r[3]);
    return CValue();
}

CValue StopDrag(CMachine& m, const CValue& self, std::vector<CValue>&) {
    if (IClip* p = SelfClip(m, self)) p->StopDrag();
    return CValue();
}

CValue SetMask(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    IClip* p = SelfClip(m, self);
    if (!p) return CValue();
    p->SetMask(ClipArg(m, p, Arg(args, 0)));
    return CValue::Bool(true);
}

CValue LoadVariables(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    if (IClip* p = SelfClip(m, self)) m.Host().LoadVariables(*p, m.ToString(Arg(args, 0)));
    return CValue();
}

// loadMovie(url) and unloadMovie(): what the clip shows changes at the start of a later frame.
CValue LoadMovie(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    if (IClip* p = SelfClip(m, self)) m.Host().LoadMovie(p, -1, m.ToString(Arg(args, 0)), m.Version());
    return CValue();
}

CValue UnloadMovie(CMachine& m, const CValue& self, std::vector<CValue>&) {
    if (IClip* p = SelfClip(m, self)) m.Host().LoadMovie(p, -1, std::string(), m.Version());
    return CValue();
}

// A saver opens no pages and starts no programs: getURL does nothing.
CValue GetUrl(CMachine&, const CValue&, std::vector<CValue>&) { return CValue(); }

}  // namespace

void ApplyInitObject(CMachine& m, const CValue& clip, const CValue& init) {
    if (!clip.IsObject() || !init.IsObject()) return;
    for (const CProperty& prop : std::vector<CProperty>(init.p->props))
        if (!(prop.nFlags & PROP_DONT_ENUM)) m.SetMember(clip, prop.strName, prop.value);
}

void InstallClip(CMachine& m) {
    static const CNativeW kClip[] = {
        {"attachMovie", AttachMovie}, {"createEmptyMovieClip", CreateEmptyMovieClip}, {"swapDepths", SwapDepths},
        {"getNextHighestDepth", NextHighestDepth}, {"getInstanceAtDepth", InstanceAtDepth},
        {"getBounds", GetBounds}, {"getRect", GetRect}, {"localToGlobal", LocalToGlobal},
        {"globalToLocal", GlobalToLocal}, {"hitTest", HitTest}, {"startDrag", StartDrag}, {"stopDrag", StopDrag},
        {"setMask", SetMask}, {"getURL", GetUrl}, {"loadVariables", LoadVariables}, {"loadMovie", LoadMovie},
        {"unloadMovie", UnloadMovie},
    };
    DefineNatives(m, m.m_pClipProto, kClip);
}

}  // namespace player::script
