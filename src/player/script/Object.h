#pragma once
// Script objects and the heap that owns them. Every object the machine makes is allocated here
// and freed only by the collector, which marks from the machine's roots (the global object,
// the clips' objects, the pending intervals) and sweeps the rest, cycles included. Collection
// happens between scripts, when no value lives on a native stack.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "player/core/MemoryBudget.h"
#include "player/script/Value.h"

namespace player::script {

class CMachine;

// A built-in function: self is the value it was called on (this), args in call order.
using NativeFn = CValue (*)(CMachine& m, const CValue& self, std::vector<CValue>& args);

// A script function's code: a range of the bytes of the script that defined it, which the
// function keeps alive, and what DefineFunction or DefineFunction2 says about calling it.
struct CFunctionCode {
    std::shared_ptr<const std::vector<uint8_t>> pBytes;
    size_t nStart = 0, nEnd = 0;
    std::string strName;
    std::vector<std::pair<uint8_t, std::string>> params;  // register (0: none) and name
    uint8_t nRegisters = 4;
    uint16_t nFlags = 0;  // DefineFunction2's preload and suppress flags
    bool bV2 = false;
    uint8_t nVersion = 0;  // of the movie that defined it: its body runs by that movie's rules
    bool bActivation = true;  // a call makes an activation object (see NeedsActivation)
    std::shared_ptr<const std::vector<std::string>> pConstants;  // the pool in force where it was defined
};

// Property attributes as ASSetPropFlags sets them.
enum : uint8_t { PROP_DONT_ENUM = 1, PROP_DONT_DELETE = 2, PROP_READ_ONLY = 4 };

struct CProperty {
    std::string strName;
    CValue value;
    uint8_t nFlags = 0;
    CObject* pGetter = nullptr;  // addProperty: value is then unused
    CObject* pSetter = nullptr;
};

// Object.prototype.watch: the function called when the property by that (folded) name is set
// on this object, with the value it was given.
struct CWatch {
    std::string strKey;
    CObject* pFn = nullptr;
    CValue userData;
    bool bRunning = false;  // a set while its watcher runs is not watched again
};

// Super: what "super" names in a method; its __proto__ is where the lookup starts and its
// primitive the this of the call.
// TextField: a text field on a clip's display list, by its owner's serial (nClip) and its
// instance name (primitive).
enum class EObject : uint8_t { Object, Function, Array, Boolean, Number, String, Date, Clip, Error, Super, TextField };

class CObject {
public:
    EObject eKind = EObject::Object;
    CObject* pProto = nullptr;  // __proto__
    // Function
    NativeFn pNative = nullptr;
    std::shared_ptr<const CFunctionCode> pCode;
    std::vector<CObject*> scope;  // the scope chain where a script function was defined
    CObject* pTargetClip = nullptr;  // the clip whose timeline defined it
    // Array
    std::vector<CValue> elements;
    // Boolean, Number, String and Date: the wrapped value (a Date's time in ms)
    CValue primitive;
    // Clip: the clip this object stands for
    uint32_t nClip = 0;
    std::vector<CObject*> interfaces;  // ImplementsOp, on a constructor
    std::vector<CProperty> props;      // in the order they were made
    std::vector<CWatch> watches;

    const CProperty* Find(const std::string& key) const;
    CProperty* Find(const std::string& key) { return const_cast<CProperty*>(static_cast<const CObject*>(this)->Find(key)); }

private:
    friend class CHeap;
    std::unordered_map<std::string, uint32_t> m_index;  // by folded name
    bool m_bMarked = false;
};

class CHeap {
public:
    // Names compare without regard to ASCII case before SWF 7.
    explicit CHeap(int nVersion) : m_bCaseSensitive(nVersion >= 7) {}
    ~CHeap();
    CHeap(const CHeap&) = delete;
    CHeap& operator=(const CHeap&) = delete;

    bool CaseSensitive() const { return m_bCaseSensitive; }
    std::string Key(std::string_view name) const;

    // Null when the heap is full: the script that asked is stopped.
    CObject* New(EObject eKind, CObject* pProto);

    // Own properties. Set adds the property when it is missing and room is left; false when
    // it cannot (room, or read-only).
    CProperty* FindOwn(CObject* p, std::string_view name) const;
    bool SetOwn(CObject* p, std::string_view name, CValue v, uint8_t nFlags = 0);
    bool RemoveOwn(CObject* p, std::string_view name);
    // Every own property gone, whatever its flags.
    void ClearOwn(CObject* p);
    // Keeps the string bytes a property or an element holds counted against the bound.
    bool Account(const CValue& oldValue, const CValue& newValue);
    // Keeps the properties and elements of all objects counted against MAX_SLOTS: false when
    // growing from nOld to nNew would pass it.
    bool Resize(size_t nOld, size_t nNew);

    // Marks from roots, frees what is not reached. Returns how many objects were freed.
    size_t Collect(const std::vector<CObject*>& roots);
    size_t Count() const { return m_objects.size(); }
    size_t StringBytes() const { return m_nStringBytes; }
    size_t Slots() const { return m_nSlots; }

    // From now on what the heap holds (its objects, properties, elements and their strings) is
    // charged to the movie's budget, which may refuse it as the bounds above do.
    void SetBudget(MemoryBudgetPtr pBudget);
    // What the heap holds, as charged; and the room the budget has left (all there is without
    // one).
    size_t Bytes() const;
    size_t BudgetLeft() const { return m_charge.Budget() ? m_charge.Budget()->Left() : ~size_t(0); }
    // Whether the budget refused something since the last call: the script that asked stops.
    bool TakeRefusal() { return std::exchange(m_bRefused, false); }

private:
    void Mark(std::vector<CObject*>& work, const CValue& v);
    // Charges the heap's size after a change; false, when the budget refuses, after which the
    // caller undoes the change.
    bool Recharge() { return m_charge.Resize(Bytes()) || (m_bRefused = true, false); }
    std::vector<CObject*> m_objects;
    size_t m_nStringBytes = 0;
    size_t m_nSlots = 0;
    CMemoryCharge m_charge;
    bool m_bRefused = false;
    bool m_bCaseSensitive;
};

// Array indexes as property names: "0", "1", ... without sign or leading zeros.
bool ArrayIndex(std::string_view name, uint32_t& nIndex);

}  // namespace player::script
