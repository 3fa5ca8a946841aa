/*
 * Reads a shape tag's styles and bit-packed records and turns them into drawable layers.
 * ParseDefineShape reads the bounds and first style tables, then ParseShapeRecords walks the
 * records, making each edge absolute from a running pen position and appending any new style table
 * it meets; BuildShape then sorts the edges into per-fill edge sets and per-line paths, one layer
 * per table. ParseGlyphShape takes the same path with one implicit fill and no style tables read.
 * Edges are capped per shape and, when a budget pointer is given, across the movie.
 */
#include "player/core/Shape.h"

#include <algorithm>
#include <cmath>

#include "player/core/Limits.h"
#include "player/core/SwfReader.h"

namespace player {

// The stop count is the low four bits, so at most 15 stops; a spread value of 3 falls to Pad. For
// example b = 0x42 gives Reflect, normal interpolation and 2 stops.
static bool ParseGradient(CSwfReader& r, int nShapeVersion, CGradient& g) {
    // The spread and interpolation bits are reserved (zero) before DefineShape4.
    uint8_t b = r.U8();
    uint8_t nSpread = (b >> 6) & 3;
    g.eSpread = nSpread == 1 ? ESpread::Reflect : nSpread == 2 ? ESpread::Repeat : ESpread::Pad;
    // Only interpolation value 1 selects linear RGB; 0, 2 and 3 all leave it off.
    g.bLinearRgb = ((b >> 4) & 3) == 1;
    unsigned n = b & 15;
    g.stops.resize(n);
    for (auto& s : g.stops) {
        s.nRatio = r.U8();
        s.color = nShapeVersion >= 3 ? r.Rgba() : r.Rgb();
    }
    return r.Ok();
}

// An unknown fill type puts the reader into failure and returns false, so the caller stops reading
// styles.
bool ParseFillStyle(CSwfReader& r, int nShapeVersion, CFillStyle& f) {
    uint8_t nType = r.U8();
    switch (nType) {
    case 0x00:
        f.eType = EFillType::Solid;
        f.color = nShapeVersion >= 3 ? r.Rgba() : r.Rgb();
        break;
    case 0x10:
    case 0x12:
    case 0x13:
        f.eType = nType == 0x10 ? EFillType::Linear : nType == 0x12 ? EFillType::Radial : EFillType::Focal;
        f.matrix = r.Matrix();
        ParseGradient(r, nShapeVersion, f.gradient);
        if (nType == 0x13) f.gradient.fFocal = r.Fixed8();
        break;
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
        f.eType = EFillType::Bitmap;
        f.nBitmapId = r.U16();
        f.matrix = r.Matrix();
        // 0x40 is repeating and smoothed, 0x41 clipped and smoothed, 0x42 repeating and
        // unsmoothed, 0x43 clipped and unsmoothed.
        f.bRepeat = nType == 0x40 || nType == 0x42;
        f.bSmooth = nType == 0x40 || nType == 0x41;
        break;
    default:
        r.Fail();
        return false;
    }
    return r.Ok();
}

static size_t StyleCount(CSwfReader& r, int nShapeVersion) {
    size_t n = r.U8();
    // From version 2 on, 0xff escapes to a 16-bit count; in version 1 a byte of 255 means 255
    // styles.
    if (n == 0xff && nShapeVersion >= 2) n = r.U16();
    return n;
}

bool ParseFillStyles(CSwfReader& r, int nShapeVersion, std::vector<CFillStyle>& out) {
    size_t n = StyleCount(r, nShapeVersion);
    // The cap is checked before resizing, so a huge stated count allocates nothing.
    if (n > MAX_STYLES_PER_SHAPE) return false;
    out.resize(n);
    for (auto& f : out)
        if (!ParseFillStyle(r, nShapeVersion, f)) return false;
    return r.Ok();
}

bool ParseLineStyles(CSwfReader& r, int nShapeVersion, std::vector<CLineStyle>& out) {
    size_t n = StyleCount(r, nShapeVersion);
    if (n > MAX_STYLES_PER_SHAPE) return false;
    out.resize(n);
    for (auto& l : out) {
        l.fWidth = r.U16();
        // Before version 4 a line style is only a width and a colour.
        if (nShapeVersion < 4) {
            l.color = nShapeVersion >= 3 ? r.Rgba() : r.Rgb();
            continue;
        }
        // The two-bit cap and join values are clamped, so a stored 3 reads as Square or Miter.
        l.eStartCap = ECap(std::min<uint32_t>(r.UB(2), 2));
        l.eJoin = EJoin(std::min<uint32_t>(r.UB(2), 2));
        l.bHasFill = r.Flag();
        l.bNoHScale = r.Flag();
        l.bNoVScale = r.Flag();
        // These bits are read only to keep the bit position in step with the stored fields.
        r.UB(1);  // pixel hinting
        r.UB(5);
        r.UB(1);  // no close
        l.eEndCap = ECap(std::min<uint32_t>(r.UB(2), 2));
        // The miter limit is present in the stream only for miter joins.
        if (l.eJoin == EJoin::Miter) l.fMiterLimit = r.Fixed8();
        if (l.bHasFill) {
            if (!ParseFillStyle(r, nShapeVersion, l.fill)) return false;
            // A gradient or bitmap line keeps opaque black as its flat colour.
            l.color = l.fill.eType == EFillType::Solid ? l.fill.color : CColor{0, 0, 0, 255};
        } else {
            l.color = r.Rgba();
        }
    }
    return r.Ok();
}

bool ParseShapeRecords(CSwfReader& r, const CShapeParseContext& ctx, unsigned nFillBits,
                       unsigned nLineBits, std::vector<CShapeRecord>& out,
                       std::vector<CStyleTable>* pTables) {
    float x = 0, y = 0;
    size_t nEdges = 0;
    for (;;) {
        if (!r.Ok()) return false;
        CShapeRecord rec;
        if (r.Flag()) {
            rec.bEdge = true;
            bool bStraight = r.Flag();
            // The stored width is two less than the real one: 0 gives 2-bit deltas, 15 gives 17.
            unsigned nBits = r.UB(4) + 2;
            rec.seg.x0 = x;
            rec.seg.y0 = y;
            if (bStraight) {
                float dx = 0, dy = 0;
                // A general line carries both deltas; otherwise the next flag picks a vertical (dy
                // only) or horizontal (dx only) line.
                if (r.Flag()) {
                    dx = float(r.SB(nBits));
                    dy = float(r.SB(nBits));
                } else if (r.Flag()) {
                    dy = float(r.SB(nBits));
                } else {
                    dx = float(r.SB(nBits));
                }
                rec.seg.bCurve = false;
                rec.seg.x1 = x + dx;
                rec.seg.y1 = y + dy;
                // The control point of a straight edge is its midpoint, so it also holds as a
                // degenerate quadratic.
                rec.seg.cx = (x + rec.seg.x1) / 2;
                rec.seg.cy = (y + rec.seg.y1) / 2;
            } else {
                rec.seg.bCurve = true;
                // Deltas chain: the control point is relative to the pen, the end point to the
                // control point. From (0,0) with deltas 10, 0, 10, 20 the control is (10,0) and
                // the end (20,20).
                rec.seg.cx = x + float(r.SB(nBits));
                rec.seg.cy = y + float(r.SB(nBits));
                rec.seg.x1 = rec.seg.cx + float(r.SB(nBits));
                rec.seg.y1 = rec.seg.cy + float(r.SB(nBits));
            }
            x = rec.seg.x1;
            y = rec.seg.y1;
            // The per-shape cap is checked first; a movie-wide budget already at zero refuses the
            // edge.
            if (++nEdges > MAX_EDGES_PER_SHAPE) return false;
            if (ctx.pEdgeBudget) {
                if (*ctx.pEdgeBudget == 0) return false;
                --*ctx.pEdgeBudget;
            }
            out.push_back(rec);
            continue;
        }
        unsigned nFlags = r.UB(5);
        // Five zero flag bits make the end record, the only way this loop returns true.
        if (nFlags == 0) return r.Ok();
        if (nFlags & 1) {
            unsigned nBits = r.UB(5);
            rec.bMove = true;
            // A move is absolute, not relative to the pen.
            x = rec.mx = float(r.SB(nBits));
            y = rec.my = float(r.SB(nBits));
        }
        // Index widths follow the current bit counts, which a new-style record changes further
        // down for the records after it.
        if (nFlags & 2) rec.nFill0 = int(r.UB(nFillBits));
        if (nFlags & 4) rec.nFill1 = int(r.UB(nFillBits));
        if (nFlags & 8) rec.nLine = int(r.UB(nLineBits));
        // New styles are read only from version 2 and when tables are collected; otherwise the
        // flag reads nothing more.
        if ((nFlags & 16) && ctx.nShapeVersion >= 2 && pTables) {
            CStyleTable t;
            if (!ParseFillStyles(r, ctx.nShapeVersion, t.fills)) return false;
            if (!ParseLineStyles(r, ctx.nShapeVersion, t.lines)) return false;
            if (pTables->size() >= MAX_STYLES_PER_SHAPE) return false;
            rec.nNewStyles = int(pTables->size());
            pTables->push_back(std::move(t));
            nFillBits = r.UB(4);
            nLineBits = r.UB(4);
        }
        out.push_back(rec);
    }
}

static void StartLayer(const CStyleTable& t, CShape& out) {
    CShapeLayer layer;
    layer.fills = t.fills;
    layer.lines = t.lines;
    // One edge list per fill style, so fill index n (1-based) lands in fillEdges[n - 1].
    layer.fillEdges.resize(t.fills.size());
    out.layers.push_back(std::move(layer));
}

// The rectangle the edges cover, a curve by its turning points rather than its control point.
static CRect EdgeBounds(const std::vector<CShapeRecord>& records) {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool bAny = false;
    auto add = [&](float x, float y) {
        if (!bAny) {
            x0 = x1 = x;
            y0 = y1 = y;
            bAny = true;
        }
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    };
    // Where a quadratic from a over c to b turns along one axis, when it does between its ends.
    auto turn = [](float a, float c, float b, float& t) {
        // The axis derivative is zero at t = (a - c) / (a - 2c + b). For a = 0, c = 10, b = 0: d =
        // -20, t = 0.5, and the curve peaks at 5.
        const float d = a - 2 * c + b;
        if (d == 0) return false;
        t = (a - c) / d;
        return t > 0 && t < 1;
    };
    for (const CShapeRecord& rec : records) {
        if (!rec.bEdge) continue;
        const CSegment& s = rec.seg;
        add(s.x0, s.y0);
        add(s.x1, s.y1);
        if (!s.bCurve) continue;
        float t = 0;
        auto at = [&](float a, float c, float b) { return (1 - t) * (1 - t) * a + 2 * (1 - t) * t * c + t * t * b; };
        if (turn(s.x0, s.cx, s.x1, t)) add(at(s.x0, s.cx, s.x1), at(s.y0, s.cy, s.y1));
        if (turn(s.y0, s.cy, s.y1, t)) add(at(s.x0, s.cx, s.x1), at(s.y0, s.cy, s.y1));
    }
    if (!bAny) return CRect();
    // Floor and ceil widen fractional extents outward to whole twips.
    return CRect{int32_t(std::floor(x0)), int32_t(std::ceil(x1)), int32_t(std::floor(y0)), int32_t(std::ceil(y1))};
}

void BuildShape(const std::vector<CShapeRecord>& records, const std::vector<CStyleTable>& tables,
                CShape& out) {
    out.layers.clear();
    // The bounds are set even when there are no style tables and so no layers.
    out.rcEdges = EdgeBounds(records);
    if (tables.empty()) return;
    StartLayer(tables[0], out);
    int nFill0 = 0, nFill1 = 0, nLine = 0;
    bool bNewPath = true;
    for (const CShapeRecord& rec : records) {
        CShapeLayer& layer = out.layers.back();
        if (!rec.bEdge) {
            // An index outside the tables leaves the layer and current styles unchanged.
            if (rec.nNewStyles >= 0 && size_t(rec.nNewStyles) < tables.size()) {
                StartLayer(tables[size_t(rec.nNewStyles)], out);
                nFill0 = nFill1 = nLine = 0;
            }
            if (rec.nFill0 >= 0) nFill0 = rec.nFill0;
            if (rec.nFill1 >= 0) nFill1 = rec.nFill1;
            if (rec.nLine >= 0) nLine = rec.nLine;
            // Any style-change record starts a new line path, even without a move.
            bNewPath = true;
            continue;
        }
        size_t nFills = layer.fills.size();
        // The two sides of an edge bounding the same fill cancel; the edge adds nothing.
        if (nFill0 != nFill1) {
            // Index 0 means no fill and out-of-range indices are dropped; the fill-0 side gets the
            // edge reversed so each fill's set follows one direction.
            if (nFill0 > 0 && size_t(nFill0) <= nFills) layer.fillEdges[size_t(nFill0) - 1].push_back(rec.seg.Reversed());
            if (nFill1 > 0 && size_t(nFill1) <= nFills) layer.fillEdges[size_t(nFill1) - 1].push_back(rec.seg);
        }
        if (nLine > 0 && size_t(nLine) <= layer.lines.size()) {
            // Consecutive edges of one style join a path until a style change or a different line
            // style starts another.
            if (bNewPath || layer.linePaths.empty() || layer.linePaths.back().nStyle != unsigned(nLine - 1)) {
                layer.linePaths.push_back(CLinePath{unsigned(nLine - 1), {}});
                bNewPath = false;
            }
            layer.linePaths.back().segments.push_back(rec.seg);
        }
    }
}

bool ParseDefineShape(CSwfReader& r, const CShapeParseContext& ctx, CShape& out) {
    out.rcBounds = r.Rect();
    CRect rcEdges;
    if (ctx.nShapeVersion >= 4) {
        rcEdges = r.Rect();
        // The scaling flags byte is skipped.
        r.U8();    // stroke scaling flags, summed up again per line style
    }
    std::vector<CStyleTable> tables(1);
    if (!ParseFillStyles(r, ctx.nShapeVersion, tables[0].fills)) return false;
    if (!ParseLineStyles(r, ctx.nShapeVersion, tables[0].lines)) return false;
    unsigned nFillBits = r.UB(4);
    unsigned nLineBits = r.UB(4);
    std::vector<CShapeRecord> records;
    // A shape cut short still shows what it has, as the format's readers have always done.
    bool bOk = ParseShapeRecords(r, ctx, nFillBits, nLineBits, records, &tables);
    BuildShape(records, tables, out);
    // The edge bounds the movie states win over those of its edges.
    if (ctx.nShapeVersion >= 4) out.rcEdges = rcEdges;
    // A shape counts as parsed if its records ended properly or at least one record was read.
    return bOk || !records.empty();
}

bool ParseGlyphShape(CSwfReader& r, const CShapeParseContext& ctx, CShape& out) {
    std::vector<CStyleTable> tables(1);
    // One default fill, so records naming fill 1 land in it.
    tables[0].fills.resize(1);
    unsigned nFillBits = r.UB(4);
    unsigned nLineBits = r.UB(4);
    std::vector<CShapeRecord> records;
    bool bOk = ParseShapeRecords(r, ctx, nFillBits, nLineBits, records, nullptr);
    BuildShape(records, tables, out);
    // Unlike ParseDefineShape, a glyph cut short reports failure even though its built shape is
    // kept.
    return bOk;
}

}  // namespace player
