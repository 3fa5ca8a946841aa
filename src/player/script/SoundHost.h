#pragma once
// What scripts ask of the movie's sound: the Sound object and stopAllSounds. Sounds are named
// by handles (a sound character's id, or a file loaded beside the movie), playing sounds by
// channel; a transform belongs to an owner, the serial of the clip a Sound object targets, or
// 0 for the whole movie.
#include <cstdint>
#include <string>

namespace player::script {

struct CSoundMix {
    double fVolume = 100;                      // percent
    double ll = 100, lr = 0, rl = 0, rr = 100;  // percent, as setTransform takes them
};

class ISoundHost {
public:
    virtual ~ISoundHost() = default;
    // The sound exported under a linkage name by the movie of the owner's clip (0: the main
    // timeline's); 0 when none.
    virtual uint32_t SoundByName(const std::string& name, uint32_t nOwner) = 0;
    // A sound file beside the movie (an MP3), read whole; 0 when it cannot be had.
    virtual uint32_t LoadSoundFile(const std::string& url) = 0;
    // Starts a sound fOffsetSec into it, nLoops times; the channel, or 0 when it cannot play.
    virtual uint32_t StartSound(uint32_t nSound, double fOffsetSec, uint32_t nLoops, uint32_t nOwner) = 0;
    // Stops the channels of a sound (0: of every sound) that an owner started (0: anyone).
    virtual void StopSounds(uint32_t nSound, uint32_t nOwner) = 0;
    virtual void StopAllSounds() = 0;
    virtual CSoundMix GetMix(uint32_t nOwner) = 0;
    virtual void SetMix(uint32_t nOwner, const CSoundMix& mix) = 0;
    // Milliseconds: a sound's length, and how far a channel has played (its last value once it
    // has ended).
    virtual double Duration(uint32_t nSound) = 0;
    virtual double Position(uint32_t nChannel) = 0;
};

}  // namespace player::script
