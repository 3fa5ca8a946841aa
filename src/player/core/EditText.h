#pragma once
// A text field as scripts and input change it: its text with a format per character, its
// flags and colours, and the layout that turns it into glyph runs for the renderer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/core/Movie.h"

namespace player {

enum class EAutoSize : uint8_t { None, Left, Center, Right };

// What typing does to the field that has the keyboard. The clipboard keys (Ctrl with A, C,
// X, V) work on the player's own clipboard.
enum class EEditKey : uint8_t { Char, Enter, Backspace, Delete, Left, Right, Home, End, SelectAll, Copy, Cut, Paste };

// The format of one character; the paragraph's values (align, margins, indent, leading) are
// those of its first character.
struct CTextFormat {
    std::string strFont = "Times New Roman";
    float fSize = 12;  // pixels
    CColor color{0, 0, 0, 255};
    bool bBold = false, bItalic = false, bUnderline = false;
    uint8_t nAlign = 0;  // 0 left, 1 right, 2 center, 3 justify
    float fLeftMargin = 0, fRightMargin = 0, fIndent = 0, fLeading = 0, fBlockIndent = 0;  // pixels
    float fLetterSpacing = 0;  // pixels added after each character
    bool bKerning = false;     // the embedded font's kerning pairs apply
    bool bBullet = false;      // the paragraph is a list item
    std::vector<float> tabStops;  // pixels from the paragraph's left edge
    std::string strUrl, strTarget;
    bool operator==(const CTextFormat& o) const;
};

// One rule of a style sheet: its selector and declarations (see ParseCss).
struct CCssRule {
    std::string strSelector;
    std::vector<std::pair<std::string, std::string>> declarations;
};

// An image a field's HTML places (<img>): before the character nAt, the exported symbol or
// the file beside the movie that strSrc names, its size in pixels (0: its own), at the left
// or the right edge with room around it; and what it shows once found.
struct CFieldImage {
    size_t nAt = 0;
    std::string strSrc;
    float fWidth = 0, fHeight = 0, fHSpace = 8, fVSpace = 8;
    bool bRight = false;
    bool bResolved = false;
    const CCharacter* pCharacter = nullptr;
    std::shared_ptr<const CBitmap> pBitmap;
};

struct CEditField {
    CRect rcBounds;  // twips, in the field's own space
    // '\r' ends a paragraph. Each character's format is an index into formats.
    std::u32string text;
    std::vector<uint32_t> charFormats;
    std::vector<CTextFormat> formats;
    CTextFormat newFormat;  // for text that scripts or typing add
    std::vector<CFieldImage> images;
    bool bHtml = false, bMultiline = false, bWordWrap = false, bPassword = false;
    bool bBorder = false, bBackground = false, bSelectable = true, bInput = false, bEmbedFonts = false;
    CColor borderColor{0, 0, 0, 255}, backgroundColor{255, 255, 255, 255};
    EAutoSize eAutoSize = EAutoSize::None;
    uint32_t nMaxChars = 0;  // 0: no limit
    // The characters typing may enter, as TextField.restrict reads (see Restricted); all
    // while bRestrict is off.
    bool bRestrict = false;
    std::u32string strRestrict;
    uint32_t nScroll = 1;    // the first line shown, from 1
    float fHScroll = 0;      // pixels
    std::string strVariable;
    int nSwfVersion = 8;
    // A style sheet's rules, while it has one: its HTML is read with them, it is not typed
    // into, and htmlText gives back the markup as set (htmlSource).
    bool bStyleSheet = false;
    std::vector<CCssRule> styles;
    std::u32string htmlSource;
    // The font the tag names: what embedded text shows in when no font of the format's name
    // is in the movie.
    uint16_t nFontId = 0;
    // What the last layout measured.
    uint32_t nLines = 1, nMaxScroll = 1, nBottomScroll = 1;
    float fTextWidth = 0, fTextHeight = 0, fMaxHScroll = 0;  // pixels
    // Where the last layout put the lines it showed, for the pointer (twips, field space):
    // each line's top and bottom, its characters [nBegin, nEnd), and in xs from nX on, the
    // left edge of each of them and the right edge of the last.
    struct CShownLine {
        float fTop, fBottom;
        uint32_t nBegin, nEnd, nX;
    };
    std::vector<CShownLine> shownLines;
    std::vector<float> shownX;
    // The field's identity for scripts, from the stage's serials; 0 until a script first
    // reaches it.
    uint32_t nSerial = 0;
    // The scroll position and its limits as last laid out, to tell when they change.
    struct CScrollState {
        uint32_t nScroll = 1, nMaxScroll = 1;
        float fHScroll = 0, fMaxHScroll = 0;
        bool operator==(const CScrollState& o) const {
            return nScroll == o.nScroll && nMaxScroll == o.nMaxScroll && fHScroll == o.fHScroll &&
                   fMaxHScroll == o.fMaxHScroll;
        }
    } laidOutScroll;

    // Replaces the text, every character in format.
    void SetText(const std::u32string& s, const CTextFormat& format);
    // The index of format in formats, added when new.
    uint32_t FormatIndex(const CTextFormat& format);
    const CTextFormat& FormatAt(size_t i) const;
};

// What a field with the keyboard shows over its text: a caret before character nCaret when it
// is 0 or more, and the characters [nSelBegin, nSelEnd) highlighted; and the position the
// field scrolls to show, when 0 or more.
struct CFieldMarks {
    int32_t nCaret = -1;
    size_t nSelBegin = 0, nSelEnd = 0;
    int32_t nKeepInView = -1;
};

// The field a DefineEditText tag describes, with its initial text.
void FieldFromDef(const CEditTextDef& def, const CMovie& movie, CEditField& out);
// The field as glyph runs; measures it into the field and, when it sizes itself, moves its
// bounds to fit the text.
void LayoutField(CEditField& field, const CMovie& movie, IDeviceFonts* pFonts, CText& out,
                 const CFieldMarks& marks = CFieldMarks());

// The caret position nearest to the point (twips, field space) among the lines last shown.
size_t CharIndexAt(const CEditField& field, float x, float y);

// Whether restrict lets c be typed: ranges "a-z", "^" to exclude what follows (and again to
// include), "\\" to take '-', '^' or '\\' literally.
bool Restricted(const std::u32string& restrict, char32_t c);

// The editing key of a key code as the Key object numbers them (the platform's virtual-key
// codes); false for the others, which edit nothing.
bool EditKeyOf(uint32_t nKeyCode, EEditKey& out);

// Typing into a field with the caret at nCaret and the selection from nAnchor: the text and
// both positions after it. Copy and Cut put the selection into clipboard, Paste types what
// it holds. False when the key changes nothing.
bool EditField(CEditField& field, EEditKey eKey, char32_t c, size_t& nAnchor, size_t& nCaret,
               std::u32string* pClipboard = nullptr);
// Replaces the selection with s in the field's new text format, the caret after it. Typed
// text (bTyped) keeps to restrict and maxChars; a script's does not.
void ReplaceSelection(CEditField& field, const std::u32string& s, size_t& nAnchor, size_t& nCaret, bool bTyped);

// UTF-8 (from SWF 6 on) or one byte a character, and back.
std::u32string DecodeText(const std::string& s, bool bUtf8);
std::string EncodeText(const std::u32string& s, bool bUtf8);

}  // namespace player
