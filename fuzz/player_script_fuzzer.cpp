// Any bytes as a frame script: the first byte picks the SWF version (4 to 10), the rest are the
// actions. They run on a small clip tree standing in for the display list (a main timeline
// with a child "mc"), three times with intervals and collection between, as frames would.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/core/Drawing.h"
#include "player/script/Machine.h"

namespace {

using namespace player::script;

class CFakeClip : public IClip {
public:
    CFakeClip(uint32_t nSerial, CFakeClip* pParent, std::string name) : m_nSerial(nSerial), m_pParent(pParent), m_name(std::move(name)) {}
    uint32_t Serial() const override { return m_nSerial; }
    IClip* ParentClip() override { return m_pParent; }
    IClip* ChildClip(std::string_view name, bool) override { return m_pChild && name == "mc" ? m_pChild : nullptr; }
    void ChildNames(std::vector<std::string>& out) override {
        if (m_pChild) out.push_back("mc");
    }
    std::string InstanceName() const override { return m_name; }
    int32_t CurrentFrame() const override { return m_nFrame; }
    uint32_t TotalFrames() const override { return 3; }
    uint32_t BytesTotal() const override { return 1000; }
    void ActionStop() override {}
    void ActionPlay() override {}
    void ActionGotoFrame(int32_t nFrame, bool) override { m_nFrame = nFrame < 0 ? 0 : nFrame > 2 ? 2 : nFrame; }
    bool ActionGotoLabel(const std::string& label, bool) override { return label == "a"; }
    void ActionStep(int nDelta) override { ActionGotoFrame(m_nFrame + nDelta, false); }
    double GetDisplayProperty(EClipProperty e) const override { return m_properties[size_t(e)]; }
    void SetDisplayProperty(EClipProperty e, double f) override { m_properties[size_t(e)] = f; }
    int32_t Depth() const override { return m_pParent ? 1 : 0; }
    IClip* DuplicateClip(const std::string&, int32_t) override { return nullptr; }
    void RemoveClip() override {}
    void SetInstanceName(const std::string& name) override { m_name = name; }
    IClip* AttachClip(const std::string&, const std::string&, int32_t) override { return nullptr; }
    IClip* CreateEmptyClip(const std::string&, int32_t) override { return nullptr; }
    std::string ExportName() const override { return m_pParent ? "box" : ""; }
    void SwapDepth(int32_t) override {}
    int32_t NextHighestDepth() const override { return 0; }
    IClip* ClipAtDepth(int32_t nDepth) override { return nDepth == 1 ? m_pChild : nullptr; }
    bool Bounds(IClip*, bool, double& x0, double& y0, double& x1, double& y1) override {
        x0 = y0 = 0;
        x1 = y1 = 10;
        return true;
    }
    void ToGlobal(double& x, double& y, bool bInverse) override {
        x += bInverse ? -1 : 1;
        y += bInverse ? -1 : 1;
    }
    bool HitPoint(double x, double y, bool) override { return x >= 0 && y >= 0 && x < 10 && y < 10; }
    bool HitClip(IClip* pOther) override { return pOther == this; }
    void StartDrag(bool, bool, double, double, double, double) override {}
    void StopDrag() override {}
    IClip* DropTarget() override { return nullptr; }
    void SetMask(IClip*) override {}
    void GetColorTransform(double out[8]) const override {
        for (int i = 0; i < 8; ++i) out[i] = m_color[i];
    }
    void SetColorTransform(const double in[8]) override {
        for (int i = 0; i < 8; ++i) m_color[i] = in[i];
    }
    double m_color[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    bool GetFieldText(std::string_view name, bool, std::string& out) override {
        if (name != "field") return false;
        out = m_text;
        return true;
    }
    bool SetFieldText(std::string_view name, bool, const std::string& text) override {
        if (name != "field") return false;
        m_text = text;
        return true;
    }
    // The player's own drawing, so that the drawing methods reach what they build.
    IDrawing& Drawing() override { return m_drawing; }
    // Fields have no properties here beyond their text: the movie fuzzer reaches the rest.
    ITextField* Field(std::string_view, bool) override { return nullptr; }
    ITextField* CreateField(const std::string&, int32_t, double, double, double, double) override { return nullptr; }

    CFakeClip* m_pChild = nullptr;

private:
    uint32_t m_nSerial;
    CFakeClip* m_pParent;
    std::string m_name;
    int32_t m_nFrame = 0;
    double m_properties[size_t(EClipProperty::Count)] = {};
    std::string m_text;
    player::CDrawing m_drawing{nullptr};
};

class CFakeDirectory : public IStageHost {
public:
    CFakeClip root{1, nullptr, ""};
    CFakeClip child{2, &root, "mc"};
    CFakeDirectory() { root.m_pChild = &child; }
    IClip* FindClip(uint32_t nSerial) override { return nSerial == 1 ? &root : nSerial == 2 ? &child : nullptr; }
    IClip* Root() override { return &root; }
    double StageWidth() const override { return 640; }
    double StageHeight() const override { return 480; }
    CPlayerSettings& Settings() override { return settings; }
    CKeyState& Keys() override { return keys; }
    CKeyState keys;
    std::string MovieUrl() const override { return "file:///movie.swf"; }
    void LoadVariables(IClip&, const std::string& url) override { m_strLoaded = url; }
    void LoadMovie(IClip*, int32_t, const std::string& url, int) override { m_strLoaded = url; }
    IClip* Level(int32_t nLevel) override { return nLevel == 0 ? &root : nullptr; }
    std::string m_strLoaded;
    CPlayerSettings settings;
    IClip* FocusedField(std::string&) override { return nullptr; }
    void ClearFocus() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1) return 0;
    CFakeDirectory clips;
    CMachine m(clips, 4 + pData[0] % 7);
    size_t nLines = 0;
    m.SetTraceSink([&](const std::string&) { ++nLines; });
    auto code = std::make_shared<const std::vector<uint8_t>>(pData + 1, pData + nSize);
    for (int nFrame = 0; nFrame < 3; ++nFrame) {
        // A smaller budget than the player's keeps each input quick; the bounds are the same.
        size_t nBudget = 200000;
        m.RunFrameScript(code, nFrame == 1 ? static_cast<IClip&>(clips.child) : clips.root, nBudget);
        m.EndTick(100, nBudget);
        m.Collect();
    }
    return 0;
}
