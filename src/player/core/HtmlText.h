#pragma once
// The reference player's HTML subset of text fields: <p align>, <br>, <font face size color
// letterspacing kerning>, <b>, <i>, <u>, <a href target>, <li>, <textformat>, <span> and the
// entities, read into text with a format per character, and the markup the player writes
// back for htmlText; and the CSS a style sheet gives it (TextField.StyleSheet).
#include <string>
#include <vector>

#include "player/core/EditText.h"

namespace player {

// Reads CSS into rules: each selector of a rule ("p", ".note", "heading") lower-case, with its
// declarations in order, names lower-case, values as written without surrounding spaces.
// Comments are skipped. False, with out unchanged, when a rule does not close.
bool ParseCss(const std::string& css, std::vector<CCssRule>& out);

// Appends what html says to text and formats (one format per character), starting from base.
// Paragraphs end in '\r'. Unknown tags are dropped, unknown entities stay as written, and
// markup that does not close ends where the text ends. With styles, each tag takes the
// style of its name and then that of its class (color, display, font-family, font-size,
// font-style, font-weight, kerning, letter-spacing, margin-left, margin-right, text-align,
// text-decoration, text-indent).
// The images (<img src width height align hspace vspace>) go to pImages when given.
void ParseHtml(const std::u32string& html, const CTextFormat& base, std::u32string& text,
               std::vector<CTextFormat>& formats, const std::vector<CCssRule>* pStyles = nullptr,
               std::vector<CFieldImage>* pImages = nullptr);

// Replaces the field's text with what html says, from the field's new text format and with
// its style sheet.
void SetHtmlText(CEditField& field, const std::u32string& html);

// The field's text as markup, a <P> per paragraph and a <FONT> per run of one format; SWF 8
// and later also write the letter spacing and kerning.
std::u32string ToHtml(const CEditField& field);

}  // namespace player
