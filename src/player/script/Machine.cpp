#include "player/script/Machine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "player/core/SwfReader.h"
#include "player/script/Text.h"

namespace player::script {

namespace {

// DefineFunction2's flags.
enum : uint16_t {
    PRELOAD_THIS = 0x0001, PRELOAD_ARGUMENTS = 0x0004, SUPPRESS_ARGUMENTS = 0x0008,
    PRELOAD_SUPER = 0x0010, PRELOAD_ROOT = 0x0040, PRELOAD_PARENT = 0x0080, PRELOAD_GLOBAL = 0x0100,
};

bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The clip properties by name; a script names them in any case.
const char* const CLIP_PROPERTY_NAMES[] = {
    "_x", "_y", "_xscale", "_yscale", "_currentframe", "_totalframes", "_alpha", "_visible", "_width",
    "_height", "_rotation", "_target", "_framesloaded", "_name", "_droptarget", "_url", "_highquality",
    "_focusrect", "_soundbuftime", "_quality", "_xmouse", "_ymouse",
};

bool ClipPropertyByName(std::string_view name, EClipProperty& e) {
    if (name.empty() || name[0] != '_') return false;
    for (size_t i = 0; i < size_t(EClipProperty::Count); ++i)
        if (SameAscii(name, CLIP_PROPERTY_NAMES[i])) {
            e = EClipProperty(i);
            return true;
        }
    return false;
}

// "_level7": the level's number. Any case, digits only after the prefix.
bool LevelName(std::string_view name, int32_t& n) {
    if (name.size() < 7 || name.size() > 15 || !SameAscii(name.substr(0, 6), "_level")) return false;
    n = 0;
    for (char c : name.substr(6)) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    return true;
}

// Where a variable path splits into the object's path and the name: the last ':' or else the
// last '.' that is not part of "..".
size_t SplitVariablePath(const std::string& name) {
    size_t split = name.rfind(':');
    if (split != std::string::npos) return split;
    for (size_t i = name.size(); i-- > 0;)
        if (name[i] == '.' && (i == 0 || name[i - 1] != '.') && (i + 1 == name.size() || name[i + 1] != '.'))
            return i;
    return std::string::npos;
}

// The version whose rules a script runs by, for as long as it runs.
struct CVersionScope {
    int& n;
    const int nOuter;
    CVersionScope(int& nVersion, int nNew) : n(nVersion), nOuter(nVersion) {
        if (nNew > 0) n = nNew;
    }
    ~CVersionScope() { n = nOuter; }
};

struct CDepthGuard {
    int& n;
    explicit CDepthGuard(int& nDepth) : n(nDepth) {
        if (++n > MAX_CALL_DEPTH) {
            --n;
            throw CAbort();
        }
    }
    ~CDepthGuard() { --n; }
};

}  // namespace

struct CMachine::CFrame {
    CCode code;
    const uint8_t* p = nullptr;
    size_t nSize = 0;
    std::vector<CValue> stack;
    std::shared_ptr<const std::vector<std::string>> pConstants;
    std::vector<CValue> registers;
    std::vector<CObject*> scope;  // with-objects and activations, innermost last
    CObject* pBase = nullptr;     // the clip whose script or function this is
    CObject* pTarget = nullptr;   // the clip SetTarget chose; null when it named none
    CValue self;
    CObject* pActivation = nullptr;  // where DefineLocal defines; null in a frame script
    CObject* pCallee = nullptr;
    bool bReturned = false;
    CValue ret;
    std::vector<CValue> pinned;  // values a block of the frame holds while another runs
};

// Keeps a frame on the machine's list of running frames while it runs.
struct CMachine::CFrameEntry {
    std::vector<CFrame*>& frames;
    CFrameEntry(std::vector<CFrame*>& list, CFrame* f) : frames(list) { frames.push_back(f); }
    ~CFrameEntry() { frames.pop_back(); }
};

CMachine::CMachine(IStageHost& clips, int nSwfVersion)
    : m_clips(clips), m_nVersion(nSwfVersion), m_heap(nSwfVersion) {
    InstallBuiltins(*this);
    CollectAndRearm();
}

CMachine::~CMachine() = default;

// ---- running ----

void CMachine::Charge(size_t n) {
    if (!m_pBudget) return;
    if (*m_pBudget == 0) throw CAbort();
    *m_pBudget -= std::min(*m_pBudget, n);
    // Memory the movie's budget refused: the script that asked for it stops, as in the
    // reference player when memory runs out; the next script starts afresh.
    if (m_heap.TakeRefusal()) throw CAbort();
    if (m_interrupted && (m_nUntilPoll -= std::min(m_nUntilPoll, n)) == 0) {
        m_nUntilPoll = POLL_STEPS;
        if (m_interrupted()) {
            *m_pBudget = 0;
            throw CAbort();
        }
    }
}

void CMachine::ChargeGoto() {
    if (m_pBudget) *m_pBudget -= std::min(*m_pBudget, GOTO_STEPS);
}

void CMachine::RunFrameScript(const CCode& code, IClip& clip, size_t& nBudget, int nVersion) {
    if (!code || code->empty()) return;
    // What the script throws and does not catch drops the rest of it, as in the reference
    // player.
    Guarded(nBudget, [&] {
        // A movie loaded beside or into another runs its scripts by its own version's rules.
        CVersionScope version(m_nVersion, nVersion > 0 ? nVersion : clip.SwfVersion());
        CFrame f;
        f.code = code;
        f.p = code->data();
        f.nSize = code->size();
        f.registers.resize(4);
        f.pBase = f.pTarget = ClipObject(&clip);
        f.self = CValue::Obj(f.pBase);
        CFrameEntry entry(m_frames, &f);
        Run(f, 0, 0, f.nSize);
    });
}

size_t CMachine::Run(CFrame& f, size_t pc, size_t nBegin, size_t nEnd) {
    while (pc >= nBegin && pc < nEnd && !f.bReturned) pc = Step(f, pc, nEnd);
    return pc;
}

CValue CMachine::Pop(CFrame& f) {
    if (f.stack.empty()) return CValue();
    CValue v = std::move(f.stack.back());
    f.stack.pop_back();
    return v;
}

void CMachine::Push(CFrame& f, CValue v) {
    if (f.stack.size() >= MAX_STACK) throw CAbort();
    // A long string costs by its length wherever it comes from: values are copied as they
    // move, so that a loop that only copies one must end by the budget too.
    if (v.eType == EValue::String) ChargeWork(v.s.size());
    f.stack.push_back(std::move(v));
}

std::vector<CValue> CMachine::PopArgs(CFrame& f) {
    const double n = ToNumber(Pop(f));
    std::vector<CValue> args;
    for (double i = 0; i < n && !f.stack.empty(); ++i) args.push_back(Pop(f));
    return args;
}

std::string CMachine::Clamp(std::string s) {
    if (s.size() > MAX_STRING) s.resize(MAX_STRING);
    // Making a long string costs steps by its length, so that a loop that joins long strings
    // ends by the budget as soon as one that does little.
    ChargeWork(s.size());
    return s;
}

void CMachine::ChargeWork(size_t nUnits) {
    if (m_pBudget && nUnits >= WORK_PER_STEP) Charge(nUnits / WORK_PER_STEP);
}

uint32_t CMachine::Random() {
    m_nRandom ^= m_nRandom << 13;
    m_nRandom ^= m_nRandom >> 17;
    m_nRandom ^= m_nRandom << 5;
    return m_nRandom;
}

size_t CMachine::Step(CFrame& f, size_t pc, size_t nEnd) {
    (void)nEnd;
    Charge();
    // A script that makes much garbage in one frame is collected as it runs, between actions
    // of its outermost frame, where the frames hold every value in use.
    if (HeapGrown() && m_nNative == 0 && !m_frames.empty() && m_frames.front() == &f) CollectAndRearm();
    const uint8_t code = f.p[pc];
    if (code == 0) return f.nSize;
    size_t nData = pc + 1, next = pc + 1;
    CSwfReader r;
    if (code >= 0x80) {
        if (pc + 3 > f.nSize) return f.nSize;
        const size_t nLen = size_t(f.p[pc + 1]) | size_t(f.p[pc + 2]) << 8;
        nData = pc + 3;
        next = nData + nLen;
        if (next > f.nSize) return f.nSize;
        r = CSwfReader(f.p + nData, nLen);
    }
    // The target clip is looked up only by the actions that use it.
    auto target = [&] { return ClipOf(f.pTarget); };
    switch (code) {
    // Timeline
    case 0x04: case 0x05:
        if (IClip* p = target()) {
            ChargeGoto();
            p->ActionStep(code == 0x04 ? 1 : -1);
        }
        break;
    case 0x06: if (IClip* p = target()) p->ActionPlay(); break;
    case 0x07: if (IClip* p = target()) p->ActionStop(); break;
    case 0x08: break;  // quality: nothing to do here
    case 0x09:
        if (ISoundHost* pSound = m_clips.Sound()) pSound->StopAllSounds();
        break;
    case 0x28:                    // EndDrag
        if (IClip* p = ClipOf(f.pBase)) p->StopDrag();
        break;
    case 0x81: {
        const uint16_t nFrame = r.U16();
        if (IClip* p = target()) {
            ChargeGoto();
            p->ActionGotoFrame(nFrame, false);
        }
        break;
    }
    case 0x8C: {
        const std::string label = r.String();
        if (IClip* p = target()) {
            ChargeGoto();
            p->ActionGotoLabel(label, false);
        }
        break;
    }
    case 0x9F: {
        const uint8_t flags = r.U8();
        const uint16_t nBias = (flags & 2) ? r.U16() : 0;
        GotoValue(target(), Pop(f), flags & 1, nBias);
        break;
    }
    case 0x8B: {
        const std::string path = r.String();
        f.pTarget = path.empty() ? f.pBase : ClipObject(ResolveTarget(f, path));
        break;
    }
    case 0x20: {
        const CValue v = Pop(f);
        if (v.IsObject() && v.p->nClip)
            f.pTarget = v.p;
        else {
            const std::string path = ToString(v);
            f.pTarget = path.empty() ? f.pBase : ClipObject(ResolveTarget(f, path));
        }
        break;
    }
    case 0x8A: r.U16(); break;                  // WaitForFrame: every frame is loaded
    case 0x8D: Pop(f); break;                   // WaitForFrame2
    case 0x83: {                                // GetURL
        // Only a movie for a level does anything in a saver: one beside the movie.
        const std::string url = r.String();
        const std::string target = r.String();
        int32_t nLevel = 0;
        if (r.Ok() && LevelName(target, nLevel)) m_clips.LoadMovie(nullptr, nLevel, url, m_nVersion);
        break;
    }
    case 0x9A: {                                // GetURL2
        // Only loadVariables, loadMovie and their unloads do anything in a saver: they read
        // files beside the movie. A page for a window opens nowhere.
        const uint8_t nFlags = r.U8();
        const std::string target = ToString(Pop(f));
        const std::string url = ToString(Pop(f));
        int32_t nLevel = 0;
        if (nFlags & 0x80) {
            if (IClip* pClip = target.empty() ? ClipOf(f.pTarget) : ResolveTarget(f, target))
                m_clips.LoadVariables(*pClip, url);
        } else if (LevelName(target, nLevel)) {
            m_clips.LoadMovie(nullptr, nLevel, url, m_nVersion);
        } else if (nFlags & 0x40) {
            if (IClip* pClip = target.empty() ? ClipOf(f.pTarget) : ResolveTarget(f, target))
                m_clips.LoadMovie(pClip, -1, url, m_nVersion);
        }
        break;
    }
    case 0x9E: Pop(f); break;                   // Call
    case 0x24: {  // CloneSprite: duplicateMovieClip(source, name, depth)
        const double depth = ToNumber(Pop(f));
        const std::string name = ToString(Pop(f));
        const CValue source = Pop(f);
        IClip* pClip = source.IsObject() ? ClipOf(source.p) : ResolveTarget(f, ToString(source));
        if (pClip && std::isfinite(depth))
            if (IClip* pCopy = pClip->DuplicateClip(name, int32_t(std::max(-1e9, std::min(1e9, depth)))))
                ConstructClip(*pCopy);
        break;
    }
    case 0x25: {  // RemoveSprite
        const CValue v = Pop(f);
        if (IClip* pClip = v.IsObject() ? ClipOf(v.p) : ResolveTarget(f, ToString(v))) pClip->RemoveClip();
        break;
    }
    case 0x27: {                                // StartDrag
        const CValue target = Pop(f);
        const bool bLock = ToBoolean(Pop(f));
        const bool bConstrain = ToBoolean(Pop(f));
        double r[4] = {0, 0, 0, 0};  // popped as bottom, right, top, left
        for (int i = 3; bConstrain && i >= 0; --i) {
            r[i] = ToNumber(Pop(f));
            if (!std::isfinite(r[i])) r[i] = 0;
        }
        IClip* pClip = target.IsObject() ? ClipOf(target.p) : ResolveTarget(f, ToString(target));
        if (pClip) pClip->StartDrag(bLock, bConstrain, r[0], r[1], r[2], r[3]);
        break;
    }

    // Stack and control
    case 0x96:
        while (!r.AtEnd() && r.Ok()) {
            const uint8_t type = r.U8();
            CValue v;
            switch (type) {
            case 0: v = CValue::Str(r.String()); break;
            case 1: v = CValue::Num(r.Float32()); break;
            case 2: v = CValue::Null(); break;
            case 3: break;
            case 4: {
                const uint8_t n = r.U8();
                if (n < f.registers.size()) v = f.registers[n];
                break;
            }
            case 5: v = CValue::Bool(r.U8() != 0); break;
            case 6: v = CValue::Num(r.Double64()); break;
            case 7: v = CValue::Num(double(int32_t(r.U32()))); break;
            case 8: case 9: {
                const uint16_t n = type == 8 ? r.U8() : r.U16();
                if (f.pConstants && n < f.pConstants->size()) v = CValue::Str((*f.pConstants)[n]);
                break;
            }
            default: r.Fail(); break;
            }
            if (r.Ok()) Push(f, std::move(v));
        }
        break;
    case 0x17: Pop(f); break;
    case 0x4C: {
        CValue v = f.stack.empty() ? CValue() : f.stack.back();
        Push(f, std::move(v));
        break;
    }
    case 0x4D: {
        CValue b = Pop(f), a = Pop(f);
        Push(f, std::move(b));
        Push(f, std::move(a));
        break;
    }
    case 0x88: {
        auto pool = std::make_shared<std::vector<std::string>>();
        const uint16_t n = r.U16();
        for (uint16_t i = 0; i < n && r.Ok(); ++i) pool->push_back(r.String());
        f.pConstants = std::move(pool);
        break;
    }
    case 0x87: {
        const uint8_t n = r.U8();
        if (n < f.registers.size()) f.registers[n] = f.stack.empty() ? CValue() : f.stack.back();
        break;
    }
    case 0x99: case 0x9D: {
        const int16_t nOffset = r.S16();
        if (code == 0x9D && !ToBoolean(Pop(f))) break;
        const int64_t target = int64_t(next) + nOffset;
        next = target < 0 || target > int64_t(f.nSize) ? f.nSize : size_t(target);
        break;
    }
    case 0x3E: f.ret = Pop(f); f.bReturned = true; break;
    case 0x2A: throw CThrown{Pop(f)};
    case 0x8F: Try(f, pc, nData, next); break;
    case 0x94: {
        const uint16_t nSize = r.U16();
        const CValue v = Pop(f);
        const size_t nBlockEnd = std::min(f.nSize, next + nSize);
        CDepthGuard guard(m_nDepth);
        CObject* pScope = ToObject(v);
        if (pScope) f.scope.push_back(pScope);
        const size_t nSaved = f.scope.size();
        size_t pc2 = Run(f, next, next, nBlockEnd);
        if (pScope && f.scope.size() == nSaved) f.scope.pop_back();
        next = pc2;
        break;
    }
    case 0x9B: DefineFunction(f, pc, nData, false, next); break;
    case 0x8E: DefineFunction(f, pc, nData, true, next); break;

    // Arithmetic of SWF 4: numbers only
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: {
        const double b = ToNumber(Pop(f)), a = ToNumber(Pop(f));
        if (code == 0x0D && b == 0 && m_nVersion < 5) {
            Push(f, CValue::Str("#ERROR#"));
            break;
        }
        Push(f, CValue::Num(code == 0x0A ? a + b : code == 0x0B ? a - b : code == 0x0C ? a * b : a / b));
        break;
    }
    case 0x0E: {
        const double b = ToNumber(Pop(f)), a = ToNumber(Pop(f));
        Push(f, Result(a == b));
        break;
    }
    case 0x0F: {
        const double b = ToNumber(Pop(f)), a = ToNumber(Pop(f));
        Push(f, Result(a < b));
        break;
    }
    case 0x10: case 0x11: {
        const bool b = ToBoolean(Pop(f)), a = ToBoolean(Pop(f));
        Push(f, Result(code == 0x10 ? a && b : a || b));
        break;
    }
    case 0x12: Push(f, Result(!ToBoolean(Pop(f)))); break;
    case 0x18: {
        const double v = ToNumber(Pop(f));
        Push(f, CValue::Num(std::isnan(v) ? 0 : std::trunc(v)));
        break;
    }
    case 0x3F: {
        const double b = ToNumber(Pop(f)), a = ToNumber(Pop(f));
        Push(f, CValue::Num(std::fmod(a, b)));
        break;
    }
    case 0x50: case 0x51: Push(f, CValue::Num(ToNumber(Pop(f)) + (code == 0x50 ? 1 : -1))); break;
    case 0x30: {
        const double n = ToNumber(Pop(f));
        Push(f, CValue::Num(n >= 1 && n < 4294967296.0 ? double(Random() % uint32_t(n)) : 0));
        break;
    }
    case 0x34: Push(f, CValue::Num(std::floor(m_fTimerMs))); break;

    // Strings
    case 0x13: case 0x29: case 0x68: {
        const std::string b = ToString(Pop(f)), a = ToString(Pop(f));
        const int c = code == 0x13 ? 0 : CompareText(a, b, m_nVersion >= 6);
        Push(f, Result(code == 0x13 ? a == b : code == 0x29 ? c < 0 : c > 0));
        break;
    }
    case 0x21: {
        const CValue b = Pop(f), a = Pop(f);
        Push(f, CValue::Str(Clamp(ToString(a) + ToString(b))));
        break;
    }
    // From SWF 6 strings are UTF-8 and the single-byte actions count characters as the
    // multibyte ones do; before, a byte is a character.
    case 0x14: case 0x31: {
        const std::string s = ToString(Pop(f));
        Push(f, CValue::Num(double(code == 0x14 && m_nVersion < 6 ? s.size() : Utf8Length(s))));
        break;
    }
    case 0x15: case 0x35: {
        const double count = ToNumber(Pop(f)), index = ToNumber(Pop(f));
        const std::string s = ToString(Pop(f));
        Push(f, CValue::Str(code == 0x15 && m_nVersion < 6 ? ByteExtract(s, index, count) : Utf8Extract(s, index, count)));
        break;
    }
    case 0x32: case 0x36: {
        const std::string s = ToString(Pop(f));
        size_t i = 0;
        Push(f, CValue::Num(s.empty() ? 0 : code == 0x32 && m_nVersion < 6 ? double(uint8_t(s[0])) : double(Utf8Next(s, i))));
        break;
    }
    case 0x33: case 0x37: {
        const uint32_t c = uint32_t(ToInt32(ToNumber(Pop(f))));
        Push(f, CValue::Str(code == 0x33 && m_nVersion < 6 ? std::string(1, char(c & 0xFF)) : Utf8Encode(c)));
        break;
    }

    // Variables
    case 0x1C: {
        const std::string name = ToString(Pop(f));
        Push(f, GetVariable(f, name));
        break;
    }
    case 0x1D: {
        CValue v = Pop(f);
        SetVariable(f, ToString(Pop(f)), std::move(v));
        break;
    }
    case 0x3C: {
        CValue v = Pop(f);
        const std::string name = ToString(Pop(f));
        if (f.pActivation)
            m_heap.SetOwn(f.pActivation, name, std::move(v));
        else if (f.pTarget)
            SetMember(CValue::Obj(f.pTarget), name, std::move(v));
        break;
    }
    case 0x41: {
        const std::string name = ToString(Pop(f));
        CObject* pHome = f.pActivation ? f.pActivation : f.pTarget;
        if (pHome && !m_heap.FindOwn(pHome, name)) m_heap.SetOwn(pHome, name, CValue());
        break;
    }
    case 0x22: {
        const double index = ToNumber(Pop(f));
        const std::string path = ToString(Pop(f));
        IClip* pClip = path.empty() ? target() : ResolveTarget(f, path);
        Push(f, pClip && index >= 0 && index < double(EClipProperty::Count) ? ClipProperty(pClip, EClipProperty(int(index)))
                                                                             : CValue());
        break;
    }
    case 0x23: {
        const CValue v = Pop(f);
        const double index = ToNumber(Pop(f));
        const std::string path = ToString(Pop(f));
        IClip* pClip = path.empty() ? target() : ResolveTarget(f, path);
        if (pClip && index >= 0 && index < double(EClipProperty::Count)) SetClipProperty(pClip, EClipProperty(int(index)), v);
        break;
    }
    case 0x45: {
        const CValue v = Pop(f);
        IClip* pClip = v.IsObject() ? ClipOf(v.p) : nullptr;
        Push(f, pClip ? CValue::Str(ClipPath(pClip, false)) : CValue());
        break;
    }
    case 0x3A: {
        const std::string name = ToString(Pop(f));
        const CValue obj = Pop(f);
        bool bDone = false;
        if (obj.IsObject()) {
            uint32_t n = 0;
            if (obj.p->eKind == EObject::Array && ArrayIndex(name, n) && n < obj.p->elements.size()) {
                SetElement(obj.p, n, CValue());
                bDone = true;
            } else {
                ChargeWork(obj.p->props.size() * sizeof(CProperty));
                bDone = m_heap.RemoveOwn(obj.p, name);
            }
        }
        Push(f, CValue::Bool(bDone));
        break;
    }
    case 0x3B: {
        const std::string name = ToString(Pop(f));
        bool bDone = false;
        for (size_t i = f.scope.size(); i-- > 0 && !bDone;)
            if (m_heap.FindOwn(f.scope[i], name)) bDone = m_heap.RemoveOwn(f.scope[i], name);
        if (!bDone && f.pTarget && m_heap.FindOwn(f.pTarget, name)) bDone = m_heap.RemoveOwn(f.pTarget, name);
        if (!bDone && m_heap.FindOwn(m_pGlobal, name)) bDone = m_heap.RemoveOwn(m_pGlobal, name);
        Push(f, CValue::Bool(bDone));
        break;
    }

    // Values of SWF 5 and later
    case 0x47: {
        const CValue b = ToPrimitive(Pop(f)), a = ToPrimitive(Pop(f));
        if (a.IsString() || b.IsString())
            Push(f, CValue::Str(Clamp(ToString(a) + ToString(b))));
        else
            Push(f, CValue::Num(ToNumber(a) + ToNumber(b)));
        break;
    }
    case 0x48: case 0x67: {
        const CValue b = Pop(f), a = Pop(f);
        Push(f, code == 0x48 ? Less(a, b) : Less(b, a));
        break;
    }
    case 0x49: {
        const CValue b = Pop(f), a = Pop(f);
        Push(f, Result(Equals(a, b)));
        break;
    }
    case 0x66: {
        const CValue b = Pop(f), a = Pop(f);
        bool bEqual = a.eType == b.eType;
        if (bEqual) {
            switch (a.eType) {
            case EValue::Boolean: bEqual = a.b == b.b; break;
            case EValue::Number: bEqual = a.f == b.f; break;
            case EValue::String: bEqual = a.s == b.s; break;
            case EValue::Object: bEqual = a.p == b.p; break;
            default: break;
            }
        }
        Push(f, CValue::Bool(bEqual));
        break;
    }
    case 0x4A: Push(f, CValue::Num(ToNumber(Pop(f)))); break;
    case 0x4B: Push(f, CValue::Str(ToString(Pop(f)))); break;
    case 0x44: Push(f, CValue::Str(TypeOf(Pop(f)))); break;
    case 0x60: case 0x61: case 0x62: case 0x63: case 0x64: case 0x65: {
        const int32_t b = ToInt32(ToNumber(Pop(f))), a = ToInt32(ToNumber(Pop(f)));
        double v = 0;
        switch (code) {
        case 0x60: v = a & b; break;
        case 0x61: v = a | b; break;
        case 0x62: v = a ^ b; break;
        case 0x63: v = int32_t(uint32_t(a) << (b & 31)); break;
        case 0x64: v = a >> (b & 31); break;
        case 0x65: v = uint32_t(a) >> (b & 31); break;
        }
        Push(f, CValue::Num(v));
        break;
    }
    case 0x26: {
        const CValue v = Pop(f);
        // trace shows undefined by its name whatever the movie's version.
        Trace(v.IsUndefined() ? std::string("undefined") : ToString(v));
        break;
    }

    // Objects
    case 0x4E: {
        const std::string name = ToString(Pop(f));
        const CValue obj = Pop(f);
        Push(f, GetMember(obj, name));
        break;
    }
    case 0x4F: {
        CValue v = Pop(f);
        const std::string name = ToString(Pop(f));
        const CValue obj = Pop(f);
        SetMember(obj, name, std::move(v));
        break;
    }
    case 0x42: {
        std::vector<CValue> elements = PopArgs(f);
        Push(f, CValue::Obj(NewArray(std::move(elements))));
        break;
    }
    case 0x43: {
        const double n = ToNumber(Pop(f));
        CObject* p = New(EObject::Object, m_pObjectProto);
        for (double i = 0; i < n && !f.stack.empty(); ++i) {
            CValue v = Pop(f);
            SetMember(CValue::Obj(p), ToString(Pop(f)), std::move(v));
        }
        Push(f, CValue::Obj(p));
        break;
    }
    case 0x3D: {
        const CValue name = Pop(f);
        std::vector<CValue> args = PopArgs(f);
        const CValue fn = GetVariable(f, ToString(name));
        const CValue self = f.pTarget ? CValue::Obj(f.pTarget) : CValue();
        Push(f, Call(fn, self, args));
        break;
    }
    case 0x52: {
        const CValue name = Pop(f);
        const CValue obj = Pop(f);
        std::vector<CValue> args = PopArgs(f);
        const std::string method = name.IsUndefined() ? std::string() : ToString(name);
        if (obj.IsObject() && obj.p->eKind == EObject::Super) {
            // super(...) calls the base constructor, super.m(...) the base method, both on this.
            const CValue self = obj.p->primitive;
            CValue fn;
            if (method.empty()) {
                CObject* pHome = obj.p->scope.empty() ? nullptr : obj.p->scope[0];
                if (pHome) LookUp(pHome, "__constructor__", self, fn);
            } else if (obj.p->pProto) {
                LookUp(obj.p->pProto, method, self, fn);
            }
            Push(f, Call(fn, self, args));
        } else if (method.empty()) {
            Push(f, Call(obj, CValue(), args));
        } else {
            const CValue fn = GetMember(obj, method);
            Push(f, Call(fn, obj, args));
        }
        break;
    }
    case 0x40: case 0x53: {
        CValue ctor;
        if (code == 0x40) {
            const std::string name = ToString(Pop(f));
            std::vector<CValue> args = PopArgs(f);
            ctor = GetVariable(f, name);
            Push(f, Construct(ctor, args));
        } else {
            const CValue name = Pop(f);
            const CValue obj = Pop(f);
            std::vector<CValue> args = PopArgs(f);
            const std::string method = name.IsUndefined() ? std::string() : ToString(name);
            ctor = method.empty() ? obj : GetMember(obj, method);
            Push(f, Construct(ctor, args));
        }
        break;
    }
    case 0x46: Enumerate(f, GetVariable(f, ToString(Pop(f)))); break;
    case 0x55: Enumerate(f, Pop(f)); break;
    case 0x54: {
        const CValue ctor = Pop(f);
        const CValue v = Pop(f);
        Push(f, CValue::Bool(ctor.IsObject() && InstanceOf(v, ctor.p)));
        break;
    }
    case 0x2B: {
        const CValue v = Pop(f);
        const CValue ctor = Pop(f);
        Push(f, ctor.IsObject() && InstanceOf(v, ctor.p) ? v : CValue::Null());
        break;
    }
    case 0x2C: {
        const CValue ctor = Pop(f);
        std::vector<CValue> list = PopArgs(f);
        CValue proto = GetMember(ctor, "prototype");
        if (proto.IsObject()) {
            proto.p->interfaces.clear();
            for (const CValue& v : list)
                if (v.IsObject()) proto.p->interfaces.push_back(v.p);
        }
        break;
    }
    case 0x69: {
        const CValue super = Pop(f);
        const CValue sub = Pop(f);
        if (sub.IsObject() && super.IsObject()) {
            const CValue superProto = GetMember(super, "prototype");
            CObject* p = New(EObject::Object, superProto.IsObject() ? superProto.p : m_pObjectProto);
            Define(p, "__constructor__", super);
            SetMember(sub, "prototype", CValue::Obj(p));
        }
        break;
    }
    default:
        break;  // unknown actions are skipped by their length
    }
    return next;
}

void CMachine::Try(CFrame& f, size_t pc, size_t nData, size_t& next) {
    (void)pc;
    CSwfReader r(f.p + nData, next - nData);
    const uint8_t flags = r.U8();
    const size_t nTry = r.U16(), nCatch = r.U16(), nFinally = r.U16();
    std::string catchName;
    uint8_t nCatchRegister = 0;
    if (flags & 4)
        nCatchRegister = r.U8();
    else
        catchName = r.String();
    const size_t a = next, b = std::min(f.nSize, a + nTry), c = std::min(f.nSize, b + nCatch),
                 d = std::min(f.nSize, c + nFinally);
    CDepthGuard guard(m_nDepth);
    size_t resume = d;
    bool bPending = false;
    CValue pending;
    const size_t nScope = f.scope.size();
    try {
        const size_t pc2 = Run(f, a, a, b);
        if (pc2 != b) resume = pc2;
    } catch (CThrown& e) {
        f.scope.resize(nScope);
        if (flags & 1) {
            if (flags & 4) {
                if (nCatchRegister < f.registers.size()) f.registers[nCatchRegister] = e.value;
            } else if (f.pActivation) {
                m_heap.SetOwn(f.pActivation, catchName, e.value);
            } else {
                SetVariable(f, catchName, e.value);
            }
            try {
                const size_t pc2 = Run(f, b, b, c);
                if (pc2 != c) resume = pc2;
            } catch (CThrown& e2) {
                f.scope.resize(nScope);
                bPending = true;
                pending = e2.value;
            }
        } else {
            bPending = true;
            pending = e.value;
        }
    }
    if (flags & 2) {
        const bool bReturned = f.bReturned;
        CValue ret = f.ret;
        f.bReturned = false;
        // The exception and the return value wait for the finally block: the frame holds them.
        struct CPin {
            std::vector<CValue>& pinned;
            size_t n;
            ~CPin() { pinned.resize(n); }
        } pin{f.pinned, f.pinned.size()};
        f.pinned.push_back(pending);
        f.pinned.push_back(ret);
        const size_t pc2 = Run(f, c, c, d);
        if (f.bReturned) {
            bPending = false;  // a return in finally replaces the exception
        } else {
            f.bReturned = bReturned;
            f.ret = std::move(ret);
        }
        if (pc2 != d) resume = pc2;
    }
    if (bPending) throw CThrown{pending};
    next = resume;
}

// Whether a call of a DefineFunction2 body needs an activation object: whether anything can be
// defined in it (a local, a nested function, a catch variable, a parameter outside the
// registers, arguments). The body is read record by record; a nested function's body counts
// too, which errs on the side of making one.
static bool NeedsActivation(const CFunctionCode& c, const uint8_t* p) {
    if (!(c.nFlags & (PRELOAD_ARGUMENTS | SUPPRESS_ARGUMENTS))) return true;
    for (const auto& [reg, name] : c.params)
        if (reg == 0 || reg >= c.nRegisters) return true;
    for (size_t pc = c.nStart; pc < c.nEnd;) {
        const uint8_t code = p[pc];
        if (code == 0x3C || code == 0x41 || code == 0x9B || code == 0x8E || code == 0x8F) return true;
        if (code < 0x80) {
            ++pc;
            continue;
        }
        if (pc + 3 > c.nEnd) break;
        pc += 3 + (size_t(p[pc + 1]) | size_t(p[pc + 2]) << 8);
    }
    return false;
}

void CMachine::DefineFunction(CFrame& f, size_t pc, size_t nData, bool bV2, size_t& next) {
    (void)pc;
    CSwfReader r(f.p + nData, next - nData);
    auto code = std::make_shared<CFunctionCode>();
    code->strName = r.String();
    const uint16_t nParams = r.U16();
    code->bV2 = bV2;
    if (bV2) {
        code->nRegisters = r.U8();
        code->nFlags = r.U16();
    }
    for (uint16_t i = 0; i < nParams && r.Ok(); ++i) {
        const uint8_t reg = bV2 ? r.U8() : 0;
        code->params.emplace_back(reg, r.String());
    }
    const size_t nBody = r.U16();
    if (!r.Ok()) return;
    code->pBytes = f.code;
    code->nStart = next;
    code->nEnd = std::min(f.nSize, next + nBody);
    code->pConstants = f.pConstants;
    code->bActivation = !bV2 || NeedsActivation(*code, f.p);
    code->nVersion = uint8_t(m_nVersion);
    next = code->nEnd;
    CObject* fn = New(EObject::Function, m_pFunctionProto);
    fn->pCode = code;
    fn->scope = f.scope;
    fn->pTargetClip = f.pBase;
    CObject* proto = New(EObject::Object, m_pObjectProto);
    Define(proto, "constructor", CValue::Obj(fn));
    Define(fn, "prototype", CValue::Obj(proto));
    if (code->strName.empty()) {
        Push(f, CValue::Obj(fn));
    } else if (f.pActivation) {
        m_heap.SetOwn(f.pActivation, code->strName, CValue::Obj(fn));
    } else if (f.pTarget) {
        SetMember(CValue::Obj(f.pTarget), code->strName, CValue::Obj(fn));
    }
}

// ---- calls ----

CValue CMachine::Call(const CValue& fn, const CValue& self, std::vector<CValue>& args) {
    if (!fn.IsObject() || fn.p->eKind != EObject::Function) return CValue();
    if (fn.p->pNative) return CallNative(fn.p, self, args, false);
    return CallFunction(fn.p, self, args, nullptr);
}

CValue CMachine::CallNative(CObject* fn, const CValue& self, std::vector<CValue>& args, bool bConstructing) {
    CDepthGuard guard(m_nDepth);
    struct CRestore {
        bool& b;
        bool bSaved;
        ~CRestore() { b = bSaved; }
    } restore{m_bConstructing, m_bConstructing};
    m_bConstructing = bConstructing;
    struct CNativeEntry {
        int& n;
        explicit CNativeEntry(int& nNative) : n(nNative) { ++n; }
        ~CNativeEntry() { --n; }
    } entry(m_nNative);
    return fn->pNative(*this, self, args);
}

CValue CMachine::Construct(const CValue& ctor, std::vector<CValue>& args) {
    if (!ctor.IsObject() || ctor.p->eKind != EObject::Function) return CValue();
    const CValue proto = GetMember(ctor, "prototype");
    CObject* p = New(EObject::Object, proto.IsObject() ? proto.p : m_pObjectProto);
    Define(p, "__constructor__", ctor);
    if (m_nVersion < 7) Define(p, "constructor", ctor);
    const CValue self = CValue::Obj(p);
    if (ctor.p->pNative) {
        CValue v = CallNative(ctor.p, self, args, true);
        return v.IsObject() ? v : self;
    }
    CallFunction(ctor.p, self, args, nullptr);
    return self;
}

CObject* CMachine::SuperOf(const CValue& self, CObject* pCallee) {
    if (!self.IsObject()) return nullptr;
    // The prototype that holds the running function is its home; super starts one above it.
    // A constructor's home is its own prototype, wherever that is on the chain of this (a base
    // class's constructor runs on an object of a class derived from it).
    CObject* pHome = nullptr;
    int nHops = 0;
    if (const CProperty* prop = m_heap.FindOwn(pCallee, "prototype"))
        for (CObject* o = self.p->pProto; o && !pHome && prop->value.IsObject() && nHops < 256; o = o->pProto, ++nHops)
            if (o == prop->value.p) pHome = o;
    nHops = 0;
    for (CObject* o = self.p->pProto; o && !pHome && nHops < 256; o = o->pProto, ++nHops)
        for (const CProperty& prop : o->props)
            if (prop.value.IsObject() && prop.value.p == pCallee) {
                pHome = o;
                break;
            }
    if (!pHome) pHome = self.p->pProto;
    CObject* pSuper = New(EObject::Super, pHome ? pHome->pProto : nullptr);
    pSuper->primitive = self;
    if (pHome) pSuper->scope.push_back(pHome);
    return pSuper;
}

CValue CMachine::CallFunction(CObject* fn, const CValue& self, std::vector<CValue>& args, CObject*) {
    Charge(CALL_STEPS);
    CDepthGuard guard(m_nDepth);
    const CFunctionCode& c = *fn->pCode;
    CVersionScope version(m_nVersion, c.nVersion);
    CFrame f;
    f.code = c.pBytes;
    f.p = c.pBytes->data();
    f.nSize = c.pBytes->size();
    f.pConstants = c.pConstants;
    f.registers.resize(c.bV2 ? std::max<size_t>(c.nRegisters, 1) : 4);
    f.scope = fn->scope;
    CObject* pActivation = c.bActivation ? New(EObject::Object, nullptr) : nullptr;
    if (pActivation) f.scope.push_back(pActivation);
    f.pActivation = pActivation;
    f.pBase = f.pTarget = fn->pTargetClip;
    f.self = self;
    f.pCallee = fn;
    auto arguments = [&]() {
        CObject* p = NewArray(args);
        Define(p, "callee", CValue::Obj(fn));
        // The function that called this one; null when a frame script or the player did.
        CObject* pCaller = m_frames.empty() ? nullptr : m_frames.back()->pCallee;
        Define(p, "caller", pCaller ? CValue::Obj(pCaller) : CValue::Null());
        return CValue::Obj(p);
    };
    if (!c.bV2) {
        m_heap.SetOwn(pActivation, "arguments", arguments());
        for (size_t i = 0; i < c.params.size(); ++i)
            m_heap.SetOwn(pActivation, c.params[i].second, i < args.size() ? args[i] : CValue());
    } else {
        size_t r = 1;
        auto preload = [&](uint16_t flag, auto make) {
            if ((c.nFlags & flag) && r < f.registers.size()) f.registers[r++] = make();
        };
        preload(PRELOAD_THIS, [&] { return self; });
        preload(PRELOAD_ARGUMENTS, arguments);
        preload(PRELOAD_SUPER, [&] { return CValue::Obj(SuperOf(self, fn)); });
        preload(PRELOAD_ROOT, [&] { return CValue::Obj(ClipObject(RootClip(ClipOf(f.pBase)))); });
        preload(PRELOAD_PARENT, [&] {
            IClip* p = ClipOf(f.pBase);
            return CValue::Obj(p ? ClipObject(p->ParentClip()) : nullptr);
        });
        preload(PRELOAD_GLOBAL, [&] { return CValue::Obj(m_pGlobal); });
        if (!(c.nFlags & (PRELOAD_ARGUMENTS | SUPPRESS_ARGUMENTS))) m_heap.SetOwn(pActivation, "arguments", arguments());
        for (size_t i = 0; i < c.params.size(); ++i) {
            CValue v = i < args.size() ? args[i] : CValue();
            const uint8_t reg = c.params[i].first;
            if (reg && reg < f.registers.size())
                f.registers[reg] = std::move(v);
            else
                m_heap.SetOwn(pActivation, c.params[i].second, std::move(v));
        }
    }
    CFrameEntry entry(m_frames, &f);
    Run(f, c.nStart, c.nStart, c.nEnd);
    return f.ret;
}

// ---- variables and members ----

IClip* CMachine::RootClip(IClip* p) {
    for (int i = 0; p && p->ParentClip() && i < 4096; ++i) p = p->ParentClip();
    return p;
}

CObject* CMachine::ClipObject(IClip* pClip) {
    if (!pClip) return nullptr;
    auto it = m_clipObjects.find(pClip->Serial());
    if (it != m_clipObjects.end()) return it->second;
    CObject* p = New(EObject::Clip, m_pClipProto);
    p->nClip = pClip->Serial();
    m_clipObjects.emplace(p->nClip, p);
    return p;
}

void CMachine::ClipGone(uint32_t nSerial) { m_clipObjects.erase(nSerial); }

void CMachine::ClipReloaded(IClip& clip) {
    auto it = m_clipObjects.find(clip.Serial());
    if (it == m_clipObjects.end()) return;
    // The object keeps its identity, so that references to it still find the clip; what
    // scripts gave it goes.
    CObject* p = it->second;
    m_heap.ClearOwn(p);
    p->watches.clear();
    p->pProto = m_pClipProto;
}

IClip* CMachine::ResolveClipPath(IClip* pFrom, const std::string& path) {
    CFrame f;
    f.pBase = f.pTarget = ClipObject(pFrom);
    return ResolveTarget(f, path);
}

void CMachine::RegisterClass(const std::string& name, const CValue& ctor) {
    if (name.empty()) return;
    if (ctor.IsObject() && ctor.p->eKind == EObject::Function) {
        if (m_classes.size() < MAX_REGISTERED_CLASSES || m_classes.count(m_heap.Key(name))) m_classes[m_heap.Key(name)] = ctor;
    } else {
        m_classes.erase(m_heap.Key(name));
    }
}

void CMachine::MoveFocus(IClip* pNew) { MoveFocusTo(pNew ? CValue::Obj(ClipObject(pNew)) : CValue::Null()); }

CValue CMachine::FocusObject() {
    std::string name;
    if (IClip* pOwner = m_clips.FocusedField(name)) return CValue::Obj(FieldObject(pOwner, name));
    IClip* pClip = m_clips.FindClip(m_clips.Keys().nFocusSerial);
    return pClip ? CValue::Obj(ClipObject(pClip)) : CValue::Null();
}

bool CMachine::MoveFocusTo(const CValue& target) {
    CKeyState& k = m_clips.Keys();
    const CValue oldObj = FocusObject();
    IClip* pClip = target.IsObject() ? ClipOf(target.p) : nullptr;
    ITextField* pField = nullptr;
    if (target.IsObject() && target.p->eKind == EObject::TextField) {
        IClip* pOwner = m_clips.FindClip(target.p->nClip);
        pField = pOwner ? pOwner->Field(target.p->primitive.s, m_heap.CaseSensitive()) : nullptr;
        if (!pField) return false;
    }
    const CValue newObj = pField ? CValue::Obj(FieldObject(m_clips.FindClip(target.p->nClip), target.p->primitive.s))
                          : pClip ? CValue::Obj(ClipObject(pClip))
                                  : CValue::Null();
    if (oldObj.p == newObj.p) return true;
    if (pField) {
        if (!pField->Focus()) return false;
        k.nFocusSerial = 0;
    } else {
        m_clips.ClearFocus();
        k.nFocusSerial = pClip ? pClip->Serial() : 0;
    }
    const size_t nHeld = m_held.size();
    m_held.insert(m_held.end(), {oldObj, newObj});
    auto tell = [&](const CValue& who, const char* name, const CValue& arg) {
        if (!who.IsObject()) return;
        const CValue fn = GetMember(who, name);
        std::vector<CValue> a{arg};
        if (fn.IsObject() && fn.p->eKind == EObject::Function) Call(fn, who, a);
    };
    tell(oldObj, "onKillFocus", newObj);
    tell(newObj, "onSetFocus", oldObj);
    if (m_pBudget) Broadcast("Selection", "onSetFocus", *m_pBudget, {oldObj, newObj});
    m_held.resize(nHeld);
    return true;
}

void CMachine::MoveFocusFromInput(IClip* pNew, size_t& nBudget, const std::string& name) {
    Guarded(nBudget, [&] {
        if (!pNew || name.empty()) MoveFocus(pNew);
        else MoveFocusTo(CValue::Obj(FieldObject(pNew, name)));
    });
}

// The tabIndex and tabEnabled an object or its prototypes hold; plain values only: a getter
// is not run for the Tab key. bEnabled keeps its value when tabEnabled is not set.
void CMachine::TabProperties(CObject* pObj, double& fTabIndex, bool& bEnabled) {
    fTabIndex = std::nan("");
    auto own = [&](const char* name) -> const CProperty* {
        int nHops = 0;
        for (CObject* o = pObj; o && nHops < 256; o = o->pProto, ++nHops)
            if (const CProperty* p = o->Find(m_heap.Key(name))) return p->pGetter ? nullptr : p;
        return nullptr;
    };
    if (const CProperty* p = own("tabIndex"))
        if (p->value.IsNumber()) fTabIndex = p->value.f;
    if (const CProperty* p = own("tabEnabled"))
        if (!p->value.IsUndefined()) bEnabled = ToBoolean(p->value);
}

bool CMachine::TabStop(IClip& clip, bool bHandlers, double& fTabIndex) {
    fTabIndex = std::nan("");
    auto it = m_clipObjects.find(clip.Serial());
    if (it == m_clipObjects.end()) return bHandlers;
    bool bEnabled = IsButton(clip, bHandlers);
    TabProperties(it->second, fTabIndex, bEnabled);
    return bEnabled;
}

bool CMachine::FieldTabStop(IClip& owner, const std::string& name, double& fTabIndex) {
    fTabIndex = std::nan("");
    ITextField* pField = owner.Field(name, true);
    auto it = pField ? m_fieldObjects.find(pField->Serial()) : m_fieldObjects.end();
    bool bEnabled = true;
    if (it != m_fieldObjects.end()) TabProperties(it->second, fTabIndex, bEnabled);
    return bEnabled;
}

void CMachine::SetClipVariable(IClip& clip, const std::string& name, const std::string& value) {
    // A setter may run a script: it has a small budget of its own.
    size_t nBudget = GOTO_STEPS;
    Guarded(nBudget, [&] { SetMember(CValue::Obj(ClipObject(&clip)), name, CValue::Str(Clamp(value))); });
}

void CMachine::ConstructPlaced(IClip& clip, size_t& nBudget) {
    if (!m_classes.empty()) Guarded(nBudget, [&] { ConstructClip(clip); });
}

void CMachine::ConstructClip(IClip& clip) {
    if (m_classes.empty()) return;
    auto it = m_classes.find(m_heap.Key(clip.ExportName()));
    if (it == m_classes.end()) return;
    const CValue ctor = it->second;
    CObject* p = ClipObject(&clip);
    const CValue proto = GetMember(ctor, "prototype");
    if (proto.IsObject()) p->pProto = proto.p;
    std::vector<CValue> none;
    Call(ctor, CValue::Obj(p), none);
}

CObject* CMachine::FieldObject(IClip* pOwner, const std::string& name) {
    // One object for each field while it stays, so that its handlers and listeners stay too.
    ITextField* pField = pOwner->Field(name, m_heap.CaseSensitive());
    const uint32_t nSerial = pField ? pField->Serial() : 0;
    auto it = nSerial ? m_fieldObjects.find(nSerial) : m_fieldObjects.end();
    if (it != m_fieldObjects.end()) return it->second;
    CObject* p = New(EObject::TextField, m_pFieldProto ? m_pFieldProto : m_pObjectProto);
    p->nClip = pOwner->Serial();
    p->primitive = CValue::Str(name);
    if (nSerial) {
        // The field tells itself first of its changes, then the listeners added after.
        Define(p, "_listeners", CValue::Obj(NewArray({CValue::Obj(p)})));
        m_fieldObjects.emplace(nSerial, p);
    }
    return p;
}

bool CMachine::FieldEvent(IClip& owner, const std::string& name, const char* message, size_t& nBudget) {
    ITextField* pField = owner.Field(name, true);
    auto it = pField ? m_fieldObjects.find(pField->Serial()) : m_fieldObjects.end();
    if (it == m_fieldObjects.end()) return false;
    return BroadcastTo(it->second, message, nBudget, {CValue::Obj(it->second)});
}

std::string CMachine::ClipPath(IClip* pClip, bool bSlash) {
    std::vector<std::string> names;
    IClip* p = pClip;
    for (; p && p->ParentClip() && names.size() < 4096; p = p->ParentClip()) names.push_back(p->InstanceName());
    // Slash paths start at level 0's "/"; the levels above name themselves.
    const int32_t nLevel = p ? std::max(0, p->LevelNumber()) : 0;
    std::string s = bSlash && nLevel == 0 ? "" : "_level" + std::to_string(nLevel);
    for (size_t i = names.size(); i-- > 0;) s += (bSlash ? "/" : ".") + names[i];
    return bSlash && s.empty() ? "/" : s;
}

IClip* CMachine::ResolveTarget(CFrame& f, const std::string& path) {
    IClip* p = ClipOf(f.pTarget ? f.pTarget : f.pBase);
    size_t i = 0;
    if (!path.empty() && path[0] == '/') {
        p = RootClip(p);
        i = 1;
    }
    const bool bCase = m_heap.CaseSensitive();
    while (i <= path.size() && p) {
        size_t j = path.find_first_of("/.:", i);
        if (j == std::string::npos) j = path.size();
        std::string_view part(path.data() + i, j - i);
        if (part.empty() && j + 1 < path.size() && path[j] == '.' && path[j + 1] == '.') {
            part = "..";
            j += 1;
        }
        if (part.empty() || part == "this") {
        } else if (part == ".." || SameAscii(part, "_parent")) {
            p = p->ParentClip();
        } else if (SameAscii(part, "_root")) {
            p = RootClip(p);
        } else if (int32_t nLevel = 0; LevelName(part, nLevel)) {
            p = m_clips.Level(nLevel);
        } else {
            p = p->ChildClip(part, bCase);
        }
        i = j + 1;
    }
    return p;
}

CValue CMachine::ResolvePath(CFrame& f, const std::string& path) {
    if (path.empty()) return CValue::Obj(f.pTarget);
    if (path.find('/') != std::string::npos || path == "..")
        return CValue::Obj(ClipObject(ResolveTarget(f, path)));
    // Dot syntax: the first name as a variable, the rest as members.
    CValue v;
    size_t i = 0;
    bool bFirst = true;
    while (i <= path.size()) {
        size_t j = path.find('.', i);
        if (j == std::string::npos) j = path.size();
        std::string part = path.substr(i, j - i);
        if (part.empty() && j + 1 < path.size() && path[j + 1] == '.') {
            part = "_parent";
            j += 1;
        }
        if (bFirst) {
            v = GetVariable(f, part);
            bFirst = false;
        } else if (!part.empty()) {
            v = GetMember(v, part);
        }
        if (!v.IsObject()) return CValue();
        i = j + 1;
    }
    return v;
}

bool CMachine::ClipMember(CObject* p, IClip* pClip, const std::string& name, CValue& out) {
    (void)p;
    EClipProperty e;
    if (ClipPropertyByName(name, e)) {
        out = ClipProperty(pClip, e);
        return true;
    }
    if (SameAscii(name, "_parent")) {
        out = CValue::Obj(ClipObject(pClip->ParentClip()));
        return true;
    }
    if (SameAscii(name, "_root")) {
        out = CValue::Obj(ClipObject(RootClip(pClip)));
        return true;
    }
    int32_t nLevel = 0;
    if (LevelName(name, nLevel))
        if (IClip* pLevel = m_clips.Level(nLevel)) {
            out = CValue::Obj(ClipObject(pLevel));
            return true;
        }
    return false;
}

bool CMachine::LookUp(CObject* p, const std::string& name, const CValue& self, CValue& out) {
    if (name == "__proto__") {
        out = CValue::Obj(p->pProto);
        return true;
    }
    if (p->eKind == EObject::Array) {
        uint32_t n = 0;
        if (name == "length") {
            out = CValue::Num(double(p->elements.size()));
            return true;
        }
        if (ArrayIndex(name, n)) {
            if (n >= p->elements.size()) return false;
            out = p->elements[n];
            return true;
        }
    } else if (p->eKind == EObject::Clip) {
        if (IClip* pClip = ClipOf(p)) {
            if (ClipMember(p, pClip, name, out)) return true;
            if (CProperty* prop = m_heap.FindOwn(p, name)) {
                std::vector<CValue> none;
                out = prop->pGetter ? Call(CValue::Obj(prop->pGetter), self, none) : prop->value;
                return true;
            }
            if (IClip* pChild = pClip->ChildClip(name, m_heap.CaseSensitive())) {
                out = CValue::Obj(ClipObject(pChild));
                return true;
            }
            if (pClip->Field(name, m_heap.CaseSensitive())) {
                out = CValue::Obj(FieldObject(pClip, name));
                return true;
            }
        }
    } else if (p->eKind == EObject::TextField) {
        if (FieldMember(*this, p, name, out)) return true;
    } else if (p->eKind == EObject::String && name == "length") {
        out = CValue::Num(double(m_nVersion >= 6 ? Utf8Length(p->primitive.s) : p->primitive.s.size()));
        return true;
    }
    const std::string key = m_heap.Key(name);
    int nHops = 0;
    for (CObject* o = p; o && nHops < 256; o = o->pProto, ++nHops) {
        if (CProperty* prop = o->Find(key)) {
            if (prop->pGetter) {
                std::vector<CValue> none;
                out = Call(CValue::Obj(prop->pGetter), self, none);
            } else {
                out = prop->value;
            }
            return true;
        }
    }
    return false;
}

CValue CMachine::GetMember(const CValue& obj, const std::string& name) {
    CValue out;
    switch (obj.eType) {
    case EValue::Object: LookUp(obj.p, name, obj, out); break;
    case EValue::String:
        if (name == "length") return CValue::Num(double(m_nVersion >= 6 ? Utf8Length(obj.s) : obj.s.size()));
        LookUp(m_pStringProto, name, obj, out);
        break;
    case EValue::Number: LookUp(m_pNumberProto, name, obj, out); break;
    case EValue::Boolean: LookUp(m_pBooleanProto, name, obj, out); break;
    default: break;
    }
    return out;
}

bool CMachine::SetClipMember(IClip* pClip, const std::string& name, const CValue& v) {
    EClipProperty e;
    if (!ClipPropertyByName(name, e)) return false;
    SetClipProperty(pClip, e, v);
    return true;
}

void CMachine::SetMember(const CValue& obj, const std::string& name, CValue v) {
    if (!obj.IsObject()) return;
    CObject* p = obj.p;
    if (name == "__proto__") {
        if (v.IsObject() || v.eType == EValue::Null) p->pProto = v.p;
        return;
    }
    if (p->eKind == EObject::Array) {
        uint32_t n = 0;
        if (name == "length") return SetArrayLength(p, ToNumber(v));
        if (ArrayIndex(name, n)) return SetElement(p, n, std::move(v));
    } else if (p->eKind == EObject::Clip) {
        if (IClip* pClip = ClipOf(p))
            if (SetClipMember(pClip, name, v)) return;
    } else if (p->eKind == EObject::TextField) {
        if (SetFieldMember(*this, p, name, v)) return;
    }
    // A setter made by addProperty, here or on a prototype, takes the value.
    const std::string key = m_heap.Key(name);
    int nHops = 0;
    for (CObject* o = p; o && nHops < 256; o = o->pProto, ++nHops) {
        if (CProperty* prop = o->Find(key)) {
            if (prop->pGetter || prop->pSetter) {
                if (prop->pSetter) {
                    std::vector<CValue> args{std::move(v)};
                    Call(CValue::Obj(prop->pSetter), obj, args);
                }
                return;
            }
            break;
        }
    }
    if (!p->watches.empty()) v = Watched(p, key, name, std::move(v));
    m_heap.SetOwn(p, name, std::move(v));
}

CValue CMachine::Watched(CObject* p, const std::string& key, const std::string& name, CValue v) {
    size_t i = 0;
    while (i < p->watches.size() && p->watches[i].strKey != key) ++i;
    if (i == p->watches.size() || p->watches[i].bRunning) return v;
    const CProperty* prop = p->Find(key);
    std::vector<CValue> args{CValue::Str(name), prop ? prop->value : CValue(), std::move(v), p->watches[i].userData};
    const CValue fn = CValue::Obj(p->watches[i].pFn);
    p->watches[i].bRunning = true;
    // The watcher may unwatch, or watch others, while it runs: find its entry again after.
    struct CDone {
        CObject* p;
        const std::string& key;
        ~CDone() {
            for (CWatch& w : p->watches)
                if (w.strKey == key) w.bRunning = false;
        }
    } done{p, key};
    return Call(fn, CValue::Obj(p), args);
}

bool CMachine::HasProperty(CObject* p, const std::string& name) {
    CValue ignored;
    if (p->eKind == EObject::Clip) {
        IClip* pClip = ClipOf(p);
        if (pClip && (ClipMember(p, pClip, name, ignored) || pClip->ChildClip(name, m_heap.CaseSensitive()) ||
                      pClip->Field(name, m_heap.CaseSensitive())))
            return true;
    }
    const std::string key = m_heap.Key(name);
    int nHops = 0;
    for (CObject* o = p; o && nHops < 256; o = o->pProto, ++nHops)
        if (o->Find(key)) return true;
    return false;
}

bool CMachine::FindVariable(CFrame& f, const std::string& name, CValue& out) {
    for (size_t i = f.scope.size(); i-- > 0;)
        if (LookUp(f.scope[i], name, CValue::Obj(f.scope[i]), out)) return true;
    if (f.pTarget && LookUp(f.pTarget, name, CValue::Obj(f.pTarget), out)) return true;
    return LookUp(m_pGlobal, name, CValue::Obj(m_pGlobal), out);
}

CValue CMachine::GetVariable(CFrame& f, const std::string& name) {
    if (name.find_first_of("/:.") == std::string::npos) {
        if (name == "this") return f.self;
        if (SameAscii(name, "_global") && m_nVersion >= 6) return CValue::Obj(m_pGlobal);
        if (SameAscii(name, "_root"))
            return CValue::Obj(ClipObject(RootClip(ClipOf(f.pTarget ? f.pTarget : f.pBase))));
        if (int32_t nLevel = 0; LevelName(name, nLevel))
            if (IClip* pLevel = m_clips.Level(nLevel)) return CValue::Obj(ClipObject(pLevel));
        if (name == "super" && f.pCallee) return CValue::Obj(SuperOf(f.self, f.pCallee));
        CValue v;
        FindVariable(f, name, v);
        return v;
    }
    const size_t split = SplitVariablePath(name);
    if (split != std::string::npos)
        return GetMember(ResolvePath(f, name.substr(0, split)), name.substr(split + 1));
    if (IClip* pClip = ResolveTarget(f, name)) return CValue::Obj(ClipObject(pClip));
    // "../x" when no clip is called x: the variable x of the parent.
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos) return CValue();
    return GetMember(ResolvePath(f, slash == 0 ? "/" : name.substr(0, slash)), name.substr(slash + 1));
}

void CMachine::SetVariable(CFrame& f, const std::string& name, CValue v) {
    if (name.find_first_of("/:.") == std::string::npos) {
        for (size_t i = f.scope.size(); i-- > 0;)
            if (HasProperty(f.scope[i], name)) return SetMember(CValue::Obj(f.scope[i]), name, std::move(v));
        if (f.pTarget) SetMember(CValue::Obj(f.pTarget), name, std::move(v));
        return;
    }
    size_t split = SplitVariablePath(name);
    if (split == std::string::npos) split = name.rfind('/');
    if (split == std::string::npos) return;
    const std::string path = split == 0 && name[0] == '/' ? "/" : name.substr(0, split);
    SetMember(ResolvePath(f, path), name.substr(split + 1), std::move(v));
}

CValue CMachine::ClipProperty(IClip* pClip, EClipProperty e) {
    const CPlayerSettings& set = m_clips.Settings();
    static const char* const kQuality[] = {"LOW", "MEDIUM", "HIGH", "BEST"};
    switch (e) {
    case EClipProperty::CurrentFrame: return CValue::Num(pClip->CurrentFrame() + 1);
    case EClipProperty::TotalFrames:
    case EClipProperty::FramesLoaded: return CValue::Num(pClip->TotalFrames());
    case EClipProperty::Target: return CValue::Str(ClipPath(pClip, true));
    case EClipProperty::Name: return CValue::Str(pClip->InstanceName());
    case EClipProperty::DropTarget: {
        IClip* pTarget = pClip->DropTarget();
        return CValue::Str(pTarget ? ClipPath(pTarget, true) : "");
    }
    case EClipProperty::Url: return CValue::Str(m_clips.MovieUrl());
    case EClipProperty::HighQuality:
        return CValue::Num(set.eQuality == CPlayerSettings::Low ? 0 : set.eQuality == CPlayerSettings::Best ? 2 : 1);
    case EClipProperty::FocusRect: return Result(set.bFocusRect);
    case EClipProperty::SoundBufTime: return CValue::Num(set.fSoundBufTime);
    case EClipProperty::Quality: return CValue::Str(kQuality[set.eQuality]);
    case EClipProperty::Visible: return Result(pClip->GetDisplayProperty(e) != 0);
    default: return CValue::Num(pClip->GetDisplayProperty(e));
    }
}

void CMachine::SetClipProperty(IClip* pClip, EClipProperty e, const CValue& v) {
    CPlayerSettings& set = m_clips.Settings();
    switch (e) {
    case EClipProperty::X: case EClipProperty::Y: case EClipProperty::XScale: case EClipProperty::YScale:
    case EClipProperty::Alpha: case EClipProperty::Rotation: case EClipProperty::Width: case EClipProperty::Height: {
        const double f = ToNumber(v);
        if (std::isfinite(f)) pClip->SetDisplayProperty(e, f);
        break;
    }
    case EClipProperty::Visible: pClip->SetDisplayProperty(e, ToBoolean(v) ? 1 : 0); break;
    case EClipProperty::Name: pClip->SetInstanceName(ToString(v)); break;
    case EClipProperty::Quality: {
        static const char* const kQuality[] = {"LOW", "MEDIUM", "HIGH", "BEST"};
        const std::string s = ToString(v);
        for (int i = 0; i < 4; ++i)
            if (SameAscii(s, kQuality[i])) set.eQuality = CPlayerSettings::EQuality(i);
        break;
    }
    case EClipProperty::HighQuality: {
        const double f = ToNumber(v);
        if (std::isfinite(f))
            set.eQuality = f >= 2 ? CPlayerSettings::Best : f >= 1 ? CPlayerSettings::High : CPlayerSettings::Low;
        break;
    }
    case EClipProperty::FocusRect: set.bFocusRect = ToBoolean(v); break;
    case EClipProperty::SoundBufTime: {
        const double f = ToNumber(v);
        if (std::isfinite(f)) set.fSoundBufTime = std::max(0.0, f);
        break;
    }
    default: break;
    }
}

// ---- conversions ----

bool CMachine::ToBoolean(const CValue& v) const {
    switch (v.eType) {
    case EValue::Boolean: return v.b;
    case EValue::Number: return v.f != 0 && !std::isnan(v.f);
    case EValue::String: {
        // Before SWF 7 a string is true when it reads as a non-zero number.
        if (m_nVersion >= 7) return !v.s.empty();
        const double f = StringToNumber(v.s, m_nVersion);
        return f != 0 && !std::isnan(f);
    }
    case EValue::Object: return true;
    default: return false;
    }
}

double CMachine::ToNumber(const CValue& v) {
    switch (v.eType) {
    case EValue::Undefined:
    case EValue::Null: return m_nVersion >= 7 ? std::nan("") : 0;
    case EValue::Boolean: return v.b ? 1 : 0;
    case EValue::Number: return v.f;
    case EValue::String: return StringToNumber(v.s, m_nVersion);
    case EValue::Object: {
        if (m_nVersion < 5) return 0;
        // Only valueOf counts: an object whose valueOf gives an object is NaN, whatever its
        // toString says.
        const CValue prim = ValueOf(v);
        return prim.IsObject() ? std::nan("") : ToNumber(prim);
    }
    }
    return std::nan("");
}

CValue CMachine::ValueOf(const CValue& v) {
    if (!v.IsObject() || v.p->eKind == EObject::Clip || v.p->eKind == EObject::TextField) return v;
    std::vector<CValue> none;
    return Call(GetMember(v, "valueOf"), v, none);
}

CValue CMachine::ToPrimitive(const CValue& v) {
    if (!v.IsObject()) return v;
    std::vector<CValue> none;
    if (v.p->eKind == EObject::Clip || v.p->eKind == EObject::TextField) {
        // A clip joins strings by its path unless its valueOf says otherwise.
        const CValue r = Call(GetMember(v, "valueOf"), v, none);
        return r.IsUndefined() ? CValue::Str(ToString(v)) : v;
    }
    // From SWF 6 a date joins as its text; anything else by valueOf. What gives no primitive
    // stays the object, which then converts on its own.
    const bool bDate = v.p->eKind == EObject::Date && m_nVersion >= 6;
    CValue r = Call(GetMember(v, bDate ? "toString" : "valueOf"), v, none);
    return r.IsObject() ? v : r;
}

std::string CMachine::ToString(const CValue& v) {
    switch (v.eType) {
    case EValue::Undefined: return m_nVersion >= 7 ? "undefined" : "";
    case EValue::Null: return "null";
    case EValue::Boolean:
        if (m_nVersion < 5) return v.b ? "1" : "0";
        return v.b ? "true" : "false";
    case EValue::Number: return NumberToString(v.f);
    case EValue::String: return v.s;
    case EValue::Object: {
        if (v.p->eKind == EObject::Clip) {
            IClip* pClip = ClipOf(v.p);
            return pClip ? ClipPath(pClip, false) : std::string();
        }
        if (v.p->eKind == EObject::TextField) {
            IClip* pOwner = m_clips.FindClip(v.p->nClip);
            return pOwner ? ClipPath(pOwner, false) + "." + v.p->primitive.s : std::string();
        }
        const CValue fn = GetMember(v, "toString");
        if (fn.IsObject() && fn.p->eKind == EObject::Function) {
            std::vector<CValue> none;
            const CValue r = Call(fn, v, none);
            if (!r.IsObject()) return ToString(r);
        }
        return v.p->eKind == EObject::Function ? "[type Function]" : "[type Object]";
    }
    }
    return std::string();
}

CObject* CMachine::ToObject(const CValue& v) {
    switch (v.eType) {
    case EValue::Object: return v.p;
    case EValue::String:
    case EValue::Number:
    case EValue::Boolean: {
        CObject* p = New(v.IsString() ? EObject::String : v.IsNumber() ? EObject::Number : EObject::Boolean,
                         v.IsString() ? m_pStringProto : v.IsNumber() ? m_pNumberProto : m_pBooleanProto);
        p->primitive = v;
        return p;
    }
    default: return nullptr;
    }
}

std::string CMachine::TypeOf(const CValue& v) const {
    switch (v.eType) {
    case EValue::Undefined: return "undefined";
    case EValue::Null: return "null";
    case EValue::Boolean: return "boolean";
    case EValue::Number: return "number";
    case EValue::String: return "string";
    case EValue::Object:
        return v.p->eKind == EObject::Function ? "function" : v.p->eKind == EObject::Clip ? "movieclip" : "object";
    }
    return "undefined";
}

bool CMachine::Equals(const CValue& x, const CValue& y) {
    // SWF 5 asks valueOf of both sides first, objects compared with objects included.
    const CValue a = m_nVersion < 6 ? ValueOf(x) : x;
    const CValue b = m_nVersion < 6 ? ValueOf(y) : y;
    if (a.eType == b.eType) {
        switch (a.eType) {
        case EValue::Undefined:
        case EValue::Null: return true;
        case EValue::Boolean: return a.b == b.b;
        // NaN equals NaN here, unlike in ECMAScript.
        case EValue::Number: return a.f == b.f || (std::isnan(a.f) && std::isnan(b.f));
        case EValue::String: return a.s == b.s;
        case EValue::Object: return a.p == b.p;
        }
    }
    if (a.IsNullish() && b.IsNullish()) return true;
    if (a.IsNullish() || b.IsNullish()) return false;
    if (a.eType == EValue::Boolean) return Equals(CValue::Num(a.b ? 1 : 0), b);
    if (b.eType == EValue::Boolean) return Equals(a, CValue::Num(b.b ? 1 : 0));
    if (a.IsNumber() && b.IsString()) return a.f == StringToNumber(b.s, m_nVersion);
    if (a.IsString() && b.IsNumber()) return StringToNumber(a.s, m_nVersion) == b.f;
    if (a.IsObject() != b.IsObject()) {
        const CValue& obj = a.IsObject() ? a : b;
        const CValue& other = a.IsObject() ? b : a;
        if (obj.p->eKind == EObject::Clip) return false;
        const CValue prim = ValueOf(obj);
        return !prim.IsObject() && Equals(prim, other);
    }
    return false;
}

CValue CMachine::Less(const CValue& a, const CValue& b) {
    // An object whose valueOf gives an object (not a clip) is never less nor greater.
    const CValue pa = ValueOf(a);
    if (pa.IsObject() && pa.p->eKind != EObject::Clip) return CValue::Bool(false);
    const CValue pb = ValueOf(b);
    if (pb.IsObject() && pb.p->eKind != EObject::Clip) return CValue::Bool(false);
    if (pa.IsString() && pb.IsString()) return CValue::Bool(CompareText(pa.s, pb.s, m_nVersion >= 6) < 0);
    const double x = pa.IsObject() ? std::nan("") : ToNumber(pa), y = pb.IsObject() ? std::nan("") : ToNumber(pb);
    if (std::isnan(x) || std::isnan(y)) return CValue();
    return CValue::Bool(x < y);
}

bool CMachine::InstanceOf(const CValue& v, CObject* ctor) {
    if (!v.IsObject()) return false;
    const CValue proto = GetMember(CValue::Obj(ctor), "prototype");
    if (!proto.IsObject()) return false;
    int nHops = 0;
    for (CObject* o = v.p->pProto; o && nHops < 256; o = o->pProto, ++nHops) {
        if (o == proto.p) return true;
        for (CObject* i : o->interfaces) {
            const CValue ip = GetMember(CValue::Obj(i), "prototype");
            if (i == ctor || (ip.IsObject() && ip.p == proto.p)) return true;
        }
    }
    return false;
}

void CMachine::Enumerate(CFrame& f, const CValue& v) {
    Push(f, CValue::Null());
    if (!v.IsObject()) return;
    std::vector<std::string> names;
    int nHops = 0;
    // Pushed from the prototypes down and in the order made, so that the loop, which takes the
    // names from the top, sees the newest own property first.
    std::vector<CObject*> chain;
    for (CObject* o = v.p; o && nHops < 256; o = o->pProto, ++nHops) chain.push_back(o);
    for (size_t c = chain.size(); c-- > 0;) {
        CObject* o = chain[c];
        // A clip's child clips come after its variables.
        if (IClip* pClip = ClipOf(o)) pClip->ChildNames(names);
        if (o->eKind == EObject::Array)
            for (size_t i = 0; i < o->elements.size(); ++i) names.push_back(std::to_string(i));
        for (const CProperty& prop : o->props)
            if (!(prop.nFlags & PROP_DONT_ENUM)) names.push_back(prop.strName);
    }
    Charge(1 + names.size());
    // A name that a nearer object shadows is given once: keep the last of each.
    std::unordered_set<std::string> keys;
    std::vector<bool> keep(names.size());
    for (size_t i = names.size(); i-- > 0;) keep[i] = keys.insert(m_heap.Key(names[i])).second;
    for (size_t i = 0; i < names.size(); ++i)
        if (keep[i]) Push(f, CValue::Str(std::move(names[i])));
}

void CMachine::GotoValue(IClip* pClip, const CValue& v, bool bPlay, uint16_t nBias) {
    if (!pClip) return;
    ChargeGoto();
    if (v.IsNumber()) {
        // Frame numbers on the stack count from 1.
        const double f = v.f;
        if (!std::isfinite(f) || f < 1 || f > 1e9) return;
        pClip->ActionGotoFrame(int32_t(f) - 1 + nBias, bPlay);
        return;
    }
    std::string s = ToString(v);
    if (s.empty()) return;
    const double n = StringToNumber(s, m_nVersion);
    if (std::isfinite(n) && n >= 1 && n < 1e9 && n == std::floor(n)) {
        pClip->ActionGotoFrame(int32_t(n) - 1 + nBias, bPlay);
        return;
    }
    // "target:label" names a frame of another timeline.
    const size_t colon = s.rfind(':');
    if (colon != std::string::npos) {
        CFrame f;
        f.pBase = f.pTarget = ClipObject(pClip);
        pClip = ResolveTarget(f, s.substr(0, colon));
        s = s.substr(colon + 1);
        if (!pClip) return;
    }
    pClip->ActionGotoLabel(s, bPlay);
}

// ---- objects ----

CObject* CMachine::New(EObject eKind, CObject* pProto) {
    CObject* p = m_heap.New(eKind, pProto);
    if (!p) throw CAbort();
    return p;
}

CObject* CMachine::NewArray(std::vector<CValue> elements) {
    CObject* p = New(EObject::Array, m_pArrayProto);
    if (elements.size() > MAX_ARRAY_LENGTH) elements.resize(MAX_ARRAY_LENGTH);
    ChargeWork(elements.size() * sizeof(CValue));
    if (!m_heap.Resize(0, elements.size())) throw CAbort();
    p->elements.reserve(elements.size());
    for (CValue& v : elements) {
        if (!m_heap.Account(CValue(), v)) v = CValue();
        p->elements.push_back(std::move(v));
    }
    return p;
}

CObject* CMachine::NewNative(NativeFn fn, CObject* pPrototype) {
    CObject* p = New(EObject::Function, m_pFunctionProto);
    p->pNative = fn;
    if (pPrototype) {
        Define(p, "prototype", CValue::Obj(pPrototype));
        Define(pPrototype, "constructor", CValue::Obj(p));
    }
    return p;
}

void CMachine::Define(CObject* p, const std::string& name, CValue v, uint8_t nFlags) {
    if (CProperty* prop = m_heap.FindOwn(p, name)) {
        m_heap.Account(prop->value, v);
        prop->value = std::move(v);
        prop->nFlags = nFlags;
        return;
    }
    m_heap.SetOwn(p, name, std::move(v), nFlags);
}

void CMachine::DefineNative(CObject* p, const std::string& name, NativeFn fn) {
    Define(p, name, CValue::Obj(NewNative(fn)));
}

void CMachine::SetArrayLength(CObject* p, double fLength) {
    if (!(fLength >= 0)) return;
    const size_t n = size_t(std::min<double>(fLength, double(MAX_ARRAY_LENGTH)));
    if (!m_heap.Resize(p->elements.size(), n)) return;
    ChargeWork((n > p->elements.size() ? n - p->elements.size() : p->elements.size() - n) * sizeof(CValue));
    for (size_t i = n; i < p->elements.size(); ++i) m_heap.Account(p->elements[i], CValue());
    p->elements.resize(n);
}

void CMachine::SetElement(CObject* p, uint32_t n, CValue v) {
    if (n >= MAX_ARRAY_LENGTH) return;
    if (n >= p->elements.size()) {
        if (!m_heap.Resize(p->elements.size(), size_t(n) + 1)) return;
        ChargeWork((size_t(n) + 1 - p->elements.size()) * sizeof(CValue));
        p->elements.resize(size_t(n) + 1);
    }
    if (!m_heap.Account(p->elements[n], v)) return;
    p->elements[n] = std::move(v);
}

// ---- the tick ----

bool CMachine::VariableText(IClip& clip, const std::string& name, std::string& out) {
    // A getter may run a script: it has a small budget of its own.
    size_t nBudget = GOTO_STEPS;
    bool bFound = false;
    Guarded(nBudget, [&] {
        CFrame f;
        f.pBase = f.pTarget = ClipObject(&clip);
        f.self = CValue::Obj(f.pBase);
        CFrameEntry entry(m_frames, &f);
        const CValue v = GetVariable(f, name);
        if (!v.IsUndefined()) {
            out = ToString(v);
            bFound = true;
        }
    });
    return bFound;
}

void CMachine::SetVariableText(IClip& clip, const std::string& name, const std::string& text) {
    auto set = [&] {
        CFrame f;
        f.pBase = f.pTarget = ClipObject(&clip);
        f.self = CValue::Obj(f.pBase);
        CFrameEntry entry(m_frames, &f);
        SetVariable(f, name, CValue::Str(text));
    };
    // Within a running script (a field's text set by it), a setter spends that script's
    // budget and what it throws goes to that script.
    if (m_pBudget) return set();
    size_t nBudget = GOTO_STEPS;
    Guarded(nBudget, set);
}

bool CMachine::HasEnterFrame() const {
    for (const auto& [nSerial, p] : m_clipObjects) {
        int nHops = 0;
        for (CObject* o = p; o && nHops < 256; o = o->pProto, ++nHops)
            if (const CProperty* prop = m_heap.FindOwn(o, "onEnterFrame")) {
                if (prop->pGetter || (prop->value.IsObject() && prop->value.p->eKind == EObject::Function)) return true;
                break;
            }
    }
    return false;
}

bool CMachine::HasHandler(IClip& clip, const std::string& name) {
    auto it = m_clipObjects.find(clip.Serial());
    return HasProperty(it == m_clipObjects.end() ? m_pClipProto : it->second, name);
}

bool CMachine::CallHandler(IClip& clip, const std::string& name, size_t& nBudget, std::vector<CValue> args) {
    auto it = m_clipObjects.find(clip.Serial());
    // A clip no script has touched answers only to a handler on MovieClip.prototype.
    if (it == m_clipObjects.end() && !HasProperty(m_pClipProto, name)) return false;
    bool bRan = false;
    const size_t nHeld = m_held.size();
    Guarded(nBudget, [&] {
        const CValue self = CValue::Obj(it == m_clipObjects.end() ? ClipObject(&clip) : it->second);
        // The clip may go while its handler runs (or while a getter finds the handler).
        m_held.insert(m_held.end(), args.begin(), args.end());
        m_held.push_back(self);
        const CValue fn = GetMember(self, name);
        if (fn.IsObject() && fn.p->eKind == EObject::Function) {
            bRan = true;
            Call(fn, self, args);
        }
    });
    m_held.resize(nHeld);
    return bRan;
}

// The handlers that make a clip answer the pointer as a button does.
static const char* const kButtonHandlers[] = {"onPress", "onRelease", "onReleaseOutside", "onRollOver",
                                              "onRollOut", "onDragOver", "onDragOut"};

// A flag the player reads of a clip outside any script (enabled, useHandCursor): a getter is
// not run for it, and only an explicit false turns it off.
bool CMachine::FlagNotFalse(CObject* p, const char* name) {
    const CProperty* flag = nullptr;
    int nHops = 0;
    for (CObject* o = p; o && !flag && nHops < 256; o = o->pProto, ++nHops) flag = o->Find(m_heap.Key(name));
    return !flag || flag->pGetter || ToBoolean(flag->value);
}

bool CMachine::IsButton(IClip& clip, bool bHandlers) {
    auto it = m_clipObjects.find(clip.Serial());
    if (it == m_clipObjects.end()) return bHandlers;
    CObject* p = it->second;
    bool bAny = bHandlers;
    for (const char* name : kButtonHandlers) bAny = bAny || HasProperty(p, name);
    return bAny && FlagNotFalse(p, "enabled");
}

bool CMachine::ShowsHandCursor(IClip& clip, bool bHandlers) {
    if (!IsButton(clip, bHandlers)) return false;
    auto it = m_clipObjects.find(clip.Serial());
    return it == m_clipObjects.end() || FlagNotFalse(it->second, "useHandCursor");
}

bool CMachine::Broadcast(const std::string& object, const std::string& message, size_t& nBudget,
                         std::vector<CValue> args) {
    if (nBudget == 0) return false;
    CValue target;
    if (!LookUp(m_pGlobal, object, CValue::Obj(m_pGlobal), target) || !target.IsObject()) return false;
    return BroadcastTo(target.p, message, nBudget, std::move(args));
}

bool CMachine::BroadcastTo(CObject* target, const std::string& message, size_t& nBudget, std::vector<CValue> args) {
    if (nBudget == 0) return false;
    CProperty* listeners = m_heap.FindOwn(target, "_listeners");
    if (!listeners || !listeners->value.IsObject() || listeners->value.p->eKind != EObject::Array ||
        listeners->value.p->elements.empty())
        return false;
    bool bRan = false;
    // A listener may add or remove listeners: each of those there when the message went out
    // hears it.
    const std::vector<CValue> all = listeners->value.p->elements;
    // Those removed meanwhile, and the arguments, stay roots until the message has gone out.
    const size_t nHeld = m_held.size();
    m_held.insert(m_held.end(), all.begin(), all.end());
    m_held.insert(m_held.end(), args.begin(), args.end());
    for (const CValue& listener : all) {
        Guarded(nBudget, [&] {
            const CValue fn = GetMember(listener, message);
            if (fn.IsObject() && fn.p->eKind == EObject::Function) {
                bRan = true;
                std::vector<CValue> a = args;
                Call(fn, listener, a);
            }
        });
    }
    m_held.resize(nHeld);
    return bRan;
}

void CMachine::AddInterval(CObject* pTarget, CValue fn, std::string strMethod, double fMs, std::vector<CValue> args,
                           uint32_t& nId, bool bOnce) {
    if (m_intervals.size() >= 1024 || !(fMs >= 0)) {
        nId = 0;
        return;
    }
    nId = m_nNextInterval++;
    const double fPeriod = std::max(fMs, 10.0);
    m_intervals[nId] = CInterval{pTarget, std::move(fn), std::move(strMethod), fPeriod, m_fTimerMs + fPeriod, std::move(args), bOnce};
}

void CMachine::ClearInterval(uint32_t nId) { m_intervals.erase(nId); }

bool CMachine::EndTick(double fFrameMs, size_t& nBudget) {
    m_fTimerMs += std::max(0.0, fFrameMs);
    std::vector<uint32_t> due;
    for (const auto& [nId, iv] : m_intervals)
        if (iv.fDue <= m_fTimerMs) due.push_back(nId);
    std::sort(due.begin(), due.end());
    for (uint32_t nId : due) {
        auto it = m_intervals.find(nId);
        if (it == m_intervals.end() || nBudget == 0) continue;
        // However late, an interval runs once a frame at most, as in the reference player.
        it->second.fDue = std::max(it->second.fDue + it->second.fPeriod, m_fTimerMs);
        CInterval iv = it->second;
        if (iv.bOnce) m_intervals.erase(it);
        // The interval may be cleared while it runs: its values stay roots until it returns.
        const size_t nHeld = m_held.size();
        m_held.insert(m_held.end(), iv.args.begin(), iv.args.end());
        m_held.push_back(iv.fn);
        m_held.push_back(CValue::Obj(iv.pTarget));
        Guarded(nBudget, [&] {
            std::vector<CValue> args = iv.args;
            if (iv.strMethod.empty())
                Call(iv.fn, CValue(), args);
            else
                Call(GetMember(CValue::Obj(iv.pTarget), iv.strMethod), CValue::Obj(iv.pTarget), args);
        });
        m_held.resize(nHeld);
    }
    // Between frames also whenever the heap is three quarters full: what a script held there
    // may have been dropped since, and no growth would be left to notice it by.
    auto full = [](size_t nNow, size_t nBound) { return nNow >= nBound / 4 * 3; };
    if (HeapGrown() || full(m_heap.Count(), MAX_OBJECTS) || full(m_heap.Slots(), MAX_SLOTS) ||
        full(m_heap.StringBytes(), MAX_STRING_BYTES))
        CollectAndRearm();
    return !due.empty();
}

// A collection when the heap has doubled since the last one, by objects, properties and
// elements, or string bytes, and at the latest three quarters of the way to a bound, so that
// garbage never keeps a script from the room it needs.
void CMachine::CollectAndRearm() {
    Collect();
    // A heap that stays full after a collection waits for another sixteenth of its bound (past
    // the bound: for the end of the frame), so that a script near a bound is not collected at
    // every action.
    auto next = [](size_t nNow, size_t nBound) {
        return std::max(std::min(std::max(nNow * 2, nBound / 64), nBound / 4 * 3), nNow + nBound / 16);
    };
    m_nCollectObjects = next(m_heap.Count(), MAX_OBJECTS);
    m_nCollectSlots = next(m_heap.Slots(), MAX_SLOTS);
    m_nCollectBytes = next(m_heap.StringBytes(), MAX_STRING_BYTES);
    m_nCollectHeapBytes = m_heap.Bytes() + std::max<size_t>(m_heap.BudgetLeft() / 2, size_t(1) << 20);
}

size_t CMachine::Collect() {
    std::vector<CObject*> roots{m_pGlobal, m_pObjectProto, m_pFunctionProto, m_pArrayProto, m_pStringProto,
                                m_pNumberProto, m_pBooleanProto, m_pDateProto, m_pErrorProto, m_pClipProto, m_pFieldProto};
    for (const CValue& v : m_held) roots.push_back(v.p);
    for (const CFrame* f : m_frames) {
        for (const CValue& v : f->stack) roots.push_back(v.p);
        for (const CValue& v : f->registers) roots.push_back(v.p);
        for (const CValue& v : f->pinned) roots.push_back(v.p);
        roots.insert(roots.end(), f->scope.begin(), f->scope.end());
        roots.insert(roots.end(), {f->pBase, f->pTarget, f->self.p, f->pActivation, f->pCallee, f->ret.p});
    }
    for (const auto& [nSerial, p] : m_clipObjects) roots.push_back(p);
    for (const auto& [nSerial, p] : m_fieldObjects) roots.push_back(p);
    for (const auto& [name, ctor] : m_classes) roots.push_back(ctor.p);
    for (const auto& [nId, iv] : m_intervals) {
        roots.push_back(iv.pTarget);
        roots.push_back(iv.fn.p);
        for (const CValue& v : iv.args) roots.push_back(v.p);
    }
    for (const auto& [nChannel, p] : m_soundChannels) roots.push_back(p);
    return m_heap.Collect(roots);
}

}  // namespace player::script
