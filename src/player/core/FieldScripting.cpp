// Text fields on a clip's display list as scripts see them: found by instance name, made by
// createTextField, their properties and formats read and set, and the script variables they
// show, read again each tick.
#include <algorithm>
#include <cmath>

#include "player/core/Footprint.h"
#include "player/core/HtmlText.h"
#include "player/core/Limits.h"
#include "player/core/Png.h"
#include "player/core/SideFiles.h"
#include "player/core/Timeline.h"

namespace player {

using script::CFormatSpec;
using script::CValue;
using script::EFieldProperty;

namespace {

// What a field made by a script is drawn as until its first layout: no text at all.
const CCharacter& CreatedFieldCharacter() {
    static const CCharacter s_field = [] {
        CCharacter c;
        c.eKind = ECharacterKind::Text;
        c.pText = std::make_shared<CText>();
        return c;
    }();
    return s_field;
}

// Scripts' text ends lines with "\n" or "\r\n" as well; the field keeps '\r'.
std::u32string ScriptText(const std::string& s, bool bUtf8) {
    std::u32string text = DecodeText(s, bUtf8);
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        text[n++] = text[i] == '\n' ? U'\r' : text[i];
    }
    text.resize(n);
    return text;
}

float Px(double f, double lo, double hi) { return float(std::isfinite(f) ? std::max(lo, std::min(hi, f)) : 0); }

CColor Rgb(double f) {
    const uint32_t n = uint32_t(script::ToInt32(f));
    return {uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n), 255};
}

double RgbOf(CColor c) { return double((uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b); }

void ApplySpec(const CFormatSpec& s, CTextFormat& f) {
    if (s.nSet & CFormatSpec::FONT) f.strFont = s.strFont;
    if (s.nSet & CFormatSpec::SIZE) f.fSize = Px(s.fSize, 0, 1000);
    if (s.nSet & CFormatSpec::COLOR) f.color = Rgb(double(s.nColor));
    if (s.nSet & CFormatSpec::BOLD) f.bBold = s.bBold;
    if (s.nSet & CFormatSpec::ITALIC) f.bItalic = s.bItalic;
    if (s.nSet & CFormatSpec::UNDERLINE) f.bUnderline = s.bUnderline;
    if (s.nSet & CFormatSpec::ALIGN) f.nAlign = s.nAlign & 3;
    if (s.nSet & CFormatSpec::LEFT_MARGIN) f.fLeftMargin = Px(s.fLeftMargin, 0, 720);
    if (s.nSet & CFormatSpec::RIGHT_MARGIN) f.fRightMargin = Px(s.fRightMargin, 0, 720);
    if (s.nSet & CFormatSpec::INDENT) f.fIndent = Px(s.fIndent, -720, 720);
    if (s.nSet & CFormatSpec::LEADING) f.fLeading = Px(s.fLeading, -360, 720);
    if (s.nSet & CFormatSpec::URL) f.strUrl = s.strUrl;
    if (s.nSet & CFormatSpec::TARGET) f.strTarget = s.strTarget;
    if (s.nSet & CFormatSpec::BLOCK_INDENT) f.fBlockIndent = Px(s.fBlockIndent, 0, 720);
    if (s.nSet & CFormatSpec::LETTER_SPACING) f.fLetterSpacing = Px(s.fLetterSpacing, -100, 1000);
    if (s.nSet & CFormatSpec::KERNING) f.bKerning = s.bKerning;
    if (s.nSet & CFormatSpec::BULLET) f.bBullet = s.bBullet;
    if (s.nSet & CFormatSpec::TAB_STOPS) {
        f.tabStops.clear();
        for (double stop : s.tabStops) f.tabStops.push_back(Px(stop, 0, 1e4));
    }
}

CFormatSpec SpecOf(const CTextFormat& f) {
    CFormatSpec s;
    s.nSet = CFormatSpec::ALL;
    s.strFont = f.strFont;
    s.fSize = f.fSize;
    s.nColor = uint32_t(RgbOf(f.color));
    s.bBold = f.bBold;
    s.bItalic = f.bItalic;
    s.bUnderline = f.bUnderline;
    s.nAlign = f.nAlign;
    s.fLeftMargin = f.fLeftMargin;
    s.fRightMargin = f.fRightMargin;
    s.fIndent = f.fIndent;
    s.fLeading = f.fLeading;
    s.strUrl = f.strUrl;
    s.strTarget = f.strTarget;
    s.fBlockIndent = f.fBlockIndent;
    s.fLetterSpacing = f.fLetterSpacing;
    s.bKerning = f.bKerning;
    s.bBullet = f.bBullet;
    s.tabStops.assign(f.tabStops.begin(), f.tabStops.end());
    return s;
}

// The values two formats share; the others become unset.
void Intersect(CFormatSpec& s, const CFormatSpec& o) {
    if (s.strFont != o.strFont) s.nSet &= ~CFormatSpec::FONT;
    if (s.fSize != o.fSize) s.nSet &= ~CFormatSpec::SIZE;
    if (s.nColor != o.nColor) s.nSet &= ~CFormatSpec::COLOR;
    if (s.bBold != o.bBold) s.nSet &= ~CFormatSpec::BOLD;
    if (s.bItalic != o.bItalic) s.nSet &= ~CFormatSpec::ITALIC;
    if (s.bUnderline != o.bUnderline) s.nSet &= ~CFormatSpec::UNDERLINE;
    if (s.nAlign != o.nAlign) s.nSet &= ~CFormatSpec::ALIGN;
    if (s.fLeftMargin != o.fLeftMargin) s.nSet &= ~CFormatSpec::LEFT_MARGIN;
    if (s.fRightMargin != o.fRightMargin) s.nSet &= ~CFormatSpec::RIGHT_MARGIN;
    if (s.fIndent != o.fIndent) s.nSet &= ~CFormatSpec::INDENT;
    if (s.fLeading != o.fLeading) s.nSet &= ~CFormatSpec::LEADING;
    if (s.strUrl != o.strUrl) s.nSet &= ~CFormatSpec::URL;
    if (s.strTarget != o.strTarget) s.nSet &= ~CFormatSpec::TARGET;
    if (s.fBlockIndent != o.fBlockIndent) s.nSet &= ~CFormatSpec::BLOCK_INDENT;
    if (s.fLetterSpacing != o.fLetterSpacing) s.nSet &= ~CFormatSpec::LETTER_SPACING;
    if (s.bKerning != o.bKerning) s.nSet &= ~CFormatSpec::KERNING;
    if (s.bBullet != o.bBullet) s.nSet &= ~CFormatSpec::BULLET;
    if (s.tabStops != o.tabStops) s.nSet &= ~CFormatSpec::TAB_STOPS;
}

// Laying a field out visits each of its characters a few times over (its measure, its line,
// its glyph and position), and costs about as much again as four characters for what it
// makes whatever the text: what a script pays for a layout of n characters, in the machine's
// units of work (see script::WORK_PER_STEP), before it is done. As measured, that keeps a
// frame that lays out the longest texts as short as one that runs other actions.
constexpr size_t LAYOUT_WORK_PER_CHARACTER = 96;
size_t LayoutWork(size_t nChars) { return (nChars + 4) * LAYOUT_WORK_PER_CHARACTER; }

// Whether setting the property lays the field out again: all but restrict and the ones that
// only read.
bool LaysOut(EFieldProperty e) {
    switch (e) {
    case EFieldProperty::Restrict: case EFieldProperty::MaxScroll: case EFieldProperty::BottomScroll:
    case EFieldProperty::MaxHScroll: case EFieldProperty::Length: case EFieldProperty::TextWidth:
    case EFieldProperty::TextHeight: case EFieldProperty::Count:
        return false;
    default: return true;
    }
}

// The characters [nBegin, nEnd) of a text of n, as the format methods clamp them.
void Range(int32_t& nBegin, int32_t& nEnd, size_t n) {
    const int32_t nSize = int32_t(std::min<size_t>(n, 0x7FFFFFFF));
    if (nBegin < 0) {
        nBegin = 0;
        nEnd = nSize;
    }
    nBegin = std::min(nBegin, nSize);
    nEnd = std::max(nBegin, std::min(nEnd, nSize));
}

}  // namespace

// ---- the fields of a clip ----

bool CClip::IsField(const CDisplayObject& obj) {
    if (obj.pField) return true;
    return obj.pCharacter && obj.pCharacter->eKind == ECharacterKind::Text && obj.pCharacter->pText->pField;
}

CDisplayObject* CClip::FindField(std::string_view name, bool bCaseSensitive) {
    return Named(m_fieldNames, name, bCaseSensitive);
}

CEditField& CClip::FieldState(CDisplayObject& obj) {
    if (!obj.pField) {
        obj.pField = std::make_shared<CEditField>();
        if (m_pMovie && obj.pCharacter && obj.pCharacter->pText && obj.pCharacter->pText->pField)
            FieldFromDef(*obj.pCharacter->pText->pField, *m_pMovie, *obj.pField);
        // Every instance of a field has its own state: the initial text that the memory
        // budget cannot hold once more is left out of it.
        if (!Recharge(obj)) DropText(obj);
    }
    return *obj.pField;
}

void CClip::DropText(CDisplayObject& obj) {
    CEditField& field = *obj.pField;
    field.SetText(std::u32string(), field.newFormat);
    field.text.shrink_to_fit();
    field.charFormats.shrink_to_fit();
    field.formats.shrink_to_fit();
    field.images = {};
    field.styles = {};
    field.htmlSource = {};
    field.shownLines = {};
    field.shownX = {};
    obj.strShownText = {};
    auto none = std::make_shared<CText>();
    none->rcBounds = field.rcBounds;
    obj.pShownText = std::move(none);
    Recharge(obj);
}

bool CClip::RoomForText(const CDisplayObject& obj, size_t nChars) {
    // The characters, a format index each, the script's text as the field last showed it (at
    // most a byte a character) and, for HTML, its source; what the field holds of them now
    // makes room.
    const CEditField* pField = obj.pField.get();
    const bool bHtml = pField && pField->bHtml;
    const size_t nPerChar = sizeof(char32_t) + sizeof(uint32_t) + 1 + (bHtml ? sizeof(char32_t) : 0);
    const size_t nHeld = StringBytes(obj.strShownText) +
                         (pField ? StringBytes(pField->text) + VectorBytes(pField->charFormats) + StringBytes(pField->htmlSource)
                                 : 0);
    return nChars <= (m_stage.pMemory->Left() + nHeld) / nPerChar;
}

namespace {

// The caret blinks half a second on and half off from when the field took the keyboard or
// was last typed into, on the script clock: a movie rendered frame by frame shows it as
// played in time.
constexpr double CARET_BLINK_MS = 500;

bool CaretPhaseOn(const CStage& stage) {
    const double fNow = stage.pMachine ? stage.pMachine->TimerMs() : 0;
    const double f = std::fmod(std::max(0.0, fNow - stage.focus.fBlinkFromMs), 2 * CARET_BLINK_MS);
    return f < CARET_BLINK_MS;
}

void RestartBlink(CStage& stage) { stage.focus.fBlinkFromMs = stage.pMachine ? stage.pMachine->TimerMs() : 0; }

}  // namespace

namespace {

// The images of a field's HTML that name files beside the movie (JPEG or PNG, as big as
// loadVariables reads), read once; symbols of the movie are found by the layout. A picture
// the memory budget has no room for is not kept (the field charges those it keeps when it is
// laid out).
void LoadFieldImages(CStage& stage, CEditField& field) {
    size_t nKept = 0;
    for (CFieldImage& image : field.images) {
        if (image.bResolved || image.pBitmap || stage.pMovie->exports.count(image.strSrc)) continue;
        image.bResolved = true;
        std::string name;
        std::vector<uint8_t> bytes;
        if (!stage.fileSource || !SideFileName(image.strSrc, name) || !stage.fileSource(name, MAX_SIDE_FILE_BYTES, bytes))
            continue;
        auto bitmap = std::make_shared<CBitmap>();
        static const uint8_t kPng[4] = {0x89, 'P', 'N', 'G'};
        const bool bPng = bytes.size() >= 4 && std::equal(kPng, kPng + 4, bytes.begin());
        const bool bDecoded =
            bPng ? DecodePng(bytes.data(), bytes.size(), MAX_BITMAP_DIMENSION, MAX_BITMAP_PIXELS, *bitmap)
                 : stage.pJpeg && stage.pJpeg->Decode(bytes.data(), bytes.size(), MAX_BITMAP_DIMENSION, MAX_BITMAP_PIXELS, *bitmap);
        const size_t nBytes = VectorBytes(bitmap->pixels);
        if (bDecoded && CheckBitmapSize(bitmap->nWidth, bitmap->nHeight) &&
            bitmap->pixels.size() == size_t(bitmap->nWidth) * size_t(bitmap->nHeight) &&
            nBytes <= stage.pMemory->Left() - std::min(nKept, stage.pMemory->Left())) {
            nKept += nBytes;
            image.pBitmap = std::move(bitmap);
        }
    }
}

}  // namespace

void CClip::Relayout(CDisplayObject& obj, bool bShowCaret) {
    if (!m_pMovie) return;
    auto shown = std::make_shared<CText>();
    CEditField& field = FieldState(obj);
    LoadFieldImages(m_stage, field);
    // The field with the keyboard shows its selection, and an input field its caret.
    CStage::CFocus& focus = m_stage.focus;
    CFieldMarks marks;
    if (focus.nSerial == m_nSerial && focus.nDepth == obj.nDepth) {
        focus.bCaretShown = field.bInput && CaretPhaseOn(m_stage);
        if (focus.bCaretShown) marks.nCaret = int32_t(std::min<size_t>(focus.nCaret, 0x7FFFFFFF));
        marks.nSelBegin = focus.nAnchor;
        marks.nSelEnd = focus.nCaret;
        if (bShowCaret) marks.nKeepInView = int32_t(std::min<size_t>(focus.nCaret, 0x7FFFFFFF));
    }
    LayoutField(field, *m_pMovie, m_stage.pFonts, *shown, marks);
    // A field scrolled, or able to scroll further, tells its onScroller after the script.
    const CEditField::CScrollState now{field.nScroll, field.nMaxScroll, field.fHScroll, field.fMaxHScroll};
    if (obj.pShownText && field.nSerial && !(now == field.laidOutScroll))
        m_stage.queue.push_back({m_nSerial, nullptr, 0, field.nSerial, "onScroller", 0, obj.nDepth});
    field.laidOutScroll = now;
    obj.pShownText = std::move(shown);
    // What the memory budget cannot hold is not kept: first the layout, the field keeping its
    // text and showing none of it until a layout fits; then, where its formats, styles or
    // pictures grew past the budget, its text with them.
    if (Recharge(obj)) return;
    field.shownLines = {};
    field.shownX = {};
    auto none = std::make_shared<CText>();
    none->rcBounds = field.rcBounds;
    obj.pShownText = std::move(none);
    if (!Recharge(obj)) DropText(obj);
}

// ---- the keyboard ----

namespace {

// The focused field's clip and display object; null (and the focus dropped) when it has gone.
CDisplayObject* FocusedObject(CStage& stage, CClip*& pClip) {
    auto it = stage.focus.nSerial ? stage.clips.find(stage.focus.nSerial) : stage.clips.end();
    pClip = it != stage.clips.end() ? it->second : nullptr;
    CDisplayObject* pObj = nullptr;
    if (pClip) {
        auto dit = pClip->DisplayList().find(stage.focus.nDepth);
        if (dit != pClip->DisplayList().end()) pObj = const_cast<CDisplayObject*>(&dit->second);
    }
    if (!pObj || (!pObj->pField && !(pObj->pCharacter && pObj->pCharacter->pText && pObj->pCharacter->pText->pField))) {
        stage.focus = CStage::CFocus();
        return nullptr;
    }
    return pObj;
}

}  // namespace

script::IClip* CStage::FocusedField(std::string& name) {
    CClip* pClip = nullptr;
    const CDisplayObject* pObj = FocusedObject(*this, pClip);
    if (!pObj) return nullptr;
    name = pObj->strName;
    return pClip;
}

void CStage::ClearFocus() {
    CClip* pClip = nullptr;
    CDisplayObject* pObj = FocusedObject(*this, pClip);
    focus = CFocus();
    if (!pObj) return;
    pClip->Relayout(*pObj);
    ChargeWork(LayoutWork(pObj->pField ? pObj->pField->text.size() : 0));
}

bool TypeIntoFocusedField(CStage& stage, EEditKey eKey, char32_t c) {
    CClip* pClip = nullptr;
    CDisplayObject* pObj = FocusedObject(stage, pClip);
    if (!pObj) return false;
    CEditField& field = pClip->FieldState(*pObj);
    // What the memory budget cannot hold is not typed.
    const size_t nTyped = eKey == EEditKey::Paste ? stage.clipboard.size() : 1;
    if (!pClip->RoomForText(*pObj, field.text.size() + nTyped)) return false;
    const std::u32string before = field.text;
    if (!EditField(field, eKey, c, stage.focus.nAnchor, stage.focus.nCaret, &stage.clipboard)) return false;
    RestartBlink(stage);
    pClip->Relayout(*pObj, true);
    if (field.text != before && stage.pMachine) {
        if (!field.strVariable.empty()) {
            // The variable takes the text as typed, which the field then counts as shown.
            const std::string text = EncodeText(field.bHtml ? ToHtml(field) : field.text, field.nSwfVersion >= 6);
            pObj->strShownText = text;
            const std::string variable = field.strVariable;
            stage.pMachine->SetVariableText(*pClip, variable, text);
        }
        // What the user changed, not what scripts do, is told to onChanged.
        if (field.nSerial) {
            stage.queue.push_back({pClip->Serial(), nullptr, 0, field.nSerial, "onChanged", 0, pObj->nDepth});
        }
    }
    return true;
}

bool RunFieldEvent(CStage& stage, const CQueued& q, size_t& nBudget) {
    auto it = stage.clips.find(q.nSerial);
    if (it == stage.clips.end() || !stage.pMachine) return false;
    CClip& clip = *it->second;
    auto at = clip.m_display.find(q.nFieldDepth);
    const CDisplayObject* pObj = at != clip.m_display.end() && at->second.pField && at->second.pField->nSerial == q.nField
                                     ? &at->second
                                     : nullptr;
    if (!pObj) {
        // The field has moved since (a clip swapped depths with it): it is searched for, which
        // the tick's scripts pay for.
        nBudget -= std::min(nBudget, clip.m_display.size() * sizeof(CDisplayObject) / script::WORK_PER_STEP);
        for (auto& [nDepth, obj] : clip.m_display) {
            if (obj.pField && obj.pField->nSerial == q.nField) {
                pObj = &obj;
                break;
            }
        }
    }
    if (!pObj) return false;
    const std::string name = pObj->strName;
    return stage.pMachine->FieldEvent(clip, name, q.pszFieldEvent, nBudget);
}

bool BlinkCaret(CStage& stage) {
    CClip* pClip = nullptr;
    CDisplayObject* pObj = stage.focus.nSerial ? FocusedObject(stage, pClip) : nullptr;
    if (!pObj || !pClip->FieldState(*pObj).bInput || CaretPhaseOn(stage) == stage.focus.bCaretShown) return false;
    pClip->Relayout(*pObj);
    return true;
}

void InputFieldStops(CClip& clip, std::vector<CFieldStop>& out) {
    const CMatrix world = clip.WorldMatrix();
    for (auto& [nDepth, obj] : clip.m_display) {
        if (!obj.bVisible || !CClip::IsField(obj)) continue;
        const CEditField& field = clip.FieldState(obj);
        if (!field.bInput) continue;
        const CPointF p = world.Concat(obj.matrix).Apply(float(field.rcBounds.xMin), float(field.rcBounds.yMin));
        out.push_back({nDepth, obj.strName, p.x, p.y});
    }
}

// ---- the pointer ----

CDisplayObject* CClip::FieldUnder(const CPointF& p, CClip*& pOwner, int nNesting) {
    if (nNesting >= MAX_SPRITE_NESTING) return nullptr;
    for (auto it = m_display.rbegin(); it != m_display.rend(); ++it) {
        CDisplayObject& obj = it->second;
        if (!obj.bVisible || obj.bMask || obj.nClipDepth) continue;
        if (obj.pClip) {
            if (CDisplayObject* pFound = obj.pClip->FieldUnder(p, pOwner, nNesting + 1)) return pFound;
            continue;
        }
        if (!IsField(obj)) continue;
        CEditField& field = FieldState(obj);
        if (!field.bSelectable && !field.bInput) continue;
        CMatrix inverse;
        if (!WorldMatrix().Concat(obj.matrix).Invert(inverse)) continue;
        const CPointF q = inverse.Apply(p.x, p.y);
        const CRect& rc = field.rcBounds;
        if (q.x >= float(rc.xMin) && q.x < float(rc.xMax) && q.y >= float(rc.yMin) && q.y < float(rc.yMax)) {
            pOwner = this;
            return &obj;
        }
    }
    return nullptr;
}

namespace {

// The caret position in the focused field nearest the pointer.
bool CaretAtPointer(CStage& stage, CClip& clip, CDisplayObject& obj, size_t& nAt) {
    CMatrix inverse;
    if (!clip.WorldMatrix().Concat(obj.matrix).Invert(inverse)) return false;
    const CPointF q = inverse.Apply(stage.mouse.x, stage.mouse.y);
    nAt = CharIndexAt(*obj.pField, q.x, q.y);
    return true;
}

}  // namespace

bool PointerOnField(CStage& stage, CClip& root, bool bDown) {
    if (!stage.pMachine) return false;
    if (!bDown) {
        stage.focus.bSelecting = false;
        return false;
    }
    CClip* pOwner = nullptr;
    CDisplayObject* pObj = root.FieldUnder(stage.mouse, pOwner, 0);
    size_t nBudget = script::MAX_STEPS_PER_TICK;
    if (!pObj) {
        // A press elsewhere takes the keyboard from the field that had it.
        if (!stage.focus.nSerial) return false;
        stage.pMachine->MoveFocusFromInput(nullptr, nBudget);
        return true;
    }
    const uint32_t nOwner = pOwner->Serial();
    const int32_t nDepth = pObj->nDepth;
    if (stage.focus.nSerial != nOwner || stage.focus.nDepth != nDepth) {
        const std::string name = pObj->strName;
        stage.pMachine->MoveFocusFromInput(pOwner, nBudget, name);
    }
    // The focus handlers may have moved it elsewhere, or taken the field away.
    CClip* pClip = nullptr;
    pObj = FocusedObject(stage, pClip);
    if (!pObj || pClip->Serial() != nOwner || stage.focus.nDepth != nDepth) return true;
    size_t nAt = 0;
    if (CaretAtPointer(stage, *pClip, *pObj, nAt)) stage.focus.nAnchor = stage.focus.nCaret = nAt;
    stage.focus.bSelecting = true;
    RestartBlink(stage);
    pClip->Relayout(*pObj);
    return true;
}

bool PointerSelecting(CStage& stage) {
    CClip* pClip = nullptr;
    CDisplayObject* pObj = stage.focus.bSelecting ? FocusedObject(stage, pClip) : nullptr;
    size_t nAt = 0;
    if (!pObj || !CaretAtPointer(stage, *pClip, *pObj, nAt) || nAt == stage.focus.nCaret) return false;
    stage.focus.nCaret = nAt;
    RestartBlink(stage);
    pClip->Relayout(*pObj, true);
    return true;
}

script::ITextField* CClip::Field(std::string_view name, bool bCaseSensitive) {
    CDisplayObject* pObj = FindField(name, bCaseSensitive);
    if (!pObj) return nullptr;
    m_fieldAccess.Point(pObj->nDepth);
    return &m_fieldAccess;
}

script::ITextField* CClip::CreateField(const std::string& name, int32_t nDepth, double x, double y, double w, double h) {
    if (!m_pMovie) return nullptr;
    // A new field and the layout of its empty text, with room for its formats and lines.
    static const size_t NEW_FIELD_BYTES = FieldBytes(CEditField()) + TextBytes(CText()) + 1024;
    CDisplayObject* pObj = AddScripted(nDepth, name, NEW_FIELD_BYTES);
    if (!pObj) return nullptr;
    pObj->pCharacter = &CreatedFieldCharacter();
    pObj->matrix = CMatrix::Translate(Px(x, -1e7, 1e7) * TWIPS_PER_PIXEL, Px(y, -1e7, 1e7) * TWIPS_PER_PIXEL);
    pObj->pField = std::make_shared<CEditField>();
    pObj->pField->nSwfVersion = m_pMovie->header.nVersion;
    pObj->pField->rcBounds = {0, int32_t(Px(w, 0, 1e6) * TWIPS_PER_PIXEL), 0, int32_t(Px(h, 0, 1e6) * TWIPS_PER_PIXEL)};
    Reindex(*pObj);
    Relayout(*pObj);
    m_fieldAccess.Point(pObj->nDepth);
    return &m_fieldAccess;
}

bool CClip::UpdateTextFields(size_t& nBudget) {
    // Reading a variable may run a script (a getter) that changes this display list: the
    // fields are found first, and each looked up again by its depth once its text is known.
    std::vector<std::pair<int32_t, std::string>> fields;
    for (auto& [nDepth, obj] : m_display) {
        if (!IsField(obj)) continue;
        const std::string& variable = obj.pField ? obj.pField->strVariable : obj.pCharacter->pText->pField->strVariable;
        if (!variable.empty()) fields.emplace_back(nDepth, variable);
    }
    bool bChanged = false;
    for (const auto& [nDepth, variable] : fields) {
        if (nBudget == 0) break;
        std::string text;
        // Until its variable is set, a field shows what it showed.
        if (!m_stage.pMachine->VariableText(*this, variable, text)) continue;
        auto it = m_display.find(nDepth);
        if (it == m_display.end() || !IsField(it->second)) continue;
        CDisplayObject& obj = it->second;
        if (obj.pShownText && text == obj.strShownText) continue;
        // A text the memory budget cannot hold is not shown; the field tries again on the
        // ticks that follow.
        if (!RoomForText(obj, text.size())) continue;
        nBudget -= std::min(nBudget, LayoutWork(text.size()) / script::WORK_PER_STEP);
        CEditField& field = FieldState(obj);
        if (field.bHtml) {
            SetHtmlText(field, DecodeText(text, field.nSwfVersion >= 6));
        } else {
            field.SetText(ScriptText(text, field.nSwfVersion >= 6), field.newFormat);
        }
        obj.strShownText = std::move(text);
        Relayout(obj);
        bChanged = true;
    }
    return bChanged;
}

bool CClip::GetFieldText(std::string_view name, bool bCaseSensitive, std::string& out) {
    CDisplayObject* pObj = FindField(name, bCaseSensitive);
    if (!pObj) return false;
    const CEditField& field = FieldState(*pObj);
    out = EncodeText(field.text, field.nSwfVersion >= 6);
    return true;
}

bool CClip::SetFieldText(std::string_view name, bool bCaseSensitive, const std::string& text) {
    script::ITextField* pField = Field(name, bCaseSensitive);
    if (!pField) return false;
    pField->Set(EFieldProperty::Text, CValue::Str(text));
    return true;
}

// ---- one field ----

CDisplayObject* CFieldAccess::Object() {
    auto it = m_clip.m_display.find(m_nDepth);
    return it != m_clip.m_display.end() && CClip::IsField(it->second) ? &it->second : nullptr;
}

CValue CFieldAccess::Get(EFieldProperty e) {
    CDisplayObject* pObj = Object();
    if (!pObj) return CValue();
    const CEditField& f = m_clip.FieldState(*pObj);
    const bool bUtf8 = f.nSwfVersion >= 6;
    const CMatrix& m = pObj->matrix;
    const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
    switch (e) {
    case EFieldProperty::Text: return CValue::Str(EncodeText(f.text, bUtf8));
    // A styled field gives back its markup as set.
    case EFieldProperty::HtmlText:
        return CValue::Str(EncodeText(!f.bHtml ? f.text : f.bStyleSheet ? f.htmlSource : ToHtml(f), bUtf8));
    case EFieldProperty::Html: return CValue::Bool(f.bHtml);
    case EFieldProperty::TextColor: return CValue::Num(RgbOf(f.FormatAt(0).color));
    case EFieldProperty::Background: return CValue::Bool(f.bBackground);
    case EFieldProperty::BackgroundColor: return CValue::Num(RgbOf(f.backgroundColor));
    case EFieldProperty::Border: return CValue::Bool(f.bBorder);
    case EFieldProperty::BorderColor: return CValue::Num(RgbOf(f.borderColor));
    case EFieldProperty::AutoSize: {
        static const char* const kNames[] = {"none", "left", "center", "right"};
        return CValue::Str(kNames[size_t(f.eAutoSize) & 3]);
    }
    case EFieldProperty::WordWrap: return CValue::Bool(f.bWordWrap);
    case EFieldProperty::Multiline: return CValue::Bool(f.bMultiline);
    case EFieldProperty::Scroll: return CValue::Num(f.nScroll);
    case EFieldProperty::MaxScroll: return CValue::Num(f.nMaxScroll);
    case EFieldProperty::BottomScroll: return CValue::Num(f.nBottomScroll);
    case EFieldProperty::HScroll: return CValue::Num(f.fHScroll);
    case EFieldProperty::MaxHScroll: return CValue::Num(std::floor(f.fMaxHScroll));
    case EFieldProperty::Length: return CValue::Num(double(f.text.size()));
    case EFieldProperty::EmbedFonts: return CValue::Bool(f.bEmbedFonts);
    case EFieldProperty::Selectable: return CValue::Bool(f.bSelectable);
    case EFieldProperty::Type: return CValue::Str(f.bInput ? "input" : "dynamic");
    case EFieldProperty::MaxChars: return f.nMaxChars ? CValue::Num(f.nMaxChars) : CValue::Null();
    case EFieldProperty::Password: return CValue::Bool(f.bPassword);
    case EFieldProperty::Variable: return f.strVariable.empty() ? CValue::Null() : CValue::Str(f.strVariable);
    case EFieldProperty::TextWidth: return CValue::Num(std::round(f.fTextWidth));
    case EFieldProperty::TextHeight: return CValue::Num(std::round(f.fTextHeight));
    case EFieldProperty::Restrict: return f.bRestrict ? CValue::Str(EncodeText(f.strRestrict, bUtf8)) : CValue::Null();
    case EFieldProperty::X: return CValue::Num(m.tx / TWIPS_PER_PIXEL);
    case EFieldProperty::Y: return CValue::Num(m.ty / TWIPS_PER_PIXEL);
    case EFieldProperty::XScale: return CValue::Num(sx * 100);
    case EFieldProperty::YScale: return CValue::Num(sy * 100);
    case EFieldProperty::Rotation: return CValue::Num(std::atan2(m.b, m.a) * 180 / 3.141592653589793);
    case EFieldProperty::Alpha: return CValue::Num(pObj->cxform.ma * 100.0);
    case EFieldProperty::Visible: return CValue::Bool(pObj->bVisible);
    case EFieldProperty::Width: return CValue::Num(f.rcBounds.Width() * sx / TWIPS_PER_PIXEL);
    case EFieldProperty::Height: return CValue::Num(f.rcBounds.Height() * sy / TWIPS_PER_PIXEL);
    case EFieldProperty::Count: break;
    }
    return CValue();
}

void CFieldAccess::Set(EFieldProperty e, const CValue& v) {
    CDisplayObject* pObj = Object();
    if (!pObj) return;
    CEditField& f = m_clip.FieldState(*pObj);
    // A text (or a variable's name, a restriction) the memory budget cannot hold is not set;
    // a layout is paid for first.
    if (v.IsString() && !m_clip.RoomForText(*pObj, v.s.size())) return;
    const bool bText = e == EFieldProperty::Text || e == EFieldProperty::HtmlText;
    if (LaysOut(e)) m_clip.m_stage.ChargeAhead(LayoutWork(bText ? v.s.size() : f.text.size()));
    const bool bUtf8 = f.nSwfVersion >= 6;
    CMatrix& m = pObj->matrix;
    const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d), r = std::atan2(m.b, m.a);
    switch (e) {
    case EFieldProperty::HtmlText:
        if (f.bHtml) {
            SetHtmlText(f, DecodeText(v.s, bUtf8));
            pObj->strShownText = v.s;
            break;
        }
        [[fallthrough]];
    case EFieldProperty::Text:
        f.SetText(ScriptText(v.s, bUtf8), f.newFormat);
        pObj->strShownText = v.s;
        break;
    case EFieldProperty::Html: f.bHtml = v.b; break;
    case EFieldProperty::TextColor: {
        const CColor c = Rgb(v.f);
        for (CTextFormat& format : f.formats) format.color = c;
        f.newFormat.color = c;
        break;
    }
    case EFieldProperty::Background: f.bBackground = v.b; break;
    case EFieldProperty::BackgroundColor: f.backgroundColor = Rgb(v.f); break;
    case EFieldProperty::Border: f.bBorder = v.b; break;
    case EFieldProperty::BorderColor: f.borderColor = Rgb(v.f); break;
    case EFieldProperty::AutoSize:
        f.eAutoSize = v.s == "left" ? EAutoSize::Left : v.s == "center" ? EAutoSize::Center
                    : v.s == "right" ? EAutoSize::Right : EAutoSize::None;
        break;
    case EFieldProperty::WordWrap: f.bWordWrap = v.b; break;
    case EFieldProperty::Multiline: f.bMultiline = v.b; break;
    case EFieldProperty::Scroll: f.nScroll = uint32_t(Px(v.f, 1, 1e9)); break;
    case EFieldProperty::HScroll: f.fHScroll = Px(v.f, 0, 1e7); break;
    case EFieldProperty::EmbedFonts: f.bEmbedFonts = v.b; break;
    case EFieldProperty::Selectable: f.bSelectable = v.b; break;
    case EFieldProperty::Type:
        if (v.s == "input" || v.s == "dynamic") f.bInput = v.s == "input";
        break;
    case EFieldProperty::MaxChars: f.nMaxChars = uint32_t(Px(v.f, 0, 1e9)); break;
    case EFieldProperty::Password: f.bPassword = v.b; break;
    case EFieldProperty::Variable: f.strVariable = v.s; break;
    case EFieldProperty::Restrict:
        f.bRestrict = v.IsString();
        f.strRestrict = f.bRestrict ? DecodeText(v.s, bUtf8) : std::u32string();
        return;
    case EFieldProperty::X: m.tx = Px(v.f, -1e7, 1e7) * TWIPS_PER_PIXEL; break;
    case EFieldProperty::Y: m.ty = Px(v.f, -1e7, 1e7) * TWIPS_PER_PIXEL; break;
    case EFieldProperty::XScale:
    case EFieldProperty::YScale:
    case EFieldProperty::Rotation: {
        const double nsx = e == EFieldProperty::XScale ? Px(v.f, -1e6, 1e6) / 100 : sx;
        const double nsy = e == EFieldProperty::YScale ? Px(v.f, -1e6, 1e6) / 100 : sy;
        const double nr = e == EFieldProperty::Rotation ? Px(v.f, -1e9, 1e9) * 3.141592653589793 / 180 : r;
        m.a = float(std::cos(nr) * nsx);
        m.b = float(std::sin(nr) * nsx);
        m.c = float(-std::sin(nr) * nsy);
        m.d = float(std::cos(nr) * nsy);
        break;
    }
    case EFieldProperty::Alpha: pObj->cxform.ma = Px(v.f, -1e4, 1e4) / 100; break;
    case EFieldProperty::Visible: pObj->bVisible = v.b; break;
    // A field's size is its bounds, not a scale.
    case EFieldProperty::Width:
        if (sx > 0) f.rcBounds.xMax = f.rcBounds.xMin + int32_t(Px(v.f / sx, 0, 1e6) * TWIPS_PER_PIXEL);
        break;
    case EFieldProperty::Height:
        if (sy > 0) f.rcBounds.yMax = f.rcBounds.yMin + int32_t(Px(v.f / sy, 0, 1e6) * TWIPS_PER_PIXEL);
        break;
    default: return;  // read-only
    }
    if (e >= EFieldProperty::X && e <= EFieldProperty::Alpha) pObj->bScripted = true;
    m_clip.Relayout(*pObj);
}

CFormatSpec CFieldAccess::GetFormat(int32_t nBegin, int32_t nEnd) {
    CDisplayObject* pObj = Object();
    if (!pObj) return CFormatSpec();
    const CEditField& f = m_clip.FieldState(*pObj);
    Range(nBegin, nEnd, f.text.size());
    if (nBegin == nEnd) return SpecOf(nBegin < int32_t(f.text.size()) ? f.FormatAt(size_t(nBegin)) : f.newFormat);
    CFormatSpec s = SpecOf(f.FormatAt(size_t(nBegin)));
    for (int32_t i = nBegin + 1; i < nEnd && s.nSet; ++i) Intersect(s, SpecOf(f.FormatAt(size_t(i))));
    return s;
}

void CFieldAccess::SetFormat(int32_t nBegin, int32_t nEnd, const CFormatSpec& spec) {
    CDisplayObject* pObj = Object();
    if (!pObj) return;
    CEditField& f = m_clip.FieldState(*pObj);
    // Each character's format is made again, as much work as laying the character out, and
    // looked for among the formats, a quarter of a step for each: paid for first, with the
    // layout that follows.
    const size_t n = f.text.size();
    m_clip.m_stage.ChargeAhead(2 * LayoutWork(n) + n * f.formats.size() * (script::WORK_PER_STEP / 4));
    Range(nBegin, nEnd, f.text.size());
    // Paragraph values apply to the whole paragraphs the range touches.
    const uint32_t PARAGRAPH = CFormatSpec::ALIGN | CFormatSpec::LEFT_MARGIN | CFormatSpec::RIGHT_MARGIN |
                               CFormatSpec::INDENT | CFormatSpec::LEADING | CFormatSpec::BLOCK_INDENT |
                               CFormatSpec::BULLET | CFormatSpec::TAB_STOPS;
    size_t p0 = size_t(nBegin), p1 = size_t(nEnd);
    if (spec.nSet & PARAGRAPH) {
        while (p0 > 0 && f.text[p0 - 1] != '\r') --p0;
        while (p1 < f.text.size() && f.text[p1] != '\r') ++p1;
    }
    CFormatSpec paragraph = spec;
    paragraph.nSet &= PARAGRAPH;
    std::vector<CTextFormat> formats = f.formats;
    std::vector<uint32_t> chars = f.charFormats;
    f.formats.clear();
    for (size_t i = 0; i < f.text.size(); ++i) {
        CTextFormat format = chars[i] < formats.size() ? formats[chars[i]] : f.newFormat;
        if (i >= size_t(nBegin) && i < size_t(nEnd)) ApplySpec(spec, format);
        else if (i >= p0 && i < p1) ApplySpec(paragraph, format);
        f.charFormats[i] = f.FormatIndex(format);
    }
    // Formats the memory budget cannot hold are not taken.
    if (!m_clip.Recharge(*pObj)) {
        f.formats = std::move(formats);
        f.charFormats = std::move(chars);
    }
    m_clip.Relayout(*pObj);
}

CFormatSpec CFieldAccess::GetNewFormat() {
    CDisplayObject* pObj = Object();
    return pObj ? SpecOf(m_clip.FieldState(*pObj).newFormat) : CFormatSpec();
}

void CFieldAccess::SetNewFormat(const CFormatSpec& spec) {
    CDisplayObject* pObj = Object();
    if (!pObj) return;
    CTextFormat& format = m_clip.FieldState(*pObj).newFormat;
    const CTextFormat before = format;
    ApplySpec(spec, format);
    // A format the memory budget cannot hold (a font's long name) is not taken.
    if (!m_clip.Recharge(*pObj)) format = before;
}

int32_t CFieldAccess::Depth() {
    CDisplayObject* pObj = Object();
    return pObj ? int32_t(pObj->nDepth) - SCRIPT_DEPTH_OFFSET : 0;
}

bool CFieldAccess::Focus() {
    CDisplayObject* pObj = Object();
    if (!pObj) return false;
    const CEditField& f = m_clip.FieldState(*pObj);
    if (!f.bInput && !f.bSelectable) return false;
    CStage& stage = m_clip.m_stage;
    stage.ChargeAhead(LayoutWork(f.text.size()));
    if (stage.focus.nSerial) stage.ClearFocus();
    // The field takes the keyboard with all its text selected, the caret at its end.
    stage.focus = CStage::CFocus();
    stage.focus.nSerial = m_clip.Serial();
    stage.focus.nDepth = pObj->nDepth;
    stage.focus.nCaret = f.text.size();
    RestartBlink(stage);
    pObj = Object();
    if (pObj) m_clip.Relayout(*pObj);
    return pObj != nullptr;
}

void CFieldAccess::SetSelection(int32_t nBegin, int32_t nEnd) {
    CDisplayObject* pObj = Object();
    CStage& stage = m_clip.m_stage;
    if (!pObj || stage.focus.nSerial != m_clip.Serial() || stage.focus.nDepth != pObj->nDepth) return;
    const size_t n = m_clip.FieldState(*pObj).text.size();
    stage.ChargeAhead(LayoutWork(n));
    stage.focus.nAnchor = std::min(size_t(std::max(0, nBegin)), n);
    stage.focus.nCaret = std::min(size_t(std::max(0, nEnd)), n);
    RestartBlink(stage);
    m_clip.Relayout(*pObj);
}

uint32_t CFieldAccess::Serial() {
    CDisplayObject* pObj = Object();
    if (!pObj) return 0;
    CEditField& f = m_clip.FieldState(*pObj);
    if (!f.nSerial) f.nSerial = m_clip.m_stage.nNextSerial++;
    return f.nSerial;
}

void CFieldAccess::SetStyleSheet(bool bHas, const std::string& css) {
    CDisplayObject* pObj = Object();
    if (!pObj) return;
    CEditField& f = m_clip.FieldState(*pObj);
    m_clip.m_stage.ChargeAhead(LayoutWork(f.htmlSource.size() + css.size()));
    f.bStyleSheet = bHas;
    f.styles.clear();
    if (bHas) ParseCss(css, f.styles);
    if (f.bHtml) SetHtmlText(f, std::u32string(f.htmlSource));
    m_clip.Relayout(*pObj);
}

void CFieldAccess::ReplaceSel(const std::string& text) {
    CDisplayObject* pObj = Object();
    CStage& stage = m_clip.m_stage;
    if (!pObj || stage.focus.nSerial != m_clip.Serial() || stage.focus.nDepth != pObj->nDepth) return;
    CEditField& f = m_clip.FieldState(*pObj);
    // A text the memory budget cannot hold is not put in; a layout is paid for first.
    if (!m_clip.RoomForText(*pObj, f.text.size() + text.size())) return;
    stage.ChargeAhead(LayoutWork(f.text.size() + text.size()));
    ReplaceSelection(f, ScriptText(text, f.nSwfVersion >= 6), stage.focus.nAnchor, stage.focus.nCaret, false);
    m_clip.Relayout(*pObj);
}

void CFieldAccess::GetSelection(int32_t& nBegin, int32_t& nEnd, int32_t& nCaret) {
    nBegin = nEnd = nCaret = -1;
    CDisplayObject* pObj = Object();
    const CStage::CFocus& focus = m_clip.m_stage.focus;
    if (!pObj || focus.nSerial != m_clip.Serial() || focus.nDepth != pObj->nDepth) return;
    nBegin = int32_t(std::min<size_t>(std::min(focus.nAnchor, focus.nCaret), 0x7FFFFFFF));
    nEnd = int32_t(std::min<size_t>(std::max(focus.nAnchor, focus.nCaret), 0x7FFFFFFF));
    nCaret = int32_t(std::min<size_t>(focus.nCaret, 0x7FFFFFFF));
}

void CFieldAccess::Remove() {
    // As removeMovieClip: what stands at a script depth goes.
    const int32_t nDepth = Depth();
    CDisplayObject* pObj = Object();
    if (pObj && nDepth >= 0 && nDepth <= MAX_SCRIPT_DEPTH) m_clip.Remove(pObj->nDepth);
}

}  // namespace player
