// Any bytes as a start of a sound and a sound character: the sound info (in and out points,
// loops, envelope) first, then DefineSound's fields after the id. The sound is decoded whole
// against a memory budget that it may or may not fit, and mixed; what it decoded to takes the
// memory of its samples exactly, charged while it lives. Its bytes are read again as a
// timeline's stream, a block per 256 bytes, and decoded as it plays.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "player/sound/Decode.h"
#include "player/sound/Mixer.h"
#include "player/sound/SoundTags.h"

namespace snd = player::sound;

namespace {

// More than any seed plays, few enough that a run stays short.
constexpr size_t MAX_FRAMES = 1u << 18;
constexpr size_t MIX_CHUNK = 4096;

void MixOut(snd::CMixer& mixer) {
    std::vector<int16_t> out(2 * MIX_CHUNK);
    for (int i = 0; i < 8 && mixer.ChannelCount(); ++i) mixer.Mix(out.data(), MIX_CHUNK);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    player::CSwfReader r(data, size);
    snd::CSoundInfo info;
    if (!snd::ReadSoundInfo(r, info)) return 0;
    const size_t nDefineAt = r.Position();
    snd::CSoundDef def;
    if (!snd::ReadDefineSound(r, def)) return 0;

    if (def.format.eCodec == snd::ECodec::Adpcm) {
        // What the count says the bytes hold is what they decode to.
        std::vector<int16_t> samples;
        snd::DecodeAdpcm(def.data.data(), def.data.size(), def.format.Channels(), MAX_FRAMES, samples);
        const size_t nCount = snd::AdpcmSampleCount(def.data.data(), def.data.size(), def.format.Channels());
        if (samples.size() / size_t(def.format.Channels()) != std::min(nCount, MAX_FRAMES)) std::abort();
    }
    snd::CMixer mixer;
    // 0 to 7 times 64 KiB, by the bytes' length: room for some sounds and not for others.
    auto pBudget = std::make_shared<player::CMemoryBudget>((def.data.size() % 8) << 16);
    auto pPcm = std::make_shared<snd::CPcm>();
    if (snd::DecodeSound(def, snd::DefaultMp3Decoder(), MAX_FRAMES, *pPcm, pBudget) == snd::EDecoded::Samples) {
        if (pPcm->samples.capacity() != pPcm->samples.size() || pBudget->Used() != pPcm->samples.size() * 2)
            std::abort();
        snd::CChannelParams params;
        params.envelope = info.envelope;
        mixer.Play(snd::MakePcmSource(pPcm, info.bHasIn ? info.nIn : 0, info.bHasOut ? info.nOut : 0,
                                      std::min<uint32_t>(info.nLoops, 3)),
                   params);
        MixOut(mixer);
    } else if (pBudget->Used() != 0 || pPcm->samples.capacity() != 0) {
        std::abort();
    }
    pPcm.reset();
    mixer.StopAll();
    if (pBudget->Used() != 0) std::abort();

    // The same bytes as a stream: the format byte of the sound, then its data in blocks.
    auto pStream = std::make_shared<snd::CStreamDef>();
    player::CSwfReader head(data + nDefineAt, 1);
    pStream->format = snd::ReadSoundFormat(head);
    const uint8_t* p = data + nDefineAt + 1;
    size_t nLeft = size - nDefineAt - 1;
    for (uint32_t nFrame = 0; nLeft > 0; ++nFrame) {
        const size_t n = std::min<size_t>(nLeft, 256);
        player::CSwfReader block(p, n);
        snd::ReadStreamBlock(block, nFrame, *pStream);
        p += n;
        nLeft -= n;
    }
    if (!pStream->blocks.empty()) {
        const size_t nFirst = pStream->blocks.size() / 2;
        mixer.Play(snd::MakeStreamSource(std::make_unique<snd::CStreamDecoder>(pStream, nFirst, snd::DefaultMp3Decoder())),
                   snd::CChannelParams());
        MixOut(mixer);
    }
    return 0;
}
