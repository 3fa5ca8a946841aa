#pragma once
// The script machine of SWF 4 to 8 movies (ActionScript 1 and 2): one dispatch loop over the
// action bytes as the movie stores them, a value stack, registers, scope chains and closures,
// exceptions, and the objects of the language with their prototypes. It reaches the display
// list only through IClip; the timeline hands it frame scripts to run and tells it when a clip
// has gone.
//
//   script::CMachine m(directory, nSwfVersion);
//   m.SetTraceSink([](const std::string& s) { ... });   // none: trace prints nothing
//   size_t nBudget = script::MAX_STEPS_PER_TICK;
//   m.RunFrameScript(pBytes, clip, nBudget);            // per queued frame script
//   m.EndTick(fFrameMs);                                // intervals, then garbage
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "player/script/ClipHost.h"
#include "player/script/Limits.h"
#include "player/script/Object.h"
#include "player/script/Value.h"

namespace player::script {

using CCode = std::shared_ptr<const std::vector<uint8_t>>;

// A script stops where it stands, not catchable by the script: the step budget ran out, calls
// nested too deep, or the heap is full.
struct CAbort {};
// A value thrown by Throw (or by a built-in), caught by Try.
struct CThrown {
    CValue value;
};

class CMachine {
public:
    CMachine(IStageHost& clips, int nSwfVersion);
    ~CMachine();
    CMachine(const CMachine&) = delete;
    CMachine& operator=(const CMachine&) = delete;

    int Version() const { return m_nVersion; }
    CHeap& Heap() { return m_heap; }
    // What the heap holds is charged to the movie's memory budget from now on.
    void SetMemoryBudget(MemoryBudgetPtr pBudget) {
        m_heap.SetBudget(std::move(pBudget));
        CollectAndRearm();
    }
    void SetTraceSink(std::function<void(const std::string&)> sink) { m_trace = std::move(sink); }
    // Asked every POLL_STEPS steps while scripts run and before each script starts: true stops
    // the running script where it stands, as a budget that ran out does, and skips the scripts
    // asked for after it until it answers false again. The player's clock stands behind it.
    void SetInterrupt(std::function<bool()> interrupted) { m_interrupted = std::move(interrupted); }
    void Trace(const std::string& s) { if (m_trace) m_trace(s); }

    // Runs a frame script with clip as this and target. Steps come from nBudget, shared by all
    // scripts of a tick; a script that exhausts it, or that fails in any way the language does
    // not catch, stops quietly.
    // It runs by the rules of nVersion, or without one of the clip's movie.
    void RunFrameScript(const CCode& code, IClip& clip, size_t& nBudget, int nVersion = 0);
    // The clip is gone: its object stays as long as something refers to it, but finds no clip.
    void ClipGone(uint32_t nSerial);
    // The text field of that serial (ITextField::Serial) has left the display.
    void FieldGone(uint32_t nSerial) { m_fieldObjects.erase(nSerial); }
    // Tells the owner's text field of that name and its listeners of an event (onChanged,
    // onScroller), the field as the argument; true when a script ran. Outside any script.
    bool FieldEvent(IClip& owner, const std::string& name, const char* message, size_t& nBudget);
    // A movie was loaded into the clip: its object, kept, loses what scripts set on it.
    void ClipReloaded(IClip& clip);
    // Advances the script clock by a frame's time, runs the intervals that fell due, and
    // collects garbage when enough was allocated.
    // The text of the variable a text field on clip shows (a name or a path, as GetVariable
    // takes it); false while it is undefined.
    bool VariableText(IClip& clip, const std::string& name, std::string& out);
    // Calls the clip's handler of that name (onEnterFrame, onLoad, onPress...) when it has one,
    // also after the clip has left the display; true when one ran.
    bool CallHandler(IClip& clip, const std::string& name, size_t& nBudget, std::vector<CValue> args = {});
    // Sets that variable, as a field does when its text changes.
    void SetVariableText(IClip& clip, const std::string& name, const std::string& text);
    bool HasEnterFrame() const;
    // True when the clip has a handler of that name, its own or its prototypes'.
    bool HasHandler(IClip& clip, const std::string& name);
    // True when the clip answers the pointer as a button: it has button handlers (onPress,
    // onRelease...) or bHandlers says it has some of its own (a button, on() blocks), and its
    // enabled property is not false.
    bool IsButton(IClip& clip, bool bHandlers);
    // True when the pointer over the clip shows the hand: it answers as a button (IsButton)
    // and its useHandCursor is not false.
    bool ShowsHandCursor(IClip& clip, bool bHandlers);
    // The message to the listeners of the global object (Key, Mouse, Stage) that
    // addListener keeps; true when one ran.
    bool Broadcast(const std::string& object, const std::string& message, size_t& nBudget,
                   std::vector<CValue> args = {});
    // The same to the listeners of one object.
    bool BroadcastTo(CObject* target, const std::string& message, size_t& nBudget, std::vector<CValue> args);
    // True when an interval ran (it may have changed what the stage shows).
    bool EndTick(double fFrameMs, size_t& nBudget);
    bool HasIntervals() const { return !m_intervals.empty(); }
    double TimerMs() const { return m_fTimerMs; }
    // Frees what no root reaches: the global object and the prototypes, the clips' objects, the
    // pending intervals and what the running scripts hold.
    size_t Collect();

    // What built-ins use.
    CValue Call(const CValue& fn, const CValue& self, std::vector<CValue>& args);
    CValue Construct(const CValue& ctor, std::vector<CValue>& args);
    CValue GetMember(const CValue& obj, const std::string& name);
    void SetMember(const CValue& obj, const std::string& name, CValue v);
    std::string ToString(const CValue& v);
    double ToNumber(const CValue& v);
    bool ToBoolean(const CValue& v) const;
    // What Add2 joins or adds: valueOf's result (a date's text from SWF 6), or the object itself
    // when that gives none.
    CValue ToPrimitive(const CValue& v);
    // valueOf's result, as comparisons and ToNumber use it; a clip stays itself.
    CValue ValueOf(const CValue& v);
    CObject* ToObject(const CValue& v);
    CObject* New(EObject eKind, CObject* pProto);  // never null: a full heap aborts the script
    CObject* NewArray(std::vector<CValue> elements = {});
    CObject* NewNative(NativeFn fn, CObject* pPrototype = nullptr);
    void Define(CObject* p, const std::string& name, CValue v, uint8_t nFlags = PROP_DONT_ENUM);
    void DefineNative(CObject* p, const std::string& name, NativeFn fn);
    bool IsConstructing() const { return m_bConstructing; }
    void SetArrayLength(CObject* pArray, double fLength);
    void SetElement(CObject* pArray, uint32_t n, CValue v);
    std::string Clamp(std::string s);  // at most MAX_STRING characters, charged by length
    [[noreturn]] void Abort() const { throw CAbort(); }
    // Work that grows with its data (string bytes, elements, properties) costs steps too, one
    // per WORK_PER_STEP units, so that no single action can outlast the budget by much.
    void ChargeWork(size_t nUnits);
    void Charge(size_t n = 1);
    uint32_t Random();
    void Seed(uint32_t n) { m_nRandom = n ? n : 1; }
    // frame: a number (1-based) or a string: a frame number, a label or "target:label".
    void GotoValue(IClip* pClip, const CValue& frame, bool bPlay, uint16_t nBias = 0);
    // A goto may replay a timeline: it costs GOTO_STEPS of the budget.
    void ChargeGoto();
    IStageHost& Host() { return m_clips; }
    IClip* ClipOf(const CObject* p) const {
        return p && p->nClip && p->eKind == EObject::Clip ? m_clips.FindClip(p->nClip) : nullptr;
    }
    CObject* ClipObject(IClip* pClip);
    // A target path ("a.b", "/a/b", "_parent") from pFrom.
    IClip* ResolveClipPath(IClip* pFrom, const std::string& path);
    // Object.registerClass: clips of the symbol exported under name are made by ctor.
    void RegisterClass(const std::string& name, const CValue& ctor);
    // The keyboard focus to pNew (null: none): the clip or text field losing it hears
    // onKillFocus with the one getting it, which hears onSetFocus with the one that had it,
    // and then Selection's listeners hear onSetFocus with both. Within a script.
    void MoveFocus(IClip* pNew);
    // The same to a target object: a clip, a text field, or anything else for none. False when
    // the target is a field that takes no focus; nothing changes then.
    bool MoveFocusTo(const CValue& target);
    // The object with the focus (a clip's or a text field's), null when none has it.
    CValue FocusObject();
    // The same from the player's input, outside any script, from nBudget: to a clip, or to its
    // text field of that name when name is not empty.
    void MoveFocusFromInput(IClip* pNew, size_t& nBudget, const std::string& name = std::string());
    // Whether the Tab key stops at the clip: its tabEnabled, or else whether it answers as a
    // button (bHandlers as IsButton takes it); its tabIndex, NaN when it has none.
    bool TabStop(IClip& clip, bool bHandlers, double& fTabIndex);
    // The same for an input text field of the owner's, which is a stop unless its tabEnabled
    // is false.
    bool FieldTabStop(IClip& owner, const std::string& name, double& fTabIndex);
    // clip's variable name set to the string value, outside any script (loadVariables).
    void SetClipVariable(IClip& clip, const std::string& name, const std::string& value);
    // A new clip becomes an instance of the class registered for its symbol, if any: its
    // prototype, then the constructor run on it.
    void ConstructClip(IClip& clip);
    // The same for a clip the timeline placed, outside any script, from nBudget.
    void ConstructPlaced(IClip& clip, size_t& nBudget);
    std::string ClipPath(IClip* pClip, bool bSlash);
    // bOnce: a time-out (setTimeout), which runs once and is gone. Intervals and time-outs
    // share their ids.
    void AddInterval(CObject* pTarget, CValue fn, std::string strMethod, double fMs, std::vector<CValue> args, uint32_t& nId,
                     bool bOnce = false);
    void ClearInterval(uint32_t nId);
    // Sounds that played to their end: their Sound objects' onSoundComplete handlers run.
    void SoundsEnded(const std::vector<uint32_t>& channels, size_t& nBudget);

    // The Sound object that started each playing channel, kept alive while it plays.
    std::unordered_map<uint32_t, CObject*> m_soundChannels;

    CObject* m_pGlobal = nullptr;
    CObject* m_pObjectProto = nullptr;
    CObject* m_pFunctionProto = nullptr;
    CObject* m_pArrayProto = nullptr;
    CObject* m_pStringProto = nullptr;
    CObject* m_pNumberProto = nullptr;
    CObject* m_pBooleanProto = nullptr;
    CObject* m_pDateProto = nullptr;
    CObject* m_pErrorProto = nullptr;
    CObject* m_pClipProto = nullptr;
    CObject* m_pFieldProto = nullptr;

private:
    struct CFrame;
    struct CFrameEntry;
    struct CInterval {
        CObject* pTarget;
        CValue fn;
        std::string strMethod;
        double fPeriod, fDue;
        std::vector<CValue> args;
        bool bOnce;
    };

    size_t Run(CFrame& f, size_t pc, size_t nBegin, size_t nEnd);
    // fn run from outside any script (a frame, a handler, an interval, the player's input, a
    // field's variable), from nBudget: what the script machine throws stops it quietly.
    template <typename Fn>
    void Guarded(size_t& nBudget, Fn fn);
    size_t Step(CFrame& f, size_t pc, size_t nEnd);
    CValue Pop(CFrame& f);
    void Push(CFrame& f, CValue v);
    std::vector<CValue> PopArgs(CFrame& f);
    CValue Result(bool b) const { return m_nVersion < 5 ? CValue::Num(b ? 1 : 0) : CValue::Bool(b); }

    CValue CallNative(CObject* fn, const CValue& self, std::vector<CValue>& args, bool bConstructing);
    CValue CallFunction(CObject* fn, const CValue& self, std::vector<CValue>& args, CObject* pSuper);
    CValue GetVariable(CFrame& f, const std::string& name);
    void SetVariable(CFrame& f, const std::string& name, CValue v);
    bool FindVariable(CFrame& f, const std::string& name, CValue& out);
    CValue ResolvePath(CFrame& f, const std::string& path);
    IClip* ResolveTarget(CFrame& f, const std::string& path);
    bool LookUp(CObject* p, const std::string& name, const CValue& self, CValue& out);
    bool HasProperty(CObject* p, const std::string& name);
    bool FlagNotFalse(CObject* p, const char* name);
    // The value a watcher on p's property gives for v (v itself when none watches it).
    CValue Watched(CObject* p, const std::string& key, const std::string& name, CValue v);
    bool ClipMember(CObject* p, IClip* pClip, const std::string& name, CValue& out);
    CObject* FieldObject(IClip* pOwner, const std::string& name);
    void TabProperties(CObject* pObj, double& fTabIndex, bool& bEnabled);
    bool SetClipMember(IClip* pClip, const std::string& name, const CValue& v);
    CValue ClipProperty(IClip* pClip, EClipProperty e);
    void SetClipProperty(IClip* pClip, EClipProperty e, const CValue& v);
    bool Equals(const CValue& a, const CValue& b);
    CValue Less(const CValue& a, const CValue& b);
    bool InstanceOf(const CValue& v, CObject* ctor);
    std::string TypeOf(const CValue& v) const;
    void Enumerate(CFrame& f, const CValue& v);
    void DefineFunction(CFrame& f, size_t pc, size_t nData, bool bV2, size_t& next);
    void Try(CFrame& f, size_t pc, size_t nData, size_t& next);
    CObject* SuperOf(const CValue& self, CObject* pCallee);
    IClip* RootClip(IClip* p);

    IStageHost& m_clips;
    int m_nVersion;
    CHeap m_heap;
    std::function<void(const std::string&)> m_trace;
    std::function<bool()> m_interrupted;
    size_t m_nUntilPoll = POLL_STEPS;
    std::unordered_map<uint32_t, CObject*> m_clipObjects;
    std::unordered_map<uint32_t, CObject*> m_fieldObjects;  // by the field's serial
    std::unordered_map<std::string, CValue> m_classes;  // by symbol name, folded as names are
    std::unordered_map<uint32_t, CInterval> m_intervals;
    uint32_t m_nNextInterval = 1;
    size_t* m_pBudget = nullptr;
    int m_nDepth = 0;
    bool m_bConstructing = false;
    double m_fTimerMs = 0;
    uint32_t m_nRandom = 0x2545F491u;
    // The script frames running, outermost first, and how many built-ins are running: the
    // collector may run inside a script only in the outermost frame while no built-in runs,
    // where every value the machine holds is in a frame.
    std::vector<CFrame*> m_frames;
    int m_nNative = 0;
    // What the tick holds while it calls a handler, a listener or an interval; each call adds
    // its values and takes them off again, so that one nested in another keeps the outer's.
    std::vector<CValue> m_held;
    // The heap's size by objects, slots and string bytes at which the next collection runs.
    // And by what it holds in all: when it has taken half the room the memory budget had left,
    // so that garbage never keeps a script from memory that the movie has.
    size_t m_nCollectObjects = 0, m_nCollectSlots = 0, m_nCollectBytes = 0, m_nCollectHeapBytes = 0;
    bool HeapGrown() const {
        return m_heap.Count() >= m_nCollectObjects || m_heap.Slots() >= m_nCollectSlots ||
               m_heap.StringBytes() >= m_nCollectBytes || m_heap.Bytes() >= m_nCollectHeapBytes;
    }
    void CollectAndRearm();
};

// The built-in objects and functions of the language, on the machine's global object.
void InstallBuiltins(CMachine& m);
// A TextField object's own members (its properties), read and set; false for other names.
bool FieldMember(CMachine& m, CObject* pField, const std::string& name, CValue& out);
bool SetFieldMember(CMachine& m, CObject* pField, const std::string& name, const CValue& v);

template <typename Fn>
void CMachine::Guarded(size_t& nBudget, Fn fn) {
    if (nBudget == 0 || (m_interrupted && m_interrupted())) return;
    m_heap.TakeRefusal();
    // Entered while another script runs (a getter that a field's variable runs, say), the
    // outer script keeps its own budget and depth.
    size_t* const pOuterBudget = m_pBudget;
    const int nOuterDepth = m_nDepth;
    m_pBudget = &nBudget;
    try {
        fn();
    } catch (const CAbort&) {
    } catch (const CThrown&) {
    }
    m_pBudget = pOuterBudget;
    m_nDepth = nOuterDepth;
}

}  // namespace player::script
