// The global functions and the small built-in classes: Object, Function, Boolean, Number,
// Math, Error, MovieClip, System. Array, String and Date have files of their own.
#include "player/script/Builtins.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace player::script {

// Makes an accessor property with native functions. An undefined data property is defined first so
// that a CProperty exists to hook onto; its getter is then attached, and its setter only when one
// is passed. With no setter the property has only a getter.
void DefineGetter(CMachine& m, CObject* p, const std::string& name, NativeFn getter, NativeFn setter) {
    m.Define(p, name, CValue());
    // A heap already full at start-up leaves the property out rather than the player.
    CProperty* prop = m.Heap().FindOwn(p, name);
    if (!prop) return;
    prop->pGetter = m.NewNative(getter);
    if (setter) prop->pSetter = m.NewNative(setter);
}

// An object is mapped to its clip through ClipOf, and undefined to no clip. Any other value is
// turned into text and resolved as a clip path starting at the host's root clip.
IClip* TargetClip(CMachine& m, const CValue& target) {
    if (target.IsObject()) return m.ClipOf(target.p);
    return target.IsUndefined() ? nullptr : m.ResolveClipPath(m.Host().Root(), m.ToString(target));
}

namespace {

// ---- Object ----

CValue ObjectCtor(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    // Object(v) wraps a primitive in its object: new Object("s") is a String.
    if (!args.empty() && !args[0].IsNullish()) return CValue::Obj(m.ToObject(args[0]));
    // Under new with no usable argument, the object already made for the call is the result;
    // called as a plain function, a fresh Object with the Object prototype is made.
    if (m.IsConstructing()) return self;
    return CValue::Obj(m.New(EObject::Object, m.m_pObjectProto));
}

// Every object gives this same text, whatever its kind.
CValue ObjectToString(CMachine&, const CValue&, std::vector<CValue>&) { return CValue::Str("[object Object]"); }
CValue ObjectValueOf(CMachine&, const CValue& self, std::vector<CValue>&) { return self; }

// Array elements live in the elements vector, not in props, so index names are checked against its
// length. For an array of 3, "2" gives true and "3" gives false. Any other name is looked up among
// the object's own properties only.
CValue HasOwnProperty(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    CObject* p = SelfObject(self);
    if (!p) return CValue::Bool(false);
    const std::string name = m.ToString(Arg(args, 0));
    uint32_t n = 0;
    if (p->eKind == EObject::Array && ArrayIndex(name, n)) return CValue::Bool(n < p->elements.size());
    return CValue::Bool(m.Heap().FindOwn(p, name) != nullptr);
}

// Only an own property that exists and lacks PROP_DONT_ENUM counts; a missing object or name gives
// false.
CValue IsPropertyEnumerable(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    CObject* p = SelfObject(self);
    const CProperty* prop = p ? m.Heap().FindOwn(p, m.ToString(Arg(args, 0))) : nullptr;
    return CValue::Bool(prop && !(prop->nFlags & PROP_DONT_ENUM));
}

// The walk starts at v's prototype, not v itself, so o.isPrototypeOf(o) is false on an ordinary
// chain. It stops after 256 hops so that a chain looping back on itself still ends.
CValue IsPrototypeOf(CMachine&, const CValue& self, std::vector<CValue>& args) {
    CObject* p = SelfObject(self);
    const CValue& v = Arg(args, 0);
    if (!p || !v.IsObject()) return CValue::Bool(false);
    int nHops = 0;
    for (CObject* o = v.p->pProto; o && nHops < 256; o = o->pProto, ++nHops)
        if (o == p) return CValue::Bool(true);
    return CValue::Bool(false);
}

// addProperty(name, getter, setter): a null setter makes the property read-only.
CValue AddProperty(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    CObject* p = SelfObject(self);
    const std::string name = m.ToString(Arg(args, 0));
    const CValue& getter = Arg(args, 1);
    const CValue& setter = Arg(args, 2);
    // No object, an empty name, or a getter that is not a function leaves the object as it was and
    // gives false.
    if (!p || name.empty() || !getter.IsObject() || getter.p->eKind != EObject::Function) return CValue::Bool(false);
    // The setter is a function or null (read-only); anything else, a missing one included,
    // adds nothing.
    const bool bSetter = setter.IsObject() && setter.p->eKind == EObject::Function;
    // Undefined is not null here, so leaving out the third argument adds nothing.
    if (!bSetter && setter.eType != EValue::Null) return CValue::Bool(false);
    CHeap& heap = m.Heap();
    CProperty* prop = heap.FindOwn(p, name);
    // A missing property is created first; if SetOwn refuses, false is returned and nothing is
    // added.
    if (!prop) {
        if (!heap.SetOwn(p, name, CValue())) return CValue::Bool(false);
        prop = heap.FindOwn(p, name);
    }
    // The heap is told the old stored value is replaced by undefined before the value is cleared,
    // so its accounting follows the change.
    heap.Account(prop->value, CValue());
    prop->value = CValue();
    // An existing data property becomes an accessor; a null setter also drops any setter it had.
    prop->pGetter = getter.p;
    prop->pSetter = bSetter ? setter.p : nullptr;
    return CValue::Bool(true);
}

// watch(name, callback, userData): callback(name, old, new, userData) is called on each set of
// the property, and what it returns is stored. One watcher a name; a getter/setter property
// cannot be watched.
CValue Watch(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    CObject* p = SelfObject(self);
    const CValue& fn = Arg(args, 1);
    // Needs an object, a name and a function callback; anything else gives false without a change.
    if (!p || args.empty() || !fn.IsObject() || fn.p->eKind != EObject::Function) return CValue::Bool(false);
    const std::string name = m.ToString(args[0]);
    // Names are matched in the heap's Key form, the same form the property lookup just below uses.
    const std::string key = m.Heap().Key(name);
    // A property with a getter or a setter refuses the watch.
    if (const CProperty* prop = p->Find(key))
        if (prop->pGetter || prop->pSetter) return CValue::Bool(false);
    // Watching a name again replaces its callback and user data in place, keeping one watcher a
    // name.
    for (CWatch& w : p->watches)
        if (w.strKey == key) {
            w.pFn = fn.p;
            w.userData = Arg(args, 2);
            return CValue::Bool(true);
        }
    // The count of watchers on one object is held to MAX_PROPERTIES.
    if (p->watches.size() >= MAX_PROPERTIES) return CValue::Bool(false);
    p->watches.push_back(CWatch{key, fn.p, Arg(args, 2), false});
    return CValue::Bool(true);
}

// Removes the watcher whose key matches, in the same Key form Watch stores; false when there was
// none.
CValue Unwatch(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    CObject* p = SelfObject(self);
    if (!p || args.empty()) return CValue::Bool(false);
    const std::string key = m.Heap().Key(m.ToString(args[0]));
    for (size_t i = 0; i < p->watches.size(); ++i)
        if (p->watches[i].strKey == key) {
            p->watches.erase(p->watches.begin() + i);
            return CValue::Bool(true);
        }
    return CValue::Bool(false);
}

// ---- AsBroadcaster: listeners kept in the broadcaster's _listeners array ----

bool SameValue(const CValue& a, const CValue& b) {
    // Values of different types never match. Numbers compare with ==, so NaN never matches itself
    // and 0 matches -0. Undefined matches undefined and null matches null.
    if (a.eType != b.eType) return false;
    switch (a.eType) {
    case EValue::Boolean: return a.b == b.b;
    case EValue::Number: return a.f == b.f;
    case EValue::String: return a.s == b.s;
    case EValue::Object: return a.p == b.p;
    default: return true;
    }
}

// _listeners is read through GetMember, not as an own property, and only an Array counts; anything
// else gives null.
CObject* Listeners(CMachine& m, const CValue& self) {
    const CValue v = m.GetMember(self, "_listeners");
    return v.IsObject() && v.p->eKind == EObject::Array ? v.p : nullptr;
}

// A listener already present, by SameValue, is not added twice; new ones go at the end. The result
// is true even when there is no _listeners array or the listener was already there.
CValue AddListener(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    if (CObject* p = Listeners(m, self)) {
        const CValue& v = Arg(args, 0);
        bool bThere = false;
        for (const CValue& e : p->elements) bThere |= SameValue(e, v);
        if (!bThere) m.SetElement(p, uint32_t(p->elements.size()), v);
    }
    return CValue::Bool(true);
}

// Only the first match is taken out. The heap is told the element goes and the array shrinks by
// one before the erase.
CValue RemoveListener(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    CObject* p = Listeners(m, self);
    if (!p) return CValue::Bool(false);
    for (size_t i = 0; i < p->elements.size(); ++i)
        if (SameValue(p->elements[i], Arg(args, 0))) {
            m.Heap().Account(p->elements[i], CValue());
            m.Heap().Resize(p->elements.size(), p->elements.size() - 1);
            p->elements.erase(p->elements.begin() + long(i));
            return CValue::Bool(true);
        }
    return CValue::Bool(false);
}

// broadcastMessage(name, args...): listener[name](args...) for each listener, in the order they
// were added; a listener may remove itself or add others while it is called.
CValue BroadcastMessage(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    CObject* p = Listeners(m, self);
    if (!p || args.empty()) return CValue();
    const std::string name = m.ToString(args[0]);
    // The loop runs over a copy, so listeners removed or added during a call do not change who is
    // called this time. The copy's size is charged as work.
    const std::vector<CValue> listeners = p->elements;
    m.ChargeWork(listeners.size() * sizeof(CValue));
    for (const CValue& l : listeners) {
        // Entries that are not objects are skipped.
        if (!l.IsObject()) continue;
        // Each listener gets its own fresh list of the arguments that follow the message name.
        std::vector<CValue> rest(args.begin() + 1, args.end());
        m.Call(m.GetMember(l, name), l, rest);
    }
    return CValue();
}

}  // namespace

// Gives p a fresh _listeners array and copies the three methods from _global.AsBroadcaster, hidden
// from enumeration and undeletable. A movie that replaced that object supplies the methods read
// here.
void MakeBroadcaster(CMachine& m, CObject* p) {
    m.Define(p, "_listeners", CValue::Obj(m.NewArray()));
    const CValue b = m.GetMember(CValue::Obj(m.m_pGlobal), "AsBroadcaster");
    static const char* const kMethods[] = {"addListener", "removeListener", "broadcastMessage"};
    for (const char* name : kMethods) m.Define(p, name, m.GetMember(b, name), PROP_DONT_ENUM | PROP_DONT_DELETE);
}

namespace {

// The argument goes through ToObject, so a primitive is turned into its object before it becomes a
// broadcaster.
CValue BroadcasterInitialize(CMachine& m, const CValue&, std::vector<CValue>& args) {
    if (CObject* p = m.ToObject(Arg(args, 0))) MakeBroadcaster(m, p);
    return CValue();
}

// ASSetPropFlags(object, names, set, clear): names null for all, a comma list, or an array.
CValue SetPropFlags(CMachine& m, const CValue&, std::vector<CValue>& args) {
    // The first argument is the target; there is no this.
    CObject* p = SelfObject(Arg(args, 0));
    if (!p) return CValue();
    const CValue& names = Arg(args, 1);
    // Only the low three bits of each mask are kept.
    const uint8_t set = uint8_t(ToInt32(m.ToNumber(Arg(args, 2))) & 7);
    const uint8_t clear = uint8_t(ToInt32(m.ToNumber(Arg(args, 3))) & 7);
    std::vector<std::string> list;
    if (names.IsObject() && names.p->eKind == EObject::Array) {
        for (const CValue& v : names.p->elements) list.push_back(m.ToString(v));
    } else if (!names.IsNullish()) {
        // The text is split on every comma with empty pieces kept and no trimming: "a,,b" gives
        // "a", "", "b", and "a," gives "a", "".
        const std::string s = m.ToString(names);
        size_t i = 0;
        while (i <= s.size()) {
            size_t j = s.find(',', i);
            if (j == std::string::npos) j = s.size();
            list.push_back(s.substr(i, j - i));
            i = j + 1;
        }
    }
    // Only own properties are touched, matched by their Key form.
    for (CProperty& prop : p->props) {
        bool bNamed = names.IsNullish();
        for (const std::string& n : list) bNamed |= m.Heap().Key(n) == m.Heap().Key(prop.strName);
        // The clear mask is applied before the set mask, so a bit in both ends up set. For
        // example, flags 1, clear 1, set 1 gives (1 & ~1) | 1 = 1.
        if (bNamed) prop.nFlags = uint8_t((prop.nFlags & ~clear) | set);
    }
    return CValue();
}

// ---- Function ----

// call and apply run a function on _global when this is undefined or null, and on a
// primitive's object otherwise.
CValue CallThis(CMachine& m, const CValue& v) {
    // A primitive this becomes its object, so call on a number runs with a Number object as this.
    return v.IsNullish() ? CValue::Obj(m.m_pGlobal) : CValue::Obj(m.ToObject(v));
}

CValue FunctionCall(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    const CValue thisArg = CallThis(m, Arg(args, 0));
    // With no arguments at all, begin() + 1 would run past end, so the list then starts at end()
    // and is empty.
    std::vector<CValue> rest(args.size() > 1 ? args.begin() + 1 : args.end(), args.end());
    return m.Call(self, thisArg, rest);
}

// apply(this, list): the list is any object with a length, read by index.
CValue FunctionApply(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    const CValue thisArg = CallThis(m, Arg(args, 0));
    std::vector<CValue> list;
    const CValue& a = Arg(args, 1);
    // An array's elements are taken as they stand. Any other object is read through length and its
    // index names, each read charged and held below MAX_ARRAY_LENGTH. A NaN length reads nothing,
    // and a non-object gives no arguments.
    if (a.IsObject() && a.p->eKind == EObject::Array) {
        list = a.p->elements;
    } else if (a.IsObject()) {
        const double n = m.ToNumber(m.GetMember(a, "length"));
        for (double i = 0; i < n && i < double(MAX_ARRAY_LENGTH); ++i) {
            m.Charge();
            list.push_back(m.GetMember(a, NumberToString(i)));
        }
    }
    return m.Call(self, thisArg, list);
}

// Every function gives this same text.
CValue FunctionToString(CMachine&, const CValue&, std::vector<CValue>&) { return CValue::Str("[type Function]"); }

// ---- Boolean and Number ----

CValue Primitive(const CValue& self, EObject eKind) {
    if (self.IsObject() && self.p->eKind == eKind) return self.p->primitive;
    return self;
}

// Called without new, the converted primitive is returned. Under new, the object made for the call
// is turned in place into a Boolean wrapper holding it.
CValue BooleanCtor(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    const CValue v = CValue::Bool(m.ToBoolean(Arg(args, 0)));
    if (!m.IsConstructing()) return v;
    self.p->eKind = EObject::Boolean;
    self.p->primitive = v;
    return self;
}

CValue BooleanToString(CMachine& m, const CValue& self, std::vector<CValue>&) {
    return CValue::Str(m.ToString(Primitive(self, EObject::Boolean)));
}
CValue BooleanValueOf(CMachine&, const CValue& self, std::vector<CValue>&) { return Primitive(self, EObject::Boolean); }

CValue NumberCtor(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    // No argument gives 0 here, unlike the Math helpers, where a missing argument is NaN.
    const CValue v = CValue::Num(args.empty() ? 0 : m.ToNumber(args[0]));
    if (!m.IsConstructing()) return v;
    self.p->eKind = EObject::Number;
    self.p->primitive = v;
    return self;
}

CValue NumberToStringMethod(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    const double f = m.ToNumber(Primitive(self, EObject::Number));
    const double radix = args.empty() || args[0].IsUndefined() ? 10 : m.ToNumber(args[0]);
    // An undefined radix means 10. A radix outside 2 to 36, NaN included, also falls back to the
    // decimal form.
    if (radix == 10 || !(radix >= 2 && radix <= 36)) return CValue::Str(NumberToString(f));
    // Other radixes show the integer part, as a 32-bit integer.
    int64_t n = ToInt32(f);
    const bool bNegative = n < 0;
    if (bNegative) n = -n;
    std::string s;
    // The do-while writes at least one digit, so 0 gives "0".
    do {
        const int d = int(n % int64_t(radix));
        s.insert(s.begin(), char(d < 10 ? '0' + d : 'a' + d - 10));
        n /= int64_t(radix);
    } while (n > 0);
    return CValue::Str(bNegative ? "-" + s : s);
}
CValue NumberValueOf(CMachine&, const CValue& self, std::vector<CValue>&) { return Primitive(self, EObject::Number); }

// ---- Math ----

double Num(CMachine& m, const std::vector<CValue>& args, size_t i) {
    // A missing argument reads as NaN, so Math.abs() is NaN.
    return i < args.size() ? m.ToNumber(args[i]) : std::nan("");
}

template <double (*F)(double)>
CValue Math1(CMachine& m, const CValue&, std::vector<CValue>& args) {
    return CValue::Num(F(Num(m, args, 0)));
}

// Halves round up: 2.5 gives 3 and -2.5 gives -2.
double Round(double f) { return std::floor(f + 0.5); }

CValue MathAtan2(CMachine& m, const CValue&, std::vector<CValue>& args) {
    return CValue::Num(std::atan2(Num(m, args, 0), Num(m, args, 1)));
}
CValue MathPow(CMachine& m, const CValue&, std::vector<CValue>& args) {
    return CValue::Num(std::pow(Num(m, args, 0), Num(m, args, 1)));
}
// No arguments give -Infinity for max and Infinity for min. The first NaN is returned at once, and
// the arguments after it are not converted.
CValue MathMinMax(CMachine& m, std::vector<CValue>& args, bool bMax) {
    double r = bMax ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    for (const CValue& v : args) {
        const double f = m.ToNumber(v);
        if (std::isnan(f)) return CValue::Num(f);
        r = bMax ? std::max(r, f) : std::min(r, f);
    }
    return CValue::Num(r);
}
CValue MathMax(CMachine& m, const CValue&, std::vector<CValue>& args) { return MathMinMax(m, args, true); }
CValue MathMin(CMachine& m, const CValue&, std::vector<CValue>& args) { return MathMinMax(m, args, false); }
// The value from Random is divided by 2 to the 32nd.
CValue MathRandom(CMachine& m, const CValue&, std::vector<CValue>&) { return CValue::Num(m.Random() / 4294967296.0); }

// ---- global functions ----

CValue IsNaN(CMachine& m, const CValue&, std::vector<CValue>& args) { return CValue::Bool(std::isnan(Num(m, args, 0))); }
// NaN and both infinities give false, and so does a missing argument, read as NaN.
CValue IsFinite(CMachine& m, const CValue&, std::vector<CValue>& args) {
    return CValue::Bool(std::isfinite(Num(m, args, 0)));
}

// Maps digits and letters of either case to 0 through 35; any other character gives 99, which is
// above every radix and so ends a digit loop.
int Digit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 99;
}

// parseInt as the reference player reads it, quirks included: "0x" only at the very start
// (a sign before it gives NaN, and it is dropped whatever the radix), "0" followed by octal
// digits alone is octal, a radix outside 2 to 36 gives NaN, and no argument gives undefined.
CValue ParseInt(CMachine& m, const CValue&, std::vector<CValue>& args) {
    if (args.empty()) return CValue();
    const double nan = std::nan("");
    int radix = 0;
    if (args.size() > 1) {
        // Any second argument, once converted, must lie from 2 to 36, or the result is NaN.
        radix = ToInt32(m.ToNumber(args[1]));
        if (radix < 2 || radix > 36) return CValue::Num(nan);
    }
    const std::string s = m.ToString(args[0]);
    const bool bSign = !s.empty() && (s[0] == '+' || s[0] == '-');
    const size_t nZero = bSign ? 1 : 0;
    // A leading zero is looked for after an optional sign.
    const bool bZero = nZero < s.size() && s[nZero] == '0';
    const bool bHex = bZero && nZero + 1 < s.size() && (s[nZero + 1] == 'x' || s[nZero + 1] == 'X');
    size_t i = 0;
    bool bIgnoreSign = false;
    if (bHex && bSign) {
        // Only radixes 34 to 36 count 'x' (digit 33) as a digit. With those, "-0x10" is read whole
        // as a positive number; with any smaller or absent radix it is NaN.
        if (radix < 34) return CValue::Num(nan);
        bIgnoreSign = true;
    } else if (bHex) {
        // The prefix is skipped whatever the radix: "0x1A" gives 26 with no radix, and 1 with
        // radix 10.
        radix = radix ? radix : 16;
        i = 2;
    } else if (bZero && radix == 0 && std::all_of(s.begin() + 1, s.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        radix = 8;
    } else if (radix == 0) {
        radix = 10;
    }
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    bool bNegative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) bNegative = s[i++] == '-' && !bIgnoreSign;
    double f = 0;
    bool bAny = false;
    for (; i < s.size() && Digit(s[i]) < radix; ++i, bAny = true) f = f * radix + Digit(s[i]);
    // No digit read, as in "abc" or a lone "-", gives NaN.
    if (!bAny) return CValue::Num(nan);
    return CValue::Num(bNegative ? -f : f);
}

CValue ParseFloat(CMachine& m, const CValue&, std::vector<CValue>& args) {
    // As with parseInt, no argument gives undefined rather than NaN.
    if (args.empty()) return CValue();
    return CValue::Num(ParseDecimal(m.ToString(args[0]), false));
}

CValue Escape(CMachine& m, const CValue&, std::vector<CValue>& args) {
    const std::string s = m.ToString(Arg(args, 0));
    std::string out;
    // Letters and digits are kept; every other byte becomes % and two uppercase hexadecimal
    // digits, so a space becomes "%20".
    for (unsigned char c : s) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            out += char(c);
        } else {
            // Holds "%", two digits and the terminating zero.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    // The output can be three times the input's length; it goes through m.Clamp before becoming a
    // value.
    return CValue::Str(m.Clamp(std::move(out)));
}

// "%XX" gives the byte, "+" a space; a "%" without two hexadecimal digits is dropped with the
// character that broke it.
CValue Unescape(CMachine& m, const CValue&, std::vector<CValue>& args) {
    const std::string s = m.ToString(Arg(args, 0));
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] != '%') {
            out += s[i];
        } else if (i + 1 < s.size() && Digit(s[i + 1]) < 16) {
            // For example, "%41" gives "A". "%4G" drops all three characters, "%4" at the end
            // drops both, and "%G1" drops "%G" and keeps "1".
            if (i + 2 < s.size() && Digit(s[i + 2]) < 16) out += char(Digit(s[i + 1]) * 16 + Digit(s[i + 2]));
            i += 2;
        } else {
            i += 1;
        }
    }
    return CValue::Str(std::move(out));
}

// The player this machine stands for, as getVersion, $version and System.capabilities give it.
const char* const PLAYER_VERSION = "WIN 8,0,22,0";

// getVersion returns the same string as $version and System.capabilities.version.
CValue GetVersion(CMachine&, const CValue&, std::vector<CValue>&) { return CValue::Str(PLAYER_VERSION); }

// getTimer returns whole milliseconds from the machine's timer, rounded down.
CValue GetTimer(CMachine& m, const CValue&, std::vector<CValue>&) { return CValue::Num(std::floor(m.TimerMs())); }

// setInterval(function, ms, args...) or setInterval(object, "method", ms, args...); setTimeout
// alike, once.
CValue AddTimer(CMachine& m, std::vector<CValue>& args, bool bOnce) {
    const CValue& first = Arg(args, 0);
    if (!first.IsObject()) return CValue();
    uint32_t nId = 0;
    // Only a Function object takes the function form; any other object, an array included, is
    // taken as the object whose method is called.
    if (first.p->eKind == EObject::Function) {
        std::vector<CValue> rest(args.size() > 2 ? args.begin() + 2 : args.end(), args.end());
        m.AddInterval(nullptr, first, std::string(), m.ToNumber(Arg(args, 1)), std::move(rest), nId, bOnce);
    } else {
        std::vector<CValue> rest(args.size() > 3 ? args.begin() + 3 : args.end(), args.end());
        m.AddInterval(first.p, CValue(), m.ToString(Arg(args, 1)), m.ToNumber(Arg(args, 2)), std::move(rest), nId, bOnce);
    }
    // An id of zero means no timer was added, and undefined is returned.
    return nId ? CValue::Num(nId) : CValue();
}
CValue SetInterval(CMachine& m, const CValue&, std::vector<CValue>& args) { return AddTimer(m, args, false); }
CValue SetTimeout(CMachine& m, const CValue&, std::vector<CValue>& args) { return AddTimer(m, args, true); }

CValue ClearInterval(CMachine& m, const CValue&, std::vector<CValue>& args) {
    const double f = m.ToNumber(Arg(args, 0));
    // Only ids from 1 below 2 to the 32nd reach the machine; a fraction is truncated, so 3.7
    // clears 3. clearTimeout shares this function, as both kinds of timer come from AddInterval.
    if (f >= 1 && f < 4294967296.0) m.ClearInterval(uint32_t(f));
    return CValue();
}

// ---- Error ----

CValue ErrorCtor(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    // Called without new, a fresh object with the Error prototype is made. A message is set only
    // when one is given and is not undefined; otherwise the prototype's "Error" shows through.
    CObject* p = m.IsConstructing() ? self.p : m.New(EObject::Object, m.m_pErrorProto);
    if (!args.empty() && !args[0].IsUndefined()) m.SetMember(CValue::Obj(p), "message", args[0]);
    return CValue::Obj(p);
}

CValue ErrorToString(CMachine& m, const CValue& self, std::vector<CValue>&) {
    // Only the message is shown; name plays no part.
    return CValue::Str(m.ToString(m.GetMember(self, "message")));
}

// ---- MovieClip ----

IClip* SelfClip(CMachine& m, const CValue& self) { return self.IsObject() ? m.ClipOf(self.p) : nullptr; }

CValue ClipPlay(CMachine& m, const CValue& self, std::vector<CValue>&) {
    if (IClip* p = SelfClip(m, self)) p->ActionPlay();
    return CValue();
}
CValue ClipStop(CMachine& m, const CValue& self, std::vector<CValue>&) {
    if (IClip* p = SelfClip(m, self)) p->ActionStop();
    return CValue();
}
CValue ClipGotoAndPlay(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    // SelfClip may give no clip here, and GotoValue receives it as it is.
    m.GotoValue(SelfClip(m, self), Arg(args, 0), true);
    return CValue();
}
CValue ClipGotoAndStop(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    m.GotoValue(SelfClip(m, self), Arg(args, 0), false);
    return CValue();
}
CValue ClipStep(CMachine& m, const CValue& self, int nDelta) {
    if (IClip* p = SelfClip(m, self)) {
        // The step is charged to the goto budget before it runs, and only when there is a clip.
        m.ChargeGoto();
        p->ActionStep(nDelta);
    }
    return CValue();
}
CValue ClipNextFrame(CMachine& m, const CValue& self, std::vector<CValue>&) { return ClipStep(m, self, 1); }
CValue ClipPrevFrame(CMachine& m, const CValue& self, std::vector<CValue>&) { return ClipStep(m, self, -1); }
// The whole movie is loaded before it plays.
CValue ClipBytes(CMachine& m, const CValue& self, std::vector<CValue>&) {
    IClip* p = SelfClip(m, self);
    return p ? CValue::Num(p->BytesTotal()) : CValue();
}

CValue ScreenWidth(CMachine& m, const CValue&, std::vector<CValue>&) { return CValue::Num(m.Host().ScreenWidth()); }
CValue ScreenHeight(CMachine& m, const CValue&, std::vector<CValue>&) { return CValue::Num(m.Host().ScreenHeight()); }

CValue ClipDuplicate(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    IClip* p = SelfClip(m, self);
    const double depth = m.ToNumber(Arg(args, 1));
    // A missing clip or a non-finite depth gives undefined. The depth is held within plus or minus
    // 1e9 so that it fits the 32-bit depth, so 5e12 becomes 1e9.
    if (!p || !std::isfinite(depth)) return CValue();
    IClip* pCopy = p->DuplicateClip(m.ToString(Arg(args, 0)), int32_t(std::max(-1e9, std::min(1e9, depth))));
    const CValue copy = CValue::Obj(m.ClipObject(pCopy));
    // The init object is applied to the copy before ConstructClip runs for it.
    ApplyInitObject(m, copy, Arg(args, 2));
    if (pCopy) m.ConstructClip(*pCopy);
    return copy;
}

CValue ClipRemove(CMachine& m, const CValue& self, std::vector<CValue>&) {
    if (IClip* p = SelfClip(m, self)) p->RemoveClip();
    return CValue();
}

CValue ClipDepth(CMachine& m, const CValue& self, std::vector<CValue>&) {
    IClip* p = SelfClip(m, self);
    return p ? CValue::Num(p->Depth()) : CValue();
}

}  // namespace

// The prototypes come first, so every object made after them has one. The Object prototype has no
// prototype of its own, which ends every chain. The classes in their own files are installed last,
// once the global object and all the prototypes exist.
void InstallBuiltins(CMachine& m) {
    CHeap& heap = m.Heap();
    // The prototypes first, so that every object made after has its __proto__.
    m.m_pObjectProto = heap.New(EObject::Object, nullptr);
    m.m_pFunctionProto = heap.New(EObject::Object, m.m_pObjectProto);
    m.m_pGlobal = m.New(EObject::Object, m.m_pObjectProto);
    m.m_pArrayProto = m.New(EObject::Object, m.m_pObjectProto);
    m.m_pStringProto = m.New(EObject::Object, m.m_pObjectProto);
    m.m_pNumberProto = m.New(EObject::Object, m.m_pObjectProto);
    m.m_pBooleanProto = m.New(EObject::Object, m.m_pObjectProto);
    m.m_pDateProto = m.New(EObject::Object, m.m_pObjectProto);
    m.m_pErrorProto = m.New(EObject::Object, m.m_pObjectProto);
    m.m_pClipProto = m.New(EObject::Object, m.m_pObjectProto);
    CObject* g = m.m_pGlobal;

    // DefineClass ties each constructor to its prototype and returns the constructor object.
    // Function and MovieClip reuse ObjectCtor.
    DefineClass(m, "Object", ObjectCtor, m.m_pObjectProto);
    static const CNativeW kObject[] = {
        {"toString", ObjectToString}, {"valueOf", ObjectValueOf}, {"hasOwnProperty", HasOwnProperty},
        {"isPropertyEnumerable", IsPropertyEnumerable}, {"isPrototypeOf", IsPrototypeOf}, {"addProperty", AddProperty},
        {"watch", Watch}, {"unwatch", Unwatch},
    };
    DefineNatives(m, m.m_pObjectProto, kObject);
    DefineClass(m, "Function", ObjectCtor, m.m_pFunctionProto);
    static const CNativeW kFunction[] = {{"call", FunctionCall}, {"apply", FunctionApply}, {"toString", FunctionToString}};
    DefineNatives(m, m.m_pFunctionProto, kFunction);
    DefineClass(m, "Boolean", BooleanCtor, m.m_pBooleanProto);
    static const CNativeW kBoolean[] = {{"toString", BooleanToString}, {"valueOf", BooleanValueOf}};
    DefineNatives(m, m.m_pBooleanProto, kBoolean);
    CObject* number = DefineClass(m, "Number", NumberCtor, m.m_pNumberProto);
    static const CNativeW kNumber[] = {{"toString", NumberToStringMethod}, {"valueOf", NumberValueOf}};
    DefineNatives(m, m.m_pNumberProto, kNumber);
    // The Number and Math constants are hidden, undeletable and read-only.
    const uint8_t CONSTANT = PROP_DONT_ENUM | PROP_DONT_DELETE | PROP_READ_ONLY;
    m.Define(number, "MAX_VALUE", CValue::Num(std::numeric_limits<double>::max()), CONSTANT);
    // MIN_VALUE is the smallest positive subnormal double, not the smallest normal one.
    m.Define(number, "MIN_VALUE", CValue::Num(std::numeric_limits<double>::denorm_min()), CONSTANT);
    m.Define(number, "NaN", CValue::Num(std::nan("")), CONSTANT);
    m.Define(number, "POSITIVE_INFINITY", CValue::Num(std::numeric_limits<double>::infinity()), CONSTANT);
    m.Define(number, "NEGATIVE_INFINITY", CValue::Num(-std::numeric_limits<double>::infinity()), CONSTANT);
    // The global NaN and Infinity get Define's default flags, unlike the Number constants.
    m.Define(g, "NaN", CValue::Num(std::nan("")));
    m.Define(g, "Infinity", CValue::Num(std::numeric_limits<double>::infinity()));

    CObject* math = m.New(EObject::Object, m.m_pObjectProto);
    m.Define(g, "Math", CValue::Obj(math));
    static const CNativeW kMath[] = {
        {"abs", Math1<std::fabs>}, {"acos", Math1<std::acos>}, {"asin", Math1<std::asin>}, {"atan", Math1<std::atan>},
        {"ceil", Math1<std::ceil>}, {"cos", Math1<std::cos>}, {"exp", Math1<std::exp>}, {"floor", Math1<std::floor>},
        {"log", Math1<std::log>}, {"round", Math1<Round>}, {"sin", Math1<std::sin>}, {"sqrt", Math1<std::sqrt>},
        {"tan", Math1<std::tan>}, {"atan2", MathAtan2}, {"pow", MathPow}, {"max", MathMax}, {"min", MathMin},
        {"random", MathRandom},
    };
    DefineNatives(m, math, kMath);
    static const struct {
        const char* name;
        double f;
    } kConstants[] = {{"E", 2.718281828459045}, {"LN10", 2.302585092994046}, {"LN2", 0.6931471805599453},
                      {"LOG10E", 0.4342944819032518}, {"LOG2E", 1.4426950408889634}, {"PI", 3.141592653589793},
                      {"SQRT1_2", 0.7071067811865476}, {"SQRT2", 1.4142135623730951}};
    // Each Math constant is the double nearest the usual mathematical value.
    for (const auto& c : kConstants) m.Define(math, c.name, CValue::Num(c.f), CONSTANT);

    static const CNativeW kGlobals[] = {
        {"isNaN", IsNaN}, {"isFinite", IsFinite}, {"parseInt", ParseInt}, {"parseFloat", ParseFloat},
        {"escape", Escape}, {"unescape", Unescape}, {"getTimer", GetTimer}, {"setInterval", SetInterval},
        {"clearInterval", ClearInterval}, {"ASSetPropFlags", SetPropFlags}, {"setTimeout", SetTimeout},
        {"clearTimeout", ClearInterval}, {"getVersion", GetVersion},
    };
    DefineNatives(m, g, kGlobals);

    DefineClass(m, "Error", ErrorCtor, m.m_pErrorProto);
    // Both name and message start as "Error" on the prototype, so an Error made without a message
    // shows "Error".
    m.Define(m.m_pErrorProto, "name", CValue::Str("Error"));
    m.Define(m.m_pErrorProto, "message", CValue::Str("Error"));
    m.DefineNative(m.m_pErrorProto, "toString", ErrorToString);

    DefineClass(m, "MovieClip", ObjectCtor, m.m_pClipProto);
    static const CNativeW kClip[] = {
        {"play", ClipPlay}, {"stop", ClipStop}, {"gotoAndPlay", ClipGotoAndPlay}, {"gotoAndStop", ClipGotoAndStop},
        {"nextFrame", ClipNextFrame}, {"prevFrame", ClipPrevFrame}, {"getBytesLoaded", ClipBytes},
        {"getBytesTotal", ClipBytes}, {"duplicateMovieClip", ClipDuplicate}, {"removeMovieClip", ClipRemove},
        {"getDepth", ClipDepth},
    };
    DefineNatives(m, m.m_pClipProto, kClip);
    // Buttons and button clips show the hand under the pointer unless a movie turns it off.
    m.Define(m.m_pClipProto, "useHandCursor", CValue::Bool(true));

    CObject* system = m.New(EObject::Object, m.m_pObjectProto);
    CObject* caps = m.New(EObject::Object, m.m_pObjectProto);
    m.Define(g, "System", CValue::Obj(system));
    m.Define(system, "capabilities", CValue::Obj(caps));
    m.Define(g, "$version", CValue::Str(PLAYER_VERSION));
    // What the Flash control of a German Windows reported to a saver.
    static const struct {
        const char* name;
        const char* text;
    } kCapText[] = {{"version", PLAYER_VERSION}, {"os", "Windows XP"}, {"language", "de"}, {"playerType", "ActiveX"},
                    {"manufacturer", "Macromedia Windows"}, {"screenColor", "color"}};
    // The capability values are fixed and defined with no flags.
    for (const auto& c : kCapText) m.Define(caps, c.name, CValue::Str(c.text), 0);
    static const struct {
        const char* name;
        bool b;
    } kCapFlags[] = {{"hasAudio", true}, {"hasMP3", true}, {"hasAudioEncoder", true}, {"hasEmbeddedVideo", true},
                     {"hasPrinting", true}, {"hasStreamingAudio", true}, {"hasAccessibility", true}, {"isDebugger", false},
                     {"localFileReadDisable", false}, {"avHardwareDisable", false}};
    for (const auto& c : kCapFlags) m.Define(caps, c.name, CValue::Bool(c.b), 0);
    m.Define(caps, "screenDPI", CValue::Num(72), 0);
    m.Define(caps, "pixelAspectRatio", CValue::Num(1), 0);
    // The screen resolution uses getters, so each read asks the host for its current screen size.
    DefineGetter(m, caps, "screenResolutionX", ScreenWidth);
    DefineGetter(m, caps, "screenResolutionY", ScreenHeight);

    CObject* broadcaster = m.New(EObject::Object, m.m_pObjectProto);
    // AsBroadcaster is defined before the Install calls below, so any of them that calls
    // MakeBroadcaster finds its methods.
    m.Define(g, "AsBroadcaster", CValue::Obj(broadcaster));
    static const CNativeW kBroadcaster[] = {{"initialize", BroadcasterInitialize}, {"addListener", AddListener},
                                            {"removeListener", RemoveListener}, {"broadcastMessage", BroadcastMessage}};
    DefineNatives(m, broadcaster, kBroadcaster);

    InstallInput(m);
    InstallArray(m);
    InstallString(m);
    InstallDate(m);
    InstallDrawing(m);
    InstallClip(m);
    InstallSound(m);
    InstallText(m);
}

}  // namespace player::script
