// Movies loaded beside the first one: loadMovie into a clip, loadMovieNum into a level, their
// unloads, and the pictures a movie may load the same way. A saver reads them only from files
// beside its movie.
#include <algorithm>
#include <cstring>

#include "player/core/Limits.h"
#include "player/core/Png.h"
#include "player/core/SideFiles.h"
#include "player/core/Timeline.h"

namespace player {

// Loads asked for within one frame, beyond which more are dropped, and the levels there may be.
static constexpr size_t MAX_PENDING_MOVIES = 64;
static constexpr size_t MAX_LEVELS = 256;

void CStage::LoadMovie(script::IClip* pClip, int32_t nLevel, const std::string& url, int nVersion) {
    CMovieLoad load;
    if (!url.empty() && (!fileSource || !SideFileName(url, load.strName))) return;
    if (movieLoads.size() >= MAX_PENDING_MOVIES) return;
    // A main timeline loaded into is its level.
    if (pClip && pClip->LevelNumber() >= 0) {
        nLevel = pClip->LevelNumber();
        pClip = nullptr;
    }
    if (!pClip && nLevel < 0) return;
    load.nSerial = pClip ? pClip->Serial() : 0;
    load.nLevel = nLevel;
    load.nVersion = nVersion;
    movieLoads.push_back(std::move(load));
}

script::IClip* CStage::Level(int32_t nLevel) {
    auto it = levels.find(nLevel);
    return it == levels.end() ? nullptr : it->second.get();
}

std::vector<CClip*> LevelsInOrder(const CStage& stage) {
    std::vector<CClip*> out;
    out.reserve(stage.levels.size());
    for (const auto& [nLevel, pClip] : stage.levels)
        if (pClip) out.push_back(pClip.get());
    return out;
}

void CClip::ShowMovie(std::shared_ptr<const CMovie> pMovie) {
    // What the clip showed goes as removed clips go, its children hearing their unload.
    while (!m_display.empty()) Remove(m_display.begin()->first);
    m_pDrawing.reset();
    if (m_stage.pSound && m_pDef->pStream) m_stage.pSound->StopStream(m_nSerial);
    // The sounds started in what the clip showed go with it, its movie's own ones too.
    if (m_stage.pSound) m_stage.pSound->StopSounds(0, m_nSerial);
    const bool bArrived = pMovie != nullptr;
    if (pMovie) {
        m_pMovie = pMovie.get();
        m_pDef = &pMovie->root;
        m_pOwnMovie = std::move(pMovie);
    } else {
        // Unloaded, the clip stays, showing nothing, as an empty clip of its parent's movie.
        m_pMovie = m_pParent ? m_pParent->m_pMovie : m_stage.pMovie;
        m_pOwnMovie = m_pParent ? m_pParent->m_pOwnMovie : nullptr;
        m_pDef = EmptyClipCharacter().pSprite.get();
    }
    m_pButton = nullptr;
    m_bPlaying = true;
    m_nShownTick = m_stage.nTick;
    // A level starts where a new movie stands; a clip keeps its placement (m_pSelf).
    if (!m_pParent) m_levelPlacement = CDisplayObject();
    if (m_stage.pMachine) m_stage.pMachine->ClipReloaded(*this);
    // The load event comes before the first frame's scripts, as for a clip the timeline
    // places; the data event, which tells that the file has come, after them.
    if (bArrived && m_stage.pMachine) QueueEvent(CLIP_LOAD);
    Enter();
    if (bArrived && m_stage.pMachine) QueueEvent(CLIP_DATA);
}

void CClip::RemoveLevel(CStage& stage, int32_t nLevel) {
    auto it = stage.levels.find(nLevel);
    if (nLevel == 0 || it == stage.levels.end()) return;
    std::unique_ptr<CClip> pLevel = std::move(it->second);
    stage.levels.erase(it);
    if (stage.pSound) stage.pSound->StopSounds(0, pLevel->Serial());
    if (stage.pMachine) pLevel->QueueUnload(*pLevel);
    pLevel->Bury(*pLevel);
    stage.graveyard.push_back(std::move(pLevel));
}

namespace {

// A picture as a movie of one frame that shows it at its size from the origin, as the
// reference player shows a JPEG loaded into a clip.
std::shared_ptr<CMovie> PictureMovie(const std::vector<uint8_t>& bytes, IJpegDecoder* pJpeg, int nVersion) {
    auto pBitmap = std::make_shared<CBitmap>();
    size_t nBudget = MAX_DECODED_BITMAP_BYTES;
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const bool bPng = bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0;
    // JPEG from version 6, PNG from version 8, as the players of those versions showed them.
    if (bPng ? nVersion < 8 || !DecodePng(bytes.data(), bytes.size(), MAX_BITMAP_DIMENSION, MAX_BITMAP_PIXELS, *pBitmap)
             : nVersion < 6 || bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8 ||
                   !DecodeJpegImage(pJpeg, bytes, nullptr, 0, nBudget, *pBitmap))
        return nullptr;
    if (pBitmap->nWidth <= 0 || pBitmap->nHeight <= 0) return nullptr;
    auto pMovie = std::make_shared<CMovie>();
    pMovie->nHeldBytes = pBitmap->pixels.size() * sizeof(uint32_t);
    const float w = float(pBitmap->nWidth) * TWIPS_PER_PIXEL, h = float(pBitmap->nHeight) * TWIPS_PER_PIXEL;
    pMovie->header.nVersion = uint8_t(nVersion);
    pMovie->header.nDeclaredLength = uint32_t(bytes.size());
    pMovie->header.rcFrame = CRect{0, int32_t(w), 0, int32_t(h)};
    CCharacter& bitmap = pMovie->dictionary[1];
    bitmap.eKind = ECharacterKind::Bitmap;
    bitmap.pBitmap = std::move(pBitmap);
    auto pShape = std::make_shared<CShape>();
    pShape->rcBounds = pMovie->header.rcFrame;
    CShapeLayer& layer = pShape->layers.emplace_back();
    CFillStyle& fill = layer.fills.emplace_back();
    fill.eType = EFillType::Bitmap;
    fill.nBitmapId = 1;
    fill.bRepeat = false;
    fill.matrix.a = fill.matrix.d = TWIPS_PER_PIXEL;
    layer.fillEdges.push_back({{0, 0, 0, 0, w, 0, false}, {w, 0, w, 0, w, h, false},
                               {w, h, w, h, 0, h, false}, {0, h, 0, h, 0, 0, false}});
    CCharacter& shape = pMovie->dictionary[2];
    shape.pShape = std::move(pShape);
    CFrameCommand place;
    place.place.nDepth = 1;
    place.place.bHasCharacter = true;
    place.place.nCharacterId = 2;
    pMovie->root.frames.resize(1);
    pMovie->root.frames[0].push_back(std::move(place));
    return pMovie;
}

// The movie in the file beside the movie, read once while anything shows it; null when there
// is none, it cannot be read, or a script of nVersion may not show it.
std::shared_ptr<const CMovie> ReadMovie(CStage& stage, const std::string& name, int nVersion) {
    std::vector<uint8_t> bytes;
    if (!stage.fileSource || !stage.fileSource(name, MAX_LOADED_MOVIE_BYTES, bytes) || bytes.empty() ||
        bytes.size() > MAX_LOADED_MOVIE_BYTES)
        return nullptr;
    const bool bSwf = bytes.size() >= 3 && (bytes[0] == 'F' || bytes[0] == 'C' || bytes[0] == 'Z') && bytes[1] == 'W' &&
                      bytes[2] == 'S';
    size_t nAlive = 0;
    for (auto it = stage.loadedMovies.begin(); it != stage.loadedMovies.end();) {
        if (it->second.expired()) {
            it = stage.loadedMovies.erase(it);
            continue;
        }
        ++nAlive;
        ++it;
    }
    auto it = stage.loadedMovies.find(name);
    std::shared_ptr<const CMovie> pMovie = it != stage.loadedMovies.end() ? it->second.lock() : nullptr;
    // A picture is shown only to scripts of a version that may load one.
    if (pMovie && (bSwf || nVersion >= int(pMovie->header.nVersion))) return pMovie;
    // A file the movie's memory has no room for is not even read: a movie that holds less than
    // its file is rare.
    if (nAlive >= MAX_LOADED_MOVIES || bytes.size() > stage.pMemory->Left()) return nullptr;
    std::shared_ptr<CMovie> pNew;
    if (bSwf) {
        pNew = std::make_shared<CMovie>();
        if (LoadMovie(bytes.data(), bytes.size(), stage.pJpeg, stage.pFonts, *pNew) != ELoadError::None) return nullptr;
    } else {
        pNew = PictureMovie(bytes, stage.pJpeg, nVersion);
        if (!pNew) return nullptr;
    }
    // Past the budget the load is refused, as a file that cannot be read is.
    pNew->charge = CMemoryCharge(stage.pMemory);
    if (!pNew->charge.Resize(pNew->nHeldBytes)) return nullptr;
    pMovie = std::move(pNew);
    stage.loadedMovies[name] = pMovie;
    return pMovie;
}

}  // namespace

void DeliverMovies(CStage& stage) {
    if (stage.movieLoads.empty()) return;
    std::vector<CStage::CMovieLoad> loads;
    loads.swap(stage.movieLoads);
    for (const CStage::CMovieLoad& load : loads) {
        std::shared_ptr<const CMovie> pMovie;
        // A file that is missing or cannot be shown changes nothing.
        if (!load.strName.empty() && !(pMovie = ReadMovie(stage, load.strName, load.nVersion))) continue;
        if (load.nSerial) {
            auto it = stage.clips.find(load.nSerial);
            if (it != stage.clips.end()) it->second->ShowMovie(std::move(pMovie));
            continue;
        }
        // Level 0 taken by a movie, or emptied, takes every level above it along; the saver
        // goes on, showing what is left.
        if (load.nLevel == 0) {
            std::vector<int32_t> above;
            for (const auto& [nLevel, pLevel] : stage.levels)
                if (nLevel != 0) above.push_back(nLevel);
            for (int32_t nLevel : above) CClip::RemoveLevel(stage, nLevel);
            if (stage.pRoot) stage.pRoot->ShowMovie(std::move(pMovie));
            continue;
        }
        if (!pMovie) {
            CClip::RemoveLevel(stage, load.nLevel);
            continue;
        }
        if (!stage.levels.count(load.nLevel) && stage.levels.size() >= MAX_LEVELS) continue;
        std::unique_ptr<CClip>& pLevel = stage.levels[load.nLevel];
        if (!pLevel) {
            pLevel.reset(new CClip(stage, *EmptyClipCharacter().pSprite, nullptr, 0));
            pLevel->SetLevel(load.nLevel);
        }
        pLevel->ShowMovie(std::move(pMovie));
    }
}

}  // namespace player
