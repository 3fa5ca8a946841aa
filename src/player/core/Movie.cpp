/*
 * Turns a decoded movie's tag stream into a CMovie. LoadMovie decodes the container, then one
 * CMovieLoader walks the root timeline tag by tag, giving each tag a reader bounded to its own
 * length. Definition tags go to ReadCharacter, which fills the dictionary, and sprites recurse
 * into ReadTimeline with bSprite set. Control tags become the commands of the frame being built.
 * The loader keeps state across the whole read: the JPEG tables, whether the background was set,
 * and two count-down budgets. One budget counts edges and is shared by shapes, morphs, fonts and
 * device outlines; the other counts decoded bitmap bytes. DecodedBytes turns what was spent back
 * into bytes.
 */
#include "player/core/Movie.h"

#include "player/core/Limits.h"
#include "player/core/SwfReader.h"

namespace player {

namespace {

// Codes as taken from the high ten bits of each tag header; a code not listed here falls to the
// default case of ReadTimeline and is passed over.
enum ETag : uint16_t {
    TAG_END = 0, TAG_SHOW_FRAME = 1, TAG_DEFINE_SHAPE = 2, TAG_PLACE_OBJECT = 4,
    TAG_REMOVE_OBJECT = 5, TAG_DEFINE_BITS = 6, TAG_DEFINE_BUTTON = 7, TAG_JPEG_TABLES = 8,
    TAG_SET_BACKGROUND = 9, TAG_DEFINE_FONT = 10, TAG_DEFINE_TEXT = 11, TAG_DO_ACTION = 12,
    TAG_DEFINE_LOSSLESS = 20, TAG_DEFINE_BITS_JPEG2 = 21, TAG_DEFINE_SHAPE2 = 22,
    TAG_PLACE_OBJECT2 = 26, TAG_REMOVE_OBJECT2 = 28, TAG_DEFINE_SHAPE3 = 32, TAG_DEFINE_TEXT2 = 33,
    TAG_DEFINE_BUTTON2 = 34, TAG_DEFINE_BITS_JPEG3 = 35, TAG_DEFINE_LOSSLESS2 = 36,
    TAG_DEFINE_EDIT_TEXT = 37, TAG_DEFINE_SPRITE = 39, TAG_FRAME_LABEL = 43,
    TAG_DEFINE_MORPH_SHAPE = 46, TAG_DEFINE_FONT2 = 48, TAG_DO_INIT_ACTION = 59, TAG_EXPORT_ASSETS = 56,
    TAG_PLACE_OBJECT3 = 70, TAG_DEFINE_FONT3 = 75, TAG_DEFINE_SHAPE4 = 83,
    TAG_DEFINE_MORPH_SHAPE2 = 84, TAG_DEFINE_SOUND = 14, TAG_START_SOUND = 15, TAG_DEFINE_BUTTON_SOUND = 17,
    TAG_SOUND_STREAM_HEAD = 18, TAG_SOUND_STREAM_BLOCK = 19, TAG_SOUND_STREAM_HEAD2 = 45,
    TAG_START_SOUND2 = 89,
};

// The platform's fonts as the loader hands them on: the characters asked for and the edges
// that come back count against the movie's budgets, so that a movie cannot make the platform
// outline characters without end.
class CBudgetedFonts final : public IDeviceFonts {
public:
    // pEdgeBudget points at the loader's own edge count, so device outlines and the movie's shapes
    // and fonts draw from one budget.
    CBudgetedFonts(IDeviceFonts* pFonts, size_t* pEdgeBudget) : m_pFonts(pFonts), m_pEdgeBudget(pEdgeBudget) {}
    bool Available() const { return m_pFonts != nullptr; }

    bool Outline(const std::string& strName, bool bBold, bool bItalic, const std::vector<uint16_t>& codes,
                 CFont& font) override {
        // The glyph allowance is spent before the platform is asked, so an outline request that
        // then fails still uses up its glyphs; a request larger than what is left spends nothing.
        if (!m_pFonts || codes.size() > m_nGlyphsLeft) return false;
        m_nGlyphsLeft -= codes.size();
        // Outlines land in a scratch font, so font is only touched once every check below has
        // passed.
        CFont outlined;
        outlined.fEmSquare = font.fEmSquare;
        if (!m_pFonts->Outline(strName, bBold, bItalic, codes, outlined)) return false;
        size_t nEdges = 0;
        for (const CShape& g : outlined.glyphs)
            for (const CShapeLayer& layer : g.layers)
                for (const auto& edges : layer.fillEdges) nEdges += edges.size();
        // A reply whose glyph or advance count differs from codes, or whose edges exceed the
        // budget, is refused without charging any edges.
        if (outlined.glyphs.size() != codes.size() || outlined.advances.size() != codes.size() ||
            nEdges > *m_pEdgeBudget)
            return false;
        *m_pEdgeBudget -= nEdges;
        // Only the outline fields are taken; codes, kerning, name and style stay as the movie's
        // tag gave them.
        font.glyphs = std::move(outlined.glyphs);
        font.advances = std::move(outlined.advances);
        font.fAscent = outlined.fAscent;
        font.fDescent = outlined.fDescent;
        return true;
    }

private:
    IDeviceFonts* m_pFonts;
    size_t* m_pEdgeBudget;
    // One allowance per loader, shared by every device font of the movie.
    size_t m_nGlyphsLeft = MAX_DEVICE_GLYPHS;
};

class CMovieLoader {
public:
    // m_fonts takes the address of m_nEdgeBudget, which is declared and initialised before it.
    CMovieLoader(CMovie& movie, IJpegDecoder* pJpeg, IDeviceFonts* pFonts)
        : m_movie(movie), m_pJpeg(pJpeg), m_fonts(pFonts, &m_nEdgeBudget) {}
    void ReadTimeline(CSwfReader& r, CTimelineDef& timeline, bool bSprite);
    // What the movie read holds beyond its tags' data: decoded bitmaps and edges.
    size_t DecodedBytes() const {
        // Both budgets count down from their maxima, so the spent amount is the maximum minus what
        // is left; for example, 4 MiB of bitmaps and 1000 edges give 4 MiB plus 1000 times
        // sizeof(CSegment).
        return (MAX_DECODED_BITMAP_BYTES - m_nBitmapBudget) + (MAX_EDGES_PER_MOVIE - m_nEdgeBudget) * sizeof(CSegment);
    }

private:
    // emplace leaves an existing entry in place, so a repeated id never replaces the first
    // definition.
    void Define(uint16_t id, CCharacter c) { m_movie.dictionary.emplace(id, std::move(c)); }
    void ReadCharacter(uint16_t code, CSwfReader& r);
    void ReadSoundDefinition(uint16_t code, CSwfReader& r);
    void ReadBitmap(uint16_t code, uint16_t id, CSwfReader& r);
    static void ReadButton(uint16_t code, CSwfReader& r, CTimelineDef& timeline, CButtonDef& button);
    bool ReadPlace(uint16_t code, CSwfReader& r, CPlaceCommand& p);
    void ReadClipActions(CSwfReader& r, CPlaceCommand& p);

    CMovie& m_movie;
    IJpegDecoder* m_pJpeg;
    std::vector<uint8_t> m_jpegTables;
    size_t m_nEdgeBudget = MAX_EDGES_PER_MOVIE;
    CBudgetedFonts m_fonts;
    size_t m_nBitmapBudget = MAX_DECODED_BITMAP_BYTES;
    bool m_bBackgroundSet = false;
};

static bool SkipFilters(CSwfReader& r);

// False drops the command; true keeps it even when optional parts after the core fields could not
// be read.
bool CMovieLoader::ReadPlace(uint16_t code, CSwfReader& r, CPlaceCommand& p) {
    // PlaceObject has a fixed layout; its colour transform is present only when bytes remain after
    // the matrix.
    if (code == TAG_PLACE_OBJECT) {
        p.bHasCharacter = true;
        p.nCharacterId = r.U16();
        p.nDepth = r.U16();
        p.bHasMatrix = true;
        p.matrix = r.Matrix();
        if (r.Ok() && !r.AtEnd()) {
            p.bHasCxform = true;
            p.cxform = r.ColorTransform(false);
        }
        return r.Ok();
    }
    // For PlaceObject2 and 3, each optional field is read only when its flag bit is set, in the
    // order of the bits.
    uint8_t f = r.U8();
    uint8_t f2 = code == TAG_PLACE_OBJECT3 ? r.U8() : 0;
    p.nDepth = r.U16();
    // The class name is read only to move past it.
    if (f2 & 0x08) r.String();  // class name
    p.bMove = f & 0x01;
    p.bHasCharacter = f & 0x02;
    if (p.bHasCharacter) p.nCharacterId = r.U16();
    p.bHasMatrix = f & 0x04;
    if (p.bHasMatrix) p.matrix = r.Matrix();
    p.bHasCxform = f & 0x08;
    if (p.bHasCxform) p.cxform = r.ColorTransform(true);
    p.bHasRatio = f & 0x10;
    if (p.bHasRatio) p.nRatio = r.U16();
    p.bHasName = f & 0x20;
    if (p.bHasName) p.strName = r.String();
    p.bHasClipDepth = f & 0x40;
    if (p.bHasClipDepth) p.nClipDepth = r.U16();
    // Failing on the core fields drops the placement; parts read after this point cannot undo it.
    if (!r.Ok()) return false;
    if (code == TAG_PLACE_OBJECT3) {
        // An unreadable filter list keeps the placement but leaves out the blend mode, the rest of
        // the PlaceObject3 fields and the clip actions.
        if ((f2 & 0x01) && !SkipFilters(r)) return true;
        if (f2 & 0x02) r.U8();  // blend mode
        if (f2 & 0x04) r.U8();  // bitmap caching
        if (f2 & 0x20) r.U8();  // visibility
        if (f2 & 0x40) r.U32(); // background colour
    }
    if (f & 0x80) ReadClipActions(r, p);
    return true;
}

// The onClipEvent blocks: event flags of 16 bits up to SWF 5, 32 after; a damaged block ends
// the list, keeping those before it.
void CMovieLoader::ReadClipActions(CSwfReader& r, CPlaceCommand& p) {
    // Version 6 and later widen every event-flag field to 32 bits, including the all-events field
    // and each record's flags.
    const bool bWide = m_movie.header.nVersion >= 6;
    auto flags = [&] { return bWide ? r.U32() : uint32_t(r.U16()); };
    // The reserved field and the union of all events are read and dropped; each record carries its
    // own events.
    r.U16();
    flags();
    auto actions = std::make_shared<CClipActions>();
    // At most MAX_CLIP_ACTIONS records are kept; any beyond that are left unread.
    while (r.Ok() && actions->size() < MAX_CLIP_ACTIONS) {
        const uint32_t nEvents = flags();
        // A record whose event flags are zero marks the end of the list.
        if (!r.Ok() || nEvents == 0) break;
        size_t nSize = r.U32();
        if (!r.Ok() || nSize > r.Remaining()) break;
        CClipAction a;
        a.nEvents = nEvents;
        // A key-press record spends one byte of its declared size on the key code; the script gets
        // the rest.
        if ((nEvents & CLIP_KEY_PRESS) && nSize > 0) {
            a.nKeyCode = r.U8();
            --nSize;
        }
        // The script is parsed from its own sub-reader, and r moves on past it, so the next record
        // starts where the size says.
        CSwfReader body = r.Sub(nSize);
        if (!r.Ok()) break;
        a.pScript = std::make_shared<CActionScript>(ParseActions(body));
        actions->push_back(std::move(a));
    }
    // With no records read, pClipActions stays null rather than pointing at an empty list.
    if (!actions->empty()) p.pClipActions = std::move(actions);
}

// Skips a filter list; false when a filter of unknown size makes the rest unreadable.
static bool SkipFilters(CSwfReader& r) {
    // The first byte counts the filters; each filter starts with an id byte that decides how much
    // to skip.
    unsigned n = r.U8();
    for (unsigned i = 0; i < n && r.Ok(); ++i) {
        switch (r.U8()) {
        case 0: r.Skip(23); break;  // drop shadow
        case 1: r.Skip(9); break;   // blur
        case 2: r.Skip(15); break;  // glow
        case 3: r.Skip(27); break;  // bevel
        case 4:                     // gradient glow
        case 7:                     // gradient bevel
            // A count byte, five bytes per colour stop and a fixed 19-byte tail: with 3 stops, 3 *
            // 5 + 19 = 34 bytes.
            r.Skip(size_t(r.U8()) * 5 + 19);
            break;
        case 5: {                   // convolution
            // Columns times rows cells of four bytes each, between 8 leading and 5 trailing bytes:
            // a 3 by 3 matrix skips 8 + 36 + 5 = 49 bytes.
            size_t cells = size_t(r.U8());
            cells *= r.U8();
            r.Skip(8 + 4 * cells + 5);
            break;
        }
        case 6: r.Skip(80); break;  // colour matrix
        // An id with no known size leaves the reader at an unknown position, so the caller stops
        // reading.
        default: return false;
        }
    }
    return r.Ok();
}

// A button's records by state, and its actions: DefineButton's one list runs on release,
// DefineButton2's lists each on their conditions.
void CMovieLoader::ReadButton(uint16_t code, CSwfReader& r, CTimelineDef& timeline, CButtonDef& button) {
    const bool bButton2 = code == TAG_DEFINE_BUTTON2;
    size_t nActionOffset = 0;
    // Remaining bytes at the start of the body, after the character id, used later to measure how
    // far the records went.
    const size_t nStart = r.Remaining();
    if (bButton2) {
        button.bTrackAsMenu = r.U8() & 1;
        nActionOffset = r.U16();
    }
    std::vector<CPlaceCommand> states[3];
    while (r.Ok()) {
        const uint8_t nStates = r.U8();
        // A zero flag byte ends the record list.
        if (nStates == 0) break;
        CPlaceCommand p;
        p.bHasCharacter = true;
        p.nCharacterId = r.U16();
        p.nDepth = r.U16();
        p.bHasMatrix = true;
        p.matrix = r.Matrix();
        if (bButton2) {
            p.bHasCxform = true;
            p.cxform = r.ColorTransform(true);
            // After an unreadable filter list no later record can be found, so the records stop
            // with those already kept.
            if ((nStates & 0x10) && !SkipFilters(r)) break;
            if (nStates & 0x20) r.U8();  // blend mode
        }
        if (!r.Ok()) break;
        // Flag bits 0, 1 and 2 put a record in the up, over and down states, and bit 3 in the hit
        // state; one record can belong to several.
        for (int i = 0; i < 3; ++i)
            if (nStates & (1 << i)) states[i].push_back(p);
        if (nStates & 0x08) button.hit.push_back(p);
    }
    // Each state's frame takes away what the others placed and places its own.
    std::vector<uint16_t> depths;
    for (const auto& list : states)
        for (const CPlaceCommand& p : list) depths.push_back(p.nDepth);
    for (int i = 0; i < 3; ++i) {
        std::vector<CFrameCommand> frame;
        // Frame 0 removes nothing. Frames 1 and 2 remove every depth any state placed, their own
        // included, then place their own. If up places depth 1 and over places depth 2, frame 1
        // removes 1 and 2 and then places 2.
        for (uint16_t nDepth : i ? depths : std::vector<uint16_t>()) {
            CFrameCommand cmd;
            cmd.eKind = CFrameCommand::EKind::Remove;
            cmd.nDepth = nDepth;
            frame.push_back(std::move(cmd));
        }
        for (const CPlaceCommand& p : states[i]) {
            CFrameCommand cmd;
            cmd.place = p;
            frame.push_back(std::move(cmd));
        }
        timeline.frames.push_back(std::move(frame));
    }
    // DefineButton's actions fill the rest of the tag as one list, given condition 0x08 so they
    // run on release.
    if (!bButton2) {
        CButtonAction a;
        a.nConditions = 0x08;
        a.pScript = std::make_shared<CActionScript>(ParseActions(r));
        if (!a.pScript->empty()) button.actions.push_back(std::move(a));
        return;
    }
    // An offset of zero means the button has no action records.
    if (nActionOffset == 0) return;
    // The offset counts from the offset field itself, three bytes into the body.
    const size_t nRead = nStart - r.Remaining();
    // An offset that points back into the records already read gives no actions. For offset 20
    // with 15 bytes read, 6 bytes are skipped and reading starts 21 bytes into the body.
    if (nActionOffset + 1 < nRead) return;
    r.Skip(nActionOffset + 1 - nRead);
    // Each record's size counts from its own start and covers the 4-byte size and condition
    // fields, so the script is size minus 4 bytes. A size of zero marks the last record, which
    // runs to the end of the tag.
    while (r.Ok() && button.actions.size() < MAX_CLIP_ACTIONS) {
        const size_t nSize = r.U16();
        const uint16_t nConditions = r.U16();
        // A size of 1 to 3 cannot hold even the record's own fields, so the list stops there.
        if (!r.Ok() || (nSize != 0 && nSize < 4)) break;
        CSwfReader body = nSize ? r.Sub(nSize - 4) : r.Sub(r.Remaining());
        CButtonAction a;
        a.nConditions = nConditions;
        a.pScript = std::make_shared<CActionScript>(ParseActions(body));
        button.actions.push_back(std::move(a));
        if (nSize == 0) break;
    }
}

// Three ways in, each decoding against the loader's bitmap budget; an image that fails to decode
// leaves its id undefined.
void CMovieLoader::ReadBitmap(uint16_t code, uint16_t id, CSwfReader& r) {
    auto bm = std::make_shared<CBitmap>();
    bool bOk = false;
    if (code == TAG_DEFINE_LOSSLESS || code == TAG_DEFINE_LOSSLESS2) {
        bOk = DecodeLossless(r, code == TAG_DEFINE_LOSSLESS2, m_nBitmapBudget, *bm);
    } else if (code == TAG_DEFINE_BITS) {
        // DefineBits carries no tables of its own: the stream joins the movie's JPEGTables data
        // before the tag's bytes.
        std::vector<uint8_t> stream =
            JoinJpegStream(m_jpegTables.data(), m_jpegTables.size(), r.Current(), r.Remaining());
        bOk = DecodeJpegImage(m_pJpeg, stream, nullptr, 0, m_nBitmapBudget, *bm);
    } else {
        // DefineBitsJPEG2 is all JPEG data; DefineBitsJPEG3 gives the JPEG length in a U32, and
        // the bytes after it go to the decoder as the alpha data.
        size_t n = r.Remaining();
        if (code == TAG_DEFINE_BITS_JPEG3) n = r.U32();
        CSwfReader image = r.Sub(n);
        // A JPEG length past the end of the tag defines nothing.
        if (!r.Ok()) return;
        std::vector<uint8_t> stream = JoinJpegStream(nullptr, 0, image.Current(), image.Remaining());
        bOk = DecodeJpegImage(m_pJpeg, stream, code == TAG_DEFINE_BITS_JPEG3 ? r.Current() : nullptr,
                              code == TAG_DEFINE_BITS_JPEG3 ? r.Remaining() : 0, m_nBitmapBudget, *bm);
    }
    if (!bOk) return;
    CCharacter c;
    c.eKind = ECharacterKind::Bitmap;
    c.pBitmap = std::move(bm);
    Define(id, std::move(c));
}

void CMovieLoader::ReadCharacter(uint16_t code, CSwfReader& r) {
    uint16_t id = r.U16();
    if (!r.Ok() || m_movie.dictionary.count(id)) return;  // the first definition of an id wins
    CCharacter c;
    switch (code) {
    case TAG_DEFINE_SHAPE:
    case TAG_DEFINE_SHAPE2:
    case TAG_DEFINE_SHAPE3:
    case TAG_DEFINE_SHAPE4: {
        CShapeParseContext ctx;
        // Maps DefineShape, 2, 3 and 4 to shape versions 1 to 4, which the parser uses to tell the
        // tags' formats apart.
        ctx.nShapeVersion = code == TAG_DEFINE_SHAPE ? 1 : code == TAG_DEFINE_SHAPE2 ? 2 : code == TAG_DEFINE_SHAPE3 ? 3 : 4;
        // Shapes spend from the same edge count as morphs, fonts and device outlines.
        ctx.pEdgeBudget = &m_nEdgeBudget;
        auto shape = std::make_shared<CShape>();
        if (!ParseDefineShape(r, ctx, *shape)) return;
        c.eKind = ECharacterKind::Shape;
        c.pShape = std::move(shape);
        break;
    }
    case TAG_DEFINE_MORPH_SHAPE:
    case TAG_DEFINE_MORPH_SHAPE2: {
        auto morph = std::make_shared<CMorphShape>();
        if (!ParseMorphShape(r, code == TAG_DEFINE_MORPH_SHAPE ? 1 : 2, &m_nEdgeBudget, *morph)) return;
        c.eKind = ECharacterKind::Morph;
        c.pMorph = std::move(morph);
        break;
    }
    case TAG_DEFINE_FONT:
    case TAG_DEFINE_FONT2:
    case TAG_DEFINE_FONT3: {
        auto font = std::make_shared<CFont>();
        if (!ParseFont(r, code == TAG_DEFINE_FONT ? 1 : code == TAG_DEFINE_FONT2 ? 2 : 3, &m_nEdgeBudget, *font)) return;
        // A device font names its characters without their outlines: static text in it shows
        // in the platform's font of that name.
        if (m_fonts.Available() && !font->codes.empty() && !font->HasOutlines())
            m_fonts.Outline(font->strName, font->bBold, font->bItalic, font->codes, *font);
        // The font is defined even when the platform gives no outlines; text in it then has no
        // glyphs to draw.
        c.eKind = ECharacterKind::Font;
        c.pFont = std::move(font);
        break;
    }
    case TAG_DEFINE_TEXT:
    case TAG_DEFINE_TEXT2:
    case TAG_DEFINE_EDIT_TEXT: {
        auto text = std::make_shared<CText>();
        // Text fields get the platform's fonts only when the loader has them; static text never
        // asks for them.
        const bool bOk = code == TAG_DEFINE_EDIT_TEXT ? ParseEditText(r, m_movie.header.nVersion, m_movie, m_fonts.Available() ? &m_fonts : nullptr, *text)
                                                      : ParseText(r, code == TAG_DEFINE_TEXT ? 1 : 2, *text);
        if (!bOk) return;
        c.eKind = ECharacterKind::Text;
        c.pText = std::move(text);
        break;
    }
    case TAG_DEFINE_BUTTON:
    case TAG_DEFINE_BUTTON2: {
        auto states = std::make_shared<CTimelineDef>();
        auto button = std::make_shared<CButtonDef>();
        // Reading a button cannot fail, so a button is always defined, with whatever records could
        // be read.
        ReadButton(code, r, *states, *button);
        // A button is stored as a sprite whose frames are its states; pButton tells it apart from
        // a plain sprite.
        c.eKind = ECharacterKind::Sprite;
        c.pSprite = std::move(states);
        c.pButton = std::move(button);
        break;
    }
    case TAG_DEFINE_SPRITE: {
        r.U16();  // the declared frame count; the ShowFrame tags decide
        auto sprite = std::make_shared<CTimelineDef>();
        // The sprite's tags are read from this tag's own reader with bSprite set, so definitions
        // nested inside it are ignored.
        ReadTimeline(r, *sprite, true);
        c.eKind = ECharacterKind::Sprite;
        c.pSprite = std::move(sprite);
        break;
    }
    default:
        // Only bitmap tags reach here, and ReadBitmap defines the character itself, hence the
        // return.
        ReadBitmap(code, id, r);
        return;
    }
    Define(id, std::move(c));
}

void CMovieLoader::ReadSoundDefinition(uint16_t code, CSwfReader& r) {
    sound::CSoundLibrary& lib = m_movie.sounds;
    const uint16_t id = r.U16();
    if (!r.Ok()) return;
    // A button sound is fully read before the id is checked, so a later duplicate is parsed and
    // then dropped.
    if (code == TAG_DEFINE_BUTTON_SOUND) {
        sound::CButtonSounds button;
        if (sound::ReadButtonSound(r, button) && !lib.buttons.count(id)) lib.buttons.emplace(id, button);
        return;
    }
    auto def = std::make_shared<sound::CSoundDef>();
    // Sounds check the id first: a duplicate is not read at all.
    if (!lib.sounds.count(id) && sound::ReadDefineSound(r, *def)) lib.sounds.emplace(id, std::move(def));
}

void CMovieLoader::ReadTimeline(CSwfReader& r, CTimelineDef& timeline, bool bSprite) {
    std::vector<CFrameCommand> pending;
    while (!r.AtEnd() && r.Ok()) {
        // The high ten bits are the code and the low six the length; 0x3f means a U32 length
        // follows. Header 0x0040 is code 1, ShowFrame, with length 0.
        uint16_t header = r.U16();
        uint16_t code = header >> 6;
        size_t nLength = header & 0x3f;
        if (nLength == 0x3f) nLength = r.U32();
        if (!r.Ok()) break;
        // A tag claiming more than is left is read as far as it goes.
        if (nLength > r.Remaining()) nLength = r.Remaining();
        // The sub-reader bounds the tag's parser to the tag, and r moves past it whatever the
        // parser does, so one damaged tag does not shift the next.
        CSwfReader tag = r.Sub(nLength);
        // An End tag ends only the timeline being read, since a sprite's tags come from the
        // sprite's own reader.
        if (code == TAG_END) break;
        CFrameCommand cmd;
        switch (code) {
        case TAG_SHOW_FRAME:
            // Frames past MAX_FRAMES are dropped; pending is cleared either way, so the next frame
            // starts empty.
            if (timeline.frames.size() < MAX_FRAMES) timeline.frames.push_back(std::move(pending));
            pending.clear();
            break;
        case TAG_PLACE_OBJECT:
        case TAG_PLACE_OBJECT2:
        case TAG_PLACE_OBJECT3:
            if (ReadPlace(code, tag, cmd.place)) pending.push_back(std::move(cmd));
            break;
        case TAG_REMOVE_OBJECT:
        case TAG_REMOVE_OBJECT2:
            // RemoveObject carries a character id before the depth; only the depth is kept.
            if (code == TAG_REMOVE_OBJECT) tag.U16();
            cmd.eKind = CFrameCommand::EKind::Remove;
            cmd.nDepth = tag.U16();
            if (tag.Ok()) pending.push_back(std::move(cmd));
            break;
        case TAG_DO_ACTION:
        case TAG_DO_INIT_ACTION:
            if (code == TAG_DO_INIT_ACTION) tag.U16();  // the sprite it initialises
            cmd.eKind = CFrameCommand::EKind::Actions;
            cmd.bOnce = code == TAG_DO_INIT_ACTION;
            cmd.pScript = std::make_shared<CActionScript>(ParseActions(tag));
            // Scripts that parse to nothing are not stored.
            if (!cmd.pScript->empty()) pending.push_back(std::move(cmd));
            break;
        case TAG_FRAME_LABEL: {
            std::string label = tag.String();
            // The label names the frame being built, whose index is the current frame count; for a
            // repeated label, emplace keeps the first.
            if (tag.Ok()) timeline.labels.emplace(label, uint32_t(timeline.frames.size()));
            break;
        }
        case TAG_EXPORT_ASSETS: {
            const uint16_t n = tag.U16();
            for (uint16_t i = 0; i < n && tag.Ok(); ++i) {
                const uint16_t id = tag.U16();
                std::string name = tag.String();
                // Exports are kept only from the root timeline.
                if (tag.Ok() && !bSprite) m_movie.exports.emplace(std::move(name), id);
            }
            break;
        }
        case TAG_SET_BACKGROUND:
            if (!bSprite && !m_bBackgroundSet) {
                m_movie.background = tag.Rgb();
                // The flag is set only when the colour was read in full, so a damaged tag lets a
                // later SetBackgroundColor tag still take effect.
                m_bBackgroundSet = tag.Ok();
            }
            break;
        case TAG_DEFINE_SOUND:
        case TAG_DEFINE_BUTTON_SOUND:
            if (!bSprite) ReadSoundDefinition(code, tag);
            break;
        case TAG_START_SOUND:
        case TAG_START_SOUND2: {
            auto start = std::make_shared<sound::CStartSound>();
            // StartSound names its sound by id, StartSound2 by class name.
            if (code == TAG_START_SOUND) start->nSoundId = tag.U16();
            else start->strClass = tag.String();
            if (!sound::ReadSoundInfo(tag, start->info)) break;
            cmd.eKind = CFrameCommand::EKind::Sound;
            cmd.pSound = std::move(start);
            pending.push_back(std::move(cmd));
            break;
        }
        case TAG_SOUND_STREAM_HEAD:
        case TAG_SOUND_STREAM_HEAD2:
            // Only the first readable stream head of a timeline is kept.
            if (!timeline.pStream) {
                auto stream = std::make_shared<sound::CStreamDef>();
                if (sound::ReadStreamHead(tag, *stream)) timeline.pStream = std::move(stream);
            }
            break;
        case TAG_SOUND_STREAM_BLOCK:
            // Each block is stamped with the frame it belongs to, the index of the frame being
            // built.
            if (timeline.pStream) sound::ReadStreamBlock(tag, uint32_t(timeline.frames.size()), *timeline.pStream);
            break;
        case TAG_JPEG_TABLES:
            // The first JPEGTables tag of the root timeline is the one DefineBits images use.
            if (!bSprite && m_jpegTables.empty()) m_jpegTables.assign(tag.Current(), tag.Current() + tag.Remaining());
            break;
        case TAG_DEFINE_SHAPE: case TAG_DEFINE_SHAPE2: case TAG_DEFINE_SHAPE3: case TAG_DEFINE_SHAPE4:
        case TAG_DEFINE_MORPH_SHAPE: case TAG_DEFINE_MORPH_SHAPE2:
        case TAG_DEFINE_FONT: case TAG_DEFINE_FONT2: case TAG_DEFINE_FONT3:
        case TAG_DEFINE_TEXT: case TAG_DEFINE_TEXT2: case TAG_DEFINE_EDIT_TEXT:
        case TAG_DEFINE_BITS: case TAG_DEFINE_BITS_JPEG2: case TAG_DEFINE_BITS_JPEG3:
        case TAG_DEFINE_LOSSLESS: case TAG_DEFINE_LOSSLESS2:
        case TAG_DEFINE_SPRITE:
        case TAG_DEFINE_BUTTON: case TAG_DEFINE_BUTTON2:
            // Definitions belong to the movie; inside a sprite they are not allowed.
            if (!bSprite) ReadCharacter(code, tag);
            break;
        default:
            break;
        }
    }
    // A timeline that never shows a frame still shows what it placed.
    if (timeline.frames.empty()) timeline.frames.push_back(std::move(pending));
}

}  // namespace

ELoadError LoadMovie(const uint8_t* pData, size_t nSize, IJpegDecoder* pJpeg, IDeviceFonts* pFonts, CMovie& out) {
    // The output is reset first, so a container that fails to decode leaves an empty movie.
    out = CMovie();
    CSwfFile file;
    ELoadError e = DecodeSwfFile(pData, nSize, file);
    if (e != ELoadError::None) return e;
    out.header = file.header;
    // Tags start at nTagsOffset within the decoded body, after the header fields.
    CSwfReader r(file.body.data() + file.nTagsOffset, file.body.size() - file.nTagsOffset);
    CMovieLoader loader(out, pJpeg, pFonts);
    loader.ReadTimeline(r, out.root, false);
    // The whole decoded body counts toward what is held, plus the decoded bitmaps and edges;
    // charging it to a budget is left to the caller.
    out.nHeldBytes = file.body.size() + loader.DecodedBytes();
    return ELoadError::None;
}

}  // namespace player
