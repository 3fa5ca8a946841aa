// String: the constructor, fromCharCode and the methods of String.prototype. From SWF 6 they
// count characters of the UTF-8 text; before, bytes.
#include <cmath>

#include "player/script/Builtins.h"
#include "player/script/Text.h"

namespace player::script {

namespace {

using CChars = std::vector<uint32_t>;

// The reserve is enough because no character takes less than one byte. From SWF 6 each Utf8Next
// call moves i past one character, which the loop needs in order to end. Before SWF 6 each byte is
// a character, so a two-byte UTF-8 "é" counts as two.
CChars Decode(CMachine& m, const std::string& s) {
    // Every character becomes four bytes made, and is charged as such: a method that decodes a
    // long string to read one character of it costs what it does.
    m.ChargeWork(s.size() * sizeof(uint32_t));
    CChars out;
    out.reserve(s.size());
    if (m.Version() >= 6)
        for (size_t i = 0; i < s.size();) out.push_back(Utf8Next(s, i));
    else
        for (unsigned char c : s) out.push_back(c);
    return out;
}

// Encodes the half-open range [a, b) and stops at the end of c, so a b past the length is harmless
// and a >= b gives an empty string. Before SWF 6 only the low byte of each code is kept.
std::string Encode(const CMachine& m, const CChars& c, size_t a, size_t b) {
    std::string s;
    for (size_t i = a; i < b && i < c.size(); ++i) s += m.Version() >= 6 ? Utf8Encode(c[i]) : std::string(1, char(c[i]));
    return s;
}

// A String wrapper gives its stored primitive directly. Any other value goes through ToString, so
// the methods also work when called on numbers or other objects.
std::string SelfString(CMachine& m, const CValue& self) {
    if (self.IsObject() && self.p->eKind == EObject::String) return self.p->primitive.s;
    return m.ToString(self);
}

// An integer argument; NaN and missing as fallback.
double Int(CMachine& m, const std::vector<CValue>& args, size_t i, double fallback) {
    // Only a missing or undefined argument takes the fallback. NaN, such as from "abc", gives 0,
    // and other values truncate toward zero: -1.7 gives -1, and Infinity stays Infinity for Bound
    // to clamp.
    if (i >= args.size() || args[i].IsUndefined()) return fallback;
    const double f = m.ToNumber(args[i]);
    return std::isnan(f) ? 0 : std::trunc(f);
}

// Clamps into [0, n]. With n = 5: -3 gives 0, 9 or Infinity gives 5, and 2 gives 2.
size_t Bound(double f, size_t n) { return f < 0 ? 0 : f > double(n) ? n : size_t(f); }

// Called as a function, it returns the primitive string, empty with no argument. With new, it
// turns self into a String wrapper that holds that primitive.
CValue StringCtor(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    const CValue v = CValue::Str(args.empty() ? std::string() : m.ToString(args[0]));
    if (!m.IsConstructing()) return v;
    self.p->eKind = EObject::String;
    self.p->primitive = v;
    return self;
}

// Each code goes through ToInt32 and is masked to 21 bits from SWF 6, or to 8 bits before. Before
// SWF 6, 321 becomes 65, "A".
CValue FromCharCode(CMachine& m, const CValue&, std::vector<CValue>& args) {
    CChars c;
    for (const CValue& v : args) c.push_back(uint32_t(ToInt32(m.ToNumber(v))) & (m.Version() >= 6 ? 0x1FFFFF : 0xFF));
    return CValue::Str(m.Clamp(Encode(m, c, 0, c.size())));
}

CValue ToStringMethod(CMachine& m, const CValue& self, std::vector<CValue>&) { return CValue::Str(SelfString(m, self)); }

CValue CharAt(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    const CChars c = Decode(m, SelfString(m, self));
    const double i = Int(m, args, 0, 0);
    // A negative index or one at or past the length gives the empty string. A missing index reads
    // character 0.
    return CValue::Str(i >= 0 && i < double(c.size()) ? Encode(m, c, size_t(i), size_t(i) + 1) : std::string());
}

CValue CharCodeAt(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    const CChars c = Decode(m, SelfString(m, self));
    const double i = Int(m, args, 0, 0);
    // Out of range gives NaN rather than an empty value.
    return CValue::Num(i >= 0 && i < double(c.size()) ? double(c[size_t(i)]) : std::nan(""));
}

CValue Concat(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    // Works on the encoded bytes without decoding, since joining needs no character positions.
    std::string s = SelfString(m, self);
    for (const CValue& v : args) s += m.ToString(v);
    return CValue::Str(m.Clamp(std::move(s)));
}

size_t Find(const CChars& hay, const CChars& needle, size_t from, bool bLast) {
    // A needle longer than the haystack can never match. An empty needle matches at from in a
    // forward search, as long as from <= last.
    if (needle.size() > hay.size()) return std::string::npos;
    const size_t last = hay.size() - needle.size();
    if (!bLast) {
        // A from past last skips the loop and gives npos.
        for (size_t i = from; i <= last; ++i)
            if (std::equal(needle.begin(), needle.end(), hay.begin() + std::ptrdiff_t(i))) return i;
    } else {
        // Starts at min(from, last) and counts down through 0. The +1 with i-- > 0 tests index 0
        // without the unsigned index wrapping. With a haystack of 5, a needle of 2 and from = 10,
        // it tries 3, 2, 1, 0.
        for (size_t i = std::min(from, last) + 1; i-- > 0;)
            if (std::equal(needle.begin(), needle.end(), hay.begin() + std::ptrdiff_t(i))) return i;
    }
    return std::string::npos;
}

CValue IndexOf(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    const CChars s = Decode(m, SelfString(m, self)), needle = Decode(m, m.ToString(Arg(args, 0)));
    // The start is clamped by Bound, so a negative start searches from 0.
    const size_t i = Find(s, needle, Bound(Int(m, args, 1, 0), s.size()), false);
    return CValue::Num(i == std::string::npos ? -1 : double(i));
}

CValue LastIndexOf(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    const CChars s = Decode(m, SelfString(m, self)), needle = Decode(m, m.ToString(Arg(args, 0)));
    // The default start is the length, so the search covers the whole string.
    const double from = Int(m, args, 1, double(s.size()));
    // A negative start finds nothing at all, instead of being clamped to 0 as indexOf's is.
    if (from < 0) return CValue::Num(-1);
    const size_t i = Find(s, needle, Bound(from, s.size()), true);
    return CValue::Num(i == std::string::npos ? -1 : double(i));
}

CValue Slice(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    const CChars s = Decode(m, SelfString(m, self));
    const double n = double(s.size());
    double a = Int(m, args, 0, 0), b = Int(m, args, 1, n);
    // Negative ends count from the end: "hello".slice(-3) has a = 2 and gives "llo". A value still
    // negative after adding is clamped to 0 by Bound.
    if (a < 0) a += n;
    if (b < 0) b += n;
    const size_t x = Bound(a, s.size()), y = Bound(b, s.size());
    return CValue::Str(x < y ? Encode(m, s, x, y) : std::string());
}

CValue Substring(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    const CChars s = Decode(m, SelfString(m, self));
    size_t a = Bound(Int(m, args, 0, 0), s.size()), b = Bound(Int(m, args, 1, double(s.size())), s.size());
    // Negatives clamp to 0 and reversed ends swap, so "hello".substring(4, 1) gives "ell".
    if (a > b) std::swap(a, b);
    return CValue::Str(Encode(m, s, a, b));
}

CValue Substr(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    const CChars s = Decode(m, SelfString(m, self));
    double a = Int(m, args, 0, 0);
    // A negative start counts from the end, but never below 0. "hello".substr(-3, 2) starts at 2
    // and gives "ll".
    if (a < 0) a = std::max(0.0, a + double(s.size()));
    const size_t x = Bound(a, s.size());
    const double count = Int(m, args, 1, double(s.size()));
    if (count <= 0) return CValue::Str("");
    // The count is clamped to what remains after x, so a long count stops at the end.
    return CValue::Str(Encode(m, s, x, x + Bound(count, s.size() - x)));
}

CValue Split(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    const CChars s = Decode(m, SelfString(m, self));
    std::vector<CValue> parts;
    // A limit of 0 or less gives an empty array. Without a limit, only MAX_ARRAY_LENGTH bounds the
    // count.
    const double limit = Int(m, args, 1, double(MAX_ARRAY_LENGTH));
    if (Arg(args, 0).IsUndefined()) {
        // With no separator, the result is the whole string as a single element.
        parts.push_back(CValue::Str(Encode(m, s, 0, s.size())));
    } else {
        const CChars sep = Decode(m, m.ToString(args[0]));
        if (sep.empty()) {
            // An empty separator splits into single characters, up to the limit.
            for (size_t i = 0; i < s.size() && double(parts.size()) < limit; ++i) parts.push_back(CValue::Str(Encode(m, s, i, i + 1)));
        } else {
            size_t i = 0;
            while (double(parts.size()) < limit) {
                const size_t j = Find(s, sep, i, false);
                // The pieces between separators are kept, empty ones included: "a,b," gives "a",
                // "b", "". An empty string gives one empty piece.
                parts.push_back(CValue::Str(Encode(m, s, i, j == std::string::npos ? s.size() : j)));
                if (j == std::string::npos) break;
                i = j + sep.size();
            }
        }
    }
    // A limit above MAX_ARRAY_LENGTH can let more parts through. Then the machine is aborted
    // instead of an array being made.
    if (parts.size() > MAX_ARRAY_LENGTH) m.Abort();
    return CValue::Obj(m.NewArray(std::move(parts)));
}

CValue ChangeCase(CMachine& m, const CValue& self, bool bUpper) {
    CChars s = Decode(m, SelfString(m, self));
    for (uint32_t& c : s) {
        // Only ASCII letters and the Latin-1 letter range shift by 0x20, leaving out the two
        // non-letters in that range. 0xFF has no partner here and stays as it is, as do all other
        // codes.
        if (bUpper && ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))) c -= 0x20;
        else if (!bUpper && ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))) c += 0x20;
    }
    return CValue::Str(Encode(m, s, 0, s.size()));
}
CValue ToUpperCase(CMachine& m, const CValue& self, std::vector<CValue>&) { return ChangeCase(m, self, true); }
CValue ToLowerCase(CMachine& m, const CValue& self, std::vector<CValue>&) { return ChangeCase(m, self, false); }

}  // namespace

void InstallString(CMachine& m) {
    // fromCharCode goes on the constructor itself. toString and valueOf share one function, and
    // every method goes on the shared String prototype.
    CObject* string = DefineClass(m, "String", StringCtor, m.m_pStringProto);
    m.DefineNative(string, "fromCharCode", FromCharCode);
    static const CNativeW kMethods[] = {
        {"toString", ToStringMethod}, {"valueOf", ToStringMethod}, {"charAt", CharAt}, {"charCodeAt", CharCodeAt},
        {"concat", Concat}, {"indexOf", IndexOf}, {"lastIndexOf", LastIndexOf}, {"slice", Slice},
        {"substring", Substring}, {"substr", Substr}, {"split", Split}, {"toUpperCase", ToUpperCase},
        {"toLowerCase", ToLowerCase},
    };
    DefineNatives(m, m.m_pStringProto, kMethods);
}

}  // namespace player::script
