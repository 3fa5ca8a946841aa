#pragma once
// The movie's sound as the timelines and scripts drive it: sound characters decoded when first
// started and kept, the start rules of a frame's sound info (sync stop, no-multiple, in and out
// points, loops, envelope), a stream per timeline that follows its frames, and the mixer they
// all play into. The timelines call it on the player's thread; the platform's output pulls
// Mixer().Mix from its own.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "player/core/SideFiles.h"
#include "player/script/SoundHost.h"
#include "player/sound/Decode.h"
#include "player/sound/Mixer.h"
#include "player/sound/SoundTags.h"

namespace player::sound {

// The stream frame a position falls in: blocks from nFirst on play one after the other, the
// first without its seek samples; nPlayed samples of them have played. Past the last block,
// the frame after it. nHint and
// nHintStart (the samples before block nHint) speed up the search and are updated.
uint32_t StreamFrameAt(const CStreamDef& s, size_t nFirst, uint64_t nPlayed, size_t& nHint, uint64_t& nHintStart);

// A movie's sounds and the names it exports its symbols under, as a clip of it finds them.
struct CLibraryView {
    const CSoundLibrary* pSounds = nullptr;  // null: the first movie's
    const std::map<std::string, uint16_t>* pExports = nullptr;
};

class CSoundPlayer final : public script::ISoundHost {
public:
    explicit CSoundPlayer(IMp3Decoder* pMp3 = DefaultMp3Decoder());
    ~CSoundPlayer() override;

    // The movie's sounds (null: none; everything stops) and the names it exports its symbols
    // under.
    void SetLibrary(const CSoundLibrary* pLibrary, const std::map<std::string, uint16_t>* pExports = nullptr);
    // Where loadSound reads the files beside the movie from, by the names SideFileName gives;
    // without a source it reads none.
    void SetFileSource(SideFileSource source) { m_fileSource = std::move(source); }
    // Which clip holds a clip (0: none), by serial, so that a clip's Sound object reaches the
    // sounds of the clips inside it. Without it each clip's sounds are its own only.
    void SetParentLookup(std::function<uint32_t(uint32_t)> parentOf) { m_parentOf = std::move(parentOf); }
    // The movie a clip belongs to (0: the main timeline), by serial: its character ids and
    // linkage names name its own sounds. Without it every clip is the first movie's.
    void SetLibraryLookup(std::function<CLibraryView(uint32_t)> libraryOf) { m_libraryOf = std::move(libraryOf); }
    // What decoded sounds are charged to: the movie's budget, which everything else it makes
    // shares. Until it is set, a budget of the sound player's own.
    void SetMemoryBudget(MemoryBudgetPtr pMemory) { m_pMemory = std::move(pMemory); }
    CMixer& Mixer() { return m_mixer; }
    const CMixer& Mixer() const { return m_mixer; }
    // Output frames that the platform has taken from the mixer but not yet played.
    void SetOutputLatency(uint32_t nFrames) { m_nLatency = nFrames; }

    // A frame's (or a button's) start of a sound, by the clip that started it.
    void Start(const CStartSound& start, uint32_t nOwner);
    // A button changed state: the sound it has for that change (nTransition indexes
    // CButtonSounds), if any.
    void ButtonSound(uint16_t nButtonId, int nTransition, uint32_t nOwner);
    // A timeline entered nFrame: its stream plays on if it was playing into that frame, and
    // starts at the frame's block otherwise.
    void StreamFrame(uint32_t nClip, const std::shared_ptr<const CStreamDef>& pStream, uint32_t nFrame);
    void StopStream(uint32_t nClip);
    // The frame of its timeline that a clip's stream plays now; false when it has none. A
    // stream that has played out (bPlayedOut) is at the frame after its last block.
    bool StreamFrameNow(uint32_t nClip, uint32_t& nFrame, bool& bPlayedOut);
    // The clip whose stream started first of those playing; false when none plays.
    bool LeadingStream(uint32_t& nClip) const;
    // The channels that ended since the last call (for onSoundComplete).
    std::vector<uint32_t> TakeEnded();

    // script::ISoundHost
    uint32_t SoundByName(const std::string& name, uint32_t nOwner) override;
    uint32_t LoadSoundFile(const std::string& url) override;
    uint32_t StartSound(uint32_t nSound, double fOffsetSec, uint32_t nLoops, uint32_t nOwner) override;
    void StopSounds(uint32_t nSound, uint32_t nOwner) override;
    void StopAllSounds() override;
    script::CSoundMix GetMix(uint32_t nOwner) override;
    void SetMix(uint32_t nOwner, const script::CSoundMix& mix) override;
    double Duration(uint32_t nSound) override;
    double Position(uint32_t nChannel) override;

private:
    struct CStream {
        uint32_t nChannel = 0;
        std::shared_ptr<const CStreamDef> pDef;
        size_t nFirst = 0;
        uint32_t nLastFrame = 0;
        size_t nHint = 0;
        uint64_t nHintStart = 0;
    };
    struct CStarted {
        uint32_t nSound;
        uint32_t nOwner;
        std::vector<uint32_t> outer;  // the clips around the owner, innermost first
    };

    CLibraryView LibraryOf(uint32_t nOwner) const;
    // The handle of a movie's sound character: its id in the first movie, and one given on
    // first use otherwise; 0 when it has none.
    uint32_t Handle(const CLibraryView& lib, uint16_t nId);
    // Forgets the sounds of movies that have been freed, and what they decoded to.
    void Prune();
    std::shared_ptr<const CPcm> Decoded(uint32_t nSound);
    // The owner's params: the clips around it, and none for the movie's own sounds.
    CChannelParams ParamsFor(uint32_t nOwner) const;
    uint32_t Play(uint32_t nSound, const CSoundInfo& info, uint32_t nOwner, size_t nStartFrame);

    IMp3Decoder* m_pMp3;
    std::function<uint32_t(uint32_t)> m_parentOf;
    std::function<CLibraryView(uint32_t)> m_libraryOf;
    const CSoundLibrary* m_pLibrary = nullptr;
    const std::map<std::string, uint16_t>* m_pExports = nullptr;
    SideFileSource m_fileSource;
    CMixer m_mixer;
    uint32_t m_nLatency = 0;
    MemoryBudgetPtr m_pMemory = std::make_shared<CMemoryBudget>();
    std::map<uint32_t, std::shared_ptr<const CPcm>> m_decoded;  // empty: cannot play
    std::map<uint32_t, std::shared_ptr<const CSoundDef>> m_files;  // loaded beside the movie
    std::map<uint32_t, CMemoryCharge> m_fileCharges;                // their bytes, while kept
    // The sounds of loaded movies, held no longer than their movies are.
    struct CLoadedSound {
        std::weak_ptr<const CSoundDef> pDef;
        const CSoundDef* pKey;  // where it was, to forget it by once it is gone
    };
    std::map<uint32_t, CLoadedSound> m_loaded;
    std::map<const CSoundDef*, uint32_t> m_loadedHandles;
    uint32_t m_nNextHandle;
    std::map<std::string, uint32_t> m_fileNames;  // loadSound's files by name; 0: there but no MP3
    std::map<uint32_t, CStream> m_streams;
    std::map<uint32_t, CStarted> m_started;    // channel: what started it
    std::map<uint32_t, uint64_t> m_endedAt;    // channel: output frames it played
};

}  // namespace player::sound
