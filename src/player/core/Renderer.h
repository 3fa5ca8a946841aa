#pragma once
// Draws a display tree onto a canvas: shapes, morphs, text and sprites in depth order, under
// the masks that clip depths set up.
#include <memory>
#include <vector>

#include "player/core/Raster.h"
#include "player/core/Timeline.h"
#include "player/core/WorkClock.h"

namespace player {

enum class EScaleMode { ShowAll = 0, NoBorder = 1, ExactFit = 2, NoScale = 3 };

// Stage (twips) to target pixels for a w x h target; nAlign (bits: 1 left, 2 right, 4 top,
// 8 bottom) pins the stage to sides of the target, centred on an axis without one.
CMatrix StageMatrix(const CRect& rcStage, int w, int h, EScaleMode eMode, uint8_t nAlign = 0);

class CRenderer {
public:
    // The stage's levels, lowest first, on the first movie's stage. A frame whose drawing
    // passes MAX_DRAW_WORK, or runs past pClock's bound, shows what was drawn until then: the
    // objects from the bottom up, the rest left out.
    void Render(const CStage& stage, const CCanvas& canvas, EScaleMode eMode, uint8_t nAlign = 0,
                CWorkClock* pClock = nullptr);
    // Whether the last frame was cut short so.
    bool LastFrameCut() const { return m_bCut; }

private:
    // Where drawing goes: the canvas, or (while a clip object is drawn) a mask.
    struct CTarget {
        const CCanvas* pCanvas = nullptr;
        CCoverageMask* pMask = nullptr;
    };
    void DrawClip(const CClip& clip, const CMatrix& m, const CColorTransform& cx, const CCoverageMask* pClip,
                  const CTarget& target, int nNesting);
    void DrawObject(const CDisplayObject& obj, const CMatrix& m, const CColorTransform& cx,
                    const CCoverageMask* pClip, const CTarget& target, int nNesting);
    void DrawShape(const CShape& shape, const CMatrix& m, const CColorTransform& cx, const CCoverageMask* pClip,
                   const CTarget& target);
    void DrawText(const CText& text, const CMatrix& m, const CColorTransform& cx, const CCoverageMask* pClip,
                  const CTarget& target);
    // A symbol as its first frame shows it, without a clip of its own: a text field's image.
    void DrawSymbol(const CCharacter& c, const CMatrix& m, const CColorTransform& cx, const CCoverageMask* pClip,
                    const CTarget& target, int nNesting);
    void DrawBitmap(const CBitmap& bitmap, const CMatrix& m, const CColorTransform& cx, const CCoverageMask* pClip,
                    const CTarget& target);
    void FillPath(const CPath& path, EFillRule rule, const CPaint& paint, const CCoverageMask* pClip,
                  const CTarget& target);
    bool MakePaint(const CFillStyle& style, const CMatrix& m, const CColorTransform& cx, CPaint& paint) const;
    CCoverageMask* AcquireMask();
    // True once the frame has had its work; stays so for the rest of it.
    bool OutOfWork();

    const CMovie* m_pMovie = nullptr;
    int m_nWidth = 0, m_nHeight = 0;
    CMatrix m_stage;  // stage twips to target pixels
    CRasterizer m_raster;
    CPath m_path, m_stroke;
    std::vector<std::unique_ptr<CCoverageMask>> m_masks;
    size_t m_nMasksInUse = 0;
    CShape m_morphShape;
    CWorkClock* m_pClock = nullptr;
    bool m_bCut = false;
};

}  // namespace player
