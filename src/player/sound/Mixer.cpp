#include "player/sound/Mixer.h"

#include <algorithm>
#include <cstring>

namespace player::sound {

namespace {

// More sounds at once than this are not heard: a movie that starts a sound every frame would
// otherwise make the mixer's work grow without end.
constexpr size_t MAX_CHANNELS = 32;
constexpr size_t READ_CHUNK = 1024;  // source frames fetched at a time

class CPcmSource final : public ISource {
public:
    CPcmSource(std::shared_ptr<const CPcm> pPcm, size_t nIn, size_t nOut, uint32_t nLoops, size_t nStart)
        : m_pPcm(std::move(pPcm)), m_nIn(nIn), m_nOut(nOut), m_nLoopsLeft(nLoops), m_nPos(nStart) {}

    uint32_t Rate() const override { return m_pPcm->nRate; }

    size_t Read(int16_t* pOut, size_t nFrames) override {
        const CPcm& pcm = *m_pPcm;
        size_t nDone = 0;
        while (nDone < nFrames && m_nLoopsLeft > 0) {
            if (m_nPos >= m_nOut) {
                if (--m_nLoopsLeft == 0) break;
                m_nPos = m_nIn;
                continue;
            }
            const size_t n = std::min(nFrames - nDone, m_nOut - m_nPos);
            const int16_t* p = pcm.samples.data() + m_nPos * size_t(pcm.nChannels);
            int16_t* q = pOut + 2 * nDone;
            if (pcm.nChannels == 2) {
                std::memcpy(q, p, n * 4);
            } else {
                for (size_t i = 0; i < n; ++i) q[2 * i] = q[2 * i + 1] = p[i];
            }
            m_nPos += n;
            nDone += n;
        }
        return nDone;
    }

private:
    std::shared_ptr<const CPcm> m_pPcm;
    size_t m_nIn, m_nOut;
    uint32_t m_nLoopsLeft;
    size_t m_nPos;
};

class CStreamSource final : public ISource {
public:
    explicit CStreamSource(std::unique_ptr<CStreamDecoder> p) : m_p(std::move(p)) {}
    uint32_t Rate() const override { return m_p->Rate(); }

    size_t Read(int16_t* pOut, size_t nFrames) override {
        if (m_p->Channels() == 2) return m_p->Read(pOut, nFrames);
        const size_t n = m_p->Read(pOut, nFrames);
        for (size_t i = n; i-- > 0;) pOut[2 * i] = pOut[2 * i + 1] = pOut[i];
        return n;
    }

private:
    std::unique_ptr<CStreamDecoder> m_p;
};

CSoundTransform Compose(const CSoundTransform& outer, const CSoundTransform& inner) {
    CSoundTransform t;
    t.ll = outer.ll * inner.ll + outer.lr * inner.rl;
    t.lr = outer.ll * inner.lr + outer.lr * inner.rr;
    t.rl = outer.rl * inner.ll + outer.rr * inner.rl;
    t.rr = outer.rl * inner.lr + outer.rr * inner.rr;
    t.fVolume = outer.fVolume * inner.fVolume;
    return t;
}

}  // namespace

std::unique_ptr<ISource> MakePcmSource(std::shared_ptr<const CPcm> pPcm, uint32_t nIn44, uint32_t nOut44,
                                       uint32_t nLoops, size_t nStartFrame) {
    const size_t nFrames = pPcm->Frames();
    const uint64_t nRate = pPcm->nRate;
    const size_t nIn = std::min<size_t>(nFrames, size_t(uint64_t(nIn44) * nRate / OUTPUT_RATE));
    size_t nOut = nOut44 ? size_t(std::min<uint64_t>(nFrames, uint64_t(nOut44) * nRate / OUTPUT_RATE)) : nFrames;
    nOut = std::max(nOut, nIn);
    return std::unique_ptr<ISource>(
        new CPcmSource(std::move(pPcm), nIn, nOut, std::max<uint32_t>(nLoops, 1), std::min(nIn + nStartFrame, nOut)));
}

std::unique_ptr<ISource> MakeStreamSource(std::unique_ptr<CStreamDecoder> pDecoder) {
    return std::unique_ptr<ISource>(new CStreamSource(std::move(pDecoder)));
}

struct CMixer::CChannel {
    uint32_t nId = 0;
    std::unique_ptr<ISource> pSource;
    CChannelParams params;
    uint64_t nStep = 0;        // source frames per output frame, 32.32
    uint64_t nFrac = 0;        // position in buf, 32.32
    std::vector<int16_t> buf;  // stereo frames read ahead
    size_t nBufFrames = 0;
    uint64_t nBase = 0;        // source frames before buf
    uint64_t nOut = 0;         // output frames played
    size_t nEnvelope = 0;      // the envelope segment the output is in
    bool bSourceDone = false;
    bool bEnded = false;
};

CMixer::CMixer() = default;
CMixer::~CMixer() = default;

uint32_t CMixer::Play(std::unique_ptr<ISource> pSource, CChannelParams params) {
    if (!pSource || pSource->Rate() == 0) return 0;
    std::vector<std::unique_ptr<ISource>> spent;  // let go once the lock is
    std::lock_guard<std::mutex> lock(m_mutex);
    spent.swap(m_spent);
    if (m_channels.size() >= MAX_CHANNELS) return 0;
    auto c = std::make_unique<CChannel>();
    c->nId = m_nNextId++;
    if (m_nNextId == 0) m_nNextId = 1;
    c->nStep = (uint64_t(pSource->Rate()) << 32) / OUTPUT_RATE;
    c->pSource = std::move(pSource);
    c->params = std::move(params);
    const uint32_t nId = c->nId;
    m_channels.push_back(std::move(c));
    return nId;
}

CMixer::CChannel* CMixer::Find(uint32_t nChannel) const {
    for (const auto& c : m_channels)
        if (c->nId == nChannel) return c.get();
    return nullptr;
}

void CMixer::Stop(uint32_t nChannel) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_channels.erase(std::remove_if(m_channels.begin(), m_channels.end(),
                                    [&](const auto& c) { return c->nId == nChannel; }),
                     m_channels.end());
}

void CMixer::StopSound(uint32_t nSoundId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_channels.erase(std::remove_if(m_channels.begin(), m_channels.end(),
                                    [&](const auto& c) { return c->params.nSoundId == nSoundId; }),
                     m_channels.end());
}

void CMixer::StopOwner(uint32_t nOwner) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_channels.erase(std::remove_if(m_channels.begin(), m_channels.end(),
                                    [&](const auto& c) { return c->params.nOwner == nOwner; }),
                     m_channels.end());
}

void CMixer::StopAll() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_channels.clear();
    m_spent.clear();
    m_ended.clear();
}

bool CMixer::IsPlaying(uint32_t nChannel) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return Find(nChannel) != nullptr;
}

bool CMixer::IsSoundPlaying(uint32_t nSoundId) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& c : m_channels)
        if (c->params.nSoundId == nSoundId) return true;
    return false;
}

uint64_t CMixer::SourcePosition(uint32_t nChannel) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const CChannel* c = Find(nChannel);
    return c ? c->nBase + (c->nFrac >> 32) : 0;
}

uint64_t CMixer::OutputPosition(uint32_t nChannel) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const CChannel* c = Find(nChannel);
    return c ? c->nOut : 0;
}

size_t CMixer::ChannelCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_channels.size();
}

bool CMixer::IsIdle() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_channels.empty() && m_ended.empty();
}

void CMixer::SetTransform(uint32_t nOwner, const CSoundTransform& t) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_transforms[nOwner] = t;
}

CSoundTransform CMixer::Transform(uint32_t nOwner) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_transforms.find(nOwner);
    return it == m_transforms.end() ? CSoundTransform() : it->second;
}

void CMixer::ForgetOwner(uint32_t nOwner) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (nOwner) m_transforms.erase(nOwner);
}

std::vector<CMixer::CEnded> CMixer::TakeEnded() {
    std::vector<std::unique_ptr<ISource>> spent;  // let go once the lock is
    std::lock_guard<std::mutex> lock(m_mutex);
    spent.swap(m_spent);
    std::vector<CEnded> out;
    out.swap(m_ended);
    return out;
}

void CMixer::Mix(int16_t* pOut, size_t nFrames) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_acc.assign(nFrames * 2, 0);
    for (auto& c : m_channels) MixChannel(*c, m_acc.data(), nFrames);
    for (size_t i = 0; i < nFrames * 2; ++i) pOut[i] = int16_t(std::clamp(m_acc[i], -32768, 32767));
    for (const auto& c : m_channels) {
        if (!c->bEnded) continue;
        if (m_ended.size() < MAX_CHANNELS * 64) m_ended.push_back({c->nId, c->nOut});
        m_spent.push_back(std::move(c->pSource));
    }
    m_channels.erase(std::remove_if(m_channels.begin(), m_channels.end(), [](const auto& c) { return c->bEnded; }),
                     m_channels.end());
}

void CMixer::MixChannel(CChannel& c, int32_t* pAcc, size_t nFrames) {
    // The owner's transform inside those of the clips around it, inside the movie's.
    auto itMovie = m_transforms.find(0);
    CSoundTransform t = itMovie == m_transforms.end() ? CSoundTransform() : itMovie->second;
    auto inside = [&](uint32_t nOwner) {
        auto it = nOwner ? m_transforms.find(nOwner) : m_transforms.end();
        if (it != m_transforms.end()) t = Compose(t, it->second);
    };
    for (auto it = c.params.outer.rbegin(); it != c.params.outer.rend(); ++it) inside(*it);
    inside(c.params.nOwner);
    const float fLL = t.ll * t.fVolume, fLR = t.lr * t.fVolume, fRL = t.rl * t.fVolume, fRR = t.rr * t.fVolume;
    const std::vector<CEnvelopePoint>& env = c.params.envelope;
    for (size_t i = 0; i < nFrames; ++i) {
        size_t nIdx = size_t(c.nFrac >> 32);
        if (nIdx + 1 >= c.nBufFrames && !c.bSourceDone) {
            // Keeps the frame under the position and the rest, and reads on behind them.
            const size_t nKeep = c.nBufFrames - std::min(nIdx, c.nBufFrames);
            if (nKeep) std::memmove(c.buf.data(), c.buf.data() + 2 * (c.nBufFrames - nKeep), nKeep * 4);
            c.nBase += c.nBufFrames - nKeep;
            c.nFrac -= uint64_t(c.nBufFrames - nKeep) << 32;
            c.buf.resize(2 * (nKeep + READ_CHUNK));
            const size_t nRead = c.pSource->Read(c.buf.data() + 2 * nKeep, READ_CHUNK);
            c.bSourceDone = nRead < READ_CHUNK;
            c.nBufFrames = nKeep + nRead;
            nIdx = size_t(c.nFrac >> 32);
        }
        if (nIdx >= c.nBufFrames) {
            c.bEnded = true;
            return;
        }
        const int16_t* a = &c.buf[2 * nIdx];
        const int16_t* b = nIdx + 1 < c.nBufFrames ? a + 2 : a;
        const int64_t f = int64_t((c.nFrac >> 16) & 0xFFFF);
        float l = float(a[0] + ((int64_t(b[0] - a[0]) * f) >> 16));
        float r = float(a[1] + ((int64_t(b[1] - a[1]) * f) >> 16));
        if (!env.empty()) {
            // Levels are interpolated between the points; before the first and after the last
            // they hold.
            while (c.nEnvelope < env.size() && env[c.nEnvelope].nPos44 <= c.nOut) ++c.nEnvelope;
            float fL, fR;
            if (c.nEnvelope == 0 || c.nEnvelope == env.size()) {
                const CEnvelopePoint& p = env[c.nEnvelope == 0 ? 0 : env.size() - 1];
                fL = p.nLeft;
                fR = p.nRight;
            } else {
                const CEnvelopePoint& p0 = env[c.nEnvelope - 1];
                const CEnvelopePoint& p1 = env[c.nEnvelope];
                const float u = float(c.nOut - p0.nPos44) / float(p1.nPos44 - p0.nPos44);
                fL = p0.nLeft + (float(p1.nLeft) - p0.nLeft) * u;
                fR = p0.nRight + (float(p1.nRight) - p0.nRight) * u;
            }
            l *= fL * (1.0f / 32768);
            r *= fR * (1.0f / 32768);
        }
        pAcc[2 * i] += int32_t(fLL * l + fLR * r);
        pAcc[2 * i + 1] += int32_t(fRL * l + fRR * r);
        c.nFrac += c.nStep;
        ++c.nOut;
    }
}

}  // namespace player::sound
