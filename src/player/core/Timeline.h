#pragma once
// The running movie: one CClip per timeline instance (the main timeline and each placed sprite),
// each with its display list by depth, its current frame and whether it plays.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "player/core/Actions.h"
#include "player/core/Drawing.h"
#include "player/core/EditText.h"
#include "player/core/MemoryBudget.h"
#include "player/core/Movie.h"
#include "player/core/NameIndex.h"
#include "player/script/Machine.h"
#include "player/sound/SoundPlayer.h"

namespace player {

class CClip;

// Scripts count depths from -16383, the format from 1: a script's depth d is the format's
// d + 16384. Scripts may use depths up to 1048575, as in the reference player.
constexpr int32_t SCRIPT_DEPTH_OFFSET = 16384;
constexpr int32_t MAX_SCRIPT_DEPTH = 1048575;

struct CDisplayObject {
    int32_t nDepth = 0;  // the format's depth; scripts' depths are offset (see CClip::Depth)
    uint16_t nCharacterId = 0;
    const CCharacter* pCharacter = nullptr;
    CMatrix matrix;
    CColorTransform cxform;
    uint16_t nRatio = 0;
    uint16_t nClipDepth = 0;
    std::string strName;
    // A script that sets a clip's position, scale, rotation or alpha takes them over from the
    // timeline, which moves the clip no more.
    bool bScripted = false;
    bool bVisible = true;
    bool bDynamic = false;  // made by a script (a copy, an attached or empty clip): the timeline leaves it alone
    // Scale and rotation as a script last set them, kept apart from the matrix, which cannot
    // hold them exactly: they read back as set. Valid while bScaleRotation; the timeline's
    // next matrix for the object clears it.
    bool bScaleRotation = false;
    double fXScale = 100, fYScale = 100, fRotation = 0;
    std::shared_ptr<const CClipActions> pClipActions;  // its onClipEvent blocks
    uint32_t nMaskSerial = 0;  // setMask: the clip whose shapes show this one
    bool bMask = false;        // set as another clip's mask: draws nothing itself
    // A text field as scripts, its variable or typing changed it (made when one first does),
    // the text it shows now, laid out, and the variable's text it last showed.
    std::shared_ptr<CEditField> pField;
    std::shared_ptr<const CText> pShownText;
    std::string strShownText;
    uint32_t nPlacedFrame = 0;   // the frame whose command created it
    std::unique_ptr<CClip> pClip;
    // Which of its clip's name indexes holds it, under strName and nDepth, which change only
    // while it is out of them (see CClip::Reindex).
    uint8_t nIndexed = 0;
    // What it holds, charged to the movie's memory budget (see CClip::Footprint).
    CMemoryCharge memory;
};

// A rectangle in twips as floats, empty until a point is added.
struct CBoundsF {
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool bEmpty = true;
    void Add(const CPointF& p);
    // The rectangle's corners through m.
    void AddRect(float x0, float y0, float x1, float y1, const CMatrix& m);
};

// A script waiting its turn in the tick: a frame script or an onClipEvent block run with the
// clip as this, or, without a script, the clip's handler of an event (onLoad, onUnload...).
struct CQueued {
    uint32_t nSerial = 0;
    std::shared_ptr<const CActionScript> pScript;
    uint32_t nEvent = 0;  // EClipEventFlag
    // A text field's event instead: the field's serial (CEditField::nSerial) on the clip, and
    // the handler's name.
    uint32_t nField = 0;
    const char* pszFieldEvent = nullptr;
    // The version of the movie the script came from when not the clip's: the onClipEvent
    // blocks of a clip that a movie was loaded into are its parent's.
    int nVersion = 0;
    // Where the field stood when its event was queued, where it is looked for first.
    int32_t nFieldDepth = 0;
};

// An input text field where the Tab key stops: its depth, name and top-left corner on the
// stage (twips).
struct CFieldStop {
    int32_t nDepth;
    std::string strName;
    float x, y;
};

// What the pointer and keys last did, as scripts and clips' events see it.
struct CInput {
    uint32_t nHoverSerial = 0;   // the clip with button handlers under the pointer
    uint32_t nPressSerial = 0;   // the one pressed, while the button is down
    bool bButtonDown = false;
};

// Making a display object takes about eight times as long as copying its bytes would (its
// allocations, its entries in the name index, the stage's record of a clip), as measured: the
// work a script is charged for each byte of what it makes.
constexpr size_t MAKING_WORK_PER_BYTE = 8;
// A frame's command run or replayed by a goto takes about a quarter of a step, as measured
// (more where it places a new object, which is charged as made).
constexpr size_t COMMAND_WORK = script::WORK_PER_STEP / 4;

// What createEmptyMovieClip shows, and a clip whose loaded movie was unloaded: a timeline of
// one empty frame.
const CCharacter& EmptyClipCharacter();

// What all clips of one player share: the movie, the bounds on the display tree, the script
// machine, and the scripts waiting to run at the end of the tick.
struct CStage : script::IStageHost {
    const CMovie* pMovie = nullptr;
    // What everything the movies make is charged to (see CMemoryBudget).
    MemoryBudgetPtr pMemory = std::make_shared<CMemoryBudget>();
    size_t nObjects = 0;
    // What the display has done so far, of which a script's call is charged the difference
    // once it is done (see ChargeDone): display objects made, and frame commands run, a goto
    // running those of every frame it passes or replaying a timeline's to go back.
    struct CDone {
        uint64_t nMade = 0, nCommands = 0;
    } done;
    uint32_t nNextSerial = 1;
    std::unordered_map<uint32_t, CClip*> clips;  // by serial, for scripts queued on a clip
    std::unique_ptr<script::CMachine> pMachine;   // with a movie
    IDeviceFonts* pFonts = nullptr;               // for text fields laid out again
    IJpegDecoder* pJpeg = nullptr;                // for pictures beside the movie: loaded, or shown by fields
    sound::CSoundPlayer* pSound = nullptr;        // where the frames' sounds play
    std::deque<CQueued> queue;
    // The init actions of frames just reached, which run before anything else the frame
    // queued: the classes they register are those of the clips the same frame places.
    std::vector<CQueued> inits;
    // Clips the timeline placed whose class constructor (Object.registerClass) is still to
    // run: before any script of the tick that follows their placement.
    std::vector<uint32_t> constructs;
    // While a frame's commands run: the load events of the clips they place, which run after
    // the frame's own scripts.
    std::vector<CQueued>* pPlaced = nullptr;
    CInput input;
    CClip* pRoot = nullptr;
    // Where files beside the movie come from (loadVariables), and the loads asked for, by
    // the clip's serial and the file's name.
    std::function<bool(const std::string&, size_t, std::vector<uint8_t>&)> fileSource;
    std::vector<std::pair<uint32_t, std::string>> loads;
    // The movies asked for by loadMovie and loadMovieNum, for the start of the next frame: the
    // clip (or, with serial 0, the level) they go into, the file (empty: unload), and whether
    // the script that asked may show pictures (from version 6) and which kinds.
    struct CMovieLoad {
        uint32_t nSerial = 0;
        int32_t nLevel = 0;
        std::string strName;
        int nVersion = 0;
    };
    std::vector<CMovieLoad> movieLoads;
    // The main timelines by level; level 0 is pRoot.
    std::map<int32_t, std::unique_ptr<CClip>> levels;
    // The movies loaded from files, by file name, while something shows them: a file loaded
    // into many clips is read and kept once.
    std::map<std::string, std::weak_ptr<const CMovie>> loadedMovies;
    std::set<const CActionScript*> onceDone;
    // Clips taken off the display while scripts run are kept until the tick ends, because the
    // script that removed them may be running on one of them.
    std::vector<std::unique_ptr<CClip>> graveyard;
    std::unordered_map<uint32_t, CClip*> gone;  // the clips in the graveyard, theirs included, by serial
    bool bLoopRoot = true;
    uint64_t nTick = 0;
    script::CPlayerSettings settings;
    script::CKeyState keys;
    std::string strUrl;
    int nScreenWidth = 0, nScreenHeight = 0;  // pixels; 0 while the host has not said
    CPointF mouse;  // the pointer on the stage, twips
    // startDrag: the clip that follows the pointer, where it holds on, and its bounds.
    uint32_t nDragSerial = 0;
    CPointF dragOffset;
    bool bDragConstrain = false;
    CBoundsF dragRect;  // parent's twips
    uint32_t nDropSerial = 0;

    // The text field that has the keyboard: its clip and depth, the caret and where the
    // selection began; since when (script clock, ms) the caret blinks, whether it shows, and
    // whether the pointer, held down, is selecting.
    struct CFocus {
        uint32_t nSerial = 0;  // 0: none
        int32_t nDepth = 0;
        size_t nAnchor = 0, nCaret = 0;
        double fBlinkFromMs = 0;
        bool bCaretShown = false, bSelecting = false;
    } focus;
    // What Ctrl+C and Ctrl+X put away for Ctrl+V. The player's own: a saver leaves the
    // system's clipboard as it found it.
    std::u32string clipboard;

    script::IClip* FindClip(uint32_t nSerial) override;
    script::IClip* Root() override;
    double StageWidth() const override;
    double StageHeight() const override;
    double ScreenWidth() const override { return nScreenWidth > 0 ? nScreenWidth : StageWidth(); }
    double ScreenHeight() const override { return nScreenHeight > 0 ? nScreenHeight : StageHeight(); }
    script::CPlayerSettings& Settings() override { return settings; }
    script::CKeyState& Keys() override { return keys; }
    std::string MovieUrl() const override { return strUrl; }
    void LoadVariables(script::IClip& clip, const std::string& url) override;
    void LoadMovie(script::IClip* pClip, int32_t nLevel, const std::string& url, int nVersion) override;
    script::IClip* Level(int32_t nLevel) override;
    script::ISoundHost* Sound() override { return pSound; }
    // Charges the script that runs now, if one does, for display work that grows with the
    // data: nUnits as the machine counts work (bytes made, moved or visited; see
    // script::WORK_PER_STEP). A script whose steps have run out stops at its next charge:
    // the callers charge before they change the display or once they are done with it, never
    // half-way.
    void ChargeWork(size_t nUnits) {
        if (pMachine) pMachine->ChargeWork(nUnits);
    }
    // The same before work that is not done unless the steps left cover it: a script that
    // cannot pay stops here, before the work.
    void ChargeAhead(size_t nUnits) {
        ChargeWork(nUnits);
        ChargeWork(script::WORK_PER_STEP);
    }
    // Charges for what the display did since before, once a script's call is done: the
    // objects it placed beside what the call asked for (a sprite's timeline places clips of
    // its own, and they theirs), the frame commands a goto ran.
    void ChargeDone(const CDone& before);
    script::IClip* FocusedField(std::string& name) override;
    void ClearFocus() override;
};

// What scripts reach a text field on a clip's display list through: the field at one depth,
// looked up again on each call, so that a field gone since finds nothing.
class CFieldAccess final : public script::ITextField {
public:
    explicit CFieldAccess(CClip& clip) : m_clip(clip) {}
    void Point(int32_t nDepth) { m_nDepth = nDepth; }

    script::CValue Get(script::EFieldProperty e) override;
    void Set(script::EFieldProperty e, const script::CValue& v) override;
    script::CFormatSpec GetFormat(int32_t nBegin, int32_t nEnd) override;
    void SetFormat(int32_t nBegin, int32_t nEnd, const script::CFormatSpec& spec) override;
    script::CFormatSpec GetNewFormat() override;
    void SetNewFormat(const script::CFormatSpec& spec) override;
    int32_t Depth() override;
    void Remove() override;
    bool Focus() override;
    void SetSelection(int32_t nBegin, int32_t nEnd) override;
    void GetSelection(int32_t& nBegin, int32_t& nEnd, int32_t& nCaret) override;
    uint32_t Serial() override;
    void ReplaceSel(const std::string& text) override;
    void SetStyleSheet(bool bHas, const std::string& css) override;

private:
    CDisplayObject* Object();
    CClip& m_clip;
    int32_t m_nDepth = 0;
};

class CClip : public script::IClip {
public:
    // A timeline of pMovie; without one, of its parent's movie (of the stage's for a root).
    CClip(CStage& stage, const CTimelineDef& def, CClip* pParent, int nNesting, const CMovie* pMovie = nullptr);
    ~CClip() override;
    CClip(const CClip&) = delete;
    CClip& operator=(const CClip&) = delete;

    // Shows the first frame: its commands, and its scripts queued.
    void Enter();
    // Moves to the next frame when playing; true when it did.
    bool AdvanceSelf();
    // True when no clip in this tree would change frame on the next tick.
    bool IsStaticTree() const;
    // Lays out again the text fields whose script variable changed, each layout paid from
    // nBudget (steps); those left when it runs out wait for a later tick. True when one did.
    bool UpdateTextFields(size_t& nBudget);

    // The movie whose timeline this clip plays: the stage's, or one loaded into it or above it.
    const CMovie& Movie() const { return *m_pMovie; }
    uint32_t Frame() const { return m_nFrame; }
    uint32_t FrameCount() const { return uint32_t(m_pDef->FrameCount()); }
    bool IsPlaying() const { return m_bPlaying; }
    const std::map<int32_t, CDisplayObject>& DisplayList() const { return m_display; }
    uint32_t Serial() const override { return m_nSerial; }
    // The main timeline of level 0, which alone follows the player's loop setting.
    bool IsRoot() const { return m_nLevel == 0; }
    int32_t LevelNumber() const override { return m_nLevel; }
    int SwfVersion() const override { return m_pMovie ? m_pMovie->header.nVersion : 0; }
    // A main timeline of level nLevel.
    void SetLevel(int32_t nLevel) { m_nLevel = nLevel; }
    // Shows the movie instead of what this clip showed (null: nothing), from its first frame,
    // as a movie loaded into it: its children go with their unload events, its placement,
    // name and onClipEvent blocks stay, its script object starts afresh, and its load and data
    // events follow.
    void ShowMovie(std::shared_ptr<const CMovie> pMovie);
    // Takes level nLevel (above 0) off the stage, as a removed clip goes.
    static void RemoveLevel(CStage& stage, int32_t nLevel);
    // A clip whose first frame the start of this tick showed (a movie that arrived) waits
    // for the next tick to move on.
    bool ShownThisTick() const { return m_nShownTick == m_stage.nTick; }
    // Where a main timeline stands, as scripts set _x, _alpha... on _root or a level; null for
    // other clips, which their parent's display object places.
    const CDisplayObject* LevelPlacement() const { return m_pParent ? nullptr : &m_levelPlacement; }

    void GotoFrame(uint32_t nFrame);

    // script::IClip
    script::IClip* ParentClip() override { return m_pParent; }
    script::IClip* ChildClip(std::string_view name, bool bCaseSensitive) override;
    void ChildNames(std::vector<std::string>& out) override;
    std::string InstanceName() const override;
    void SetInstanceName(const std::string& name) override;
    void ActionStop() override { m_bPlaying = false; }
    void ActionPlay() override { m_bPlaying = true; }
    void ActionGotoFrame(int32_t nFrame, bool bPlay) override;
    bool ActionGotoLabel(const std::string& label, bool bPlay) override;
    void ActionStep(int nDelta) override;
    int32_t CurrentFrame() const override { return int32_t(m_nFrame); }
    uint32_t TotalFrames() const override { return FrameCount(); }
    uint32_t BytesTotal() const override;
    double GetDisplayProperty(script::EClipProperty e) const override;
    void SetDisplayProperty(script::EClipProperty e, double f) override;
    int32_t Depth() const override;
    bool GetFieldText(std::string_view name, bool bCaseSensitive, std::string& out) override;
    bool SetFieldText(std::string_view name, bool bCaseSensitive, const std::string& text) override;
    script::IClip* DuplicateClip(const std::string& newName, int32_t nDepth) override;
    void RemoveClip() override;
    script::IDrawing& Drawing() override;
    script::ITextField* Field(std::string_view name, bool bCaseSensitive) override;
    script::ITextField* CreateField(const std::string& name, int32_t nDepth, double x, double y, double w,
                                    double h) override;
    // What scripts drew on this clip; null when nothing.
    const CShape* DrawnShape() const { return m_pDrawing ? m_pDrawing->Shape() : nullptr; }
    script::IClip* AttachClip(const std::string& exportName, const std::string& newName, int32_t nDepth) override;
    script::IClip* CreateEmptyClip(const std::string& newName, int32_t nDepth) override;
    std::string ExportName() const override;
    void SwapDepth(int32_t nDepth) override;
    int32_t NextHighestDepth() const override;
    script::IClip* ClipAtDepth(int32_t nDepth) override;
    bool Bounds(script::IClip* pSpace, bool bStrokes, double& xMin, double& yMin, double& xMax, double& yMax) override;
    void ToGlobal(double& x, double& y, bool bInverse) override;
    bool HitPoint(double x, double y, bool bShape) override;
    bool HitClip(script::IClip* pOther) override;
    void StartDrag(bool bLockCenter, bool bConstrain, double l, double t, double r, double b) override;
    void StopDrag() override;
    script::IClip* DropTarget() override;
    void SetMask(script::IClip* pMask) override;
    void GetColorTransform(double out[8]) const override;
    void SetColorTransform(const double in[8]) override;

    // The stage's pointer moved: a dragged clip follows it.
    static void FollowPointer(CStage& stage);
    // The onClipEvent blocks of this clip for any of the events; null when it has none.
    std::shared_ptr<const CClipActions> ClipActions() const { return m_pSelf ? m_pSelf->pClipActions : nullptr; }
    // The version the onClipEvent blocks of this clip run by: its parent's movie's, which
    // placed it.
    int BlocksVersion() const { return m_pParent ? m_pParent->SwfVersion() : 0; }
    // Queues this clip's onClipEvent blocks for the event and then its handler.
    // A button's actions answer nCondition when given, else the condition the event is.
    void QueueEvent(uint32_t nEvent, std::vector<CQueued>* pInto = nullptr, uint16_t nCondition = 0);
    // The topmost clip under the stage point (twips) that answers the pointer as a button: it
    // has button handlers or on() blocks and is enabled.
    CClip* ButtonUnder(const CPointF& p);
    // A button, or on() blocks for the pointer among its clip actions.
    bool HasButtonBlocks() const;
    CClip* Parent() const { return m_pParent; }
    // A button's definition when this clip plays one; its frames are the up, over and down states.
    const CButtonDef* Button() const { return m_pButton; }
    // Shows the button's state: 0 up, 1 over, 2 down.
    void ShowButtonState(uint32_t nState);
    // This clip's coordinates to the stage's.
    CMatrix WorldMatrix() const;
    // What this clip's contents cover, through m; without bStrokes, without the lines' widths.
    // pWork, when given, counts the work done (bytes visited).
    void ContentBounds(const CMatrix& m, CBoundsF& out, int nNesting, bool bStrokes = true,
                       size_t* pWork = nullptr) const;
    // The same for a script, which is charged the work.
    void ChargedBounds(const CMatrix& m, CBoundsF& out, bool bStrokes = true) const;
    // The clip whose shapes show obj (setMask), while it is on the display; null otherwise.
    const CClip* MaskOf(const CDisplayObject& obj) const;
    // What a clip's own object takes in memory (its display objects are charged apart).
    static size_t ClipBytes();
    // The topmost clip whose shapes are under the stage point (twips) in this tree, other than
    // pExcept and its children; null when none. pWork, when given, counts the work done.
    CClip* ClipUnder(const CPointF& p, const CClip* pExcept, size_t* pWork = nullptr);

private:
    void Bury(CClip& clip);
    void RunFrame(uint32_t nFrame, bool bScripts);
    // The sounds a frame starts and the stream it plays, when the frame is shown.
    void FrameSounds(uint32_t nFrame);
    void Place(const CPlaceCommand& p, uint32_t nFrame);
    void Remove(int32_t nDepth);
    void Discard(CDisplayObject& obj);
    void QueueUnload(CClip& clip);
    void SetCharacter(CDisplayObject& obj, uint16_t nId);
    void Rebuild(uint32_t nFrame);
    // The display object that shows this clip in its parent; null for the main timeline.
    CDisplayObject* Self() const;
    // Where the clip stands: its display object, or a main timeline's own placement.
    CDisplayObject* Placed() const { return m_pSelf ? m_pSelf : m_pParent ? nullptr : &m_levelPlacement; }
    static void ObjectBounds(const CDisplayObject& obj, const CMatrix& m, CBoundsF& out, int nNesting,
                             bool bStrokes = true, size_t* pWork = nullptr);
    // A new display object for a script at a script depth, replacing what is there; null
    // when the depth is out of range, the display is full or the memory budget has no room
    // for the object, its name and nBytes more (what its kind takes beside).
    CDisplayObject* AddScripted(int32_t nScriptDepth, const std::string& name, size_t nBytes);
    // Keeps obj in the name index of what it is now: a clip, a text field or neither. Called
    // after whatever may change that; see Unindex for its name and depth.
    void Reindex(CDisplayObject& obj);
    // Takes obj out of its name index, before its name or depth changes or it goes.
    void Unindex(CDisplayObject& obj);
    // The lowest child of that name in the index (a clip's or a field's); null when none.
    CDisplayObject* Named(const CNameIndex& index, std::string_view name, bool bCaseSensitive);
    // What obj holds, in bytes, as the memory budget counts it: itself, its name and its entry
    // in the name index, its clip, and a text field's text and layout.
    static size_t Footprint(const CDisplayObject& obj);
    // Charges obj for what it holds now; false, its charge unchanged, when the budget has no
    // room for the growth.
    bool Recharge(CDisplayObject& obj) { return obj.memory.Resize(Footprint(obj)); }
    // Names a display object about to be made and charges it to the budget, which must have
    // room for nBytes more (what it will hold beside: a clip, a field); false when it has not.
    bool Charged(CDisplayObject& made, const std::string& name, size_t nBytes);
    // Gives obj another name, which the index follows; false, the name unchanged, when the
    // budget has no room for it.
    bool Rename(CDisplayObject& obj, const std::string& name);
    // pWork, when given, counts the work done (bytes visited).
    bool HitShapes(const CPointF& p, const CMatrix& m, int nNesting, size_t* pWork = nullptr) const;
    // A clip of def shown by obj, this clip's child, charged to the memory budget; false when
    // the budget has no room for it.
    bool MakeChild(CDisplayObject& obj, const CTimelineDef& def);
    void ApplyScaleRotation(CDisplayObject& obj);
    static void ReadScaleRotation(CDisplayObject& obj);
    friend class CFieldAccess;
    friend struct CStage;
    friend bool TypeIntoFocusedField(CStage& stage, EEditKey eKey, char32_t c);
    friend bool RunFieldEvent(CStage& stage, const CQueued& q, size_t& nBudget);
    friend bool PointerOnField(CStage& stage, CClip& root, bool bDown);
    friend bool PointerSelecting(CStage& stage);
    friend void InputFieldStops(CClip& clip, std::vector<CFieldStop>& out);
    friend bool BlinkCaret(CStage& stage);
    // The topmost text field under the stage point (twips) that takes the focus from the
    // pointer (selectable or input), in this tree; null when none.
    CDisplayObject* FieldUnder(const CPointF& p, CClip*& pOwner, int nNesting);
    static bool IsField(const CDisplayObject& obj);
    CDisplayObject* FindField(std::string_view name, bool bCaseSensitive);
    // The field's state, made from its definition when scripts first change it.
    CEditField& FieldState(CDisplayObject& obj);
    // bShowCaret: the field with the keyboard scrolls to show its caret. The field is charged
    // for what it holds after; see DropText for what goes when the budget cannot hold it.
    void Relayout(CDisplayObject& obj, bool bShowCaret = false);
    // Whether the memory budget has room for the field of obj to hold a text of nChars
    // characters (of at most as many bytes as the script gave), what it holds of its text
    // now being given back.
    bool RoomForText(const CDisplayObject& obj, size_t nChars);
    // Empties the field of obj, its formats, styles, pictures and layout with its text: what
    // is left when the budget cannot hold them (its definition's text repeated once too
    // often, formats grown past the budget).
    void DropText(CDisplayObject& obj);

    CStage& m_stage;
    // The loaded movie this timeline belongs to, kept alive while any clip of it lives (in the
    // graveyard too); null for the first movie, which the player keeps. Declared before the
    // display list, whose characters point into it.
    std::shared_ptr<const CMovie> m_pOwnMovie;
    const CMovie* m_pMovie;  // whose characters, exports and script version this timeline uses
    const CTimelineDef* m_pDef;
    CClip* m_pParent;
    CDisplayObject* m_pSelf = nullptr;  // in the parent's display list, while there
    // A main timeline's own placement (see Placed); the others' is m_pSelf.
    mutable CDisplayObject m_levelPlacement;
    int32_t m_nLevel = -1;
    uint64_t m_nShownTick;
    const CButtonDef* m_pButton = nullptr;
    int m_nNesting;
    uint32_t m_nSerial;
    uint32_t m_nFrame = 0;
    bool m_bPlaying = true;
    std::map<int32_t, CDisplayObject> m_display;
    // The children on m_display by instance name, clips and text fields apart.
    CNameIndex m_clipNames, m_fieldNames;
    std::unique_ptr<CDrawing> m_pDrawing;  // made when a script first draws
    CFieldAccess m_fieldAccess{*this};
    // What this clip's own object takes, charged by whoever made it (ClipBytes); a main
    // timeline's is not. It lasts as long as the clip, in the graveyard too.
    CMemoryCharge m_memory;
};

// A key typed while a text field has the keyboard: the field edits its text or moves its
// caret, and its variable follows. True when what the field shows changed.
bool TypeIntoFocusedField(CStage& stage, EEditKey eKey, char32_t c);
// The input text fields on the clip's display list, where the Tab key stops (see CFieldStop).
void InputFieldStops(CClip& clip, std::vector<CFieldStop>& out);
// A text field's event in the queue: its handler and listeners told. True when a script ran.
bool RunFieldEvent(CStage& stage, const CQueued& q, size_t& nBudget);
// The pointer's button went down (a selectable field under it takes the focus, the caret
// where it points; elsewhere a field loses it) or up. True when a field changed.
bool PointerOnField(CStage& stage, CClip& root, bool bDown);
// The pointer moved: while it selects, the selection follows it. True when it changed.
bool PointerSelecting(CStage& stage);
// The focused input field's caret shows or hides as the script clock has moved on; true when
// it changed.
bool BlinkCaret(CStage& stage);

// Runs the scripts of a tick: what the queue holds in its order (class constructors first, the
// enter-frame events and frame scripts AdvanceClips queued, load and unload events) and what
// they queue in turn, up to a bound; then, fElapsedMs later on the script clock, the intervals
// that fell due and what they queued; then frees the clips they removed. True when an event's
// script or handler or an interval ran (what the stage shows may have changed).
bool RunQueuedScripts(CStage& stage, double fElapsedMs = 0);

// One tick of every clip on the display: its enter-frame event queued, then its next frame
// shown and that frame's scripts queued. True when any clip changed frame.
bool AdvanceClips(CStage& stage);

// The pointer moved to (x, y) on the stage (twips), a button went down or up, a key went down
// or up: the events that follow run before these return. True when a script ran.
bool PointerMoved(CStage& stage, float x, float y);
bool PointerButton(CStage& stage, bool bDown);
bool KeyChanged(CStage& stage, bool bDown, uint16_t nCode, uint16_t nAscii);
// The view changed size: Stage's onResize listeners hear it.
bool StageResized(CStage& stage);

// The pointer the movie asks for where it is now: none after Mouse.hide(), the hand over a
// button that shows it (useHandCursor), the arrow elsewhere.
enum class ECursor : uint8_t { Arrow, Hand, None };
ECursor PointerCursor(CStage& stage);

// The variables loadVariables asked for arrive on their clips, whose data events are queued.
void DeliverLoads(CStage& stage);
// The movies loadMovie and loadMovieNum asked for replace what their clips and levels show;
// unloads empty them. Levels above 0 that are emptied go.
void DeliverMovies(CStage& stage);
// The main timelines, lowest level first.
std::vector<CClip*> LevelsInOrder(const CStage& stage);

}  // namespace player
