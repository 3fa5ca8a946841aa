// Text fields from scripts: the TextField object's properties and methods, TextFormat, and
// MovieClip.createTextField.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "player/core/HtmlText.h"
#include "player/script/Builtins.h"

namespace player::script {

namespace {

// Names of members compare without regard to ASCII case.
bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20) || (unsigned((a[i] | 0x20) - 'a') > 25u && a[i] != b[i])) return false;
    return true;
}

// Tells SetFieldMember how to convert an assigned value before the field gets it.
enum class EKind : uint8_t { Number, Boolean, String, AutoSize };

// Maps each script name to the field property it reads or writes. PropertyIndex returns a position
// in this table, and that position picks both e and eKind.
const struct {
    const char* name;
    EFieldProperty e;
    EKind eKind;
} kProperties[] = {
    {"text", EFieldProperty::Text, EKind::String},
    {"htmlText", EFieldProperty::HtmlText, EKind::String},
    {"html", EFieldProperty::Html, EKind::Boolean},
    {"textColor", EFieldProperty::TextColor, EKind::Number},
    {"background", EFieldProperty::Background, EKind::Boolean},
    {"backgroundColor", EFieldProperty::BackgroundColor, EKind::Number},
    {"border", EFieldProperty::Border, EKind::Boolean},
    {"borderColor", EFieldProperty::BorderColor, EKind::Number},
    {"autoSize", EFieldProperty::AutoSize, EKind::AutoSize},
    {"wordWrap", EFieldProperty::WordWrap, EKind::Boolean},
    {"multiline", EFieldProperty::Multiline, EKind::Boolean},
    {"scroll", EFieldProperty::Scroll, EKind::Number},
    {"maxscroll", EFieldProperty::MaxScroll, EKind::Number},
    {"bottomScroll", EFieldProperty::BottomScroll, EKind::Number},
    {"hscroll", EFieldProperty::HScroll, EKind::Number},
    {"maxhscroll", EFieldProperty::MaxHScroll, EKind::Number},
    {"length", EFieldProperty::Length, EKind::Number},
    {"embedFonts", EFieldProperty::EmbedFonts, EKind::Boolean},
    {"selectable", EFieldProperty::Selectable, EKind::Boolean},
    {"type", EFieldProperty::Type, EKind::String},
    {"maxChars", EFieldProperty::MaxChars, EKind::Number},
    {"password", EFieldProperty::Password, EKind::Boolean},
    {"variable", EFieldProperty::Variable, EKind::String},
    {"textWidth", EFieldProperty::TextWidth, EKind::Number},
    {"textHeight", EFieldProperty::TextHeight, EKind::Number},
    {"restrict", EFieldProperty::Restrict, EKind::String},
    {"_x", EFieldProperty::X, EKind::Number},
    {"_y", EFieldProperty::Y, EKind::Number},
    {"_xscale", EFieldProperty::XScale, EKind::Number},
    {"_yscale", EFieldProperty::YScale, EKind::Number},
    {"_rotation", EFieldProperty::Rotation, EKind::Number},
    {"_alpha", EFieldProperty::Alpha, EKind::Number},
    {"_visible", EFieldProperty::Visible, EKind::Boolean},
    {"_width", EFieldProperty::Width, EKind::Number},
    {"_height", EFieldProperty::Height, EKind::Number},
};

// The property of that name: names compare without regard to case before SWF 7, and the
// clip-like ones ("_x") always do.
int PropertyIndex(CMachine& m, const std::string& name) {
    for (size_t i = 0; i < sizeof kProperties / sizeof kProperties[0]; ++i) {
        const char* n = kProperties[i].name;
        // With case sensitivity on, names not starting with "_" must match exactly. Names starting
        // with "_" always fold. A name in no entry gives -1.
        if (m.Heap().CaseSensitive() && n[0] != '_' ? name == n : SameAscii(name, n)) return int(i);
    }
    return -1;
}

// A field object keeps its owner clip's serial in nClip and its field name in primitive.s. A clip
// that no longer exists gives null.
IClip* OwnerOf(CMachine& m, const CObject* p) { return p ? m.Host().FindClip(p->nClip) : nullptr; }

ITextField* FieldOf(CMachine& m, const CObject* p) {
    IClip* pOwner = OwnerOf(m, p);
    // The field is found by name on every call, so a removed field or clip gives null instead of a
    // stale pointer.
    return pOwner ? pOwner->Field(p->primitive.s, m.Heap().CaseSensitive()) : nullptr;
}

ITextField* SelfField(CMachine& m, const CValue& self) {
    return self.IsObject() && self.p->eKind == EObject::TextField ? FieldOf(m, self.p) : nullptr;
}

// ---- TextFormat ----

const char* const kAlignNames[] = {"left", "right", "center", "justify"};

// The spec a TextFormat object gives: null and undefined values leave a property unset.
CFormatSpec SpecOf(CMachine& m, const CValue& format) {
    CFormatSpec s;
    if (!format.IsObject()) return s;
    // A nullish value returns undefined, so the caller's IsUndefined test skips the property. Any
    // other value sets its bit in nSet.
    auto get = [&](const char* name, uint32_t bit) {
        CValue v = m.GetMember(format, name);
        if (v.IsNullish()) return CValue();
        s.nSet |= bit;
        return v;
    };
    CValue v;
    if (!(v = get("font", CFormatSpec::FONT)).IsUndefined()) s.strFont = m.ToString(v);
    if (!(v = get("size", CFormatSpec::SIZE)).IsUndefined()) s.fSize = m.ToNumber(v);
    // Kept to 24 bits: 0x1FF0000 becomes 0xFF0000.
    if (!(v = get("color", CFormatSpec::COLOR)).IsUndefined()) s.nColor = uint32_t(ToInt32(m.ToNumber(v))) & 0xFFFFFF;
    if (!(v = get("bold", CFormatSpec::BOLD)).IsUndefined()) s.bBold = m.ToBoolean(v);
    if (!(v = get("italic", CFormatSpec::ITALIC)).IsUndefined()) s.bItalic = m.ToBoolean(v);
    if (!(v = get("underline", CFormatSpec::UNDERLINE)).IsUndefined()) s.bUnderline = m.ToBoolean(v);
    if (!(v = get("leftMargin", CFormatSpec::LEFT_MARGIN)).IsUndefined()) s.fLeftMargin = m.ToNumber(v);
    if (!(v = get("rightMargin", CFormatSpec::RIGHT_MARGIN)).IsUndefined()) s.fRightMargin = m.ToNumber(v);
    if (!(v = get("indent", CFormatSpec::INDENT)).IsUndefined()) s.fIndent = m.ToNumber(v);
    if (!(v = get("leading", CFormatSpec::LEADING)).IsUndefined()) s.fLeading = m.ToNumber(v);
    if (!(v = get("url", CFormatSpec::URL)).IsUndefined()) s.strUrl = m.ToString(v);
    if (!(v = get("target", CFormatSpec::TARGET)).IsUndefined()) s.strTarget = m.ToString(v);
    if (!(v = get("blockIndent", CFormatSpec::BLOCK_INDENT)).IsUndefined()) s.fBlockIndent = m.ToNumber(v);
    if (!(v = get("letterSpacing", CFormatSpec::LETTER_SPACING)).IsUndefined()) s.fLetterSpacing = m.ToNumber(v);
    if (!(v = get("kerning", CFormatSpec::KERNING)).IsUndefined()) s.bKerning = m.ToBoolean(v);
    if (!(v = get("bullet", CFormatSpec::BULLET)).IsUndefined()) s.bBullet = m.ToBoolean(v);
    // The bit stays set even when the value is not an array, so the property counts as set with no
    // stops. At most 64 stops are read.
    if (!(v = get("tabStops", CFormatSpec::TAB_STOPS)).IsUndefined()) {
        // An array of positions; anything else sets none.
        if (v.IsObject() && v.p->eKind == EObject::Array)
            for (size_t i = 0; i < v.p->elements.size() && i < 64; ++i) s.tabStops.push_back(m.ToNumber(v.p->elements[i]));
    }
    if (!(v = get("align", CFormatSpec::ALIGN)).IsUndefined()) {
        const std::string a = m.ToString(v);
        // The bit is set again only when the text equals one of the four lowercase names exactly,
        // so "CENTER" leaves align unset. The matching position becomes nAlign.
        s.nSet &= ~CFormatSpec::ALIGN;
        for (uint8_t i = 0; i < 4; ++i) {
            if (a == kAlignNames[i]) {
                s.nAlign = i;
                s.nSet |= CFormatSpec::ALIGN;
            }
        }
    }
    return s;
}

// The properties of a TextFormat object, null where spec leaves them unset.
void SetFormatObject(CMachine& m, CObject* p, const CFormatSpec& s) {
    auto put = [&](const char* name, uint32_t bit, CValue v) {
        m.SetMember(CValue::Obj(p), name, (s.nSet & bit) ? std::move(v) : CValue::Null());
    };
    put("font", CFormatSpec::FONT, CValue::Str(s.strFont));
    put("size", CFormatSpec::SIZE, CValue::Num(s.fSize));
    put("color", CFormatSpec::COLOR, CValue::Num(s.nColor));
    put("bold", CFormatSpec::BOLD, CValue::Bool(s.bBold));
    put("italic", CFormatSpec::ITALIC, CValue::Bool(s.bItalic));
    put("underline", CFormatSpec::UNDERLINE, CValue::Bool(s.bUnderline));
    put("url", CFormatSpec::URL, CValue::Str(s.strUrl));
    put("target", CFormatSpec::TARGET, CValue::Str(s.strTarget));
    // Masking with 3 keeps the index inside kAlignNames whatever nAlign holds.
    put("align", CFormatSpec::ALIGN, CValue::Str(kAlignNames[s.nAlign & 3]));
    put("leftMargin", CFormatSpec::LEFT_MARGIN, CValue::Num(s.fLeftMargin));
    put("rightMargin", CFormatSpec::RIGHT_MARGIN, CValue::Num(s.fRightMargin));
    put("indent", CFormatSpec::INDENT, CValue::Num(s.fIndent));
    put("leading", CFormatSpec::LEADING, CValue::Num(s.fLeading));
    put("blockIndent", CFormatSpec::BLOCK_INDENT, CValue::Num(s.fBlockIndent));
    put("letterSpacing", CFormatSpec::LETTER_SPACING, CValue::Num(s.fLetterSpacing));
    put("kerning", CFormatSpec::KERNING, CValue::Bool(s.bKerning));
    put("bullet", CFormatSpec::BULLET, CValue::Bool(s.bBullet));
    std::vector<CValue> stops;
    for (double f : s.tabStops) stops.push_back(CValue::Num(f));
    // The array is made only when the bit is set. Otherwise put stores null anyway.
    put("tabStops", CFormatSpec::TAB_STOPS, (s.nSet & CFormatSpec::TAB_STOPS) ? CValue::Obj(m.NewArray(std::move(stops))) : CValue());
}

CValue NewFormatObject(CMachine& m, const CFormatSpec& s) {
    // The TextFormat prototype is looked up at call time, so returned objects get its members. If
    // the global no longer holds an object, the Object prototype is used.
    const CValue ctor = m.GetMember(CValue::Obj(m.m_pGlobal), "TextFormat");
    CObject* proto = ctor.IsObject() ? m.GetMember(ctor, "prototype").p : nullptr;
    CObject* p = m.New(EObject::Object, proto ? proto : m.m_pObjectProto);
    SetFormatObject(m, p, s);
    return CValue::Obj(p);
}

// new TextFormat(font, size, color, bold, italic, underline, url, target, align, leftMargin,
// rightMargin, indent, leading): what is not given is null.
CValue TextFormatCtor(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    CObject* p = SelfObject(self);
    // Does nothing unless called with new. TextField is also defined with this constructor.
    if (!p || !m.IsConstructing()) return CValue();
    static const char* const kNames[] = {"font", "size", "color", "bold", "italic", "underline", "url",
                                         "target", "align", "leftMargin", "rightMargin", "indent", "leading"};
    // The thirteen positional names take their arguments in order. A missing or undefined argument
    // becomes null.
    for (size_t i = 0; i < sizeof kNames / sizeof kNames[0]; ++i)
        m.SetMember(self, kNames[i], i < args.size() && !args[i].IsUndefined() ? args[i] : CValue::Null());
    // These five have no constructor argument and always start as null.
    for (const char* name : {"blockIndent", "letterSpacing", "kerning", "bullet", "tabStops"}) m.SetMember(self, name, CValue::Null());
    return self;
}

// ---- TextField methods ----

int32_t Index(CMachine& m, const CValue& v) {
    const double f = m.ToNumber(v);
    // Truncates and clamps to [-1, 2e9]. NaN and infinities give -1. 3.9 gives 3, and -5 gives -1.
    return std::isfinite(f) ? int32_t(std::max(-1.0, std::min(2e9, std::trunc(f)))) : -1;
}

// getTextFormat(), getTextFormat(index), getTextFormat(begin, end).
CValue GetTextFormat(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    ITextField* p = SelfField(m, self);
    if (!p) return CValue();
    // With no index given, both ends stay -1, and that is what the field gets.
    int32_t nBegin = -1, nEnd = -1;
    if (!args.empty() && !args[0].IsUndefined()) {
        nBegin = std::max(0, Index(m, args[0]));
        // One index i asks for [i, i + 1): getTextFormat(3) gives 3 and 4. The begin is never
        // below 0, but an explicit end can be -1.
        nEnd = args.size() > 1 && !args[1].IsUndefined() ? Index(m, args[1]) : nBegin + 1;
    }
    const CFormatSpec spec = p->GetFormat(nBegin, nEnd);
    return NewFormatObject(m, spec);
}

// setTextFormat(format), setTextFormat(index, format), setTextFormat(begin, end, format).
CValue SetTextFormat(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    // The format is always the last argument. If it is not an object, nothing changes.
    if (args.empty() || !args.back().IsObject()) return CValue();
    // SpecOf reads members through GetMember before the field is looked up. The lookup then sees
    // the field as it is after anything those reads ran.
    const CFormatSpec spec = SpecOf(m, args.back());
    int32_t nBegin = -1, nEnd = -1;
    // With two arguments, the first is a single index. With three or more, the first two are begin
    // and end, and the format is the last.
    if (args.size() >= 2) {
        nBegin = std::max(0, Index(m, args[0]));
        nEnd = args.size() >= 3 ? Index(m, args[1]) : nBegin + 1;
    }
    if (ITextField* p = SelfField(m, self)) p->SetFormat(nBegin, nEnd, spec);
    return CValue();
}

CValue GetNewTextFormat(CMachine& m, const CValue& self, std::vector<CValue>&) {
    ITextField* p = SelfField(m, self);
    return p ? NewFormatObject(m, p->GetNewFormat()) : CValue();
}

CValue SetNewTextFormat(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    // A non-object argument leaves the new-text format as it was.
    if (!Arg(args, 0).IsObject()) return CValue();
    const CFormatSpec spec = SpecOf(m, args[0]);
    if (ITextField* p = SelfField(m, self)) p->SetNewFormat(spec);
    return CValue();
}

CValue FieldDepth(CMachine& m, const CValue& self, std::vector<CValue>&) {
    ITextField* p = SelfField(m, self);
    // Undefined when the field is gone.
    return p ? CValue::Num(p->Depth()) : CValue();
}

// replaceSel(text): the focused field's selection becomes text, in the new text format.
CValue ReplaceSel(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    // The text is converted before the field is looked up, so a conversion that removes the field
    // leaves nothing to write to.
    const std::string text = m.ToString(Arg(args, 0));
    if (ITextField* p = SelfField(m, self)) p->ReplaceSel(text);
    return CValue();
}

CValue RemoveTextField(CMachine& m, const CValue& self, std::vector<CValue>&) {
    if (ITextField* p = SelfField(m, self)) p->Remove();
    return CValue();
}

// createTextField(name, depth, x, y, width, height): the new field, from SWF 8 on.
CValue CreateTextField(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    IClip* pClip = self.IsObject() ? m.ClipOf(self.p) : nullptr;
    // Needs a clip as self and all six arguments.
    if (!pClip || args.size() < 6) return CValue();
    double v[5];
    for (size_t i = 0; i < 5; ++i) {
        v[i] = m.ToNumber(args[i + 1]);
        // Any non-finite depth, position or size creates nothing.
        if (!std::isfinite(v[i])) return CValue();
    }
    const std::string name = m.ToString(args[0]);
    // The depth is clamped to ±1e9 before the cast, so the int32_t conversion stays in range.
    if (!pClip->CreateField(name, int32_t(std::max(-1e9, std::min(1e9, v[0]))), v[1], v[2], v[3], v[4])) return CValue();
    // Before SWF 8 a created field still returns undefined. From SWF 8 the new field is read back
    // by its name.
    if (m.Version() < 8) return CValue();
    return m.GetMember(self, name);
}

// ---- Selection ----

// The field that has the keyboard.
ITextField* FocusedField(CMachine& m) {
    std::string name;
    IClip* pOwner = m.Host().FocusedField(name);
    // The host fills in the field name and returns its owner. The name is matched
    // case-sensitively.
    return pOwner ? pOwner->Field(name, true) : nullptr;
}

template <int N>
CValue SelectionIndex(CMachine& m, const CValue&, std::vector<CValue>&) {
    // N picks begin (0), end (1) or caret (2). Each stays -1 when no field has focus.
    int32_t n[3] = {-1, -1, -1};
    if (ITextField* p = FocusedField(m)) p->GetSelection(n[0], n[1], n[2]);
    return CValue::Num(n[N]);
}

CValue SetSelection(CMachine& m, const CValue&, std::vector<CValue>& args) {
    if (ITextField* p = FocusedField(m)) p->SetSelection(Index(m, Arg(args, 0)), Index(m, Arg(args, 1)));
    return CValue();
}

// ---- TextField.StyleSheet: styles by selector, each an object of CSS properties by the names
// scripts give them (fontSize for font-size), kept in the sheet's hidden _css object ----

// "font-size" as scripts name it: "fontSize"; and back.
std::string ScriptCssName(const std::string& css) {
    std::string out;
    for (size_t i = 0; i < css.size(); ++i) {
        // A hyphen followed by a character is dropped, and that character is uppercased:
        // "font-size" gives "fontSize". A trailing hyphen is kept.
        if (css[i] == '-' && i + 1 < css.size()) out.push_back(char(std::toupper(static_cast<unsigned char>(css[++i]))));
        else out.push_back(css[i]);
    }
    return out;
}

std::string CssName(const std::string& name) {
    std::string out;
    // Each ASCII capital becomes a hyphen and its lowercase form: "marginTop" gives "margin-top".
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') {
            out.push_back('-');
            c = char(c | 0x20);
        }
        out.push_back(c);
    }
    return out;
}

// Lowercases ASCII only. Selectors stored through setStyle and getStyle go through this, so "P"
// and "p" name the same style.
std::string LowerName(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c | 0x20);
    return s;
}

CObject* Styles(CMachine& m, const CValue& self) {
    if (!self.IsObject()) return nullptr;
    // The _css object is made on first use, and any non-object found there is replaced. Null is
    // returned only for a self that is not an object.
    CProperty* prop = m.Heap().FindOwn(self.p, "_css");
    if (prop && prop->value.IsObject()) return prop->value.p;
    CObject* p = m.New(EObject::Object, m.m_pObjectProto);
    m.Define(self.p, "_css", CValue::Obj(p));
    return p;
}

// A copy of a style object's enumerable properties.
CObject* CopyStyle(CMachine& m, CObject* pFrom) {
    CObject* p = m.New(EObject::Object, m.m_pObjectProto);
    // The property list is copied first, so anything SetMember runs cannot change the list being
    // walked. The copy is shallow: object values are shared, not cloned.
    const std::vector<CProperty> props = pFrom->props;
    for (const CProperty& prop : props)
        if (!(prop.nFlags & PROP_DONT_ENUM) && !prop.pGetter) m.SetMember(CValue::Obj(p), prop.strName, prop.value);
    return p;
}

CValue StyleSheetCtor(CMachine& m, const CValue& self, std::vector<CValue>&) {
    // Called without new, it makes no _css.
    if (m.IsConstructing()) Styles(m, self);
    return CValue();
}

CValue SetStyle(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    CObject* css = Styles(m, self);
    if (!css) return CValue();
    const std::string name = LowerName(m.ToString(Arg(args, 0)));
    const CValue& style = Arg(args, 1);
    // A non-object style removes the selector.
    if (!style.IsObject()) m.Heap().RemoveOwn(css, name);
    else m.SetMember(CValue::Obj(css), name, CValue::Obj(CopyStyle(m, style.p)));
    return CValue();
}

CValue GetStyle(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    CObject* css = Styles(m, self);
    CProperty* prop = css ? m.Heap().FindOwn(css, LowerName(m.ToString(Arg(args, 0)))) : nullptr;
    // Returns a copy, so editing the result leaves the sheet as it was. Null when the selector has
    // no style.
    return prop && prop->value.IsObject() ? CValue::Obj(CopyStyle(m, prop->value.p)) : CValue::Null();
}

CValue GetStyleNames(CMachine& m, const CValue& self, std::vector<CValue>&) {
    std::vector<CValue> names;
    // Lists every own property of _css in stored order, with no enumerability filter.
    if (CObject* css = Styles(m, self))
        for (const CProperty& prop : css->props) names.push_back(CValue::Str(prop.strName));
    return CValue::Obj(m.NewArray(std::move(names)));
}

CValue ClearStyles(CMachine& m, const CValue& self, std::vector<CValue>&) {
    // Replaces _css with a fresh empty object and leaves the old one untouched.
    if (self.IsObject()) m.Define(self.p, "_css", CValue::Obj(m.New(EObject::Object, m.m_pObjectProto)));
    return CValue();
}

// parseCSS(text): the rules it reads become styles, added to those there; false, with
// nothing added, when the text does not read.
CValue ParseCssText(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    std::vector<CCssRule> rules;
    CObject* css = Styles(m, self);
    // A failed parse returns false before any rule is applied.
    if (!css || !ParseCss(m.ToString(Arg(args, 0)), rules)) return CValue::Bool(false);
    for (const CCssRule& rule : rules) {
        CObject* style = m.New(EObject::Object, m.m_pObjectProto);
        for (const auto& [name, value] : rule.declarations) m.SetMember(CValue::Obj(style), ScriptCssName(name), CValue::Str(value));
        // Each rule's values are stored as strings under their script names. The selector is used
        // as the parser gives it, without LowerName. A selector already present is replaced.
        m.SetMember(CValue::Obj(css), rule.strSelector, CValue::Obj(style));
    }
    return CValue::Bool(true);
}

// The style sheet as CSS text, for the field that takes it.
std::string CssText(CMachine& m, const CValue& sheet) {
    CObject* css = Styles(m, sheet);
    std::string out;
    if (!css) return out;
    auto clean = [](std::string s) {
        // Strips ";", "{" and "}", so no name or value can end a declaration or block early:
        // "red;}" becomes "red".
        s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ';' || c == '{' || c == '}'; }), s.end());
        return s;
    };
    // Iterates copies of the lists, since ToString on a value may run scripts that change these
    // objects.
    const std::vector<CProperty> styles = css->props;
    for (const CProperty& style : styles) {
        // Entries that are not objects produce no rule.
        if (!style.value.IsObject()) continue;
        out += clean(style.strName) + "{";
        const std::vector<CProperty> props = style.value.p->props;
        for (const CProperty& prop : props)
            if (!(prop.nFlags & PROP_DONT_ENUM) && !prop.pGetter)
                out += clean(CssName(prop.strName)) + ":" + clean(m.ToString(prop.value)) + ";";
        out += "}";
    }
    return out;
}

}  // namespace

CValue FocusTarget(CMachine& m, const CValue& target) {
    // Only strings are taken as paths. Any other target is returned unchanged.
    if (target.eType != EValue::String) return target;
    // A dot path from the main timeline ("_root." or "_level0." first) may name a field.
    const std::string path = target.s;
    CValue v = CValue::Obj(m.ClipObject(m.Host().Root()));
    // Each dot-separated segment is read through GetMember, starting from the root clip object,
    // and the walk stops once a value is not an object. For "a.b", i goes 0, 2, 4, and the walk
    // ends after "b".
    for (size_t i = 0; i <= path.size() && v.IsObject();) {
        size_t j = path.find('.', i);
        if (j == std::string::npos) j = path.size();
        const std::string part = path.substr(i, j - i);
        if (!(i == 0 && (SameAscii(part, "_root") || SameAscii(part, "_level0")))) v = m.GetMember(v, part);
        i = j + 1;
    }
    if (v.IsObject() && v.p->eKind == EObject::TextField) return v;
    // When the path does not end at a text field, it is resolved as a clip path. Undefined results
    // when nothing is found.
    IClip* pClip = m.ResolveClipPath(m.Host().Root(), path);
    return pClip ? CValue::Obj(m.ClipObject(pClip)) : CValue();
}

bool FieldMember(CMachine& m, CObject* pField, const std::string& name, CValue& out) {
    const int n = PropertyIndex(m, name);
    const bool bName = SameAscii(name, "_name"), bParent = SameAscii(name, "_parent");
    // Returns false, with out untouched, for names that are not field members or when the field is
    // gone.
    if (n < 0 && !bName && !bParent) return false;
    ITextField* p = FieldOf(m, pField);
    if (!p) return false;
    // _name is the field's own name, and _parent is its owner clip's object.
    if (bName) out = pField->primitive;
    else if (bParent) out = CValue::Obj(m.ClipObject(OwnerOf(m, pField)));
    else out = p->Get(kProperties[n].e);
    return true;
}

bool SetFieldMember(CMachine& m, CObject* pField, const std::string& name, const CValue& v) {
    if (m.Heap().CaseSensitive() ? name == "styleSheet" : SameAscii(name, "styleSheet")) {
        // The field reads its HTML with the sheet's styles as they are now; the object is
        // kept on the field as well, for scripts to read back.
        const bool bHas = v.IsObject();
        // The CSS text is taken now, so later changes to the sheet reach the field only when it is
        // assigned again. A non-object clears the sheet.
        const std::string css = bHas ? CssText(m, v) : std::string();
        if (ITextField* p = FieldOf(m, pField)) p->SetStyleSheet(bHas, css);
        // Returns false even after applying the sheet.
        return false;
    }
    const int n = PropertyIndex(m, name);
    // An unknown name, or a field that is gone, is left to the caller by returning false.
    if (n < 0 || !FieldOf(m, pField)) return false;
    const EFieldProperty e = kProperties[n].e;
    CValue value;
    switch (kProperties[n].eKind) {
    case EKind::Number: value = CValue::Num(m.ToNumber(v)); break;
    case EKind::Boolean: value = CValue::Bool(m.ToBoolean(v)); break;
    case EKind::String:
        // A nullish restrict becomes null and a nullish variable becomes "". Any other value goes
        // through ToString.
        if (v.IsNullish() && e == EFieldProperty::Restrict) value = CValue::Null();
        else value = CValue::Str(v.IsNullish() && e == EFieldProperty::Variable ? "" : m.ToString(v));
        break;
    case EKind::AutoSize:
        // true sizes from the left, false not at all.
        value = CValue::Str(v.eType == EValue::Boolean ? (v.b ? "left" : "none") : m.ToString(v));
        break;
    }
    // The conversions may have run scripts: the field is looked up again.
    ITextField* p = FieldOf(m, pField);
    // If the field vanished during conversion, the assignment still counts as handled.
    if (!p) return true;
    p->Set(e, value);
    // A field's variable follows its text.
    if (e == EFieldProperty::Text || e == EFieldProperty::HtmlText) {
        // Text and HtmlText are both String kinds, so value.s holds the converted text passed to
        // the variable.
        const CValue variable = p->Get(EFieldProperty::Variable);
        if (variable.IsString())
            if (IClip* pOwner = OwnerOf(m, pField)) m.SetVariableText(*pOwner, variable.s, value.s);
    }
    return true;
}

void InstallText(CMachine& m) {
    m.m_pFieldProto = m.New(EObject::Object, m.m_pObjectProto);
    // Must come before the StyleSheet lookup below, which reads the TextField class back from the
    // global.
    DefineClass(m, "TextField", TextFormatCtor, m.m_pFieldProto);
    static const CNativeW kField[] = {
        {"getTextFormat", GetTextFormat}, {"setTextFormat", SetTextFormat},
        {"getNewTextFormat", GetNewTextFormat}, {"setNewTextFormat", SetNewTextFormat},
        {"getDepth", FieldDepth}, {"removeTextField", RemoveTextField}, {"replaceSel", ReplaceSel},
    };
    DefineNatives(m, m.m_pFieldProto, kField);
    // Each field keeps its own listeners (see CMachine::FieldObject).
    const CValue broadcaster = m.GetMember(CValue::Obj(m.m_pGlobal), "AsBroadcaster");
    // The functions are taken from the global AsBroadcaster, so it must be installed before this.
    for (const char* name : {"addListener", "removeListener"})
        m.Define(m.m_pFieldProto, name, m.GetMember(broadcaster, name));
    DefineClass(m, "TextFormat", TextFormatCtor, m.New(EObject::Object, m.m_pObjectProto));
    CObject* sheetProto = m.New(EObject::Object, m.m_pObjectProto);
    const CValue fieldClass = m.GetMember(CValue::Obj(m.m_pGlobal), "TextField");
    // StyleSheet is attached as a member of the TextField class, with its own prototype.
    if (fieldClass.IsObject()) m.Define(fieldClass.p, "StyleSheet", CValue::Obj(m.NewNative(StyleSheetCtor, sheetProto)));
    static const CNativeW kStyleSheet[] = {
        {"setStyle", SetStyle}, {"getStyle", GetStyle}, {"getStyleNames", GetStyleNames},
        {"clear", ClearStyles}, {"parseCSS", ParseCssText},
    };
    DefineNatives(m, sheetProto, kStyleSheet);
    m.DefineNative(m.m_pClipProto, "createTextField", CreateTextField);
    // Selection (made with the input objects) also tells where a field's text is selected.
    const CValue selection = m.GetMember(CValue::Obj(m.m_pGlobal), "Selection");
    // Selection must already exist. Otherwise these methods are not added.
    if (selection.IsObject()) {
        static const CNativeW kSelection[] = {
            {"getBeginIndex", SelectionIndex<0>}, {"getEndIndex", SelectionIndex<1>},
            {"getCaretIndex", SelectionIndex<2>}, {"setSelection", SetSelection},
        };
        DefineNatives(m, selection.p, kSelection);
    }
}

}  // namespace player::script
