#pragma once
// What scripts ask of a text field on a clip's display list: its properties by number, its
// text formats, and where a created field goes. The values are the language's primitives.
#include <cstdint>
#include <string>
#include <vector>

#include "player/script/Value.h"

namespace player::script {

// The properties of a TextField object. Each is a number, a boolean or a string (see
// FieldPropertyKind); null where the reference answers null (maxChars without a limit,
// restrict without a restriction).
enum class EFieldProperty : uint8_t {
    Text, HtmlText, Html, TextColor, Background, BackgroundColor, Border, BorderColor, AutoSize, WordWrap,
    Multiline, Scroll, MaxScroll, BottomScroll, HScroll, MaxHScroll, Length, EmbedFonts, Selectable, Type,
    MaxChars, Password, Variable, TextWidth, TextHeight, Restrict,
    X, Y, XScale, YScale, Rotation, Alpha, Visible, Width, Height,
    Count
};

// A TextFormat's values; those not in nSet are null (unset, or mixed over a range).
struct CFormatSpec {
    enum : uint32_t {
        FONT = 1, SIZE = 2, COLOR = 4, BOLD = 8, ITALIC = 16, UNDERLINE = 32, ALIGN = 64, LEFT_MARGIN = 128,
        RIGHT_MARGIN = 256, INDENT = 512, LEADING = 1024, URL = 2048, TARGET = 4096, BLOCK_INDENT = 8192,
        LETTER_SPACING = 16384, KERNING = 32768, BULLET = 65536, TAB_STOPS = 131072, ALL = 262143
    };
    uint32_t nSet = 0;
    std::string strFont, strUrl, strTarget;
    double fSize = 12, fLeftMargin = 0, fRightMargin = 0, fIndent = 0, fLeading = 0, fBlockIndent = 0;  // pixels
    double fLetterSpacing = 0;
    std::vector<double> tabStops;
    uint32_t nColor = 0;
    bool bBold = false, bItalic = false, bUnderline = false, bKerning = false, bBullet = false;
    uint8_t nAlign = 0;  // 0 left, 1 right, 2 center, 3 justify
};

class ITextField {
public:
    virtual ~ITextField() = default;
    virtual CValue Get(EFieldProperty e) = 0;
    // v is already of the property's kind.
    virtual void Set(EFieldProperty e, const CValue& v) = 0;
    // The format of the characters [nBegin, nEnd), clamped to the text; of the whole text
    // for nBegin < 0.
    virtual CFormatSpec GetFormat(int32_t nBegin, int32_t nEnd) = 0;
    virtual void SetFormat(int32_t nBegin, int32_t nEnd, const CFormatSpec& spec) = 0;
    virtual CFormatSpec GetNewFormat() = 0;
    virtual void SetNewFormat(const CFormatSpec& spec) = 0;
    // The depth as scripts count it.
    virtual int32_t Depth() = 0;
    // Selection.setFocus: the field takes the keyboard, its text all selected; false when it
    // takes no focus (neither input nor selectable).
    virtual bool Focus() = 0;
    // Selection.setSelection, and the selection and caret as Selection reports them; -1 for
    // each while the field does not have the focus.
    virtual void SetSelection(int32_t nBegin, int32_t nEnd) = 0;
    virtual void GetSelection(int32_t& nBegin, int32_t& nEnd, int32_t& nCaret) = 0;
    // removeTextField: only a field a script made goes.
    virtual void Remove() = 0;
    // The field's identity while it stays on the display: a serial no other field or clip has.
    virtual uint32_t Serial() = 0;
    // replaceSel: the selection of the focused field replaced with text.
    virtual void ReplaceSel(const std::string& text) = 0;
    // The style sheet the field's HTML is read with, as CSS text; none without bHas. The
    // field reads its HTML again.
    virtual void SetStyleSheet(bool bHas, const std::string& css) = 0;
};

}  // namespace player::script
