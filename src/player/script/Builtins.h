#pragma once
// What the built-in objects share: argument access and the installers of each group.
#include <vector>

#include "player/script/Machine.h"

namespace player::script {

inline const CValue& Arg(const std::vector<CValue>& args, size_t i) {
    static const CValue s_undefined;
    return i < args.size() ? args[i] : s_undefined;
}

// The object a method was called on, when it is an object.
inline CObject* SelfObject(const CValue& self) { return self.IsObject() ? self.p : nullptr; }
// A property that runs getter when read (and setter, when given, when set), hidden from
// for..in as the built-ins' properties are.
void DefineGetter(CMachine& m, CObject* p, const std::string& name, NativeFn getter, NativeFn setter = nullptr);
// The clip a constructor's target names (Color, Sound): a clip, or a path from the main
// timeline; null for anything else.
IClip* TargetClip(CMachine& m, const CValue& target);

struct CNativeW {
    const char* name;
    NativeFn fn;
};

// A table of built-in functions as methods of p.
template <size_t N>
void DefineNatives(CMachine& m, CObject* p, const CNativeW (&table)[N]) {
    for (const CNativeW& f : table) m.DefineNative(p, f.name, f.fn);
}

// A class: its constructor as a global of that name, with proto as its prototype.
inline CObject* DefineClass(CMachine& m, const char* name, NativeFn ctor, CObject* proto) {
    CObject* p = m.NewNative(ctor, proto);
    m.Define(m.m_pGlobal, name, CValue::Obj(p));
    return p;
}

void InstallArray(CMachine& m);
void InstallString(CMachine& m);
void InstallDate(CMachine& m);
void InstallDrawing(CMachine& m);
void InstallClip(CMachine& m);
// AsBroadcaster.initialize(p): listeners kept in p's _listeners array, and the methods that
// keep and tell them.
void MakeBroadcaster(CMachine& m, CObject* p);
// Key, Mouse, Stage, Selection and Color.
void InstallInput(CMachine& m);
// duplicateMovieClip's and attachMovie's object: its enumerable properties become the new
// clip's variables.
void ApplyInitObject(CMachine& m, const CValue& clip, const CValue& init);
void InstallSound(CMachine& m);
void InstallText(CMachine& m);
// What Selection.setFocus names: a clip or text field object as given, or the one a path
// names (a dot path from the main timeline, or a target path); undefined when none.
CValue FocusTarget(CMachine& m, const CValue& target);

}  // namespace player::script
