// The Sound object: a sound exported from its clip's movie (attachSound) or a file beside it
// (loadSound), started, stopped and mixed through the movie's sound. A Sound object made for a
// clip sets the volume and pan of that clip's sounds; one made without sets the whole movie's.
//
// What a Sound object holds: its clip's serial in nClip (0 for the movie), and its sound and
// last channel packed into its primitive, so that it needs no storage a script could reach.
#include <cmath>

#include "player/script/Builtins.h"

namespace player::script {

namespace {

constexpr double CHANNEL_SPAN = 4294967296.0;

ISoundHost* Host(CMachine& m) { return m.Host().Sound(); }

uint32_t SoundOf(const CObject* p) {
    return p && p->primitive.IsNumber() ? uint32_t(std::floor(p->primitive.f / CHANNEL_SPAN)) : 0;
}

uint32_t ChannelOf(const CObject* p) {
    return p && p->primitive.IsNumber() ? uint32_t(std::fmod(p->primitive.f, CHANNEL_SPAN)) : 0;
}

void Keep(CObject* p, uint32_t nSound, uint32_t nChannel) {
    p->primitive = CValue::Num(double(nSound) * CHANNEL_SPAN + nChannel);
}

// Starts the object's sound and remembers the channel, for position and onSoundComplete.
void Play(CMachine& m, ISoundHost& host, CObject* p, uint32_t nSound, double fOffset, uint32_t nLoops) {
    m.m_soundChannels.erase(ChannelOf(p));
    const uint32_t nChannel = host.StartSound(nSound, fOffset, nLoops, p->nClip);
    Keep(p, nSound, nChannel);
    if (nChannel) m.m_soundChannels[nChannel] = p;
}

CValue SoundCtor(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    CObject* p = SelfObject(self);
    if (!p || !m.IsConstructing()) return CValue();
    // Without a target the object is the whole movie's; a target that names no clip, too.
    IClip* pClip = TargetClip(m, Arg(args, 0));
    p->nClip = pClip ? pClip->Serial() : 0;
    Keep(p, 0, 0);
    return self;
}

CValue AttachSound(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    CObject* p = SelfObject(self);
    ISoundHost* pHost = Host(m);
    if (!p || !pHost) return CValue();
    const uint32_t nSound = pHost->SoundByName(m.ToString(Arg(args, 0)), p->nClip);
    if (nSound) Keep(p, nSound, 0);
    return CValue();
}

CValue LoadSound(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    CObject* p = SelfObject(self);
    ISoundHost* pHost = Host(m);
    if (!p || !pHost) return CValue();
    const uint32_t nSound = pHost->LoadSoundFile(m.ToString(Arg(args, 0)));
    if (!nSound) return CValue();
    Keep(p, nSound, 0);
    // A streaming sound plays as soon as it is there, which for a file beside the movie is now.
    if (m.ToBoolean(Arg(args, 1))) Play(m, *pHost, p, nSound, 0, 1);
    return CValue();
}

CValue Start(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    CObject* p = SelfObject(self);
    ISoundHost* pHost = Host(m);
    const uint32_t nSound = SoundOf(p);
    if (!pHost || !nSound) return CValue();
    const double fOffset = args.empty() ? 0 : m.ToNumber(args[0]);
    const double fLoops = args.size() < 2 ? 1 : m.ToNumber(args[1]);
    const uint32_t nLoops = std::isfinite(fLoops) && fLoops > 1 ? uint32_t(std::fmin(fLoops, 65535)) : 1;
    Play(m, *pHost, p, nSound, fOffset, nLoops);
    return CValue();
}

CValue Stop(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    CObject* p = SelfObject(self);
    ISoundHost* pHost = Host(m);
    if (!p || !pHost) return CValue();
    // stop(name) stops that exported sound; stop() every sound of the object's clip.
    uint32_t nSound = 0;
    if (!args.empty()) {
        nSound = pHost->SoundByName(m.ToString(args[0]), p->nClip);
        if (!nSound) return CValue();
    }
    pHost->StopSounds(nSound, p->nClip);
    return CValue();
}

CValue SetVolume(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    CObject* p = SelfObject(self);
    ISoundHost* pHost = Host(m);
    if (!p || !pHost) return CValue();
    CSoundMix mix = pHost->GetMix(p->nClip);
    mix.fVolume = m.ToNumber(Arg(args, 0));
    pHost->SetMix(p->nClip, mix);
    return CValue();
}

CValue GetVolume(CMachine& m, const CValue& self, std::vector<CValue>&) {
    CObject* p = SelfObject(self);
    ISoundHost* pHost = Host(m);
    return CValue::Num(p && pHost ? std::round(pHost->GetMix(p->nClip).fVolume) : 100);
}

CValue SetPan(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    CObject* p = SelfObject(self);
    ISoundHost* pHost = Host(m);
    if (!p || !pHost) return CValue();
    const double fPan = std::fmax(-100, std::fmin(100, m.ToNumber(Arg(args, 0))));
    if (std::isnan(fPan)) return CValue();
    CSoundMix mix = pHost->GetMix(p->nClip);
    mix.ll = fPan > 0 ? 100 - fPan : 100;
    mix.rr = fPan < 0 ? 100 + fPan : 100;
    mix.lr = mix.rl = 0;
    pHost->SetMix(p->nClip, mix);
    return CValue();
}

CValue GetPan(CMachine& m, const CValue& self, std::vector<CValue>&) {
    CObject* p = SelfObject(self);
    ISoundHost* pHost = Host(m);
    if (!p || !pHost) return CValue::Num(0);
    const CSoundMix mix = pHost->GetMix(p->nClip);
    return CValue::Num(std::round(mix.ll < 100 ? 100 - mix.ll : mix.rr - 100));
}

const char* const kTransformNames[4] = {"ll", "lr", "rl", "rr"};

CValue SetTransform(CMachine& m, const CValue& self, std::vector<CValue>& args) {
    CObject* p = SelfObject(self);
    ISoundHost* pHost = Host(m);
    const CValue& t = Arg(args, 0);
    if (!p || !pHost || !t.IsObject()) return CValue();
    CSoundMix mix = pHost->GetMix(p->nClip);
    double* fields[4] = {&mix.ll, &mix.lr, &mix.rl, &mix.rr};
    for (int i = 0; i < 4; ++i) {
        // A field the object leaves out keeps its value.
        const CValue v = m.GetMember(t, kTransformNames[i]);
        if (!v.IsUndefined()) *fields[i] = m.ToNumber(v);
    }
    pHost->SetMix(p->nClip, mix);
    return CValue();
}

CValue GetTransform(CMachine& m, const CValue& self, std::vector<CValue>&) {
    CObject* p = SelfObject(self);
    ISoundHost* pHost = Host(m);
    if (!p || !pHost) return CValue();
    const CSoundMix mix = pHost->GetMix(p->nClip);
    const double values[4] = {mix.ll, mix.lr, mix.rl, mix.rr};
    CObject* pOut = m.New(EObject::Object, m.m_pObjectProto);
    for (int i = 0; i < 4; ++i) m.SetMember(CValue::Obj(pOut), kTransformNames[i], CValue::Num(std::round(values[i])));
    return CValue::Obj(pOut);
}

CValue Duration(CMachine& m, const CValue& self, std::vector<CValue>&) {
    ISoundHost* pHost = Host(m);
    const uint32_t nSound = SoundOf(SelfObject(self));
    return CValue::Num(pHost && nSound ? pHost->Duration(nSound) : 0);
}

CValue Position(CMachine& m, const CValue& self, std::vector<CValue>&) {
    ISoundHost* pHost = Host(m);
    const uint32_t nChannel = ChannelOf(SelfObject(self));
    return CValue::Num(pHost && nChannel ? pHost->Position(nChannel) : 0);
}

CValue StopAllSounds(CMachine& m, const CValue&, std::vector<CValue>&) {
    if (ISoundHost* pHost = Host(m)) pHost->StopAllSounds();
    return CValue();
}

}  // namespace

void CMachine::SoundsEnded(const std::vector<uint32_t>& channels, size_t& nBudget) {
    for (uint32_t nChannel : channels) {
        auto it = m_soundChannels.find(nChannel);
        if (it == m_soundChannels.end()) continue;
        CObject* p = it->second;
        m_soundChannels.erase(it);
        Guarded(nBudget, [&] {
            const CValue self = CValue::Obj(p);
            const CValue fn = GetMember(self, "onSoundComplete");
            if (fn.IsObject() && fn.p->eKind == EObject::Function) {
                std::vector<CValue> none;
                Call(fn, self, none);
            }
        });
    }
}

void InstallSound(CMachine& m) {
    CObject* proto = m.New(EObject::Object, m.m_pObjectProto);
    DefineClass(m, "Sound", SoundCtor, proto);
    static const CNativeW kSound[] = {
        {"attachSound", AttachSound}, {"loadSound", LoadSound}, {"start", Start}, {"stop", Stop},
        {"setVolume", SetVolume}, {"getVolume", GetVolume}, {"setPan", SetPan}, {"getPan", GetPan},
        {"setTransform", SetTransform}, {"getTransform", GetTransform}, {"getDuration", Duration},
        {"getPosition", Position},
    };
    DefineNatives(m, proto, kSound);
    DefineGetter(m, proto, "duration", Duration);
    DefineGetter(m, proto, "position", Position);
    m.DefineNative(m.m_pGlobal, "stopAllSounds", StopAllSounds);
}

}  // namespace player::script
