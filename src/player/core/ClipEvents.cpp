// The events of clips and when their scripts run: the tick's queue (frame scripts, clip events,
// class constructors), enter-frame, intervals and unloads; and the pointer and keys reaching
// the clips, their on() blocks and handlers, and the Mouse and Key listeners.
#include <algorithm>
#include <cmath>

#include "player/core/Limits.h"
#include "player/core/SideFiles.h"
#include "player/core/Timeline.h"

namespace player {

// Enough for an event of every clip the display can hold, and the scripts they queue.
static constexpr size_t MAX_SCRIPTS_PER_TICK = 65536;

// The handler property that answers an event.
static const char* HandlerName(uint32_t nEvent) {
    switch (nEvent) {
    case CLIP_LOAD: return "onLoad";
    case CLIP_ENTER_FRAME: return "onEnterFrame";
    case CLIP_UNLOAD: return "onUnload";
    case CLIP_MOUSE_MOVE: return "onMouseMove";
    case CLIP_MOUSE_DOWN: return "onMouseDown";
    case CLIP_MOUSE_UP: return "onMouseUp";
    case CLIP_KEY_DOWN: return "onKeyDown";
    case CLIP_KEY_UP: return "onKeyUp";
    case CLIP_DATA: return "onData";
    case CLIP_PRESS: return "onPress";
    case CLIP_RELEASE: return "onRelease";
    case CLIP_RELEASE_OUTSIDE: return "onReleaseOutside";
    case CLIP_ROLL_OVER: return "onRollOver";
    case CLIP_ROLL_OUT: return "onRollOut";
    case CLIP_DRAG_OVER: return "onDragOver";
    case CLIP_DRAG_OUT: return "onDragOut";
    default: return nullptr;
    }
}

static constexpr uint32_t BUTTON_EVENTS = CLIP_PRESS | CLIP_RELEASE | CLIP_RELEASE_OUTSIDE | CLIP_ROLL_OVER |
                                          CLIP_ROLL_OUT | CLIP_DRAG_OVER | CLIP_DRAG_OUT;

// The button condition that a clip event is: the same pointer changes by other names.
static uint16_t ButtonCondition(uint32_t nEvent) {
    switch (nEvent) {
    case CLIP_ROLL_OVER: return 0x01;
    case CLIP_ROLL_OUT: return 0x02;
    case CLIP_PRESS: return 0x04;
    case CLIP_RELEASE: return 0x08;
    case CLIP_DRAG_OUT: return 0x10;
    case CLIP_DRAG_OVER: return 0x20;
    case CLIP_RELEASE_OUTSIDE: return 0x40;
    default: return 0;
    }
}

void CClip::ShowButtonState(uint32_t nState) {
    if (!m_pButton || nState == m_nFrame) return;
    // The sounds a button has for its changes of state, in DefineButtonSound's order: over to
    // up, up to over, over to down, down to over.
    static const int8_t kTransition[3][3] = {{-1, 1, -1}, {0, -1, 2}, {-1, 3, -1}};
    const int nTransition = m_nFrame < 3 && nState < 3 ? kTransition[m_nFrame][nState] : -1;
    const CDisplayObject* pSelf = Self();
    if (m_stage.pSound && pSelf && nTransition >= 0) m_stage.pSound->ButtonSound(pSelf->nCharacterId, nTransition, m_nSerial);
    GotoFrame(nState);
}

void CClip::QueueEvent(uint32_t nEvent, std::vector<CQueued>* pInto, uint16_t nCondition) {
    auto add = [&](CQueued q) {
        if (pInto)
            pInto->push_back(std::move(q));
        else
            m_stage.queue.push_back(std::move(q));
    };
    // A button's actions run on the timeline it stands on.
    if (!nCondition) nCondition = ButtonCondition(nEvent);
    if (m_pButton && m_pParent)
        for (const CButtonAction& a : m_pButton->actions)
            if (a.nConditions & nCondition) add({m_pParent->m_nSerial, a.pScript, nEvent});
    if (const std::shared_ptr<const CClipActions> pActions = ClipActions())
        for (const CClipAction& a : *pActions)
            if (a.nEvents & nEvent) add({m_nSerial, a.pScript, nEvent, 0, nullptr, BlocksVersion()});
    // A handler is asked for only when the clip has one, but for the load event, whose handler
    // the class constructor, still to run, may bring.
    const char* name = HandlerName(nEvent);
    if (name && m_stage.pMachine && (nEvent == CLIP_LOAD || m_stage.pMachine->HasHandler(*this, name)))
        add({m_nSerial, nullptr, nEvent});
}

bool CClip::HasButtonBlocks() const {
    if (m_pButton) return true;
    const std::shared_ptr<const CClipActions> pActions = ClipActions();
    return pActions && std::any_of(pActions->begin(), pActions->end(),
                                   [](const CClipAction& a) { return a.nEvents & BUTTON_EVENTS; });
}

CClip* CClip::ButtonUnder(const CPointF& p) {
    if (!m_stage.pMachine) return nullptr;
    const CMatrix m = WorldMatrix();
    for (auto it = m_display.rbegin(); it != m_display.rend(); ++it) {
        CDisplayObject& obj = it->second;
        if (!obj.pClip || !obj.bVisible || obj.bMask || obj.nClipDepth > 0) continue;
        CClip& child = *obj.pClip;
        const bool bButton = m_stage.pMachine->IsButton(child, child.HasButtonBlocks());
        // A clip that answers as a button takes the pointer for everything inside it.
        if (bButton) {
            if (child.HitShapes(p, m.Concat(obj.matrix), 0)) return &child;
            continue;
        }
        if (CClip* pInside = child.ButtonUnder(p)) return pInside;
    }
    return nullptr;
}

namespace {

CClip* FindClip(CStage& stage, uint32_t nSerial, bool bGoneToo = true) {
    auto it = stage.clips.find(nSerial);
    if (it != stage.clips.end()) return it->second;
    // A clip taken off the display this tick still hears its events (its unload), but its
    // frame scripts no longer run.
    if (!bGoneToo) return nullptr;
    auto gone = stage.gone.find(nSerial);
    return gone == stage.gone.end() ? nullptr : gone->second;
}

// Runs the queue, class constructors first, up to the budget; true when an event's script or
// handler ran.
bool RunQueue(CStage& stage, size_t& nBudget) {
    script::CMachine& m = *stage.pMachine;
    bool bRan = false;
    for (size_t n = 0; n < MAX_SCRIPTS_PER_TICK && nBudget > 0; ++n) {
        while (!stage.inits.empty() && nBudget > 0) {
            std::vector<CQueued> inits;
            inits.swap(stage.inits);
            for (const CQueued& q : inits)
                if (CClip* pClip = FindClip(stage, q.nSerial)) m.RunFrameScript(q.pScript, *pClip, nBudget, q.nVersion);
        }
        while (!stage.constructs.empty() && nBudget > 0) {
            std::vector<uint32_t> serials;
            serials.swap(stage.constructs);
            for (uint32_t nSerial : serials)
                if (CClip* pClip = FindClip(stage, nSerial)) {
                    // A placed clip's initialize blocks run first, then its construct blocks,
                    // then its class's constructor, all before its load event.
                    if (const std::shared_ptr<const CClipActions> pActions = pClip->ClipActions())
                        for (uint32_t nEvent : {CLIP_INITIALIZE, CLIP_CONSTRUCT})
                            for (const CClipAction& a : *pActions)
                                if (a.nEvents & nEvent) m.RunFrameScript(a.pScript, *pClip, nBudget, pClip->BlocksVersion());
                    m.ConstructPlaced(*pClip, nBudget);
                }
        }
        if (stage.queue.empty()) break;
        const CQueued q = std::move(stage.queue.front());
        stage.queue.pop_front();
        if (q.nField) {
            bRan |= RunFieldEvent(stage, q, nBudget);
            continue;
        }
        CClip* pClip = FindClip(stage, q.nSerial, q.nEvent != 0);
        if (!pClip) continue;
        if (q.pScript) {
            m.RunFrameScript(q.pScript, *pClip, nBudget, q.nVersion);
            bRan |= q.nEvent != 0;
        } else {
            bRan |= m.CallHandler(*pClip, HandlerName(q.nEvent), nBudget);
        }
    }
    stage.queue.clear();
    stage.inits.clear();
    stage.constructs.clear();
    return bRan;
}

// The serials of the clips on the display, oldest first: the order their events run in.
std::vector<uint32_t> ClipsInOrder(const CStage& stage) {
    std::vector<uint32_t> serials;
    serials.reserve(stage.clips.size());
    for (const auto& [nSerial, pClip] : stage.clips) serials.push_back(nSerial);
    std::sort(serials.begin(), serials.end());
    return serials;
}

// Every clip's onClipEvent blocks for the event and, unless bFocusOnly says only the clip
// with the focus hears it, its handler.
void QueueForAll(CStage& stage, uint32_t nEvent, bool bFocusOnly = false) {
    for (uint32_t nSerial : ClipsInOrder(stage)) {
        CClip* pClip = stage.clips[nSerial];
        if (!bFocusOnly || nSerial == stage.keys.nFocusSerial) {
            pClip->QueueEvent(nEvent);
        } else if (const std::shared_ptr<const CClipActions> pActions = pClip->ClipActions()) {
            for (const CClipAction& a : *pActions)
                if (a.nEvents & nEvent) stage.queue.push_back({nSerial, a.pScript, nEvent, 0, nullptr, pClip->BlocksVersion()});
        }
    }
}

void QueueOn(CStage& stage, uint32_t nSerial, uint32_t nEvent, uint16_t nCondition = 0) {
    if (CClip* pClip = nSerial ? FindClip(stage, nSerial) : nullptr) pClip->QueueEvent(nEvent, nullptr, nCondition);
}

// A button tracked as a menu: pressed, it lets the pointer go when it leaves, and the next menu
// button the held pointer enters takes it.
bool IsMenu(CStage& stage, uint32_t nSerial) {
    auto it = stage.clips.find(nSerial);
    return nSerial && it != stage.clips.end() && it->second->Button() && it->second->Button()->bTrackAsMenu;
}

}  // namespace

bool RunQueuedScripts(CStage& stage, double fElapsedMs) {
    if (!stage.pMachine) {
        stage.queue.clear();
        stage.gone.clear();
        stage.graveyard.clear();
        return false;
    }
    script::CMachine& m = *stage.pMachine;
    size_t nBudget = script::MAX_STEPS_PER_TICK;
    bool bRan = false;
    bRan |= RunQueue(stage, nBudget);
    bRan |= m.EndTick(fElapsedMs, nBudget);
    bRan |= RunQueue(stage, nBudget);
    stage.gone.clear();
    stage.graveyard.clear();
    if (stage.pMovie) {
        // By serial, as the clips may come and go while the fields read their variables.
        for (uint32_t nSerial : ClipsInOrder(stage)) {
            auto it = stage.clips.find(nSerial);
            if (it != stage.clips.end()) bRan |= it->second->UpdateTextFields(nBudget);
        }
    }
    return bRan;
}

static bool RunInputScripts(CStage& stage, const char* listenerObject, const char* message,
                            std::vector<script::CValue> args = {}) {
    if (!stage.pMachine) return false;
    size_t nBudget = script::MAX_STEPS_PER_TICK;
    bool bRan = RunQueue(stage, nBudget);
    if (listenerObject) bRan |= stage.pMachine->Broadcast(listenerObject, message, nBudget, std::move(args));
    bRan |= RunQueue(stage, nBudget);
    stage.gone.clear();
    stage.graveyard.clear();
    return bRan;
}

// Buttons show their over state under the pointer and their down state while pressed with
// the pointer over them.
static void ShowButtonStates(CStage& stage, std::initializer_list<uint32_t> serials) {
    const CInput& in = stage.input;
    for (uint32_t nSerial : serials) {
        auto it = stage.clips.find(nSerial);
        if (!nSerial || it == stage.clips.end() || !it->second->Button()) continue;
        const bool bOver = in.nHoverSerial == nSerial;
        it->second->ShowButtonState(!bOver ? 0 : in.bButtonDown && in.nPressSerial == nSerial ? 2 : in.bButtonDown ? 0 : 1);
    }
}

// The topmost clip that answers the pointer as a button under it, on any level shown.
static CClip* ButtonUnderPointer(CStage& stage) {
    const std::vector<CClip*> levels = LevelsInOrder(stage);
    for (auto it = levels.rbegin(); it != levels.rend(); ++it)
        if ((*it)->LevelPlacement()->bVisible)
            if (CClip* pUnder = (*it)->ButtonUnder(stage.mouse)) return pUnder;
    return nullptr;
}

// Which clip the pointer is over, and the roll and drag events of the change.
static void TrackPointer(CStage& stage) {
    CClip* pUnder = ButtonUnderPointer(stage);
    const uint32_t nNow = pUnder ? pUnder->Serial() : 0;
    CInput& in = stage.input;
    // The menu's own conditions: over-down to idle as the pointer leaves the menu button that
    // held it, idle to over-down as it enters another.
    constexpr uint16_t MENU_DRAG_OVER = 0x80, MENU_DRAG_OUT = 0x100;
    if (in.bButtonDown && IsMenu(stage, in.nPressSerial) && nNow != in.nPressSerial) {
        QueueOn(stage, in.nPressSerial, CLIP_DRAG_OUT, MENU_DRAG_OUT);
        in.nPressSerial = 0;
        if (IsMenu(stage, nNow)) {
            QueueOn(stage, nNow, CLIP_DRAG_OVER, MENU_DRAG_OVER);
            in.nPressSerial = nNow;
        }
    } else if (in.bButtonDown && !in.nPressSerial && nNow != in.nHoverSerial && IsMenu(stage, nNow)) {
        QueueOn(stage, nNow, CLIP_DRAG_OVER, MENU_DRAG_OVER);
        in.nPressSerial = nNow;
    } else if (in.bButtonDown && in.nPressSerial) {
        // While a clip is held, the pointer leaving and coming back to it is a drag out and over.
        const bool bWasOver = in.nHoverSerial == in.nPressSerial, bIsOver = nNow == in.nPressSerial;
        if (bWasOver && !bIsOver) QueueOn(stage, in.nPressSerial, CLIP_DRAG_OUT);
        if (!bWasOver && bIsOver) QueueOn(stage, in.nPressSerial, CLIP_DRAG_OVER);
    } else if (nNow != in.nHoverSerial) {
        QueueOn(stage, in.nHoverSerial, CLIP_ROLL_OUT);
        QueueOn(stage, nNow, CLIP_ROLL_OVER);
    }
    const uint32_t nWas = in.nHoverSerial;
    in.nHoverSerial = nNow;
    ShowButtonStates(stage, {nWas, nNow});
}

bool PointerMoved(CStage& stage, float x, float y) {
    stage.mouse = {x, y};
    CClip::FollowPointer(stage);
    if (!stage.pMachine) return false;
    QueueForAll(stage, CLIP_MOUSE_MOVE);
    TrackPointer(stage);
    // A dragged clip has moved even when no script ran.
    const bool bDragging = stage.nDragSerial != 0;
    return RunInputScripts(stage, "Mouse", "onMouseMove") || bDragging;
}

bool StageResized(CStage& stage) { return RunInputScripts(stage, "Stage", "onResize"); }

ECursor PointerCursor(CStage& stage) {
    if (stage.keys.bCursorHidden) return ECursor::None;
    // The clip the pointer was last seen over; it may have been turned off or gone since.
    CClip* pOver = stage.input.nHoverSerial ? FindClip(stage, stage.input.nHoverSerial, false) : nullptr;
    if (pOver && stage.pMachine && stage.pMachine->ShowsHandCursor(*pOver, pOver->HasButtonBlocks()))
        return ECursor::Hand;
    return ECursor::Arrow;
}

bool PointerButton(CStage& stage, bool bDown) {
    CInput& in = stage.input;
    if (in.bButtonDown == bDown || !stage.pMachine) return false;
    const uint32_t nWasPressed = in.nPressSerial, nWasOver = in.nHoverSerial;
    in.bButtonDown = bDown;
    QueueForAll(stage, bDown ? CLIP_MOUSE_DOWN : CLIP_MOUSE_UP);
    CClip* pUnder = ButtonUnderPointer(stage);
    const uint32_t nUnder = pUnder ? pUnder->Serial() : 0;
    if (bDown) {
        in.nPressSerial = nUnder;
        QueueOn(stage, nUnder, CLIP_PRESS);
    } else if (in.nPressSerial) {
        QueueOn(stage, in.nPressSerial, nUnder == in.nPressSerial ? CLIP_RELEASE : CLIP_RELEASE_OUTSIDE);
        // Released away from it: the clip under the pointer now is rolled over.
        if (nUnder != in.nPressSerial) QueueOn(stage, nUnder, CLIP_ROLL_OVER);
        in.nPressSerial = 0;
    }
    in.nHoverSerial = nUnder;
    ShowButtonStates(stage, {nWasPressed, nWasOver, nUnder});
    return RunInputScripts(stage, "Mouse", bDown ? "onMouseDown" : "onMouseUp");
}

// on(keyPress "...") names the arrows and editing keys by codes of their own, the others by
// their character.
static uint8_t KeyPressCode(uint16_t nCode, uint16_t nAscii) {
    static const struct {
        uint16_t nKey;
        uint8_t nPress;
    } kSpecial[] = {{37, 1}, {39, 2}, {36, 3}, {35, 4}, {45, 5}, {46, 6}, {8, 8}, {13, 13},
                    {38, 14}, {40, 15}, {33, 16}, {34, 17}, {9, 18}, {27, 19}};
    for (const auto& k : kSpecial)
        if (k.nKey == nCode) return k.nPress;
    return nAscii < 256 ? uint8_t(nAscii) : 0;
}

// The Tab key moves the focus to the next clip or input text field that takes it (with
// Shift, the one before): in the order of their tabIndex when any has one, else as they
// stand on the stage, top to bottom and left to right.
static void MoveTabFocus(CStage& stage, bool bBack) {
    struct CStop {
        double fIndex;
        float y, x;
        uint32_t nSerial;
        std::string strField;  // a text field of the clip's; empty for the clip itself
        int32_t nDepth;
    };
    std::vector<CStop> stops;
    bool bIndexed = false;
    std::vector<CFieldStop> fields;
    for (uint32_t nSerial : ClipsInOrder(stage)) {
        CClip& clip = *stage.clips[nSerial];
        double fIndex = 0;
        fields.clear();
        InputFieldStops(clip, fields);
        for (const CFieldStop& f : fields) {
            if (!stage.pMachine->FieldTabStop(clip, f.strName, fIndex)) continue;
            stops.push_back({fIndex, f.y, f.x, nSerial, f.strName, f.nDepth});
            bIndexed |= !std::isnan(fIndex);
        }
        if (!clip.Parent() || !stage.pMachine->TabStop(clip, clip.HasButtonBlocks(), fIndex)) continue;
        CBoundsF b;
        clip.ContentBounds(clip.WorldMatrix(), b, 0);
        stops.push_back({fIndex, b.yMin, b.xMin, nSerial, std::string(), 0});
        bIndexed |= !std::isnan(fIndex);
    }
    if (bIndexed) {
        stops.erase(std::remove_if(stops.begin(), stops.end(), [](const CStop& s) { return std::isnan(s.fIndex); }),
                    stops.end());
        std::stable_sort(stops.begin(), stops.end(), [](const CStop& a, const CStop& b) { return a.fIndex < b.fIndex; });
    } else {
        std::stable_sort(stops.begin(), stops.end(),
                         [](const CStop& a, const CStop& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    }
    if (stops.empty()) return;
    size_t nAt = stops.size();
    for (size_t i = 0; i < stops.size(); ++i) {
        const CStop& s = stops[i];
        if (s.strField.empty() ? s.nSerial == stage.keys.nFocusSerial
                               : s.nSerial == stage.focus.nSerial && s.nDepth == stage.focus.nDepth)
            nAt = i;
    }
    const size_t n = stops.size();
    const size_t nNext = nAt == n ? (bBack ? n - 1 : 0) : bBack ? (nAt + n - 1) % n : (nAt + 1) % n;
    size_t nBudget = script::MAX_STEPS_PER_TICK;
    stage.pMachine->MoveFocusFromInput(stage.clips[stops[nNext].nSerial], nBudget, stops[nNext].strField);
}

bool KeyChanged(CStage& stage, bool bDown, uint16_t nCode, uint16_t nAscii) {
    script::CKeyState& keys = stage.keys;
    keys.down[nCode & 0xff] = bDown;
    if (bDown) {
        keys.toggled.flip(nCode & 0xff);
        keys.nLastCode = nCode;
        keys.nLastAscii = nAscii;
    }
    if (!stage.pMachine) return false;
    QueueForAll(stage, bDown ? CLIP_KEY_DOWN : CLIP_KEY_UP, true);
    if (bDown && nCode == 9) MoveTabFocus(stage, keys.down[16]);
    // Enter and Space press a button that has the focus.
    if (bDown && (nCode == 13 || nCode == 32)) {
        auto it = stage.clips.find(keys.nFocusSerial);
        if (it != stage.clips.end() && stage.pMachine->IsButton(*it->second, it->second->HasButtonBlocks())) {
            it->second->QueueEvent(CLIP_PRESS);
            it->second->QueueEvent(CLIP_RELEASE);
        }
    }
    if (bDown) {
        const uint8_t nPress = KeyPressCode(nCode, nAscii);
        for (uint32_t nSerial : ClipsInOrder(stage)) {
            CClip& clip = *stage.clips[nSerial];
            if (const std::shared_ptr<const CClipActions> pActions = clip.ClipActions())
                for (const CClipAction& a : *pActions)
                    if ((a.nEvents & CLIP_KEY_PRESS) && nPress && a.nKeyCode == nPress)
                        stage.queue.push_back({nSerial, a.pScript, CLIP_KEY_PRESS, 0, nullptr, clip.BlocksVersion()});
            // A button's key actions answer whatever the pointer does, on the button's timeline.
            if (clip.Button() && clip.Parent() && nPress)
                for (const CButtonAction& a : clip.Button()->actions)
                    if (((a.nConditions >> 9) & 0x7f) == nPress)
                        stage.queue.push_back({clip.Parent()->Serial(), a.pScript, CLIP_KEY_PRESS});
        }
    }
    return RunInputScripts(stage, "Key", bDown ? "onKeyDown" : "onKeyUp");
}

static constexpr size_t MAX_PENDING_LOADS = 64;

void CStage::LoadVariables(script::IClip& clip, const std::string& url) {
    std::string name;
    if (fileSource && loads.size() < MAX_PENDING_LOADS && SideFileName(url, name)) loads.emplace_back(clip.Serial(), name);
}

// "%41" and "+" as a form encodes them.
static std::string FormDecode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1; };
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out += char(hex(s[i + 1]) * 16 + hex(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

void DeliverLoads(CStage& stage) {
    if (stage.loads.empty() || !stage.pMachine) return;
    std::vector<std::pair<uint32_t, std::string>> loads;
    loads.swap(stage.loads);
    for (const auto& [nSerial, name] : loads) {
        auto it = stage.clips.find(nSerial);
        std::vector<uint8_t> bytes;
        if (it == stage.clips.end() || !stage.fileSource(name, MAX_SIDE_FILE_BYTES, bytes)) continue;
        // name=value pairs joined by '&', as a form sends them; line ends count as separators.
        const std::string text(bytes.begin(), bytes.end());
        size_t i = 0;
        while (i < text.size()) {
            size_t j = text.find_first_of("&\r\n", i);
            if (j == std::string::npos) j = text.size();
            const std::string pair = text.substr(i, j - i);
            const size_t eq = pair.find('=');
            if (eq != std::string::npos && eq > 0)
                stage.pMachine->SetClipVariable(*it->second, FormDecode(pair.substr(0, eq)), FormDecode(pair.substr(eq + 1)));
            i = j + 1;
        }
        if (stage.clips.count(nSerial)) stage.clips[nSerial]->QueueEvent(CLIP_DATA);
    }
}

}  // namespace player
