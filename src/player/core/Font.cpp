/*
 * Reads font and static text definitions from a movie's byte stream into CFont and CText.
 * ParseFont handles two layouts: the version 1 layout, which stores only glyph shapes, and the
 * later layout, which adds a name, style flags, character codes, metrics and kerning. Both layouts
 * pass their offset table to ParseGlyphs, which cuts each glyph's bytes out of the table and
 * parses them as shapes against a shared edge budget. ParseText decodes text records into runs of
 * glyph indices with pen positions and caps the total glyph count. HasOutlines reports whether any
 * glyph has fill edges.
 */
#include "player/core/Limits.h"
#include "player/core/Movie.h"
#include "player/core/SwfReader.h"

namespace player {

// Glyph shapes sit between consecutive entries of an offset table that starts at tableStart.
static void ParseGlyphs(const uint8_t* pTable, size_t nTable, const std::vector<uint32_t>& offsets,
                        uint32_t nEnd, size_t* pEdgeBudget, CFont& font) {
    CShapeParseContext ctx;
    ctx.nShapeVersion = 1;
    ctx.pEdgeBudget = pEdgeBudget;
    // Every offset gets a glyph slot, so glyph indices stay aligned with the table even when a
    // glyph's bytes are skipped and its shape stays empty.
    font.glyphs.resize(offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) {
        uint32_t begin = offsets[i];
        // Offsets are relative to the table start and the last glyph runs to nEnd, e.g. offsets
        // {4, 20} with nEnd 50 give glyphs at bytes 4–19 and 20–49.
        uint32_t end = i + 1 < offsets.size() ? offsets[i + 1] : nEnd;
        // A glyph with an empty or out-of-range span is left as a default shape rather than
        // failing the whole font.
        if (begin >= end || end > nTable) continue;
        CSwfReader g(pTable + begin, end - begin);
        ParseGlyphShape(g, ctx, font.glyphs[i]);
    }
}

bool ParseFont(CSwfReader& r, int nVersion, size_t* pEdgeBudget, CFont& font) {
    if (nVersion == 1) {
        const uint8_t* pTable = r.Current();
        size_t nTable = r.Remaining();
        uint16_t first = r.U16();
        // The first offset also marks where the table of 16-bit offsets ends, so it gives the
        // glyph count: a first offset of 6 means three offsets and three glyphs.
        size_t n = first / 2;
        std::vector<uint32_t> offsets;
        offsets.push_back(first);
        for (size_t i = 1; i < n && r.Ok(); ++i) offsets.push_back(r.U16());
        if (!r.Ok()) return false;
        ParseGlyphs(pTable, nTable, offsets, uint32_t(nTable), pEdgeBudget, font);
        return true;
    }
    uint8_t flags = r.U8();
    r.U8();  // language
    CSwfReader name = r.Sub(r.U8());
    if (name.Remaining()) {
        font.strName.assign(reinterpret_cast<const char*>(name.Current()), name.Remaining());
        font.strName = font.strName.substr(0, font.strName.find('\0'));  // some movies store the NUL
    }
    font.bItalic = flags & 0x02;
    font.bBold = flags & 0x01;
    uint16_t n = r.U16();
    const uint8_t* pTable = r.Current();
    size_t nTable = r.Remaining();
    const bool bWide = flags & 0x08;
    std::vector<uint32_t> offsets;
    offsets.reserve(n);
    for (uint16_t i = 0; i < n && r.Ok(); ++i) offsets.push_back(bWide ? r.U32() : r.U16());
    // The code table offset follows the glyph offsets at the same width and also marks where the
    // last glyph ends.
    uint32_t nCodeTable = n ? (bWide ? r.U32() : r.U16()) : 0;
    if (!r.Ok()) return false;
    ParseGlyphs(pTable, nTable, offsets, nCodeTable, pEdgeBudget, font);
    font.fEmSquare = nVersion == 3 ? 20480.0f : 1024.0f;
    // The code table follows the glyphs, then the layout. Fonts without them still draw static
    // text, which names glyphs by index.
    if (n == 0 || nCodeTable > nTable) return true;
    CSwfReader tail(pTable + nCodeTable, nTable - nCodeTable);
    const bool bWideCodes = flags & 0x04;
    for (uint16_t i = 0; i < n && tail.Ok(); ++i) font.codes.push_back(bWideCodes ? tail.U16() : tail.U8());
    // A code table cut short drops the codes but keeps the glyphs, so the font still serves static
    // text.
    if (!tail.Ok()) {
        font.codes.clear();
        return true;
    }
    if (flags & 0x80) {
        float ascent = tail.U16(), descent = tail.U16();
        tail.S16();  // leading: text fields take theirs from the field
        std::vector<float> advances(n);
        for (float& a : advances) a = tail.S16();
        // Metrics are stored only when all of them were read, so a truncated layout leaves the
        // font's defaults in place.
        if (tail.Ok()) {
            font.fAscent = ascent;
            font.fDescent = descent;
            font.advances = std::move(advances);
        }
        // Each glyph's bounds, which layout does not use, then the kerning pairs.
        for (uint16_t i = 0; i < n && tail.Ok(); ++i) tail.Rect();
        const uint16_t nPairs = tail.U16();
        for (uint16_t i = 0; i < nPairs && tail.Ok(); ++i) {
            const uint32_t a = bWideCodes ? tail.U16() : tail.U8();
            const uint32_t b = bWideCodes ? tail.U16() : tail.U8();
            const float adjust = tail.S16();
            // The key packs both codes, e.g. codes 0x41 and 0x56 give 0x00410056; a repeated pair
            // overwrites the earlier adjustment.
            if (tail.Ok()) font.kerning[(a << 16) | b] = adjust;
        }
    }
    return true;
}

bool CFont::HasOutlines() const {
    for (const CShape& g : glyphs)
        for (const CShapeLayer& layer : g.layers)
            for (const auto& edges : layer.fillEdges)
                if (!edges.empty()) return true;
    return false;
}

bool ParseText(CSwfReader& r, int nVersion, CText& text) {
    text.rcBounds = r.Rect();
    text.matrix = r.Matrix();
    unsigned nGlyphBits = r.U8();
    unsigned nAdvanceBits = r.U8();
    // Widths above 32 bits cannot fit the values read, so such text is rejected.
    if (nGlyphBits > 32 || nAdvanceBits > 32) return false;
    CTextRun style;
    float x = 0;
    size_t nGlyphs = 0;
    while (r.Ok()) {
        uint8_t flags = r.U8();
        if (flags == 0) break;
        // Every record after the first carries on the style of the one before.
        if (flags & 0x08) style.nFontId = r.U16();
        if (flags & 0x04) style.color = nVersion >= 2 ? r.Rgba() : r.Rgb();
        // Without a new x, the pen carries on from where the previous record's advances left it.
        if (flags & 0x01) x = r.S16();
        if (flags & 0x02) style.y = r.S16();
        if (flags & 0x08) style.fHeight = r.U16();
        unsigned n = r.U8();
        CTextRun run = style;
        run.glyphs.resize(n);
        for (CTextGlyph& g : run.glyphs) {
            g.nIndex = r.UB(nGlyphBits);
            // Each glyph sits at the pen position before its own advance is added.
            g.x = x;
            x += float(r.SB(nAdvanceBits));
        }
        // Records start on a byte boundary, so leftover bits of the packed glyph entries are
        // skipped.
        r.Align();
        nGlyphs += n;
        if (nGlyphs > MAX_GLYPHS_PER_TEXT) return false;
        // A record cut off by the end of the data is dropped.
        if (r.Ok()) text.runs.push_back(std::move(run));
    }
    // Text whose data ends partway through still counts as parsed if at least one whole run was
    // read.
    return !text.runs.empty() || r.Ok();
}

}  // namespace player
