// Text fields: the field a DefineEditText tag describes, and its layout into the glyph runs
// that static text draws with, again whenever a script, a variable or typing changes it.
#include "player/core/EditText.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "player/core/HtmlText.h"
#include "player/core/Limits.h"
#include "player/core/SwfReader.h"

namespace player {

namespace {

constexpr int32_t GUTTER = 40;  // twips between a field's bounds and its text

bool SameNameAscii(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x | 0x20);
        if (y >= 'A' && y <= 'Z') y = char(y | 0x20);
        if (x != y) return false;
    }
    return true;
}

bool IsBreak(char32_t c) { return c == '\r' || c == '\n'; }

// The tag's fields, as far as the layout needs them after reading.
struct CTagField {
    uint16_t nFontId = 0;
    std::string initial;
};

bool ReadTag(CSwfReader& r, const CMovie& movie, int nSwfVersion, CEditField& out, CTagField& tag) {
    out.nSwfVersion = nSwfVersion;
    out.rcBounds = r.Rect();
    const uint8_t f1 = r.U8(), f2 = r.U8();
    const bool bHasText = f1 & 0x80, bHasFont = f1 & 0x01;
    out.bWordWrap = f1 & 0x40;
    out.bMultiline = f1 & 0x20;
    out.bPassword = f1 & 0x10;
    out.bInput = !(f1 & 0x08);
    out.bHtml = f2 & 0x02;
    out.bSelectable = !(f2 & 0x10);
    // The format's border flag draws both: a black hairline round a white background.
    out.bBorder = out.bBackground = f2 & 0x08;
    out.eAutoSize = (f2 & 0x40) ? EAutoSize::Left : EAutoSize::None;
    out.bEmbedFonts = f2 & 0x01;
    CTextFormat& fmt = out.newFormat;
    if (bHasFont) tag.nFontId = r.U16();
    if (f2 & 0x80) fmt.strFont = r.String();
    if (bHasFont || (f2 & 0x80)) fmt.fSize = r.U16() / TWIPS_PER_PIXEL;
    if (f1 & 0x04) fmt.color = r.Rgba();
    if (f1 & 0x02) out.nMaxChars = r.U16();
    if (f2 & 0x20) {
        fmt.nAlign = r.U8() & 3;
        fmt.fLeftMargin = r.U16() / TWIPS_PER_PIXEL;
        fmt.fRightMargin = r.U16() / TWIPS_PER_PIXEL;
        fmt.fIndent = r.U16() / TWIPS_PER_PIXEL;
        fmt.fLeading = r.S16() / TWIPS_PER_PIXEL;
    }
    out.strVariable = r.String();
    tag.initial = bHasText ? r.String() : std::string();
    if (!r.Ok()) return false;
    const CCharacter* pChar = movie.Find(tag.nFontId);
    if (pChar && pChar->eKind == ECharacterKind::Font) {
        const CFont& font = *pChar->pFont;
        if (!font.strName.empty()) fmt.strFont = font.strName;
        fmt.bBold = font.bBold;
        fmt.bItalic = font.bItalic;
        // A font with outlines shows them, and one without names a device font, whatever
        // the field says.
        out.bEmbedFonts = font.HasOutlines();
        out.nFontId = tag.nFontId;
    }
    return true;
}

// The text a field starts with: markup read for an HTML field.
void SetInitialText(CEditField& field, const std::string& text) {
    const std::u32string s = DecodeText(text, field.nSwfVersion >= 6);
    if (!field.bHtml) {
        field.SetText(s, field.newFormat);
        return;
    }
    SetHtmlText(field, s);
}

// ---- layout ----

struct CItem {
    uint32_t nGlyph;  // or NO_GLYPH for a character the font lacks
    float fAdvance;   // twips
    bool bSpace;
    uint32_t nFormat;
    const CFont* pFont;
    char32_t c;  // as shown (a password's stars)
};
constexpr uint32_t NO_GLYPH = 0xFFFFFFFFu;

struct CLine {
    size_t nBegin = 0, nEnd = 0;  // items
    float fWidth = 0;             // twips, without trailing spaces
    float fAscent = 0, fDescent = 0, fLeading = 0;
    bool bFirst = true;           // the first line of its paragraph
    float fY = 0;                 // twips from the text's top
    float fInsetLeft = 0, fInsetRight = 0;  // the room images beside it take
};

// What a symbol covers as its first frame shows it, through m.
struct CBox {
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool bEmpty = true;
    void Add(const CRect& rc, const CMatrix& m) {
        for (const CPointF& p : {m.Apply(float(rc.xMin), float(rc.yMin)), m.Apply(float(rc.xMax), float(rc.yMin)),
                                 m.Apply(float(rc.xMin), float(rc.yMax)), m.Apply(float(rc.xMax), float(rc.yMax))}) {
            xMin = bEmpty ? p.x : std::min(xMin, p.x);
            yMin = bEmpty ? p.y : std::min(yMin, p.y);
            xMax = bEmpty ? p.x : std::max(xMax, p.x);
            yMax = bEmpty ? p.y : std::max(yMax, p.y);
            bEmpty = false;
        }
    }
};

void SymbolBounds(const CMovie& movie, const CCharacter& c, const CMatrix& m, CBox& out, int nNesting) {
    if (nNesting >= MAX_SPRITE_NESTING) return;
    switch (c.eKind) {
    case ECharacterKind::Shape: out.Add(c.pShape->rcBounds, m); break;
    case ECharacterKind::Morph: out.Add(c.pMorph->rcStart, m); break;
    case ECharacterKind::Text: out.Add(c.pText->rcBounds, m); break;
    case ECharacterKind::Bitmap:
        out.Add({0, int32_t(c.pBitmap->nWidth * TWIPS_PER_PIXEL), 0, int32_t(c.pBitmap->nHeight * TWIPS_PER_PIXEL)}, m);
        break;
    case ECharacterKind::Sprite:
        if (c.pSprite->frames.empty()) break;
        for (const CFrameCommand& cmd : c.pSprite->frames[0]) {
            const CPlaceCommand& p = cmd.place;
            if (cmd.eKind != CFrameCommand::EKind::Place || !p.bHasCharacter || p.bHasClipDepth) continue;
            if (const CCharacter* pChild = movie.Find(p.nCharacterId))
                SymbolBounds(movie, *pChild, m.Concat(p.matrix), out, nNesting + 1);
        }
        break;
    case ECharacterKind::Font: break;
    }
}

// Where each format's characters come from: a font of the movie, or outlines the platform
// made for this text.
class CFontResolver {
public:
    CFontResolver(const CEditField& field, const CMovie& movie, IDeviceFonts* pFonts, CText& out)
        : m_field(field), m_movie(movie), m_pFonts(pFonts), m_out(out) {}

    // Whether the characters must be named with Want first: only the platform's fonts are
    // made for the characters they show.
    bool WantsCharacters() const { return m_pFonts && !m_field.bEmbedFonts; }

    // The font of each format used, after every character has been named with Want.
    void Want(uint32_t nFormat, char32_t c) {
        if (c > 0xFFFF || IsBreak(c)) return;
        std::vector<uint16_t>*& pCodes = ByFormat(m_codesByFormat, nFormat);
        if (!pCodes) pCodes = &m_codes[Key(m_field.formats[nFormat])];
        pCodes->push_back(uint16_t(c));
    }

    // Looked up once for each format, not for each of its characters.
    const CFont* FontOf(uint32_t nFormat) {
        const CFont*& pKnown = ByFormat(m_fontByFormat, nFormat);
        if (pKnown) return pKnown == &NO_FONT ? nullptr : pKnown;
        const CFont* pFont = FontOfFormat(m_field.formats[nFormat]);
        pKnown = pFont ? pFont : &NO_FONT;
        return pFont;
    }

private:
    // What FontOf found none for, told apart from what it has not looked for yet.
    static const CFont NO_FONT;

    template <typename T>
    static T*& ByFormat(std::vector<T*>& v, uint32_t nFormat) {
        if (nFormat >= v.size()) v.resize(size_t(nFormat) + 1, nullptr);
        return v[nFormat];
    }

    const CFont* FontOfFormat(const CTextFormat& f) {
        if (m_field.bEmbedFonts) return EmbeddedFont(f);
        auto it = m_device.find(Key(f));
        if (it != m_device.end()) return it->second;
        const CFont* pFont = DeviceFont(f);
        m_device.emplace(Key(f), pFont);
        return pFont;
    }

    static std::string Key(const CTextFormat& f) {
        return f.strFont + char('0' + f.bBold) + char('0' + f.bItalic);
    }

    static bool Usable(const CFont& font) { return font.HasOutlines() && !font.advances.empty(); }

    // The movie's font of that name and style; of that name; the field's own.
    const CFont* EmbeddedFont(const CTextFormat& f) const {
        const CFont* pOwn = nullptr;
        if (const CCharacter* p = m_movie.Find(m_field.nFontId); p && p->eKind == ECharacterKind::Font && Usable(*p->pFont)) {
            pOwn = p->pFont.get();
            if (SameNameAscii(pOwn->strName, f.strFont) && pOwn->bBold == f.bBold && pOwn->bItalic == f.bItalic) return pOwn;
        }
        const CFont* pNamed = nullptr;
        uint16_t nNamedId = 0;
        for (const auto& [id, c] : m_movie.dictionary) {
            if (c.eKind != ECharacterKind::Font || !Usable(*c.pFont) || !SameNameAscii(c.pFont->strName, f.strFont)) continue;
            if (c.pFont->bBold == f.bBold && c.pFont->bItalic == f.bItalic) return c.pFont.get();
            // Of several, the first defined, whatever order the dictionary keeps.
            if (!pNamed || id < nNamedId) {
                pNamed = c.pFont.get();
                nNamedId = id;
            }
        }
        return pNamed ? pNamed : pOwn;
    }

    const CFont* DeviceFont(const CTextFormat& f) {
        if (!m_pFonts) return nullptr;
        std::vector<uint16_t>& codes = m_codes[Key(f)];
        std::sort(codes.begin(), codes.end());
        codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
        auto own = std::make_shared<CFont>();
        if (!m_pFonts->Outline(f.strFont, f.bBold, f.bItalic, codes, *own)) return nullptr;
        own->codes = codes;
        m_out.ownFonts.push_back(own);
        return own.get();
    }

    const CEditField& m_field;
    const CMovie& m_movie;
    IDeviceFonts* m_pFonts;
    CText& m_out;
    std::map<std::string, std::vector<uint16_t>> m_codes;
    std::map<std::string, const CFont*> m_device;
    std::vector<std::vector<uint16_t>*> m_codesByFormat;
    std::vector<const CFont*> m_fontByFormat;
};

const CFont CFontResolver::NO_FONT{};

class CLayout {
public:
    CLayout(CEditField& field, const CMovie& movie, IDeviceFonts* pFonts, CText& out, const CFieldMarks& marks)
        : m_field(field), m_movie(movie), m_out(out), m_fonts(field, movie, pFonts, out), m_marks(marks) {}

    void Run() {
        const std::u32string& text = m_field.text;
        const bool bPassword = m_field.bPassword;
        if (m_fonts.WantsCharacters())
            for (size_t i = 0; i < text.size(); ++i) m_fonts.Want(m_field.charFormats[i], bPassword && !IsBreak(text[i]) ? U'*' : text[i]);
        BuildItems();
        MeasureImages();
        BreakLines();
        Measure();
        AutoSize();
        KeepInView();
        Emit();
    }

private:
    const std::unordered_map<uint16_t, uint32_t>& GlyphsOf(const CFont* pFont) {
        auto it = m_glyphs.find(pFont);
        if (it != m_glyphs.end()) return it->second;
        auto& map = m_glyphs[pFont];
        for (size_t i = 0; i < pFont->codes.size() && i < pFont->advances.size(); ++i) map.emplace(pFont->codes[i], uint32_t(i));
        return map;
    }

    void BuildItems() {
        const std::u32string& text = m_field.text;
        m_items.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            const char32_t c = m_field.bPassword && !IsBreak(text[i]) ? U'*' : text[i];
            const uint32_t nFormat = m_field.charFormats[i];
            const CTextFormat& f = m_field.formats[nFormat];
            const float fSize = f.fSize * TWIPS_PER_PIXEL;
            const CFont* pFont = m_fonts.FontOf(nFormat);
            const bool bSpace = c == ' ' || c == '\t' || c == 0xA0;
            CItem item{NO_GLYPH, bSpace ? fSize / 4 : 0.0f, bSpace, nFormat, pFont, c};
            if (pFont && c <= 0xFFFF) {
                const auto& glyphs = GlyphsOf(pFont);
                auto it = glyphs.find(uint16_t(c));
                if (it != glyphs.end()) {
                    item.nGlyph = it->second;
                    item.fAdvance = pFont->advances[it->second] * fSize / pFont->fEmSquare;
                }
            }
            if (IsBreak(c)) {
                item.fAdvance = 0;
            } else {
                item.fAdvance += f.fLetterSpacing * TWIPS_PER_PIXEL;
                // A kerning pair of the font moves the second character towards the first.
                if (i > 0 && f.bKerning && pFont && !pFont->kerning.empty()) {
                    CItem& prev = m_items.back();
                    if (prev.pFont == pFont && prev.nFormat == nFormat && prev.c <= 0xFFFF && c <= 0xFFFF) {
                        auto k = pFont->kerning.find((uint32_t(prev.c) << 16) | uint32_t(c));
                        if (k != pFont->kerning.end()) prev.fAdvance += k->second * fSize / pFont->fEmSquare;
                    }
                }
            }
            m_items.push_back(item);
        }
    }

    // The paragraph's left edge from the margin, the block indent and a list item's bullet,
    // in twips, and its first line's indent.
    static float BlockLeft(const CTextFormat& pf) {
        return (pf.fLeftMargin + pf.fBlockIndent + (pf.bBullet ? BulletIndent(pf) : 0)) * TWIPS_PER_PIXEL;
    }
    static float BulletIndent(const CTextFormat& pf) { return pf.fSize * 1.5f; }

    // A tab moves to the paragraph's next tab stop after x (twips from the line's left edge).
    float TabAdvance(const CTextFormat& pf, const CItem& item, float x) const {
        if (item.c != '\t') return item.fAdvance;
        for (float stop : pf.tabStops)
            if (stop * TWIPS_PER_PIXEL > x) return stop * TWIPS_PER_PIXEL - x;
        return item.fAdvance;
    }

    float Width(size_t nBegin, size_t nEnd) const {
        float w = 0, trailing = 0;
        for (size_t i = nBegin; i < nEnd; ++i) {
            w += m_items[i].fAdvance;
            trailing = m_items[i].bSpace ? trailing + m_items[i].fAdvance : 0;
        }
        return w - trailing;
    }

    const CTextFormat& FormatAt(size_t nItem) const {
        return nItem < m_items.size() ? m_field.formats[m_items[nItem].nFormat] : m_field.newFormat;
    }

    // Lines by paragraph ('\r', '\n', or "\r\n"), wrapped at spaces when the field wraps.
    // Each image's size in twips, its symbol found among the movie's exports.
    void MeasureImages() {
        for (CFieldImage& image : m_field.images) {
            if (!image.bResolved && !image.pBitmap) {
                auto it = m_movie.exports.find(image.strSrc);
                image.pCharacter = it != m_movie.exports.end() ? m_movie.Find(it->second) : nullptr;
                image.bResolved = true;
            }
            CImage placed;
            if (image.pBitmap) {
                placed.box.Add({0, int32_t(image.pBitmap->nWidth * TWIPS_PER_PIXEL), 0,
                                int32_t(image.pBitmap->nHeight * TWIPS_PER_PIXEL)},
                               CMatrix());
            } else if (image.pCharacter) {
                SymbolBounds(m_movie, *image.pCharacter, CMatrix(), placed.box, 0);
            }
            const float w0 = placed.box.bEmpty ? 0 : placed.box.xMax - placed.box.xMin;
            const float h0 = placed.box.bEmpty ? 0 : placed.box.yMax - placed.box.yMin;
            // A size given stretches it; without one it keeps its own.
            placed.w = image.fWidth > 0 ? image.fWidth * TWIPS_PER_PIXEL : w0;
            placed.h = image.fHeight > 0 ? image.fHeight * TWIPS_PER_PIXEL : h0;
            placed.sx = w0 > 0 ? placed.w / w0 : 1;
            placed.sy = h0 > 0 ? placed.h / h0 : 1;
            m_images.push_back(placed);
        }
    }

    // The images that stand from a character at or before nAt start at y; what the images
    // beside y take on each side.
    void ImagesBeside(size_t nAt, float y, float& fLeft, float& fRight) {
        fLeft = fRight = 0;
        for (size_t k = 0; k < m_images.size(); ++k) {
            CImage& placed = m_images[k];
            const CFieldImage& image = m_field.images[k];
            if (!placed.bPlaced && image.nAt <= nAt) {
                placed.bPlaced = true;
                placed.y = y;
            }
            if (!placed.bPlaced || placed.w <= 0 || y >= placed.y + placed.h + image.fVSpace * TWIPS_PER_PIXEL) continue;
            (image.bRight ? fRight : fLeft) += placed.w + image.fHSpace * TWIPS_PER_PIXEL;
        }
    }

    void BreakLines() {
        const std::u32string& text = m_field.text;
        const bool bWrap = m_field.bMultiline && m_field.bWordWrap;
        const float fInner = float(m_field.rcBounds.Width() - 2 * GUTTER);
        size_t start = 0;
        float y = 0, fInsetLeft = 0, fInsetRight = 0;
        auto addLine = [&](size_t nBegin, size_t nEnd, bool bFirst) {
            AddLine(nBegin, nEnd, bFirst);
            CLine& line = m_lines.back();
            line.fY = y;
            line.fInsetLeft = fInsetLeft;
            line.fInsetRight = fInsetRight;
            y += line.fAscent + line.fDescent + line.fLeading;
        };
        for (;;) {
            size_t end = start;
            while (end < text.size() && !IsBreak(text[end])) ++end;
            const CTextFormat& pf = FormatAt(start);
            const float fBlock = fInner - BlockLeft(pf) - pf.fRightMargin * TWIPS_PER_PIXEL;
            ImagesBeside(start, y, fInsetLeft, fInsetRight);
            float avail = fBlock - fInsetLeft - fInsetRight;
            size_t lineStart = start, breakAt = start;
            float width = 0;
            bool bFirst = true;
            for (size_t i = start; i < end; ++i) {
                const float indent = bFirst ? pf.fIndent * TWIPS_PER_PIXEL : 0;
                if (!pf.tabStops.empty()) m_items[i].fAdvance = TabAdvance(pf, m_items[i], indent + width);
                if (bWrap && !m_items[i].bSpace && breakAt > lineStart && width + m_items[i].fAdvance > avail - indent) {
                    addLine(lineStart, breakAt, bFirst);
                    lineStart = breakAt;
                    ImagesBeside(lineStart, y, fInsetLeft, fInsetRight);
                    avail = fBlock - fInsetLeft - fInsetRight;
                    width = 0;
                    for (size_t k = lineStart; k < i; ++k) width += m_items[k].fAdvance;
                    bFirst = false;
                }
                width += m_items[i].fAdvance;
                if (m_items[i].bSpace) breakAt = i + 1;
            }
            addLine(lineStart, end, bFirst);
            if (end >= text.size() || !m_field.bMultiline || m_lines.size() >= MAX_LINES) break;
            start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        }
        // Images after the last text stand below it.
        ImagesBeside(SIZE_MAX, y, fInsetLeft, fInsetRight);
    }

    void AddLine(size_t nBegin, size_t nEnd, bool bFirst) {
        CLine line;
        line.nBegin = nBegin;
        line.nEnd = nEnd;
        line.bFirst = bFirst;
        line.fWidth = Width(nBegin, nEnd);
        // A line's height comes from the largest of its characters; an empty line's from the
        // format new text would take there.
        for (size_t i = nBegin; i < nEnd || (i == nBegin && nBegin == nEnd); ++i) {
            const CTextFormat& f = FormatAt(i);
            const CFont* pFont = i < nEnd ? m_items[i].pFont : nullptr;
            const float fSize = f.fSize * TWIPS_PER_PIXEL;
            float ascent = fSize * 0.8f, descent = fSize * 0.2f;
            if (pFont && pFont->fAscent + pFont->fDescent > 0) {
                ascent = pFont->fAscent * fSize / pFont->fEmSquare;
                descent = pFont->fDescent * fSize / pFont->fEmSquare;
            }
            line.fAscent = std::max(line.fAscent, ascent);
            line.fDescent = std::max(line.fDescent, descent);
            if (i == nBegin) line.fLeading = FormatAt(nBegin).fLeading * TWIPS_PER_PIXEL;
            if (i >= nEnd) break;
        }
        m_lines.push_back(line);
    }

    void Measure() {
        float width = 0, height = 0;
        for (const CLine& line : m_lines) {
            const CTextFormat& pf = FormatAt(line.nBegin);
            const float indent = line.bFirst ? pf.fIndent * TWIPS_PER_PIXEL : 0;
            width = std::max(width, line.fWidth + BlockLeft(pf) + pf.fRightMargin * TWIPS_PER_PIXEL + indent);
            height += line.fAscent + line.fDescent + (&line == &m_lines.back() ? 0 : line.fLeading);
        }
        m_field.fTextWidth = width / TWIPS_PER_PIXEL;
        m_field.fTextHeight = m_field.text.empty() ? 0 : height / TWIPS_PER_PIXEL;
        m_field.nLines = uint32_t(m_lines.size());
        // The last scroll position that still fills the field from the top.
        const float inner = float(m_field.rcBounds.Height() - 2 * GUTTER);
        float below = 0;
        size_t first = m_lines.size();
        while (first > 0) {
            const CLine& l = m_lines[first - 1];
            const float h = l.fAscent + l.fDescent + (first < m_lines.size() ? l.fLeading : 0);
            if (below + h > inner && first < m_lines.size()) break;
            below += h;
            --first;
        }
        m_field.nMaxScroll = uint32_t(std::max<size_t>(first, 0) + 1);
        m_field.nScroll = std::max(1u, std::min(m_field.nScroll, m_field.nMaxScroll));
        const float fInner = float(m_field.rcBounds.Width() - 2 * GUTTER) / TWIPS_PER_PIXEL;
        m_field.fMaxHScroll = m_field.bWordWrap ? 0 : std::max(0.0f, m_field.fTextWidth - fInner);
        m_field.fHScroll = std::max(0.0f, std::min(m_field.fHScroll, m_field.fMaxHScroll));
    }

    // The field scrolls as little as it takes to show the position being typed at: its line,
    // and where the line does not wrap, the place on it.
    void KeepInView() {
        if (m_marks.nKeepInView < 0 || m_lines.empty()) return;
        const size_t nAt = size_t(m_marks.nKeepInView);
        size_t n = 0;
        while (n + 1 < m_lines.size() && m_lines[n + 1].nBegin <= nAt) ++n;
        const CLine& line = m_lines[n];
        // Lines from the scroll position down, as many as the field shows whole.
        const float inner = float(m_field.rcBounds.Height() - 2 * GUTTER);
        if (n + 1 < m_field.nScroll) m_field.nScroll = uint32_t(n + 1);
        for (;;) {
            float h = 0;
            for (size_t k = m_field.nScroll - 1; k <= n; ++k) h += m_lines[k].fAscent + m_lines[k].fDescent + (k < n ? m_lines[k].fLeading : 0);
            if (h <= inner || m_field.nScroll - 1 >= n || m_field.nScroll >= m_field.nMaxScroll) break;
            ++m_field.nScroll;
        }
        if (m_field.fMaxHScroll <= 0) return;
        const CTextFormat& pf = FormatAt(line.nBegin);
        float x = BlockLeft(pf) + (line.bFirst ? pf.fIndent * TWIPS_PER_PIXEL : 0);
        for (size_t i = line.nBegin; i < nAt && i < line.nEnd; ++i) x += m_items[i].fAdvance;
        const float fInner = float(m_field.rcBounds.Width() - 2 * GUTTER), fCaret = x / TWIPS_PER_PIXEL;
        float& h = m_field.fHScroll;
        if (fCaret < h) h = fCaret;
        else if (fCaret > h + fInner / TWIPS_PER_PIXEL - 1) h = fCaret - fInner / TWIPS_PER_PIXEL + 1;
        h = std::max(0.0f, std::min(h, m_field.fMaxHScroll));
    }

    // A field that sizes itself takes the text's height, and when it does not wrap, its
    // width, kept at its left edge, centre or right edge.
    void AutoSize() {
        if (m_field.eAutoSize == EAutoSize::None) return;
        CRect& rc = m_field.rcBounds;
        rc.yMax = rc.yMin + int32_t(std::ceil(m_field.fTextHeight * TWIPS_PER_PIXEL)) + 2 * GUTTER;
        if (!m_field.bWordWrap) {
            const int32_t w = int32_t(std::ceil(m_field.fTextWidth * TWIPS_PER_PIXEL)) + 2 * GUTTER;
            if (m_field.eAutoSize == EAutoSize::Right) rc.xMin = rc.xMax - w;
            else if (m_field.eAutoSize == EAutoSize::Center) rc.xMin += (rc.Width() - w) / 2;
            rc.xMax = rc.xMin + w;
        }
        m_field.nMaxScroll = 1;
        m_field.nScroll = 1;
        m_field.fMaxHScroll = m_field.fHScroll = 0;
    }

    void Emit() {
        const CRect& rc = m_field.rcBounds;
        m_out.rcBounds = rc;
        m_out.pFrame = FrameShape();
        m_field.shownLines.clear();
        m_field.shownX.clear();
        // The selection's highlight, underlines, bullets and the caret, drawn with the frame.
        CShapeLayer marks;
        float top = float(rc.yMin + GUTTER);
        const float fBottom = float(rc.yMax);
        const float fLeft = float(rc.xMin + GUTTER) - m_field.fHScroll * TWIPS_PER_PIXEL;
        const float fRight = float(rc.xMax - GUTTER) - m_field.fHScroll * TWIPS_PER_PIXEL;
        const size_t nSelBegin = std::min(m_marks.nSelBegin, m_marks.nSelEnd);
        const size_t nSelEnd = std::max(m_marks.nSelBegin, m_marks.nSelEnd);
        uint32_t nBottom = m_field.nScroll;
        bool bOutside = false;
        for (size_t n = m_field.nScroll - 1; n < m_lines.size(); ++n) {
            const CLine& line = m_lines[n];
            // A line shows when it begins inside the field.
            if (top >= fBottom || top >= float(rc.yMax - GUTTER)) break;
            nBottom = uint32_t(n + 1);
            const float fHeight = line.fAscent + line.fDescent;
            const CTextFormat& pf = FormatAt(line.nBegin);
            const float left = fLeft + line.fInsetLeft + BlockLeft(pf) + (line.bFirst ? pf.fIndent * TWIPS_PER_PIXEL : 0);
            const float right = fRight - line.fInsetRight - pf.fRightMargin * TWIPS_PER_PIXEL;
            float x = pf.nAlign == 1 ? right - line.fWidth : pf.nAlign == 2 ? left + (right - left - line.fWidth) / 2 : left;
            // Justified lines other than a paragraph's last share the room left among their spaces.
            float fStretch = 0;
            const bool bParagraphGoesOn = n + 1 < m_lines.size() && !m_lines[n + 1].bFirst;
            if (pf.nAlign == 3 && bParagraphGoesOn && right - left > line.fWidth) {
                size_t nEnd = line.nEnd, nSpaces = 0;
                while (nEnd > line.nBegin && m_items[nEnd - 1].bSpace) --nEnd;
                for (size_t i = line.nBegin; i < nEnd; ++i) nSpaces += m_items[i].bSpace;
                if (nSpaces) fStretch = (right - left - line.fWidth) / float(nSpaces);
            }
            if (pf.bBullet && line.bFirst) {
                // The bullet: a dot in the text's colour, centred on the lower half of the line.
                const float d = std::max(TWIPS_PER_PIXEL, pf.fSize * TWIPS_PER_PIXEL / 4);
                const float bx = fLeft + (pf.fLeftMargin + pf.fBlockIndent + BulletIndent(pf) / 3) * TWIPS_PER_PIXEL;
                Mark(marks, pf.color, bx, top + line.fAscent - pf.fSize * TWIPS_PER_PIXEL / 3 - d / 2, d, d);
            }
            const float baseline = top + line.fAscent;
            bOutside |= top + fHeight > float(rc.yMax) || x < float(rc.xMin);
            // Only what the box shows across is put out, with a character either side for the
            // pointer to reach past, and no more than a text's glyphs in all: a line of a
            // million characters keeps what shows of it, and its caret scrolls it on.
            auto advance = [&](size_t i) { return m_items[i].fAdvance + (m_items[i].bSpace ? fStretch : 0); };
            size_t nFirst = line.nBegin;
            while (nFirst + 1 < line.nEnd && x + advance(nFirst) + advance(nFirst + 1) < float(rc.xMin)) x += advance(nFirst++);
            m_field.shownLines.push_back({top, top + fHeight, uint32_t(nFirst), uint32_t(line.nEnd),
                                          uint32_t(m_field.shownX.size())});
            CTextRun run;
            size_t i = nFirst;
            for (float fPrevious = x; i < line.nEnd && m_field.shownX.size() < MAX_GLYPHS_PER_TEXT; ++i) {
                if (fPrevious > float(rc.xMax)) break;
                fPrevious = x;
                const CItem& item = m_items[i];
                const CTextFormat& f = m_field.formats[item.nFormat];
                const float fSize = f.fSize * TWIPS_PER_PIXEL;
                const float fAdvance = advance(i);
                const bool bSelected = i >= nSelBegin && i < nSelEnd;
                // Selected text shows white on black.
                const CColor color = bSelected ? CColor{255, 255, 255, f.color.a} : f.color;
                m_field.shownX.push_back(x);
                if (bSelected) Mark(marks, CColor{0, 0, 0, 255}, x, top, fAdvance, fHeight);
                if (item.nGlyph != NO_GLYPH && m_nGlyphs < MAX_GLYPHS_PER_TEXT) {
                    if (!run.glyphs.empty() && (run.pFont != item.pFont || run.fHeight != fSize || !(run.color == color))) {
                        m_out.runs.push_back(std::move(run));
                        run = CTextRun();
                    }
                    run.pFont = item.pFont;
                    run.nFontId = m_field.nFontId;
                    run.fHeight = fSize;
                    run.color = color;
                    run.y = baseline;
                    run.glyphs.push_back({item.nGlyph, x});
                    ++m_nGlyphs;
                }
                if (f.bUnderline && fAdvance > 0)
                    Mark(marks, color, x, baseline + fSize * 0.08f, fAdvance, std::max(TWIPS_PER_PIXEL, fSize / 18));
                if (int32_t(i) == m_marks.nCaret) Mark(marks, f.color, x, top, TWIPS_PER_PIXEL, fHeight);
                x += fAdvance;
            }
            m_field.shownLines.back().nEnd = uint32_t(i);
            m_field.shownX.push_back(x);
            bOutside |= x > float(rc.xMax) || i < line.nEnd;
            // A caret after the line's last character, where the line ends its paragraph.
            const size_t nText = m_field.text.size();
            if (i == line.nEnd && m_marks.nCaret >= 0 && size_t(m_marks.nCaret) == line.nEnd &&
                (line.nEnd >= nText || IsBreak(m_field.text[line.nEnd])))
                Mark(marks, FormatAt(line.nEnd > line.nBegin ? line.nEnd - 1 : line.nBegin).color, x, top, TWIPS_PER_PIXEL,
                     fHeight);
            if (!run.glyphs.empty()) m_out.runs.push_back(std::move(run));
            top += fHeight + line.fLeading;
        }
        m_field.nBottomScroll = nBottom;
        // The images, scrolled with the lines beside them.
        const float fScrolled = m_field.nScroll - 1 < m_lines.size() ? m_lines[m_field.nScroll - 1].fY : 0;
        for (size_t k = 0; k < m_images.size(); ++k) {
            const CImage& placed = m_images[k];
            const CFieldImage& image = m_field.images[k];
            if (!placed.bPlaced || placed.box.bEmpty || (!image.pCharacter && !image.pBitmap)) continue;
            const float x = image.bRight ? fRight - placed.w : fLeft;
            const float y = float(rc.yMin + GUTTER) + placed.y - fScrolled;
            CTextImage shown;
            shown.pCharacter = image.pCharacter;
            shown.pBitmap = image.pBitmap;
            shown.matrix = CMatrix{placed.sx, 0, 0, placed.sy, x - placed.box.xMin * placed.sx, y - placed.box.yMin * placed.sy};
            m_out.images.push_back(shown);
            bOutside |= x < float(rc.xMin) || y < float(rc.yMin) || x + placed.w > float(rc.xMax) || y + placed.h > float(rc.yMax);
        }
        // Text that reaches past the field's box is cut off at its edges.
        m_out.bClip = bOutside;
        if (!marks.fills.empty()) {
            auto shape = std::make_shared<CShape>(m_out.pFrame ? *m_out.pFrame : CShape());
            shape->rcBounds = rc;
            shape->layers.push_back(std::move(marks));
            m_out.pFrame = std::move(shape);
        }
    }

    static void Mark(CShapeLayer& layer, CColor color, float x, float y, float w, float h) {
        if (layer.fills.size() >= MAX_STYLES_PER_SHAPE) return;
        CFillStyle fill;
        fill.color = color;
        layer.fills.push_back(fill);
        layer.fillEdges.push_back(Rect(x, y, x + w, y + h));
    }

    static std::vector<CSegment> Rect(float x0, float y0, float x1, float y1) {
        return {{x0, y0, 0, 0, x1, y0, false},
                {x1, y0, 0, 0, x1, y1, false},
                {x1, y1, 0, 0, x0, y1, false},
                {x0, y1, 0, 0, x0, y0, false}};
    }

    // The background and a hairline border. The hairline runs half a pixel inside the bounds,
    // so that at the movie's own size it covers the outermost pixels of the field whole.
    std::shared_ptr<const CShape> FrameShape() const {
        if (!m_field.bBorder && !m_field.bBackground) return nullptr;
        const CRect& rc = m_field.rcBounds;
        const float x0 = float(rc.xMin), y0 = float(rc.yMin), x1 = float(rc.xMax), y1 = float(rc.yMax);
        const float h = TWIPS_PER_PIXEL / 2;
        auto frame = std::make_shared<CShape>();
        frame->rcBounds = rc;
        CShapeLayer layer;
        if (m_field.bBackground) {
            CFillStyle fill;
            fill.color = m_field.backgroundColor;
            layer.fills.push_back(fill);
            layer.fillEdges.push_back(Rect(x0, y0, x1, y1));
        }
        if (m_field.bBorder) {
            CLineStyle hairline;
            hairline.fWidth = 0;
            hairline.color = m_field.borderColor;
            layer.lines.push_back(hairline);
            layer.linePaths.push_back({0, Rect(x0 + h, y0 + h, x1 - h, y1 - h)});
        }
        frame->layers.push_back(std::move(layer));
        return frame;
    }

    static constexpr size_t MAX_LINES = 65536;

    // An image as laid out: what its symbol covers, its size and scale, and where it stands
    // (twips from the text's top) once its line has come.
    struct CImage {
        CBox box;
        float w = 0, h = 0, sx = 1, sy = 1, y = 0;
        bool bPlaced = false;
    };

    CEditField& m_field;
    const CMovie& m_movie;
    CText& m_out;
    CFontResolver m_fonts;
    std::vector<CImage> m_images;
    std::vector<CItem> m_items;
    std::vector<CLine> m_lines;
    std::unordered_map<const CFont*, std::unordered_map<uint16_t, uint32_t>> m_glyphs;
    size_t m_nGlyphs = 0;
    CFieldMarks m_marks;
};

}  // namespace

bool CTextFormat::operator==(const CTextFormat& o) const {
    return strFont == o.strFont && fSize == o.fSize && color == o.color && bBold == o.bBold && bItalic == o.bItalic &&
           bUnderline == o.bUnderline && nAlign == o.nAlign && fLeftMargin == o.fLeftMargin &&
           fRightMargin == o.fRightMargin && fIndent == o.fIndent && fLeading == o.fLeading &&
           fBlockIndent == o.fBlockIndent && fLetterSpacing == o.fLetterSpacing && bKerning == o.bKerning &&
           bBullet == o.bBullet && tabStops == o.tabStops && strUrl == o.strUrl && strTarget == o.strTarget;
}

uint32_t CEditField::FormatIndex(const CTextFormat& format) {
    // Most texts have a handful of formats: the newest are the likeliest.
    for (size_t i = formats.size(); i-- > 0;)
        if (formats[i] == format) return uint32_t(i);
    formats.push_back(format);
    return uint32_t(formats.size() - 1);
}

const CTextFormat& CEditField::FormatAt(size_t i) const {
    return i < charFormats.size() && charFormats[i] < formats.size() ? formats[charFormats[i]] : newFormat;
}

void CEditField::SetText(const std::u32string& s, const CTextFormat& format) {
    formats.clear();
    images.clear();
    text = s;
    charFormats.assign(s.size(), FormatIndex(format));
}

std::u32string DecodeText(const std::string& s, bool bUtf8) {
    // A malformed sequence gives U+FFFD for its first byte and reading goes on after it.
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const uint8_t b = uint8_t(s[i]);
        if (!bUtf8 || b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        const int n = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
        char32_t c = n == 3 ? b & 0x07 : n == 2 ? b & 0x0F : b & 0x1F;
        bool bOk = n > 0 && i + size_t(n) < s.size();
        for (int k = 1; bOk && k <= n; ++k) {
            const uint8_t cont = uint8_t(s[i + size_t(k)]);
            bOk = (cont & 0xC0) == 0x80;
            c = (c << 6) | (cont & 0x3F);
        }
        out.push_back(bOk ? c : U'\uFFFD');
        i += bOk ? size_t(n) + 1 : 1;
    }
    return out;
}

std::string EncodeText(const std::u32string& s, bool bUtf8) {
    std::string out;
    for (char32_t c : s) {
        if (!bUtf8) {
            out.push_back(char(c <= 0xFF ? c : '?'));
        } else if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

void FieldFromDef(const CEditTextDef& def, const CMovie& movie, CEditField& out) {
    CSwfReader r(def.tag.data(), def.tag.size());
    CTagField tag;
    out = CEditField();
    ReadTag(r, movie, def.nSwfVersion, out, tag);
    SetInitialText(out, tag.initial);
}

void LayoutField(CEditField& field, const CMovie& movie, IDeviceFonts* pFonts, CText& out, const CFieldMarks& marks) {
    CLayout(field, movie, pFonts, out, marks).Run();
}

size_t CharIndexAt(const CEditField& field, float x, float y) {
    const auto& lines = field.shownLines;
    if (lines.empty()) return field.text.size();
    // The line at y, or the nearest: above the first, the first; below the last, the last.
    size_t n = 0;
    while (n + 1 < lines.size() && y >= lines[n].fBottom) ++n;
    const CEditField::CShownLine& line = lines[n];
    size_t i = line.nBegin;
    // Past a character's middle, the caret goes after it.
    while (i < line.nEnd && line.nX + (i - line.nBegin) + 1 < field.shownX.size()) {
        const float x0 = field.shownX[line.nX + (i - line.nBegin)], x1 = field.shownX[line.nX + (i - line.nBegin) + 1];
        if (x < (x0 + x1) / 2) break;
        ++i;
    }
    return std::min(i, field.text.size());
}

bool EditKeyOf(uint32_t nKeyCode, EEditKey& out) {
    static const struct {
        uint32_t nCode;
        EEditKey eKey;
    } kKeys[] = {{8, EEditKey::Backspace}, {46, EEditKey::Delete}, {37, EEditKey::Left},
                 {39, EEditKey::Right},    {36, EEditKey::Home},   {35, EEditKey::End}};
    for (const auto& k : kKeys) {
        if (k.nCode == nKeyCode) {
            out = k.eKey;
            return true;
        }
    }
    return false;
}

bool Restricted(const std::u32string& r, char32_t c) {
    // Without any "^" the listed characters are allowed and nothing else; a leading "^"
    // allows everything but what follows. Each "^" turns between allowing and excluding,
    // and the last rule that names c decides.
    bool bAllowed = !r.empty() && r[0] == '^';
    bool bInclude = true;
    for (size_t i = 0; i < r.size(); ++i) {
        char32_t from = r[i];
        if (from == '^') {
            bInclude = !bInclude;
            continue;
        }
        if (from == '\\' && i + 1 < r.size()) from = r[++i];
        char32_t to = from;
        if (i + 2 < r.size() && r[i + 1] == '-') {
            to = r[i + 2];
            i += 2;
            if (to == '\\' && i + 1 < r.size()) to = r[++i];
        }
        if (c >= std::min(from, to) && c <= std::max(from, to)) bAllowed = bInclude;
    }
    return bAllowed;
}

void ReplaceSelection(CEditField& f, const std::u32string& s, size_t& nAnchor, size_t& nCaret, bool bTyped) {
    nCaret = std::min(nCaret, f.text.size());
    nAnchor = std::min(nAnchor, f.text.size());
    const size_t b = std::min(nAnchor, nCaret), e = std::max(nAnchor, nCaret);
    std::u32string in;
    for (char32_t c : s) {
        if (bTyped && ((c < 0x20 && c != '\r' && c != '\t') || (f.bRestrict && c != '\r' && !Restricted(f.strRestrict, c))))
            continue;
        in.push_back(c == '\n' ? U'\r' : c);
        // Pasted into a field of one line, what would break it is a space.
        if (bTyped && in.back() == '\r' && !f.bMultiline) in.back() = ' ';
    }
    const size_t nKept = f.text.size() - (e - b);
    if (bTyped && f.nMaxChars) in.resize(std::min(in.size(), f.nMaxChars > nKept ? f.nMaxChars - nKept : 0));
    const uint32_t nFormat = f.FormatIndex(f.newFormat);
    f.text.replace(b, e - b, in);
    f.charFormats.erase(f.charFormats.begin() + long(b), f.charFormats.begin() + long(e));
    f.charFormats.insert(f.charFormats.begin() + long(b), in.size(), nFormat);
    nAnchor = nCaret = b + in.size();
}

bool EditField(CEditField& f, EEditKey eKey, char32_t c, size_t& nAnchor, size_t& nCaret, std::u32string* pClipboard) {
    const size_t n = f.text.size();
    nCaret = std::min(nCaret, n);
    nAnchor = std::min(nAnchor, n);
    const size_t b = std::min(nAnchor, nCaret), e = std::max(nAnchor, nCaret);
    // A field styled by a style sheet is not typed into.
    const bool bEditable = f.bInput && !f.bStyleSheet;
    auto erase = [&](size_t from, size_t to) {
        f.text.erase(from, to - from);
        f.charFormats.erase(f.charFormats.begin() + long(from), f.charFormats.begin() + long(to));
        nAnchor = nCaret = from;
    };
    auto moveTo = [&](size_t at) {
        const bool bChanged = at != nCaret || nAnchor != nCaret;
        nAnchor = nCaret = at;
        return bChanged;
    };
    switch (eKey) {
    case EEditKey::Char:
    case EEditKey::Enter: {
        const char32_t ch = eKey == EEditKey::Enter ? U'\r' : c;
        // Enter breaks lines only where the field has more than one; other control
        // characters are not typed, nor what restrict leaves out.
        if (!bEditable || (eKey == EEditKey::Enter && !f.bMultiline) || (ch < 0x20 && ch != '\r' && ch != '\t') ||
            (f.bRestrict && ch != '\r' && !Restricted(f.strRestrict, ch)))
            return false;
        if (e > b) erase(b, e);
        if (f.nMaxChars && f.text.size() >= f.nMaxChars) return e > b;
        f.text.insert(f.text.begin() + long(b), ch);
        f.charFormats.insert(f.charFormats.begin() + long(b), f.FormatIndex(f.newFormat));
        nAnchor = nCaret = b + 1;
        return true;
    }
    case EEditKey::Backspace:
    case EEditKey::Delete:
        if (!bEditable) return false;
        if (e > b) erase(b, e);
        else if (eKey == EEditKey::Backspace && b > 0) erase(b - 1, b);
        else if (eKey == EEditKey::Delete && b < n) erase(b, b + 1);
        else return false;
        return true;
    case EEditKey::Left: return moveTo(e > b ? b : nCaret > 0 ? nCaret - 1 : 0);
    case EEditKey::Right: return moveTo(e > b ? e : std::min(nCaret + 1, n));
    case EEditKey::Home: {
        size_t at = nCaret;
        while (at > 0 && !IsBreak(f.text[at - 1])) --at;
        return moveTo(at);
    }
    case EEditKey::End: {
        size_t at = nCaret;
        while (at < n && !IsBreak(f.text[at])) ++at;
        return moveTo(at);
    }
    case EEditKey::SelectAll: {
        const bool bChanged = nAnchor != 0 || nCaret != n;
        nAnchor = 0;
        nCaret = n;
        return bChanged;
    }
    case EEditKey::Copy:
    case EEditKey::Cut:
        // A password is not given away.
        if (!pClipboard || e == b || f.bPassword) return false;
        *pClipboard = f.text.substr(b, e - b);
        if (eKey == EEditKey::Copy || !bEditable) return false;
        erase(b, e);
        return true;
    case EEditKey::Paste: {
        if (!pClipboard || !bEditable || (pClipboard->empty() && e == b)) return false;
        const std::u32string before = f.text;
        ReplaceSelection(f, *pClipboard, nAnchor, nCaret, true);
        return f.text != before || e > b;
    }
    }
    return false;
}

bool ParseEditText(CSwfReader& r, int nSwfVersion, const CMovie& movie, IDeviceFonts* pFonts, CText& out) {
    const uint8_t* pTag = r.Current();
    const size_t nTag = r.Remaining();
    CEditField field;
    CTagField tag;
    if (!ReadTag(r, movie, nSwfVersion, field, tag)) return false;
    auto def = std::make_shared<CEditTextDef>();
    def->tag.assign(pTag, pTag + nTag);
    def->nSwfVersion = nSwfVersion;
    def->strVariable = field.strVariable;
    def->strInitial = tag.initial;
    out.pField = std::move(def);
    SetInitialText(field, tag.initial);
    if (field.nMaxChars && field.text.size() > field.nMaxChars) {
        field.text.resize(field.nMaxChars);
        field.charFormats.resize(field.nMaxChars);
    }
    LayoutField(field, movie, pFonts, out);
    return true;
}

}  // namespace player
