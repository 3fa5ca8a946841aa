#pragma once
// The player's mixer: every playing sound is a channel that reads stereo samples from its
// source at the source's rate, converts them to the output rate by linear interpolation,
// applies its envelope and the transform of its owner (a clip's Sound object) and of the
// whole movie, and adds them up; the sum saturates rather than wraps. The output is a fixed
// 44.1 kHz stereo 16-bit stream.
//
// The platform's output pulls Mix from a thread of its own while the player starts and stops
// sounds: every member takes the mixer's lock, held only as long as the call. A source is let
// go on the player's thread, also when its channel ends in Mix: what it holds is charged to
// the movie's memory budget, which that thread alone keeps, and a platform decoder's end need
// not hold up the output.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "player/sound/Decode.h"
#include "player/sound/SoundTags.h"

namespace player::sound {

constexpr uint32_t OUTPUT_RATE = 44100;

// Where a channel's stereo samples come from.
class ISource {
public:
    virtual ~ISource() = default;
    virtual uint32_t Rate() const = 0;
    // Up to nFrames stereo frames; fewer only at the end.
    virtual size_t Read(int16_t* pStereo, size_t nFrames) = 0;
};

// A decoded sound from its in point to its out point (44.1 kHz samples; 0 for the end), that
// many times over (0 and 1 both play it once), from nStartFrame on in the first pass.
std::unique_ptr<ISource> MakePcmSource(std::shared_ptr<const CPcm> pPcm, uint32_t nIn44, uint32_t nOut44,
                                       uint32_t nLoops, size_t nStartFrame = 0);
std::unique_ptr<ISource> MakeStreamSource(std::unique_ptr<CStreamDecoder> pDecoder);

// A Sound object's setTransform, as fractions: ll is how much of the left input plays on the
// left, lr how much of the right input plays on the left, and so on.
struct CSoundTransform {
    float ll = 1, lr = 0, rl = 0, rr = 1;
    float fVolume = 1;
};

struct CChannelParams {
    uint32_t nOwner = 0;     // whose transform applies besides the movie's (0: the movie's only)
    // The clips around the owner, innermost first: their transforms apply too, as a Sound
    // object made for a clip sets the sound of everything inside it.
    std::vector<uint32_t> outer;
    uint32_t nSoundId = 0;   // the sound's handle, for sync stop and no-multiple; 0 for none
    std::vector<CEnvelopePoint> envelope;
};

class CMixer {
public:
    CMixer();
    ~CMixer();
    CMixer(const CMixer&) = delete;
    CMixer& operator=(const CMixer&) = delete;

    // A channel id, never 0; 0 when there are too many channels already.
    uint32_t Play(std::unique_ptr<ISource> pSource, CChannelParams params);
    void Stop(uint32_t nChannel);
    void StopSound(uint32_t nSoundId);
    void StopOwner(uint32_t nOwner);
    void StopAll();
    bool IsPlaying(uint32_t nChannel) const;
    bool IsSoundPlaying(uint32_t nSoundId) const;
    // Source frames the output has taken from a channel, and output frames it has played.
    uint64_t SourcePosition(uint32_t nChannel) const;
    uint64_t OutputPosition(uint32_t nChannel) const;
    size_t ChannelCount() const;
    // No channel plays and no end waits to be taken.
    bool IsIdle() const;

    // Owner 0 is the whole movie.
    void SetTransform(uint32_t nOwner, const CSoundTransform& t);
    CSoundTransform Transform(uint32_t nOwner) const;
    void ForgetOwner(uint32_t nOwner);

    // Writes nFrames stereo frames (left, right interleaved).
    void Mix(int16_t* pOut, size_t nFrames);
    // The channels that played to their end since the last call, in the order they ended,
    // with the output frames each played.
    struct CEnded {
        uint32_t nChannel;
        uint64_t nPlayed;
    };
    std::vector<CEnded> TakeEnded();

private:
    struct CChannel;
    void MixChannel(CChannel& c, int32_t* pAcc, size_t nFrames);
    CChannel* Find(uint32_t nChannel) const;

    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<CChannel>> m_channels;
    // The sources of channels that ended in Mix, until the player's thread lets them go (in
    // Play, TakeEnded and StopAll): no more than the channels Play made since.
    std::vector<std::unique_ptr<ISource>> m_spent;
    std::unordered_map<uint32_t, CSoundTransform> m_transforms;
    std::vector<CEnded> m_ended;
    std::vector<int32_t> m_acc;
    uint32_t m_nNextId = 1;
};

}  // namespace player::sound
