/*
 * Draws a stage into a canvas. Render clears to the background, builds the stage matrix, then
 * hands each visible level to DrawClip, which walks a display list and sends each object through
 * DrawObject to DrawShape, DrawText or a nested DrawClip. Geometry is turned into a CPath by
 * AppendSegments and filled by the rasteriser, either onto the canvas or into a coverage mask,
 * depending on the CTarget. Masks come from a pool used as a stack: DrawClip and DrawText note
 * m_nMasksInUse on entry and restore it on exit, so a callee's masks are freed before its
 * caller's. Drawing stops early once the rasteriser's work passes MAX_DRAW_WORK or the clock is
 * overdue.
 */
#include "player/core/Renderer.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "player/core/Limits.h"

namespace player {

// Each clip object holds a full-target mask while the depths it clips are drawn; nesting of
// masks deeper than this draws the deeper ones unclipped by them.
static constexpr size_t MAX_MASKS = 16;

// Maps twips to canvas pixels. Example: a 550x400 pixel stage on a 1100x600 canvas gives sx 2 and
// sy 1.5; ShowAll uses 1.5, so the stage is 825x600, centred with ox (1100-825)*0.5 = 137.5;
// NoBorder uses 2, so it is 1100x800 with oy -100.
CMatrix StageMatrix(const CRect& rc, int w, int h, EScaleMode eMode, uint8_t nAlign) {
    float sw = rc.Width() / TWIPS_PER_PIXEL, sh = rc.Height() / TWIPS_PER_PIXEL;
    // An empty frame, or one whose size is NaN (which fails the > 0 test), falls back to the
    // canvas size so that the scales stay finite.
    if (!(sw > 0) || !(sh > 0)) {
        sw = float(std::max(1, w));
        sh = float(std::max(1, h));
    }
    float sx = w / sw, sy = h / sh;
    switch (eMode) {
    case EScaleMode::ShowAll: sx = sy = std::min(sx, sy); break;
    case EScaleMode::NoBorder: sx = sy = std::max(sx, sy); break;
    case EScaleMode::ExactFit: break;
    case EScaleMode::NoScale: sx = sy = 1; break;
    }
    // Centred, as the stage is aligned by default, or against the sides asked for.
    const float fx = nAlign & 1 ? 0.0f : nAlign & 2 ? 1.0f : 0.5f, fy = nAlign & 4 ? 0.0f : nAlign & 8 ? 1.0f : 0.5f;
    float ox = (w - sw * sx) * fx, oy = (h - sh * sy) * fy;
    CMatrix m;
    m.a = sx / TWIPS_PER_PIXEL;
    m.d = sy / TWIPS_PER_PIXEL;
    // Chosen so that the frame's top-left corner in twips lands at (ox, oy).
    m.tx = ox - rc.xMin * m.a;
    m.ty = oy - rc.yMin * m.d;
    return m;
}

void CRenderer::Render(const CStage& stage, const CCanvas& canvas, EScaleMode eMode, uint8_t nAlign,
                       CWorkClock* pClock) {
    // Reset before the early return, so Work() and the cut flag describe this frame only, even
    // when nothing is drawn.
    m_bCut = false;
    m_pClock = pClock;
    m_raster.ResetWork();
    if (canvas.nWidth <= 0 || canvas.nHeight <= 0 || !canvas.pPixels || !stage.pMovie) return;
    const CMovie& movie = *stage.pMovie;
    m_pMovie = &movie;
    m_nWidth = canvas.nWidth;
    m_nHeight = canvas.nHeight;
    m_nMasksInUse = 0;
    // The first movie's stage and background stay, whatever is loaded into level 0 later.
    CColor bg = movie.background;
    // The canvas background is always opaque, whatever alpha the movie gives it.
    bg.a = 255;
    canvas.Clear(Premultiply(bg));
    CTarget target;
    target.pCanvas = &canvas;
    m_stage = StageMatrix(movie.header.rcFrame, canvas.nWidth, canvas.nHeight, eMode, nAlign);
    // Each level above the one below, each where its script placed it.
    for (const CClip* pLevel : LevelsInOrder(stage)) {
        const CDisplayObject& at = *pLevel->LevelPlacement();
        if (at.bVisible) DrawClip(*pLevel, m_stage.Concat(at.matrix), at.cxform, nullptr, target, 0);
    }
}

// Once set, the cut flag latches for the rest of the frame: every later object is skipped and the
// clock is not asked again.
bool CRenderer::OutOfWork() {
    if (!m_bCut) m_bCut = m_raster.Work() > MAX_DRAW_WORK || (m_pClock && m_pClock->Overdue());
    return m_bCut;
}

// Returns nullptr when MAX_MASKS masks are in use. Masks are reused from the pool, cleared to zero
// coverage, and charged a quarter of the target's area as work. unique_ptr keeps each mask at the
// same address when m_masks grows.
CCoverageMask* CRenderer::AcquireMask() {
    if (m_nMasksInUse >= MAX_MASKS) return nullptr;
    if (m_masks.size() <= m_nMasksInUse) m_masks.push_back(std::make_unique<CCoverageMask>());
    CCoverageMask* p = m_masks[m_nMasksInUse++].get();
    p->Reset(m_nWidth, m_nHeight);
    m_raster.AddWork(uint64_t(m_nWidth) * uint64_t(m_nHeight) / 4);
    return p;
}

void CRenderer::DrawClip(const CClip& clip, const CMatrix& m, const CColorTransform& cx, const CCoverageMask* pClip,
                         const CTarget& target, int nNesting) {
    if (nNesting >= MAX_SPRITE_NESTING) return;
    struct CActiveMask {
        uint16_t nUntilDepth;
        const CCoverageMask* pMask;
    };
    std::vector<CActiveMask> masks;
    // Masks acquired while this clip is drawn are released on return, so sibling clips reuse the
    // same slots.
    const size_t nMasksBefore = m_nMasksInUse;
    // A loaded movie's shapes name the bitmaps and fonts of its own dictionary.
    const CMovie* const pOuterMovie = m_pMovie;
    m_pMovie = &clip.Movie();
    // What scripts drew lies beneath the clip's children.
    if (const CShape* pDrawn = clip.DrawnShape()) DrawShape(*pDrawn, m, cx, pClip, target);
    for (const auto& [nDepth, obj] : clip.DisplayList()) {
        while (!masks.empty() && nDepth > masks.back().nUntilDepth) masks.pop_back();
        if (!obj.bVisible || obj.bMask) continue;
        // Stopping here leaves the remaining children undrawn, but the mask count and the movie
        // below are still restored.
        if (OutOfWork()) break;
        const CCoverageMask* pActive = masks.empty() ? pClip : masks.back().pMask;
        if (const CClip* pMaskClip = clip.MaskOf(obj)) {
            // A script's mask: the mask clip's shapes where it stands on the stage.
            CCoverageMask* pMask = AcquireMask();
            // With the pool exhausted, the object that has a script mask is not drawn.
            if (!pMask) continue;
            CTarget maskTarget;
            maskTarget.pMask = pMask;
            // The mask clip is placed by its own world matrix, not this clip's. Only coverage is
            // needed, so it gets an identity colour transform, and it is limited by the mask
            // already in force.
            DrawClip(*pMaskClip, m_stage.Concat(pMaskClip->WorldMatrix()), CColorTransform(), pActive, maskTarget,
                     nNesting + 1);
            pActive = pMask;
        }
        if (obj.nClipDepth > 0) {
            // A clip object draws nothing itself; its fills become the mask of the depths above
            // it up to its clip depth, within whatever mask already applies.
            CCoverageMask* pMask = AcquireMask();
            // With no mask to give, the clip object pushes nothing, so the depths it would clip
            // are drawn under the mask already in force.
            if (!pMask) continue;
            CTarget maskTarget;
            maskTarget.pMask = pMask;
            DrawObject(obj, m, cx, pActive, maskTarget, nNesting);
            masks.push_back({obj.nClipDepth, pMask});
            continue;
        }
        DrawObject(obj, m, cx, pActive, target, nNesting);
    }
    m_nMasksInUse = nMasksBefore;
    m_pMovie = pOuterMovie;
}

void CRenderer::DrawObject(const CDisplayObject& obj, const CMatrix& parent, const CColorTransform& parentCx,
                           const CCoverageMask* pClip, const CTarget& target, int nNesting) {
    if (!obj.pCharacter) return;
    CMatrix m = parent.Concat(obj.matrix);
    CColorTransform cx = parentCx.Concat(obj.cxform);
    const CCharacter& c = *obj.pCharacter;
    switch (c.eKind) {
    case ECharacterKind::Shape: DrawShape(*c.pShape, m, cx, pClip, target); break;
    case ECharacterKind::Morph:
        // nRatio 0..65535 becomes 0..1, so 32768 is about halfway. m_morphShape is a shared buffer
        // that each morph overwrites.
        MorphToShape(*c.pMorph, obj.nRatio / 65535.0f, m_morphShape);
        DrawShape(m_morphShape, m, cx, pClip, target);
        break;
    // Text set at run time, when present, replaces the character's own text.
    case ECharacterKind::Text: DrawText(obj.pShownText ? *obj.pShownText : *c.pText, m, cx, pClip, target); break;
    case ECharacterKind::Sprite:
        if (obj.pClip) DrawClip(*obj.pClip, m, cx, pClip, target, nNesting + 1);
        break;
    case ECharacterKind::Bitmap:
    case ECharacterKind::Font: break;
    }
}

// Fails only for a bitmap fill whose id does not name a bitmap in the current movie's dictionary;
// the caller then skips that fill. paint.pGradient points into style, so style must outlive the
// paint.
bool CRenderer::MakePaint(const CFillStyle& style, const CMatrix& m, const CColorTransform& cx, CPaint& paint) const {
    paint = CPaint();
    paint.eType = style.eType;
    paint.color = style.color;
    paint.cxform = cx;
    paint.matrix = m.Concat(style.matrix);
    paint.pGradient = &style.gradient;
    if (style.eType == EFillType::Bitmap) {
        const CCharacter* pChar = m_pMovie->Find(style.nBitmapId);
        if (!pChar || pChar->eKind != ECharacterKind::Bitmap) return false;
        paint.pBitmap = pChar->pBitmap.get();
        paint.bRepeat = style.bRepeat;
        paint.bSmooth = style.bSmooth;
    }
    return true;
}

void CRenderer::FillPath(const CPath& path, EFillRule rule, const CPaint& paint, const CCoverageMask* pClip,
                         const CTarget& target) {
    if (target.pMask)
        m_raster.FillMask(*target.pMask, path, rule, pClip);
    else
        m_raster.Fill(*target.pCanvas, path, rule, paint, pClip);
}

// Appends edges as contours, continuing a contour while each edge starts where the last ended.
static void AppendSegments(const std::vector<CSegment>& segs, const CMatrix& m, CPath& path) {
    // A segment starts a new contour when it starts more than 1e-3 pixels, after transformation,
    // from where the previous one ended.
    bool bOpen = false;
    CPointF last{};
    for (const CSegment& s : segs) {
        CPointF p0 = m.Apply(s.x0, s.y0);
        if (!bOpen || std::fabs(p0.x - last.x) > 1e-3f || std::fabs(p0.y - last.y) > 1e-3f) {
            path.MoveTo(p0.x, p0.y);
            bOpen = true;
        }
        CPointF p1 = m.Apply(s.x1, s.y1);
        if (s.bCurve) {
            CPointF c = m.Apply(s.cx, s.cy);
            path.QuadTo(c.x, c.y, p1.x, p1.y);
        } else {
            path.LineTo(p1.x, p1.y);
        }
        last = p1;
    }
}

void CRenderer::DrawShape(const CShape& shape, const CMatrix& m, const CColorTransform& cx, const CCoverageMask* pClip,
                          const CTarget& target) {
    // The geometric mean of the two axis scales: scaling x by 2 and y by 8 gives 4.
    const float scale = std::sqrt(std::fabs(m.Determinant()));
    for (const CShapeLayer& layer : shape.layers) {
        for (size_t i = 0; i < layer.fills.size(); ++i) {
            if (layer.fillEdges[i].empty()) continue;
            CPaint paint;
            if (!MakePaint(layer.fills[i], m, cx, paint)) continue;
            m_path = CPath();
            AppendSegments(layer.fillEdges[i], m, m_path);
            // Fills are even-odd, so overlapping edge sets of one fill cancel in pairs.
            FillPath(m_path, EFillRule::EvenOdd, paint, pClip, target);
        }
        // Strokes do not take part in masks.
        if (target.pMask) continue;
        for (const CLinePath& lp : layer.linePaths) {
            const CLineStyle& ls = layer.lines[lp.nStyle];
            CPaint paint;
            if (ls.bHasFill) {
                if (!MakePaint(ls.fill, m, cx, paint)) continue;
            } else {
                paint.color = ls.color;
                paint.cxform = cx;
            }
            m_path = CPath();
            AppendSegments(lp.segments, m, m_path);
            const CSegment& first = lp.segments.front();
            const CSegment& last = lp.segments.back();
            // When the path ends where it began it is closed, so the stroke gets a join there
            // instead of two caps.
            if (lp.segments.size() > 1 && first.x0 == last.x1 && first.y0 == last.y1) m_path.Close();
            CStrokeStyle st;
            // Non-scaling lines turn twips into pixels and ignore the matrix; others scale with
            // it, so a width of 60 at a scale of 0.05 is 3 pixels.
            float w = ls.bNoHScale || ls.bNoVScale ? ls.fWidth / TWIPS_PER_PIXEL : ls.fWidth * scale;
            // Hairlines and thin lines stay one pixel wide at any scale.
            st.fWidth = std::max(1.0f, std::min(w, 1.0e5f));
            st.eStartCap = ls.eStartCap;
            st.eEndCap = ls.eEndCap;
            st.eJoin = ls.eJoin;
            st.fMiterLimit = std::max(1.0f, ls.fMiterLimit);
            m_stroke = CPath();
            StrokePath(m_path, st, m_stroke);
            // Non-zero, because the stroke outline's polygons share one orientation and may
            // overlap.
            FillPath(m_stroke, EFillRule::NonZero, paint, pClip, target);
        }
    }
}

void CRenderer::DrawText(const CText& text, const CMatrix& parent, const CColorTransform& cx,
                         const CCoverageMask* pClip, const CTarget& target) {
    CMatrix m = parent.Concat(text.matrix);
    const size_t nMasksBefore = m_nMasksInUse;
    if (text.bClip) {
        // What reaches past the field's box is cut off: its box becomes a mask, within
        // whatever mask already applies.
        if (CCoverageMask* pMask = AcquireMask()) {
            const CRect& rc = text.rcBounds;
            const float x0 = float(rc.xMin), y0 = float(rc.yMin), x1 = float(rc.xMax), y1 = float(rc.yMax);
            m_path = CPath();
            // The four edges join end to start, so AppendSegments builds one contour that returns
            // to its first point.
            AppendSegments({{x0, y0, 0, 0, x1, y0, false}, {x1, y0, 0, 0, x1, y1, false},
                            {x1, y1, 0, 0, x0, y1, false}, {x0, y1, 0, 0, x0, y0, false}},
                           m, m_path);
            // Written straight into the mask with FillMask, because the target may be the canvas.
            m_raster.FillMask(*pMask, m_path, EFillRule::NonZero, pClip);
            pClip = pMask;
        }
    }
    // The frame lies under the embedded images, and both lie under the text runs.
    if (text.pFrame) DrawShape(*text.pFrame, m, cx, pClip, target);
    for (const CTextImage& image : text.images) {
        if (image.pBitmap) DrawBitmap(*image.pBitmap, m.Concat(image.matrix), cx, pClip, target);
        else if (image.pCharacter) DrawSymbol(*image.pCharacter, m.Concat(image.matrix), cx, pClip, target, 0);
    }
    for (const CTextRun& run : text.runs) {
        const CFont* pFont = run.pFont;
        if (!pFont) {
            // A run without a resolved font looks up its font id in the current movie's
            // dictionary, and the run is skipped if that id is not a font.
            const CCharacter* pChar = m_pMovie->Find(run.nFontId);
            if (!pChar || pChar->eKind != ECharacterKind::Font) continue;
            pFont = pChar->pFont.get();
        }
        const CFont& font = *pFont;
        // Scales glyph units to the run's height: a height of 240 on a 1024 em square gives about
        // 0.234.
        float k = run.fHeight / font.fEmSquare;
        // All glyphs of a run go into one path, so each run costs one fill.
        m_path = CPath();
        for (const CTextGlyph& g : run.glyphs) {
            if (g.nIndex >= font.glyphs.size()) continue;
            CMatrix gm = m.Concat(CMatrix{k, 0, 0, k, g.x, run.y});
            for (const CShapeLayer& layer : font.glyphs[g.nIndex].layers)
                for (const auto& edges : layer.fillEdges) AppendSegments(edges, gm, m_path);
        }
        CPaint paint;
        paint.color = run.color;
        paint.cxform = cx;
        FillPath(m_path, EFillRule::NonZero, paint, pClip, target);
    }
    m_nMasksInUse = nMasksBefore;
}

void CRenderer::DrawBitmap(const CBitmap& bitmap, const CMatrix& m, const CColorTransform& cx,
                           const CCoverageMask* pClip, const CTarget& target) {
    // The bitmap's size in twips; the paint matrix multiplies by TWIPS_PER_PIXEL, so one bitmap
    // pixel covers one pixel's worth of twips.
    const float w = float(bitmap.nWidth) * TWIPS_PER_PIXEL, h = float(bitmap.nHeight) * TWIPS_PER_PIXEL;
    m_path = CPath();
    AppendSegments({{0, 0, 0, 0, w, 0, false}, {w, 0, 0, 0, w, h, false}, {w, h, 0, 0, 0, h, false}, {0, h, 0, 0, 0, 0, false}},
                   m, m_path);
    CPaint paint;
    paint.eType = EFillType::Bitmap;
    paint.pBitmap = &bitmap;
    // Without repeat, nothing is tiled beyond the bitmap's rectangle.
    paint.bRepeat = false;
    paint.matrix = m.Concat(CMatrix{TWIPS_PER_PIXEL, 0, 0, TWIPS_PER_PIXEL, 0, 0});
    paint.cxform = cx;
    FillPath(m_path, EFillRule::NonZero, paint, pClip, target);
}

void CRenderer::DrawSymbol(const CCharacter& c, const CMatrix& m, const CColorTransform& cx, const CCoverageMask* pClip,
                           const CTarget& target, int nNesting) {
    if (nNesting >= MAX_SPRITE_NESTING) return;
    switch (c.eKind) {
    case ECharacterKind::Shape: DrawShape(*c.pShape, m, cx, pClip, target); break;
    case ECharacterKind::Morph:
        // A symbol is shown at the morph's starting shape, ratio 0.
        MorphToShape(*c.pMorph, 0, m_morphShape);
        DrawShape(m_morphShape, m, cx, pClip, target);
        break;
    case ECharacterKind::Text: DrawText(*c.pText, m, cx, pClip, target); break;
    case ECharacterKind::Bitmap: DrawBitmap(*c.pBitmap, m, cx, pClip, target); break;
    case ECharacterKind::Sprite: {
        if (c.pSprite->frames.empty()) break;
        // The first frame's objects by depth; masks are left out.
        std::map<uint16_t, const CPlaceCommand*> shown;
        for (const CFrameCommand& cmd : c.pSprite->frames[0])
            if (cmd.eKind == CFrameCommand::EKind::Place && cmd.place.bHasCharacter && !cmd.place.bHasClipDepth)
                shown[cmd.place.nDepth] = &cmd.place;
        for (const auto& [nDepth, p] : shown)
            if (const CCharacter* pChild = m_pMovie->Find(p->nCharacterId))
                DrawSymbol(*pChild, m.Concat(p->matrix), cx.Concat(p->cxform), pClip, target, nNesting + 1);
        break;
    }
    case ECharacterKind::Font: break;
    }
}

}  // namespace player
