/*
 * Turns the field markup subset into plain text with one format per character, turns CSS into
 * selector rules, and writes a field back as markup. ParseHtml reads the markup once, reading each
 * tag with ReadTag and keeping a stack of levels, each holding the format its tag opened.
 * ApplyTag, and ApplyStyle with the rules FindRule finds when a style sheet is given, shape each
 * new level, and every text character is stored with the top level's format. SetHtmlText runs
 * ParseHtml from the field's new format and, when bStyleSheet is set, with the rules already in
 * field.styles, then rebuilds the field's text and format indices. ToHtml goes the other way: it
 * splits the text at '\r', then splits each paragraph into font stretches and each stretch into
 * runs of equal format.
 */
#include "player/core/HtmlText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace player {

namespace {

// Tags nest no deeper than this; deeper ones format as their parent.
constexpr size_t MAX_NESTING = 64;
// The markup a styled field keeps to read again when its style sheet changes.
constexpr size_t MAX_HTML_SOURCE = 1u << 20;
// At most this many images are kept from one markup; later <img> tags are dropped.
constexpr size_t MAX_IMAGES = 64;

// ASCII only: setting bit 0x20 turns 'A' (0x41) into 'a' (0x61), and any other code point passes
// unchanged.
char32_t Lower(char32_t c) { return c >= 'A' && c <= 'Z' ? c | 0x20 : c; }

bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Ends a tag or attribute name at the first character outside letters, digits, '-' and '_'.
bool IsNameChar(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Each code point of 0x80 or above becomes '?', so "é" gives "?".
std::string Ascii(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) out.push_back(c < 0x80 ? char(c) : '?');
    return out;
}

// Takes the name between '&' and ';': "#65" and "#x41" both give 'A'. It returns 0 for an unknown
// name, a bad digit, a value past 0x10FFFF, "#x" with no digits, or "#0"; the caller treats 0 as
// no entity and writes the text as it stands.
char32_t NamedEntity(const std::u32string& name) {
    static const struct {
        const char32_t* name;
        char32_t c;
    } kNamed[] = {{U"lt", '<'}, {U"gt", '>'}, {U"amp", '&'}, {U"quot", '"'}, {U"apos", '\''}, {U"nbsp", 0xA0}};
    if (name.size() > 1 && name[0] == '#') {
        const bool bHex = name[1] == 'x' || name[1] == 'X';
        uint32_t v = 0;
        for (size_t i = bHex ? 2 : 1; i < name.size(); ++i) {
            const char32_t d = Lower(name[i]);
            const uint32_t digit = d >= '0' && d <= '9' ? d - '0' : bHex && d >= 'a' && d <= 'f' ? d - 'a' + 10 : 99;
            if (digit >= (bHex ? 16u : 10u)) return 0;
            v = v * (bHex ? 16 : 10) + digit;
            // The check runs after each digit, so v never exceeds 0x10FFFF * 16 + 15, which fits
            // in 32 bits.
            if (v > 0x10FFFF) return 0;
        }
        return (bHex ? name.size() > 2 : true) ? v : 0;
    }
    for (const auto& e : kNamed)
        if (name == e.name) return e.c;
    return 0;
}

// One tag: its lower-case name ("/p" for a closing one) and attributes.
struct CTag {
    std::u32string name;
    std::vector<std::pair<std::u32string, std::u32string>> attributes;
    // Returns the first attribute of that key. Keys were lowered when read, so callers pass
    // lower-case keys.
    const std::u32string* Find(const char32_t* key) const {
        for (const auto& [k, v] : attributes)
            if (k == key) return &v;
        return nullptr;
    }
};

// Reads the tag between '<' at i and its '>'; returns the index of the '>'. npos when the tag
// does not end.
size_t ReadTag(const std::u32string& s, size_t i, CTag& tag) {
    // A leading '/' is kept in the name, so "</P>" is named "/p". "< p>" gets an empty name, and
    // ParseHtml skips it.
    size_t k = i + 1;
    if (k < s.size() && s[k] == '/') tag.name.push_back(s[k++]);
    while (k < s.size() && IsNameChar(s[k])) tag.name.push_back(Lower(s[k++]));
    // Skipping spaces and slashes here lets "<br/>" read as br.
    while (k < s.size() && s[k] != '>') {
        if (IsSpace(s[k]) || s[k] == '/') {
            ++k;
            continue;
        }
        std::u32string key, value;
        while (k < s.size() && IsNameChar(s[k])) key.push_back(Lower(s[k++]));
        // A character that can start no name, such as a stray quote, is stepped over so the loop
        // always advances.
        if (key.empty()) {
            ++k;
            continue;
        }
        while (k < s.size() && IsSpace(s[k])) ++k;
        if (k < s.size() && s[k] == '=') {
            ++k;
            while (k < s.size() && IsSpace(s[k])) ++k;
            // A quoted value may hold '>'. An unclosed quote runs to the end of the markup, so the
            // tag does not end and npos is returned.
            if (k < s.size() && (s[k] == '"' || s[k] == '\'')) {
                const char32_t q = s[k++];
                while (k < s.size() && s[k] != q) value.push_back(s[k++]);
                if (k < s.size()) ++k;
            } else {
                while (k < s.size() && !IsSpace(s[k]) && s[k] != '>') value.push_back(s[k++]);
            }
        }
        // Only the first 16 attributes are kept; the rest are still read past.
        if (tag.attributes.size() < 16) tag.attributes.emplace_back(std::move(key), std::move(value));
    }
    return k < s.size() ? k : std::u32string::npos;
}

// strtod reads the leading number, so "12px" gives 12 and "+2" gives 2. Text with no number, "inf"
// and "nan" are refused.
bool ParseNumber(const std::u32string& v, double& out) {
    std::string a = Ascii(v);
    char* end = nullptr;
    out = std::strtod(a.c_str(), &end);
    return end != a.c_str() && std::isfinite(out);
}

// Needs six hex digits after an optional '#' and ignores anything after them, so "#FF8000" gives
// 255, 128, 0. "#F80" fails and leaves out as it was. Alpha is always kept.
bool ParseColor(const std::u32string& v, CColor& out) {
    size_t i = !v.empty() && v[0] == '#' ? 1 : 0;
    if (v.size() < i + 6) return false;
    uint32_t rgb = 0;
    for (size_t k = i; k < i + 6; ++k) {
        const char32_t d = Lower(v[k]);
        if (!((d >= '0' && d <= '9') || (d >= 'a' && d <= 'f'))) return false;
        rgb = rgb * 16 + uint32_t(d <= '9' ? d - '0' : d - 'a' + 10);
    }
    out = {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), out.a};
    return true;
}

float Clamp(double f, double lo, double hi) { return float(f < lo ? lo : f > hi ? hi : f); }

// The format a tag gives the text it encloses.
void ApplyTag(const CTag& tag, CTextFormat& f) {
    const std::u32string& n = tag.name;
    double v = 0;
    if (n == U"b") f.bBold = true;
    else if (n == U"i") f.bItalic = true;
    else if (n == U"u") f.bUnderline = true;
    else if (n == U"font") {
        if (const std::u32string* face = tag.Find(U"face")) {
            // A list of faces: the first names the font.
            const std::u32string first = face->substr(0, face->find(','));
            if (!first.empty()) f.strFont = Ascii(first);
        }
        if (const std::u32string* size = tag.Find(U"size"); size && ParseNumber(*size, v)) {
            // "+2" and "-2" change the size by that much.
            const bool bRelative = !size->empty() && ((*size)[0] == '+' || (*size)[0] == '-');
            f.fSize = Clamp(bRelative ? f.fSize + v : v, 0, 1000);
        }
        // A colour that does not parse leaves the inherited one.
        if (const std::u32string* color = tag.Find(U"color")) ParseColor(*color, f.color);
        if (const std::u32string* p = tag.Find(U"letterspacing"); p && ParseNumber(*p, v)) f.fLetterSpacing = Clamp(v, -100, 1000);
        // Any nonzero number turns kerning on.
        if (const std::u32string* p = tag.Find(U"kerning"); p && ParseNumber(*p, v)) f.bKerning = v != 0;
    } else if (n == U"li") {
        f.bBullet = true;
    } else if (n == U"a") {
        if (const std::u32string* href = tag.Find(U"href")) f.strUrl = Ascii(*href);
        if (const std::u32string* target = tag.Find(U"target")) f.strTarget = Ascii(*target);
    } else if (n == U"p") {
        if (const std::u32string* align = tag.Find(U"align")) {
            std::u32string a;
            for (char32_t c : *align) a.push_back(Lower(c));
            // Any unknown value means left (0); the numbers match the order of ToHtml's kAlign.
            f.nAlign = a == U"right" ? 1 : a == U"center" ? 2 : a == U"justify" ? 3 : 0;
        }
    } else if (n == U"textformat") {
        if (const std::u32string* p = tag.Find(U"leftmargin"); p && ParseNumber(*p, v)) f.fLeftMargin = Clamp(v, 0, 720);
        if (const std::u32string* p = tag.Find(U"rightmargin"); p && ParseNumber(*p, v)) f.fRightMargin = Clamp(v, 0, 720);
        if (const std::u32string* p = tag.Find(U"indent"); p && ParseNumber(*p, v)) f.fIndent = Clamp(v, -720, 720);
        if (const std::u32string* p = tag.Find(U"leading"); p && ParseNumber(*p, v)) f.fLeading = Clamp(v, -360, 720);
        if (const std::u32string* p = tag.Find(U"blockindent"); p && ParseNumber(*p, v)) f.fBlockIndent = Clamp(v, 0, 720);
        if (const std::u32string* p = tag.Find(U"tabstops")) {
            // Positions separated by commas.
            f.tabStops.clear();
            // "10, 20,x" gives 10 and 20, since "x" does not parse. At most 64 stops are kept, and
            // stepping past the last comma ends the loop.
            for (size_t i = 0; i < p->size() && f.tabStops.size() < 64;) {
                size_t j = p->find(',', i);
                if (j == std::u32string::npos) j = p->size();
                if (ParseNumber(p->substr(i, j - i), v)) f.tabStops.push_back(Clamp(v, 0, 1e4));
                i = j + 1;
            }
        }
    }
}

// What a style's display says of its element.
enum class EDisplay : uint8_t { Inline, Block, None };

// Widens each byte on its own, with no UTF-8 decoding; that is enough for digits and hex.
std::u32string Wide(const std::string& s) { return std::u32string(s.begin(), s.end()); }

std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c | 0x20);
    return s;
}

// A style sheet's declarations applied to a format.
void ApplyStyle(const CCssRule& rule, CTextFormat& f, EDisplay& eDisplay) {
    double v = 0;
    for (const auto& [name, raw] : rule.declarations) {
        const std::string value = LowerAscii(raw);
        const std::u32string wide = Wide(raw);
        if (name == "color") {
            ParseColor(wide, f.color);
        } else if (name == "display") {
            if (value == "none") eDisplay = EDisplay::None;
            else if (value == "block") eDisplay = EDisplay::Block;
            else if (value == "inline") eDisplay = EDisplay::Inline;
        } else if (name == "font-family") {
            // The first family, unquoted; the generic ones name the player's own.
            std::string first = raw.substr(0, raw.find(','));
            first.erase(std::remove_if(first.begin(), first.end(), [](char c) { return c == '"' || c == '\''; }), first.end());
            while (!first.empty() && first.back() == ' ') first.pop_back();
            const std::string generic = LowerAscii(first);
            // CSS generic families map to the player's device fonts.
            if (generic == "sans-serif") first = "_sans";
            else if (generic == "serif") first = "_serif";
            else if (generic == "mono" || generic == "monospace") first = "_typewriter";
            if (!first.empty()) f.strFont = first;
        } else if (name == "font-size") {
            if (ParseNumber(wide, v)) f.fSize = Clamp(v, 0, 1000);
        } else if (name == "font-style") {
            // Only the recognised values change the format; any other value leaves it as it was.
            if (value == "italic" || value == "normal") f.bItalic = value == "italic";
        } else if (name == "font-weight") {
            if (value == "bold" || value == "normal") f.bBold = value == "bold";
        } else if (name == "kerning") {
            if (value == "true" || value == "false") f.bKerning = value == "true";
        } else if (name == "letter-spacing") {
            if (ParseNumber(wide, v)) f.fLetterSpacing = Clamp(v, -100, 1000);
        } else if (name == "margin-left") {
            if (ParseNumber(wide, v)) f.fLeftMargin = Clamp(v, 0, 720);
        } else if (name == "margin-right") {
            if (ParseNumber(wide, v)) f.fRightMargin = Clamp(v, 0, 720);
        } else if (name == "text-align") {
            static const char* const kAlign[] = {"left", "right", "center", "justify"};
            // The index i is the same number ApplyTag and ToHtml use for each alignment.
            for (uint8_t i = 0; i < 4; ++i)
                if (value == kAlign[i]) f.nAlign = i;
        } else if (name == "text-decoration") {
            if (value == "underline" || value == "none") f.bUnderline = value == "underline";
        } else if (name == "text-indent") {
            if (ParseNumber(wide, v)) f.fIndent = Clamp(v, -720, 720);
        }
    }
}

// The first rule with exactly this selector wins. ParseCss appends, so an earlier sheet's rule
// shadows a later one with the same selector.
const CCssRule* FindRule(const std::vector<CCssRule>& styles, const std::string& selector) {
    for (const CCssRule& r : styles)
        if (r.strSelector == selector) return &r;
    return nullptr;
}

// <img src="symbol or file" width height align="left|right" hspace vspace>, before the
// character at nAt.
CFieldImage ImageOf(const CTag& tag, size_t nAt) {
    CFieldImage image;
    image.nAt = nAt;
    double v = 0;
    // The name as written, in UTF-8 as scripts' strings are: the rule for files beside the movie
    // decides on a name of other letters than ASCII's as on every other load's.
    if (const std::u32string* p = tag.Find(U"src")) image.strSrc = EncodeText(*p, true);
    if (const std::u32string* p = tag.Find(U"width"); p && ParseNumber(*p, v)) image.fWidth = Clamp(v, 0, 2880);
    if (const std::u32string* p = tag.Find(U"height"); p && ParseNumber(*p, v)) image.fHeight = Clamp(v, 0, 2880);
    if (const std::u32string* p = tag.Find(U"hspace"); p && ParseNumber(*p, v)) image.fHSpace = Clamp(v, 0, 720);
    if (const std::u32string* p = tag.Find(U"vspace"); p && ParseNumber(*p, v)) image.fVSpace = Clamp(v, 0, 720);
    // Any value other than "right" leaves the image on the left.
    if (const std::u32string* p = tag.Find(U"align")) image.bRight = LowerAscii(Ascii(*p)) == "right";
    return image;
}

constexpr size_t MAX_CSS_RULES = 1024, MAX_CSS_DECLARATIONS = 64, MAX_CSS_TOKEN = 256;

// Trims the four whitespace characters from both ends, then cuts what is left to MAX_CSS_TOKEN
// characters.
std::string Trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return s.substr(b, std::min(e - b, MAX_CSS_TOKEN));
}

}  // namespace

// Stops at the first malformed rule. Rules are only appended to out at the end, so a failure
// leaves out untouched.
bool ParseCss(const std::string& css, std::vector<CCssRule>& out) {
    // Comments first: they may stand anywhere.
    std::string text;
    for (size_t i = 0; i < css.size(); ++i) {
        if (css[i] == '/' && i + 1 < css.size() && css[i + 1] == '*') {
            const size_t end = css.find("*/", i + 2);
            // An unclosed comment drops the rest of the CSS, but the text gathered before it is
            // still parsed.
            if (end == std::string::npos) break;
            i = end + 1;
            continue;
        }
        text.push_back(css[i]);
    }
    std::vector<CCssRule> rules;
    for (size_t i = 0; i < text.size();) {
        const size_t open = text.find('{', i);
        if (open == std::string::npos) {
            // Text after the last rule that is not blank makes the whole sheet fail.
            if (!Trimmed(text.substr(i)).empty()) return false;
            break;
        }
        const size_t close = text.find('}', open);
        if (close == std::string::npos) return false;
        std::vector<std::pair<std::string, std::string>> declarations;
        // Declarations past MAX_CSS_DECLARATIONS in one rule are ignored.
        for (size_t k = open + 1; k < close && declarations.size() < MAX_CSS_DECLARATIONS;) {
            size_t end = text.find(';', k);
            // The last declaration may go without ';' and ends at '}'.
            if (end == std::string::npos || end > close) end = close;
            const std::string item = text.substr(k, end - k);
            const size_t colon = item.find(':');
            // Items without a colon are skipped; "color:#f00" gives the name "color" and the value
            // "#f00".
            if (colon != std::string::npos) {
                const std::string name = LowerAscii(Trimmed(item.substr(0, colon)));
                if (!name.empty()) declarations.emplace_back(name, Trimmed(item.substr(colon + 1)));
            }
            k = end + 1;
        }
        // "h1, .note { ... }" gives each selector the declarations.
        const std::string selectors = text.substr(i, open - i);
        // The <= lets the last selector after the final comma be read. Empty selectors, and any
        // past MAX_CSS_RULES, are dropped.
        for (size_t k = 0; k <= selectors.size();) {
            size_t end = selectors.find(',', k);
            if (end == std::string::npos) end = selectors.size();
            const std::string selector = LowerAscii(Trimmed(selectors.substr(k, end - k)));
            if (!selector.empty() && rules.size() < MAX_CSS_RULES) rules.push_back({selector, declarations});
            k = end + 1;
        }
        i = close + 1;
    }
    out.insert(out.end(), rules.begin(), rules.end());
    return true;
}

// One pass over the markup. Text and formats always grow together, one format per character.
void ParseHtml(const std::u32string& s, const CTextFormat& base, std::u32string& text,
               std::vector<CTextFormat>& formats, const std::vector<CCssRule>* pStyles,
               std::vector<CFieldImage>* pImages) {
    // The formats in force, each with the tag that opened it, and whether a style hides
    // what it encloses or makes it a block of its own.
    struct CLevel {
        std::u32string name;
        CTextFormat format;
        bool bHidden = false, bBlock = false;
    };
    // The bottom level holds base. Closing tags never pop it, because their search stops above
    // index 0.
    std::vector<CLevel> stack{{U"", base}};
    bool bParagraphOpen = false;  // a </p> or a new <p> ends the paragraph before more text
    // Text under a hidden level adds neither a character nor a format.
    auto put = [&](char32_t c) {
        if (stack.back().bHidden) return;
        text.push_back(c);
        formats.push_back(stack.back().format);
    };
    auto endParagraph = [&] {
        if (bParagraphOpen) put('\r');
        bParagraphOpen = false;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        const char32_t c = s[i];
        if (c == '<') {
            CTag tag;
            const size_t end = ReadTag(s, i, tag);
            // An unclosed tag ends the parse; the text read before it stays.
            if (end == std::u32string::npos) break;
            i = end;
            if (tag.name == U"img") {
                // Images inside hidden text are dropped.
                if (pImages && pImages->size() < MAX_IMAGES && !stack.back().bHidden) pImages->push_back(ImageOf(tag, text.size()));
                continue;
            }
            // The break is written at once and any pending paragraph end is cleared, so "</p><br>"
            // gives one break, not two.
            if (tag.name == U"br") {
                put('\r');
                bParagraphOpen = false;
            } else if (tag.name == U"p" || tag.name == U"li") {
                endParagraph();
            } else if (tag.name == U"/p" || tag.name == U"/li") {
                // The break is only pending; it is written before the next character or the next
                // <p> or <li>, so closing tags at the end add nothing.
                bParagraphOpen = true;
            }
            if (tag.name.empty() || tag.name == U"br") continue;
            if (tag.name[0] == '/') {
                // Back to the format before the latest tag of that name, if one is open.
                const std::u32string open = tag.name.substr(1);
                // Searches down from the top for the newest level of that name and drops every
                // level above it too. So "<b><i>x</b>y" leaves y neither bold nor italic. A
                // closing tag with no match is ignored.
                for (size_t k = stack.size(); k-- > 1;) {
                    if (stack[k].name == open) {
                        if (stack[k].bBlock) bParagraphOpen = true;
                        stack.resize(k);
                        break;
                    }
                }
                continue;
            }
            // Past MAX_NESTING the tag is ignored and its text keeps the parent's format. Its
            // closing tag may then close an outer level of the same name.
            if (stack.size() >= MAX_NESTING) continue;
            CLevel level{tag.name, stack.back().format, stack.back().bHidden, false};
            ApplyTag(tag, level.format);
            if (pStyles) {
                EDisplay eDisplay = EDisplay::Inline;
                // The tag's own rule goes first and the class rule second, so the class wins where
                // both set the same thing.
                if (const CCssRule* r = FindRule(*pStyles, Ascii(tag.name))) ApplyStyle(*r, level.format, eDisplay);
                if (const std::u32string* cls = tag.Find(U"class"))
                    if (const CCssRule* r = FindRule(*pStyles, "." + LowerAscii(Ascii(*cls)))) ApplyStyle(*r, level.format, eDisplay);
                level.bHidden |= eDisplay == EDisplay::None;
                // p and li already break paragraphs above, so only other elements styled as blocks
                // are marked. Those start on a new line now and mark a pending break when they
                // close.
                level.bBlock = eDisplay == EDisplay::Block && tag.name != U"p" && tag.name != U"li";
                if (level.bBlock) {
                    if (!text.empty() && text.back() != '\r') bParagraphOpen = true;
                    endParagraph();
                }
            }
            stack.push_back(std::move(level));
            continue;
        }
        // The pending paragraph break goes out just before the next visible text, entity or
        // newline.
        if (bParagraphOpen) endParagraph();
        if (c == '&') {
            // Entities are short: the search for their end stops soon.
            const size_t end = s.find(';', i);
            // For "&amp;" the ';' is 4 past the '&'. Without a ';' within 10, or with an unknown
            // name, the '&' is written and the rest reads as text.
            const char32_t e = end != std::u32string::npos && end - i <= 10 ? NamedEntity(s.substr(i + 1, end - i - 1)) : 0;
            if (e) {
                // A line break written as an entity breaks the line as a written one does.
                put(e == '\n' ? U'\r' : e);
                i = end;
            } else {
                put('&');
            }
        } else if (c == '\n' || c == '\r') {
            put('\r');
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            put(c);
        }
    }
}

// The field's text, format table and images are all replaced. The style rules used are those
// already in field.styles, taken only while bStyleSheet is set.
void SetHtmlText(CEditField& field, const std::u32string& html) {
    std::u32string plain;
    std::vector<CTextFormat> formats;
    // Kept to be read again when a style sheet comes or goes.
    field.htmlSource = html.substr(0, MAX_HTML_SOURCE);
    // Cleared first, so the field keeps only the images of this markup.
    field.images.clear();
    ParseHtml(html, field.newFormat, plain, formats, field.bStyleSheet ? &field.styles : nullptr, &field.images);
    // The format table is rebuilt from empty through FormatIndex, one index per character, in step
    // with text.
    field.text.clear();
    field.charFormats.clear();
    field.formats.clear();
    for (size_t i = 0; i < plain.size(); ++i) {
        field.text.push_back(plain[i]);
        field.charFormats.push_back(field.FormatIndex(formats[i]));
    }
}

namespace {

// Widens each byte; used for the ASCII markup written here.
void Append(std::u32string& out, const std::string& s) {
    for (unsigned char c : s) out.push_back(c);
}

// Escapes the five characters that would end a tag, an attribute or an entity, so the output reads
// back through ParseHtml.
void AppendEscaped(std::u32string& out, char32_t c) {
    switch (c) {
    case '<': Append(out, "&lt;"); break;
    case '>': Append(out, "&gt;"); break;
    case '&': Append(out, "&amp;"); break;
    case '"': Append(out, "&quot;"); break;
    case '\'': Append(out, "&apos;"); break;
    default: out.push_back(c);
    }
}

void AppendAttributeText(std::u32string& out, const std::string& s) {
    for (unsigned char c : s) AppendEscaped(out, c);
}

// The fields one <FONT> tag carries. Bold, italic, underline and links may differ inside one
// stretch.
bool SameFont(const CTextFormat& a, const CTextFormat& b) {
    return a.strFont == b.strFont && a.fSize == b.fSize && a.color == b.color && a.fLetterSpacing == b.fLetterSpacing &&
           a.bKerning == b.bKerning;
}

// %g gives at most six significant digits: 12 gives "12", 0.5 gives "0.5".
std::string Number(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", double(f));
    return buf;
}

}  // namespace

std::u32string ToHtml(const CEditField& field) {
    static const char* const kAlign[] = {"LEFT", "RIGHT", "CENTER", "JUSTIFY"};
    std::u32string out;
    const std::u32string& t = field.text;
    // Text ending in '\r' gets a last, empty paragraph, and empty text gets one; both take
    // newFormat.
    for (size_t start = 0;;) {
        size_t end = t.find('\r', start);
        const bool bLast = end == std::u32string::npos;
        if (bLast) end = t.size();
        // An empty paragraph shows the format new text would take.
        const CTextFormat& pf = start < end ? field.FormatAt(start) : field.newFormat;
        // Any paragraph setting away from zero wraps the paragraph in TEXTFORMAT, so fields with
        // default paragraph settings write no TEXTFORMAT.
        const bool bBlock = pf.fLeftMargin != 0 || pf.fRightMargin != 0 || pf.fIndent != 0 || pf.fLeading != 0 ||
                            pf.fBlockIndent != 0 || !pf.tabStops.empty();
        if (bBlock) {
            Append(out, "<TEXTFORMAT");
            if (pf.fLeftMargin != 0) Append(out, " LEFTMARGIN=\"" + Number(pf.fLeftMargin) + "\"");
            if (pf.fRightMargin != 0) Append(out, " RIGHTMARGIN=\"" + Number(pf.fRightMargin) + "\"");
            if (pf.fIndent != 0) Append(out, " INDENT=\"" + Number(pf.fIndent) + "\"");
            if (pf.fBlockIndent != 0) Append(out, " BLOCKINDENT=\"" + Number(pf.fBlockIndent) + "\"");
            if (pf.fLeading != 0) Append(out, " LEADING=\"" + Number(pf.fLeading) + "\"");
            if (!pf.tabStops.empty()) {
                Append(out, " TABSTOPS=\"");
                for (size_t k = 0; k < pf.tabStops.size(); ++k) Append(out, (k ? "," : "") + Number(pf.tabStops[k]));
                Append(out, "\"");
            }
            Append(out, ">");
        }
        // A list item is written as one, without its alignment.
        Append(out, pf.bBullet ? std::string("<LI>") : std::string("<P ALIGN=\"") + kAlign[pf.nAlign & 3] + "\">");
        // A <FONT> for each stretch of one face, size and colour; within it, the links and
        // styles of each run.
        size_t i = start;
        // do-while, so an empty paragraph still writes one empty <FONT> with pf's font, as for i
        // == end f is pf and j stays at i.
        do {
            const CTextFormat& f = i < end ? field.FormatAt(i) : pf;
            size_t j = i;
            while (j < end && SameFont(field.FormatAt(j), f)) ++j;
            char color[8];
            // Six hex digits and the NUL fill the 8-byte buffer.
            std::snprintf(color, sizeof color, "%02X%02X%02X", f.color.r, f.color.g, f.color.b);
            Append(out, "<FONT FACE=\"");
            AppendAttributeText(out, f.strFont);
            Append(out, "\" SIZE=\"" + Number(f.fSize) + "\" COLOR=\"#" + color + "\"");
            if (field.nSwfVersion >= 8)
                Append(out, " LETTERSPACING=\"" + Number(f.fLetterSpacing) + "\" KERNING=\"" + (f.bKerning ? "1" : "0") + "\"");
            Append(out, ">");
            size_t k = i;
            do {
                const CTextFormat& g = k < end ? field.FormatAt(k) : pf;
                size_t n = k;
                while (n < j && field.FormatAt(n) == g) ++n;
                if (!g.strUrl.empty()) {
                    Append(out, "<A HREF=\"");
                    AppendAttributeText(out, g.strUrl);
                    Append(out, "\" TARGET=\"");
                    AppendAttributeText(out, g.strTarget);
                    Append(out, "\">");
                }
                // The style tags open inside the link and close in reverse order, so the tags nest
                // properly.
                if (g.bBold) Append(out, "<B>");
                if (g.bItalic) Append(out, "<I>");
                if (g.bUnderline) Append(out, "<U>");
                for (size_t c = k; c < n; ++c) AppendEscaped(out, t[c]);
                if (g.bUnderline) Append(out, "</U>");
                if (g.bItalic) Append(out, "</I>");
                if (g.bBold) Append(out, "</B>");
                if (!g.strUrl.empty()) Append(out, "</A>");
                k = n;
            } while (k < j);
            Append(out, "</FONT>");
            i = j;
        } while (i < end);
        Append(out, pf.bBullet ? "</LI>" : "</P>");
        if (bBlock) Append(out, "</TEXTFORMAT>");
        if (bLast) break;
        // Steps past the '\r'; the break itself is written only as the paragraph's end.
        start = end + 1;
    }
    return out;
}

}  // namespace player
