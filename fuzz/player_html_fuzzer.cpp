// Any bytes as a text field's HTML: the first byte sets the field's flags (bit 0 multiline,
// bit 1 word wrap, bit 2 self-sizing, bit 3 password, bit 4 a style sheet), the second its
// SWF version, the rest is the markup; with a style sheet, the CSS comes first, up to a NUL.
// The field is read, laid out in a small embedded font with its caret, a selection and a
// position it scrolls to show, written back as htmlText and read again without styles: the
// text must come back unchanged.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "player/core/HtmlText.h"

namespace {

using namespace player;

// "Demo": 'A' a square, 'B' half of one, the space empty; and the symbol "box".
const CMovie& FontMovie() {
    static const CMovie s_movie = [] {
        CMovie movie;
        auto font = std::make_shared<CFont>();
        font->strName = "Demo";
        font->codes = {'A', 'B', ' '};
        font->advances = {1024, 512, 512};
        font->fAscent = 800;
        font->fDescent = 224;
        font->glyphs.resize(3);
        for (int i = 0; i < 2; ++i) {
            const float w = i == 0 ? 1024.0f : 512.0f;
            CShapeLayer layer;
            layer.fills.emplace_back();
            layer.fillEdges.push_back({{0, -800, 0, 0, w, -800, false},
                                       {w, -800, 0, 0, w, 0, false},
                                       {w, 0, 0, 0, 0, 0, false},
                                       {0, 0, 0, 0, 0, -800, false}});
            font->glyphs[size_t(i)].layers.push_back(std::move(layer));
        }
        CCharacter c;
        c.eKind = ECharacterKind::Font;
        c.pFont = std::move(font);
        movie.dictionary.emplace(1, std::move(c));
        // "box", a shape 20 x 10 pixels, for <img>.
        auto box = std::make_shared<CShape>();
        box->rcBounds = {0, 400, 0, 200};
        CCharacter shape;
        shape.pShape = std::move(box);
        movie.dictionary.emplace(2, std::move(shape));
        movie.exports["box"] = 2;
        return movie;
    }();
    return s_movie;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 2) return 0;
    CEditField field;
    field.rcBounds = {0, 2000, 0, 1000};
    field.bMultiline = pData[0] & 1;
    field.bWordWrap = pData[0] & 2;
    field.eAutoSize = (pData[0] & 4) ? EAutoSize::Center : EAutoSize::None;
    field.bPassword = pData[0] & 8;
    field.bHtml = true;
    field.bEmbedFonts = true;
    field.nFontId = 1;
    field.nSwfVersion = pData[1];
    field.newFormat.strFont = "Demo";
    std::string html(reinterpret_cast<const char*>(pData + 2), nSize - 2);
    if (pData[0] & 16) {
        const size_t nEnd = html.find('\0');
        field.bStyleSheet = true;
        ParseCss(html.substr(0, nEnd), field.styles);
        html = nEnd == std::string::npos ? std::string() : html.substr(nEnd + 1);
    }
    SetHtmlText(field, DecodeText(html, field.nSwfVersion >= 6));
    CText text;
    CFieldMarks marks;
    marks.nCaret = int32_t(field.text.size() / 2);
    marks.nSelBegin = field.text.size() / 3;
    marks.nSelEnd = field.text.size();
    marks.nKeepInView = int32_t(field.text.size() * 3 / 4);
    LayoutField(field, FontMovie(), nullptr, text, marks);
    CharIndexAt(field, 500, 300);

    CEditField again = field;
    again.bStyleSheet = false;
    SetHtmlText(again, ToHtml(field));
    if (again.text != field.text) __builtin_trap();
    return 0;
}
