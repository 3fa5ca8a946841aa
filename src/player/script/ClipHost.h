#pragma once
// The one seam between scripts and the display list: what a script may ask of a movie clip.
// The timeline implements it; the script machine sees nothing else of frames, depths or
// rendering, and keeps a clip's variables itself, on the clip's script object.
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "player/script/DrawingHost.h"
#include "player/script/FieldHost.h"
#include "player/script/SoundHost.h"

namespace player::script {

// The clip properties by the numbers GetProperty and SetProperty use.
enum class EClipProperty : uint8_t {
    X, Y, XScale, YScale, CurrentFrame, TotalFrames, Alpha, Visible, Width, Height, Rotation,
    Target, FramesLoaded, Name, DropTarget, Url, HighQuality, FocusRect, SoundBufTime, Quality,
    XMouse, YMouse,
    Count
};

class IClip {
public:
    virtual ~IClip() = default;
    // Stable for the clip's life and never reused: how script objects name their clip, so that
    // a reference kept after the clip left the display finds nothing rather than freed memory.
    virtual uint32_t Serial() const = 0;
    virtual IClip* ParentClip() = 0;
    virtual IClip* ChildClip(std::string_view name, bool bCaseSensitive) = 0;
    // The instance names of the child clips, by depth, for a for-in loop over the clip.
    virtual void ChildNames(std::vector<std::string>& out) = 0;
    virtual std::string InstanceName() const = 0;
    virtual void SetInstanceName(const std::string& name) = 0;
    virtual int32_t CurrentFrame() const = 0;  // 0-based
    virtual uint32_t TotalFrames() const = 0;
    virtual uint32_t BytesTotal() const = 0;
    // The level this clip is the main timeline of; -1 for any other clip.
    virtual int32_t LevelNumber() const { return -1; }
    // The version of the movie whose timeline this is, whose rules its scripts run by; 0 for
    // the machine's own.
    virtual int SwfVersion() const { return 0; }
    virtual void ActionStop() = 0;
    virtual void ActionPlay() = 0;
    virtual void ActionGotoFrame(int32_t nFrame, bool bPlay) = 0;  // 0-based
    virtual bool ActionGotoLabel(const std::string& label, bool bPlay) = 0;
    virtual void ActionStep(int nDelta) = 0;  // nextFrame / prevFrame: go and stop
    // The numeric display properties (position, scale, rotation, alpha, visibility, size);
    // the others the machine answers itself.
    virtual double GetDisplayProperty(EClipProperty e) const = 0;
    virtual void SetDisplayProperty(EClipProperty e, double f) = 0;
    // The depth as scripts count it (the timeline's first depth is -16383); 0 for the main
    // timeline.
    virtual int32_t Depth() const = 0;
    // duplicateMovieClip: a copy of this clip (its character, transform and colour) beside it
    // under the same parent, at a script depth, replacing what is there; null when it cannot
    // be made (the main timeline, a depth out of range, the display full).
    virtual IClip* DuplicateClip(const std::string& newName, int32_t nDepth) = 0;
    // removeMovieClip: only a clip at a script depth (0 and above) goes; the object stays valid
    // until the tick ends.
    virtual void RemoveClip() = 0;
    // attachMovie: a new instance of the symbol the movie exports under that name, and
    // createEmptyMovieClip: a new clip of no frames; both at a script depth of this clip,
    // replacing what is there. Null when it cannot be made.
    virtual IClip* AttachClip(const std::string& exportName, const std::string& newName, int32_t nDepth) = 0;
    virtual IClip* CreateEmptyClip(const std::string& newName, int32_t nDepth) = 0;
    // The name the movie exports this clip's symbol under; empty when it exports none.
    virtual std::string ExportName() const = 0;
    // swapDepths: to that depth under the same parent, trading places with what is there.
    virtual void SwapDepth(int32_t nDepth) = 0;
    virtual int32_t NextHighestDepth() const = 0;
    virtual IClip* ClipAtDepth(int32_t nDepth) = 0;
    // getBounds (bStrokes) and getRect: what the contents cover, in pSpace's coordinates (the
    // stage's for null), pixels; false when they cover nothing.
    virtual bool Bounds(IClip* pSpace, bool bStrokes, double& xMin, double& yMin, double& xMax, double& yMax) = 0;
    // localToGlobal, and globalToLocal with bInverse; pixels.
    virtual void ToGlobal(double& x, double& y, bool bInverse) = 0;
    // hitTest: the stage point (pixels) within the bounds, or within the shapes themselves.
    virtual bool HitPoint(double x, double y, bool bShape) = 0;
    virtual bool HitClip(IClip* pOther) = 0;
    // startDrag: the clip follows the pointer, within the rectangle (parent's pixels) when
    // bConstrain; a later drag of any clip ends this one.
    virtual void StartDrag(bool bLockCenter, bool bConstrain, double l, double t, double r, double b) = 0;
    virtual void StopDrag() = 0;
    // The clip under the pointer where a dragged clip was dropped; null when none.
    virtual IClip* DropTarget() = 0;
    // setMask: pMask's shapes show this clip where they cover; null shows it all again.
    virtual void SetMask(IClip* pMask) = 0;
    // The colour transform (Color): multipliers as factors and offsets, in the order
    // red, green, blue, alpha multipliers, then red, green, blue, alpha offsets.
    virtual void GetColorTransform(double out[8]) const = 0;
    virtual void SetColorTransform(const double in[8]) = 0;
    // The text of the text field of that instance name on this clip's display list, and
    // setting it; false when there is no such field.
    virtual bool GetFieldText(std::string_view name, bool bCaseSensitive, std::string& out) = 0;
    virtual bool SetFieldText(std::string_view name, bool bCaseSensitive, const std::string& text) = 0;
    // What the drawing methods draw into: the clip's own shapes, beneath its children.
    virtual IDrawing& Drawing() = 0;
    // The text field of that instance name on this clip's display list, valid until the next
    // call; null when there is none.
    virtual ITextField* Field(std::string_view name, bool bCaseSensitive) = 0;
    // createTextField: a new, empty field at a script depth, replacing what is there; x, y,
    // w and h in pixels. Null when it cannot be made.
    virtual ITextField* CreateField(const std::string& name, int32_t nDepth, double x, double y, double w,
                                    double h) = 0;
};

// What the player keeps for all its movies, which scripts read and set through any clip.
struct CPlayerSettings {
    enum EQuality : uint8_t { Low, Medium, High, Best } eQuality = High;
    // Stage.scaleMode and Stage.align as a script set them: -1 leaves the scale to the
    // player's window; align bits 1 left, 2 right, 4 top, 8 bottom (none: centred).
    int nScaleMode = -1;  // 0 showAll, 1 noBorder, 2 exactFit, 3 noScale
    uint8_t nAlign = 0;
    double fViewWidth = 0, fViewHeight = 0;  // the player's window, pixels, once known
    bool bFocusRect = true;
    double fSoundBufTime = 5;
};

// The keys as the Key object reports them, and the pointer's visibility Mouse sets.
struct CKeyState {
    std::bitset<256> down;  // by key code
    std::bitset<256> toggled;  // flips with each press, for Caps Lock and the like
    uint16_t nLastCode = 0, nLastAscii = 0;
    bool bCursorHidden = false;
    uint32_t nFocusSerial = 0;  // the clip with the keyboard focus (Selection), by serial
};

// What scripts ask of the stage: the clips of the running movie by serial (null once a clip
// has gone), the stage's size in pixels, and the screen's (System.capabilities); a host that
// does not know the screen shows the movie on a screen of the stage's size.
class IStageHost {
public:
    virtual ~IStageHost() = default;
    virtual IClip* FindClip(uint32_t nSerial) = 0;
    virtual IClip* Root() = 0;  // the main timeline
    virtual double StageWidth() const = 0;
    virtual double StageHeight() const = 0;
    virtual double ScreenWidth() const { return StageWidth(); }
    virtual double ScreenHeight() const { return StageHeight(); }
    virtual CPlayerSettings& Settings() = 0;
    virtual CKeyState& Keys() = 0;
    // Where the movie came from, as _url reports it.
    virtual std::string MovieUrl() const = 0;
    // loadVariables: the variables of the file url names, beside the movie, arrive on the
    // clip at the start of a later frame, with its data event. A saver reads nothing else:
    // any other url is ignored.
    virtual void LoadVariables(IClip& clip, const std::string& url) = 0;
    // loadMovie and loadMovieNum: the movie (or, from version 6, the JPEG picture) of the file
    // url names, beside the movie, replaces what pClip shows, or what level nLevel shows when
    // pClip is null, at the start of a later frame. An empty url unloads. A saver reads nothing
    // else: any other url is ignored. nVersion: the version of the script that asks.
    virtual void LoadMovie(IClip* pClip, int32_t nLevel, const std::string& url, int nVersion) = 0;
    // _levelN: the main timeline of level n; null when nothing is loaded there.
    virtual IClip* Level(int32_t nLevel) = 0;
    // The movie's sound; null where nothing plays sound (the machine's own tests).
    virtual ISoundHost* Sound() { return nullptr; }
    // The clip and instance name of the text field that has the keyboard; null when none.
    virtual IClip* FocusedField(std::string& name) = 0;
    virtual void ClearFocus() = 0;
};

}  // namespace player::script
