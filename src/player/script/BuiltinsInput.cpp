// The objects a movie reads its input and its stage from, and colours clips by: Key, Mouse,
// Stage (with their listeners), Selection, Color, and Object.registerClass.
#include <cmath>

#include "player/core/Actions.h"
#include "player/script/Builtins.h"

namespace player::script {

namespace {

// ---- Key ----

uint32_t KeyCodeArg(CMachine& m, const std::vector<CValue>& args) {
    const double f = m.ToNumber(Arg(args, 0));
    return std::isfinite(f) && f >= 0 && f < 256 ? uint32_t(f) : 256;
}

CValue KeyIsDown(CMachine& m, const CValue&, std::vector<CValue>& args) {
    const uint32_t n = KeyCodeArg(m, args);
    return CValue::Bool(n < 256 && m.Host().Keys().down[n]);
}
CValue KeyIsToggled(CMachine& m, const CValue&, std::vector<CValue>& args) {
    const uint32_t n = KeyCodeArg(m, args);
    return CValue::Bool(n < 256 && m.Host().Keys().toggled[n]);
}
CValue KeyGetCode(CMachine& m, const CValue&, std::vector<CValue>&) { return CValue::Num(m.Host().Keys().nLastCode); }
CValue KeyGetAscii(CMachine& m, const CValue&, std::vector<CValue>&) { return CValue::Num(m.Host().Keys().nLastAscii); }

// ---- Mouse: hide and show answer whether the pointer was shown before ----

CValue MouseShow(CMachine& m, const CValue&, std::vector<CValue>&) {
    CKeyState& k = m.Host().Keys();
    const bool bWasShown = !k.bCursorHidden;
    k.bCursorHidden = false;
    return CValue::Num(bWasShown ? 1 : 0);
}
CValue MouseHide(CMachine& m, const CValue&, std::vector<CValue>&) {
    CKeyState& k = m.Host().Keys();
    const bool bWasShown = !k.bCursorHidden;
    k.bCursorHidden = true;
    return CValue::Num(bWasShown ? 1 : 0);
}

// ---- Stage: its size is the movie's, or the window's when the movie does not scale ----

const char* const kScaleModes[] = {"showAll", "noBorder", "exactFit", "noScale"};

bool NoScale(CMachine& m) {
    const CPlayerSettings& s = m.Host().Settings();
    return s.nScaleMode == 3 && s.fViewWidth > 0 && s.fViewHeight > 0;
}
CValue StageWidth(CMachine& m, const CValue&, std::vector<CValue>&) {
    return CValue::Num(NoScale(m) ? m.Host().Settings().fViewWidth : m.Host().StageWidth());
}
CValue StageHeight(CMachine& m, const CValue&, std::vector<CValue>&) {
    return CValue::Num(NoScale(m) ? m.Host().Settings().fViewHeight : m.Host().StageHeight());
}
CValue StageScaleMode(CMachine& m, const CValue&, std::vector<CValue>&) {
    const int n = m.Host().Settings().nScaleMode;
    return CValue::Str(kScaleModes[n < 0 ? 0 : n]);
}
CValue SetStageScaleMode(CMachine& m, const CValue&, std::vector<CValue>& args) {
    const std::string s = m.ToString(Arg(args, 0));
    for (int i = 0; i < 4; ++i)
        if (SameName(s, kScaleModes[i])) m.Host().Settings().nScaleMode = i;
    return CValue();
}
CValue StageAlign(CMachine& m, const CValue&, std::vector<CValue>&) {
    const uint8_t n = m.Host().Settings().nAlign;
    std::string s;
    if (n & 4) s += 'T';
    if (n & 8) s += 'B';
    if (n & 1) s += 'L';
    if (n & 2) s += 'R';
    return CValue::Str(s);
}
CValue SetStageAlign(CMachine& m, const CValue&, std::vector<CValue>& args) {
    // The letters in any order and case; a side and its opposite together leave that axis centred.
    uint8_t n = 0;
    for (char c : m.ToString(Arg(args, 0))) {
        switch (c | 0x20) {
        case 'l': n |= 1; break;
        case 'r': n |= 2; break;
        case 't': n |= 4; break;
        case 'b': n |= 8; break;
        default: break;
        }
    }
    if ((n & 3) == 3) n &= uint8_t(~3);
    if ((n & 12) == 12) n &= uint8_t(~12);
    m.Host().Settings().nAlign = n;
    return CValue();
}

// ---- Selection: the clip with the keyboard focus ----

CValue GetFocus(CMachine& m, const CValue&, std::vector<CValue>&) {
    const CValue focus = m.FocusObject();
    return focus.IsObject() ? CValue::Str(m.ToString(focus)) : CValue::Null();
}

CValue SetFocus(CMachine& m, const CValue&, std::vector<CValue>& args) {
    const CValue target = FocusTarget(m, Arg(args, 0));
    const bool bTarget = target.IsObject() && (target.p->eKind == EObject::TextField || m.ClipOf(target.p));
    return CValue::Bool(m.MoveFocusTo(bTarget ? target : CValue::Null()) && bTarget);
}

// ---- Color: the colour transform of a target clip ----

IClip* ColorTarget(CMachine& m, const CValue& self) {
    return self.IsObject() && self.p->nClip ? m.Host().FindClip(self.p->nClip) : nullptr;
}

CValue ColorCtor(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    CObject* p = SelfObject(self);
    if (!p || !m.IsConstructing()) return CValue();
    IClip* pClip = TargetClip(m, Arg(args, 0));
    // The target by serial: a colour object whose clip has gone changes nothing.
    if (pClip) p->nClip = pClip->Serial();
    return CValue();
}

CValue ColorSetRgb(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    IClip* p = ColorTarget(m, self);
    const double f = m.ToNumber(Arg(args, 0));
    if (!p || !std::isfinite(f)) return CValue();
    const uint32_t rgb = uint32_t(int64_t(f)) & 0xffffff;
    double cx[8];
    p->GetColorTransform(cx);
    cx[0] = cx[1] = cx[2] = 0;
    cx[4] = rgb >> 16;
    cx[5] = (rgb >> 8) & 0xff;
    cx[6] = rgb & 0xff;
    p->SetColorTransform(cx);
    return CValue();
}

CValue ColorGetRgb(CMachine& m, const CValue& self, std::vector<CValue>&) {
    IClip* p = ColorTarget(m, self);
    if (!p) return CValue();
    double cx[8];
    p->GetColorTransform(cx);
    auto channel = [](double f) { return uint32_t(int64_t(f)) & 0xff; };
    return CValue::Num(double(channel(cx[4]) << 16 | channel(cx[5]) << 8 | channel(cx[6])));
}

// getTransform's and setTransform's names: multipliers in percent, then offsets.
const char* const kTransformNames[8] = {"ra", "ga", "ba", "aa", "rb", "gb", "bb", "ab"};

CValue ColorGetTransform(CMachine& m, const CValue& self, std::vector<CValue>&) {
    IClip* p = ColorTarget(m, self);
    if (!p) return CValue();
    double cx[8];
    p->GetColorTransform(cx);
    const CValue out = CValue::Obj(m.New(EObject::Object, m.m_pObjectProto));
    for (int i = 0; i < 8; ++i) m.SetMember(out, kTransformNames[i], CValue::Num(i < 4 ? cx[i] * 100 : cx[i]));
    return out;
}

CValue ColorSetTransform(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    IClip* p = ColorTarget(m, self);
    const CValue& t = Arg(args, 0);
    if (!p || !t.IsObject()) return CValue();
    double cx[8];
    p->GetColorTransform(cx);
    // Only the names the object has change.
    for (int i = 0; i < 8; ++i) {
        const CValue v = m.GetMember(t, kTransformNames[i]);
        if (v.IsUndefined()) continue;
        const double f = m.ToNumber(v);
        if (std::isfinite(f)) cx[i] = i < 4 ? f / 100 : f;
    }
    p->SetColorTransform(cx);
    return CValue();
}

// ---- Object.registerClass ----

CValue RegisterClass(CMachine& m, const CValue&, std::vector<CValue>& args) {
    if (args.size() < 2) return CValue::Bool(false);
    m.RegisterClass(m.ToString(args[0]), args[1]);
    return CValue::Bool(true);
}

// A global object that keeps listeners, as AsBroadcaster makes them.
CObject* Broadcaster(CMachine& m, const char* name) {
    CObject* p = m.New(EObject::Object, m.m_pObjectProto);
    m.Define(m.m_pGlobal, name, CValue::Obj(p));
    MakeBroadcaster(m, p);
    return p;
}

}  // namespace

void InstallInput(CMachine& m) {
    CObject* g = m.m_pGlobal;
    static const CNativeW kKey[] = {
        {"isDown", KeyIsDown}, {"isToggled", KeyIsToggled}, {"getCode", KeyGetCode}, {"getAscii", KeyGetAscii}};
    CObject* key = Broadcaster(m, "Key");
    DefineNatives(m, key, kKey);
    static const struct {
        const char* name;
        int code;
    } kCodes[] = {{"BACKSPACE", 8}, {"TAB", 9}, {"ENTER", 13}, {"SHIFT", 16}, {"CONTROL", 17}, {"CAPSLOCK", 20},
                  {"ESCAPE", 27}, {"SPACE", 32}, {"PGUP", 33}, {"PGDN", 34}, {"END", 35}, {"HOME", 36},
                  {"LEFT", 37}, {"UP", 38}, {"RIGHT", 39}, {"DOWN", 40}, {"INSERT", 45}, {"DELETEKEY", 46}};
    for (const auto& c : kCodes) m.Define(key, c.name, CValue::Num(c.code));

    static const CNativeW kMouse[] = {{"hide", MouseHide}, {"show", MouseShow}};
    DefineNatives(m, Broadcaster(m, "Mouse"), kMouse);

    CObject* stage = Broadcaster(m, "Stage");
    DefineGetter(m, stage, "width", StageWidth);
    DefineGetter(m, stage, "height", StageHeight);
    DefineGetter(m, stage, "scaleMode", StageScaleMode, SetStageScaleMode);
    DefineGetter(m, stage, "align", StageAlign, SetStageAlign);

    static const CNativeW kSelection[] = {{"getFocus", GetFocus}, {"setFocus", SetFocus}};
    DefineNatives(m, Broadcaster(m, "Selection"), kSelection);

    CObject* colorProto = m.New(EObject::Object, m.m_pObjectProto);
    DefineClass(m, "Color", ColorCtor, colorProto);
    static const CNativeW kColor[] = {{"setRGB", ColorSetRgb}, {"getRGB", ColorGetRgb},
                                      {"getTransform", ColorGetTransform}, {"setTransform", ColorSetTransform}};
    DefineNatives(m, colorProto, kColor);

    CValue object;
    object = m.GetMember(CValue::Obj(g), "Object");
    if (object.IsObject()) m.DefineNative(object.p, "registerClass", RegisterClass);
}

}  // namespace player::script
