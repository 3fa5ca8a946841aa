/*
 * Estimates the heap bytes held by shapes, fonts, static texts and edit fields. Each function
 * starts from the object's own shared allocation and adds its containers through VectorBytes and
 * StringBytes. It then walks the nested elements to add what they own. FontBytes and TextBytes
 * reuse ShapeBytes and FontBytes for the shapes and fonts they hold.
 */
#include "player/core/Footprint.h"

#include "player/core/EditText.h"
#include "player/core/Movie.h"

namespace player {

namespace {

// An object of its own on the heap, as a shared pointer makes it with its count beside it.
template <typename T>
constexpr size_t SHARED_BYTES = sizeof(T) + 2 * sizeof(long) + sizeof(void*) + HEAP_BLOCK_OVERHEAD;

// Of a fill's members, only the gradient's stops are counted as heap storage.
size_t FillBytes(const CFillStyle& fill) { return VectorBytes(fill.gradient.stops); }

size_t FormatBytes(const CTextFormat& f) {
    return StringBytes(f.strFont) + StringBytes(f.strUrl) + StringBytes(f.strTarget) + VectorBytes(f.tabStops);
}

}  // namespace

size_t ShapeBytes(const CShape& shape) {
    size_t n = SHARED_BYTES<CShape> + VectorBytes(shape.layers);
    for (const CShapeLayer& layer : shape.layers) {
        n += VectorBytes(layer.fills) + VectorBytes(layer.lines) + VectorBytes(layer.fillEdges) +
             VectorBytes(layer.linePaths);
        for (const CFillStyle& fill : layer.fills) n += FillBytes(fill);
        for (const CLineStyle& line : layer.lines) n += FillBytes(line.fill);
        for (const std::vector<CSegment>& edges : layer.fillEdges) n += VectorBytes(edges);
        for (const CLinePath& path : layer.linePaths) n += VectorBytes(path.segments);
    }
    return n;
}

// Each kerning entry is counted as a node holding the key/value pair, two pointers and heap
// overhead, plus one pointer per hash bucket.
size_t FontBytes(const CFont& font) {
    // A glyph's shape sits in the font's vector, not on a heap of its own.
    size_t n = SHARED_BYTES<CFont> + VectorBytes(font.glyphs) + VectorBytes(font.codes) + VectorBytes(font.advances) +
               StringBytes(font.strName) +
               font.kerning.size() * (sizeof(std::pair<const uint32_t, float>) + 2 * sizeof(void*) + HEAP_BLOCK_OVERHEAD) +
               font.kerning.bucket_count() * sizeof(void*);
    // ShapeBytes includes a shape's own shared allocation, which a glyph does not have, so that
    // amount is subtracted.
    for (const CShape& glyph : font.glyphs) n += ShapeBytes(glyph) - SHARED_BYTES<CShape>;
    return n;
}

size_t TextBytes(const CText& text) {
    size_t n = SHARED_BYTES<CText> + VectorBytes(text.runs) + VectorBytes(text.ownFonts) + VectorBytes(text.images);
    for (const CTextRun& run : text.runs) n += VectorBytes(run.glyphs);
    // Only fonts in ownFonts are added in full, including their glyph shapes and kerning.
    for (const auto& pFont : text.ownFonts) n += FontBytes(*pFont);
    // The frame shape is optional and is counted only when present.
    if (text.pFrame) n += ShapeBytes(*text.pFrame);
    return n;
}

size_t FieldBytes(const CEditField& field) {
    size_t n = SHARED_BYTES<CEditField> + StringBytes(field.text) + VectorBytes(field.charFormats) +
               VectorBytes(field.formats) + FormatBytes(field.newFormat) + VectorBytes(field.images) +
               StringBytes(field.strRestrict) + StringBytes(field.strVariable) + VectorBytes(field.styles) +
               StringBytes(field.htmlSource) + VectorBytes(field.shownLines) + VectorBytes(field.shownX);
    // newFormat was counted above; the vector's formats each add their strings and tab stops here.
    for (const CTextFormat& f : field.formats) n += FormatBytes(f);
    for (const CCssRule& rule : field.styles) {
        n += StringBytes(rule.strSelector) + VectorBytes(rule.declarations);
        for (const auto& [name, value] : rule.declarations) n += StringBytes(name) + StringBytes(value);
    }
    // A picture that a field's HTML loaded from beside the movie is the field's own.
    for (const CFieldImage& image : field.images) {
        n += StringBytes(image.strSrc);
        // Both the bitmap object and its pixel storage are charged to the field.
        if (image.pBitmap) n += SHARED_BYTES<CBitmap> + VectorBytes(image.pBitmap->pixels);
    }
    return n;
}

}  // namespace player
