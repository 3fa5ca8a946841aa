#pragma once
// Script text for the player tests, in the assembler's language: reading and setting variables,
// calling methods, tracing, handlers and onClipEvent blocks.
#include <string>
#include <vector>

#include "SwfWriter.h"

namespace playertest {

// trace(path), the path read as a variable.
inline std::string T(const std::string& path) { return "push \"" + path + "\"\ngetvariable\ntrace\n"; }
// path = value (value as the assembler's push operand).
inline std::string Set(const std::string& path, const std::string& value) {
    return "push \"" + path + "\", " + value + "\nsetvariable\n";
}
// path = the value of the variable from (a path too).
inline std::string SetFrom(const std::string& path, const std::string& from) {
    return "push \"" + path + "\", \"" + from + "\"\ngetvariable\nsetvariable\n";
}
// path = path + 1
inline std::string Count(const std::string& path) {
    return "push \"" + path + "\", \"" + path + "\"\ngetvariable\nincrement\nsetvariable\n";
}
// for (r1 = 0; r1 < n; ++r1) { body }; the labels differ from one loop to the next.
inline std::string Repeat(int n, const std::string& body) {
    static int nLabel = 0;
    const std::string label = "repeat" + std::to_string(++nLabel);
    return "push 0\nstoreregister 1\npop\n" + label + ":\n" + body + "push r:1\nincrement\nstoreregister 1\npush " +
           std::to_string(n) + "\nless2\nif " + label + "\n";
}
// object.method(args...), the result left on the stack; args in call order, each a push
// operand or "@path" for a variable's value.
inline std::string Call(const std::string& object, const std::string& method, const std::vector<std::string>& args = {}) {
    std::string s;
    for (size_t i = args.size(); i-- > 0;)
        s += args[i][0] == '@' ? "push \"" + args[i].substr(1) + "\"\ngetvariable\n" : "push " + args[i] + "\n";
    s += "push " + std::to_string(args.size()) + ", \"" + object + "\"\ngetvariable\npush \"" + method +
         "\"\ncallmethod\n";
    return s;
}
inline std::string Do(const std::string& object, const std::string& method, const std::vector<std::string>& args = {}) {
    return Call(object, method, args) + "pop\n";
}
inline std::string TraceCall(const std::string& object, const std::string& method, const std::vector<std::string>& args = {}) {
    return Call(object, method, args) + "trace\n";
}
// trace(object[member]) for the object a call left on the stack.
inline std::string TraceMember(const std::string& member) { return "push \"" + member + "\"\ngetmember\ntrace\n"; }

// trace(prefix + this._name)
inline std::string TraceThis(const std::string& prefix) {
    return "push \"" + prefix + "\", \"this\"\ngetvariable\npush \"_name\"\ngetmember\nadd2\ntrace\n";
}
inline std::string Trace(const std::string& text) { return "push \"" + text + "\"\ntrace\n"; }
// object[name] = function () { body }, object given as a variable path.
inline std::string SetFunction(const std::string& object, const std::string& name, const std::string& body) {
    static int nLabel = 0;
    const std::string end = "fnEnd" + std::to_string(++nLabel);
    return "push \"" + object + "\"\ngetvariable\npush \"" + name + "\"\nfunction () " + end + "\n" + body + end +
           ":\nsetmember\n";
}
inline swfwriter::CClipActionW OnClipEvent(uint32_t events, const std::string& script, uint8_t key = 0) {
    swfwriter::CClipActionW a;
    a.events = events;
    a.keyCode = key;
    a.actions = swfwriter::CActionWriter().Asm(script).Bytes();
    return a;
}

}  // namespace playertest
