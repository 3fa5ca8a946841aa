#pragma once
// A loaded movie: its header, the dictionary of characters, and the timelines (the main one
// and one per sprite) as lists of frames, each frame the display-list commands and scripts it
// carries. Nothing here changes while the movie plays.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "player/core/Actions.h"
#include "player/core/Bitmap.h"
#include "player/core/Geometry.h"
#include "player/core/MemoryBudget.h"
#include "player/core/Shape.h"
#include "player/core/SwfFile.h"
#include "player/sound/SoundTags.h"

namespace player {

// The events of a placed clip's onClipEvent blocks, as the format's flag bits.
enum EClipEventFlag : uint32_t {
    CLIP_LOAD = 0x01, CLIP_ENTER_FRAME = 0x02, CLIP_UNLOAD = 0x04, CLIP_MOUSE_MOVE = 0x08, CLIP_MOUSE_DOWN = 0x10,
    CLIP_MOUSE_UP = 0x20, CLIP_KEY_DOWN = 0x40, CLIP_KEY_UP = 0x80, CLIP_DATA = 0x100, CLIP_INITIALIZE = 0x200,
    CLIP_PRESS = 0x400, CLIP_RELEASE = 0x800, CLIP_RELEASE_OUTSIDE = 0x1000, CLIP_ROLL_OVER = 0x2000,
    CLIP_ROLL_OUT = 0x4000, CLIP_DRAG_OVER = 0x8000, CLIP_DRAG_OUT = 0x10000, CLIP_KEY_PRESS = 0x20000,
    CLIP_CONSTRUCT = 0x40000,
};

struct CClipAction {
    uint32_t nEvents = 0;
    uint8_t nKeyCode = 0;  // CLIP_KEY_PRESS: the key
    std::shared_ptr<const CActionScript> pScript;
};
using CClipActions = std::vector<CClipAction>;

struct CPlaceCommand {
    uint16_t nDepth = 0;
    bool bMove = false;         // modifies the object at nDepth
    bool bHasCharacter = false;
    uint16_t nCharacterId = 0;
    bool bHasMatrix = false;
    CMatrix matrix;
    bool bHasCxform = false;
    CColorTransform cxform;
    bool bHasRatio = false;
    uint16_t nRatio = 0;
    bool bHasName = false;
    std::string strName;
    bool bHasClipDepth = false;
    uint16_t nClipDepth = 0;
    std::shared_ptr<const CClipActions> pClipActions;  // onClipEvent blocks, when any
};

struct CFrameCommand {
    enum class EKind : uint8_t { Place, Remove, Actions, Sound } eKind = EKind::Place;
    CPlaceCommand place;       // Place
    uint16_t nDepth = 0;       // Remove
    std::shared_ptr<const CActionScript> pScript;  // Actions
    bool bOnce = false;        // DoInitAction: runs the first time its frame is reached only
    std::shared_ptr<const sound::CStartSound> pSound;  // Sound
};

struct CTimelineDef {
    std::vector<std::vector<CFrameCommand>> frames;
    std::map<std::string, uint32_t> labels;  // frame index by label
    std::shared_ptr<sound::CStreamDef> pStream;  // the sound streamed along its frames, if any
    size_t FrameCount() const { return frames.size(); }
};

// A button's actions by their conditions, the format's flag bits: 0x01 idle to over (roll
// over), 0x02 over to idle (roll out), 0x04 over to down (press), 0x08 down to over (release),
// 0x10 down to out (drag out), 0x20 out to down (drag over), 0x40 out to idle (release
// outside), 0x80 idle to down and 0x100 down to idle (menus); bits 9 to 15 a key's press code.
struct CButtonAction {
    uint16_t nConditions = 0;
    std::shared_ptr<const CActionScript> pScript;
};

// A button plays as a clip whose frames are its up, over and down states; what answers the
// pointer is its hit state.
struct CButtonDef {
    std::vector<CPlaceCommand> hit;
    std::vector<CButtonAction> actions;
    bool bTrackAsMenu = false;
};

struct CMorphShape {
    CRect rcStart, rcEnd;
    std::vector<CFillStyle> startFills, endFills;
    std::vector<CLineStyle> startLines, endLines;
    std::vector<CShapeRecord> startRecords, endRecords;
};

struct CFont {
    std::vector<CShape> glyphs;
    float fEmSquare = 1024;  // glyph units per text height unit (20480 for DefineFont3)
    // What text fields lay out with (DefineFont2 and 3): each glyph's character code, and,
    // when the font carries its layout, each glyph's advance and the font's ascent and
    // descent, in glyph units.
    std::vector<uint16_t> codes;
    std::vector<float> advances;
    float fAscent = 0, fDescent = 0;
    // The layout's kerning pairs: the adjustment (glyph units) after the first code, by the
    // first code in the high 16 bits and the second in the low.
    std::unordered_map<uint32_t, float> kerning;
    // The font as the movie names it, for text shown in the platform's font of that name.
    std::string strName;
    bool bBold = false, bItalic = false;

    bool HasOutlines() const;
};

// The platform's fonts, for text in a device font: a font the movie names without carrying
// its outlines.
class IDeviceFonts {
public:
    virtual ~IDeviceFonts() = default;
    // Fills font's glyphs, advances, ascent and descent for codes, in their order, on an em of
    // font.fEmSquare units with y growing downwards, from the platform's font nearest to the
    // name ("_sans", "_serif", "_typewriter" or a family name). A character the font lacks gets
    // an empty glyph. False when there is no font at all; font is then unchanged.
    virtual bool Outline(const std::string& strName, bool bBold, bool bItalic, const std::vector<uint16_t>& codes,
                         CFont& font) = 0;
};

struct CTextGlyph {
    uint32_t nIndex = 0;
    float x = 0;  // twips, in text space
};

struct CTextRun {
    uint16_t nFontId = 0;
    // The font to draw with when not the movie's font of nFontId: a text field's choice,
    // which the text keeps alive.
    const CFont* pFont = nullptr;
    CColor color;
    float fHeight = 0;  // twips
    float y = 0;
    std::vector<CTextGlyph> glyphs;
};

// A text field's definition, kept to lay the field out again when a script changes its text:
// the tag's bytes after the character id.
struct CEditTextDef {
    std::vector<uint8_t> tag;
    int nSwfVersion = 0;
    std::string strVariable;  // the script variable it shows, if any
    std::string strInitial;
};

struct CCharacter;

// A picture a text field shows among its text: a symbol of the movie as its first frame
// shows it, or a bitmap of its own (twips to its pixels), placed by matrix.
struct CTextImage {
    const CCharacter* pCharacter = nullptr;
    std::shared_ptr<const CBitmap> pBitmap;
    CMatrix matrix;
};

struct CText {
    CRect rcBounds;
    CMatrix matrix;
    std::vector<CTextRun> runs;
    // A text field in device fonts draws with outlines of its own, made for its characters.
    std::vector<std::shared_ptr<const CFont>> ownFonts;
    // A text field's border, background and underlines, drawn under its text.
    std::shared_ptr<const CShape> pFrame;
    // A text field's definition (null for static text).
    std::shared_ptr<const CEditTextDef> pField;
    // Its glyphs reach past rcBounds: drawing cuts them off there.
    bool bClip = false;
    std::vector<CTextImage> images;
};

enum class ECharacterKind : uint8_t { Shape, Morph, Sprite, Bitmap, Font, Text };

struct CCharacter {
    ECharacterKind eKind = ECharacterKind::Shape;
    std::shared_ptr<const CShape> pShape;
    std::shared_ptr<const CMorphShape> pMorph;
    std::shared_ptr<const CTimelineDef> pSprite;
    std::shared_ptr<const CBitmap> pBitmap;
    std::shared_ptr<const CFont> pFont;
    std::shared_ptr<const CText> pText;
    std::shared_ptr<const CButtonDef> pButton;  // a button: pSprite holds its states
};

struct CMovie {
    CSwfHeader header;
    CColor background{255, 255, 255, 255};
    std::unordered_map<uint16_t, CCharacter> dictionary;
    CTimelineDef root;
    std::map<std::string, uint16_t> exports;  // the symbols scripts attach, by name
    sound::CSoundLibrary sounds;
    // About what the movie holds once read: its tags' data, its decoded bitmaps and its edges;
    // and that charged to the player's memory budget while the movie is kept.
    size_t nHeldBytes = 0;
    CMemoryCharge charge;

    const CCharacter* Find(uint16_t id) const {
        auto it = dictionary.find(id);
        return it == dictionary.end() ? nullptr : &it->second;
    }
};

// Decodes the container and reads every tag. Damaged tags are skipped; only a movie whose
// container or header cannot be read fails.
// A device font's outlines come from pFonts when given; without it, text in device fonts does
// not show.
ELoadError LoadMovie(const uint8_t* pData, size_t nSize, IJpegDecoder* pJpeg, IDeviceFonts* pFonts, CMovie& out);

// Parsers of single character tags, after the character id.
bool ParseMorphShape(CSwfReader& r, int nVersion, size_t* pEdgeBudget, CMorphShape& out);
void MorphToShape(const CMorphShape& morph, float fRatio, CShape& out);
bool ParseFont(CSwfReader& r, int nVersion, size_t* pEdgeBudget, CFont& out);
bool ParseText(CSwfReader& r, int nVersion, CText& out);
// A text field as its initial text lays out in its font; fonts come from the movie read so far.
// nSwfVersion tells how the text is encoded: UTF-8 from version 6, one byte a character before.
bool ParseEditText(CSwfReader& r, int nSwfVersion, const CMovie& movie, IDeviceFonts* pFonts, CText& out);

}  // namespace player
