// The script machine: each case is a frame script written as action text, run in a movie of a
// given SWF version, and the lines it traces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "ActionAssembler.h"
#include "player/core/Timeline.h"
#include "player_Fixtures.h"

using namespace player;
using namespace swfwriter;

namespace {

// One row of a table that Check runs. The name labels the row in failure output, nVersion is the
// SWF version the one-frame movie is written with, and script is the action text assembled into
// that frame.
struct CScriptCase {
    const char* name;
    int nVersion;
    const char* script;
    const char* expected;  // the traced lines, each ended by '\n'
};

// Runs scripts, one per frame, for nFrames frames; the traced lines, each ended by '\n'.
// pStatic, when given, tells whether the movie is static at the end.
std::string RunFrames(const std::vector<std::string>& frames, int nVersion, int nFrames, CSwfWriter* pWriter = nullptr,
                      bool* pStatic = nullptr) {
    // The local writer is built on every call but used only when pWriter is null. Its 10 x 10
    // stage at 10 frames a second gives the clock-driven tests 100 ms per frame.
    CSwfWriter own(10, 10, 10, uint8_t(nVersion));
    CSwfWriter& w = pWriter ? *pWriter : own;
    // Each script is added before its ShowFrame, so it runs on that frame. When a caller's writer
    // is given, these frames follow whatever it already holds, so a placement made beforehand
    // lands on frame 1 beside the first script.
    for (const std::string& text : frames) {
        w.DoAction(CActionWriter().Asm(text));
        w.ShowFrame();
    }
    CPlayer p;
    std::string out;
    playertest::TraceInto(p, out);
    playertest::Load(p, w);
    // Load already shows frame 1 and runs its script, so nFrames frames take nFrames - 1 advances.
    // An nFrames of 1 runs only the first script, which is what Check relies on.
    for (int i = 1; i < nFrames; ++i) p.Advance();
    // IsStatic is sampled after the last advance, so it reflects the state the scripts left
    // behind.
    if (pStatic) *pStatic = p.IsStatic();
    return out;
}

// for (name in the object on the stack) trace(name)
const char* const kTraceEachName = R"(
    enumerate2
    each:
    storeregister 1
    push null
    equals2
    if eachDone
    push r:1
    trace
    jump each
    eachDone:
)";

// n = n + 1; trace(n)
const char* const kCountAndTrace = R"(
    push "n", "n"
    getvariable
    increment
    setvariable
    push "n"
    getvariable
    trace
)";

// N is deduced from the array reference, so tables need no count. Each case is a single frame run
// once, and the name streamed after EXPECT_EQ identifies the failing row.
template <size_t N>
void Check(const CScriptCase (&cases)[N]) {
    for (const CScriptCase& c : cases) EXPECT_EQ(RunFrames({c.script}, c.nVersion, 1), c.expected) << c.name;
}

TEST(PlayerScript, NumbersPrintAsTheReferencePlayerPrintsThem) {
    // Operands are taken in push order, so 'push 1, 3' followed by divide computes 1 / 3. Traces
    // use 15 significant digits, so 0.7 - 0.5, just off 0.2 in binary, prints as 0.2. Fixed
    // notation holds up to 123456789012345 and switches to exponent form at 1e15, so 2^53 prints
    // as 9.00719925474099e+15. Small values stay fixed down to 0.00001, and 0 times -1 prints as
    // plain 0.
    const CScriptCase cases[] = {
        {"integers and fractions", 8, "push 100\ntrace\npush 0.1\ntrace\npush -2.5\ntrace", "100\n0.1\n-2.5\n"},
        {"15 significant digits", 8, "push 1, 3\ndivide\ntrace\npush 0.7\npush 0.5\nsubtract\ntrace",
         "0.333333333333333\n0.2\n"},
        {"large: fixed below 1e15, exponent from it", 8,
         "push 123456789012345\ntrace\npush 1e15\ntrace\npush 9007199254740992.0\ntrace",
         "123456789012345\n1e+15\n9.00719925474099e+15\n"},
        {"small: fixed down to 1e-5, exponent below", 8, "push 0.00001\ntrace\npush 0.000001\ntrace\npush -1.5e-7\ntrace",
         "0.00001\n1e-6\n-1.5e-7\n"},
        {"NaN and the infinities", 8, "push 0, 0\ndivide\ntrace\npush 1, 0\ndivide\ntrace\npush -1, 0\ndivide\ntrace",
         "NaN\nInfinity\n-Infinity\n"},
        {"negative zero", 8, "push 0, -1\nmultiply\ntrace", "0\n"},
    };
    Check(cases);
}

TEST(PlayerScript, ConversionsFollowTheMoviesVersion) {
    // Pairs of rows run the same script under versions 6 and 7 to pin the boundary. Before 7,
    // undefined becomes an empty string and 0; from 7 it becomes 'undefined' and NaN. Names match
    // case-blind before 7. Before 7 a string is true when its numeric value is non-zero ('abc' is
    // NaN, so false; '2' is true); from 7 it is true when not empty. tonumber accepts a leading
    // space and 0x but rejects trailing text.
    const CScriptCase cases[] = {
        {"undefined as a string before 7", 6, "push \"[\", \"nothing\"\ngetvariable\nadd2\npush \"]\"\nadd2\ntrace", "[]\n"},
        {"undefined as a string from 7", 7, "push \"[\", \"nothing\"\ngetvariable\nadd2\npush \"]\"\nadd2\ntrace",
         "[undefined]\n"},
        {"undefined as a number before 7", 6, "push \"nothing\"\ngetvariable\npush 1\nadd2\ntrace", "1\n"},
        {"undefined as a number from 7", 7, "push \"nothing\"\ngetvariable\npush 1\nadd2\ntrace", "NaN\n"},
        {"trace shows undefined by name in any version", 5, "push undefined\ntrace", "undefined\n"},
        {"names are case-blind before 7", 6, "push \"Abc\", 1\nsetvariable\npush \"aBC\"\ngetvariable\ntrace", "1\n"},
        {"names are case-sensitive from 7", 7, "push \"Abc\", 1\nsetvariable\npush \"aBC\"\ngetvariable\ntrace",
         "undefined\n"},
        {"a string is true as a non-zero number before 7", 6,
         "push \"abc\"\nnot\nnot\ntrace\npush \"2\"\nnot\nnot\ntrace", "false\ntrue\n"},
        {"a string is true when not empty from 7", 7, "push \"abc\"\nnot\nnot\ntrace\npush \"\"\nnot\nnot\ntrace",
         "true\nfalse\n"},
        {"strings to numbers", 7,
         "push \" 12\"\ntonumber\ntrace\npush \"0x1F\"\ntonumber\ntrace\npush \"12px\"\ntonumber\ntrace\npush \"1e3\"\ntonumber\ntrace",
         "12\n31\nNaN\n1000\n"},
        {"booleans and null", 7, "push true\ntonumber\ntrace\npush null\ntostring\ntrace\npush false\ntostring\ntrace",
         "1\nnull\nfalse\n"},
        {"typeof", 7,
         "push 1\ntypeof\ntrace\npush \"s\"\ntypeof\ntrace\npush null\ntypeof\ntrace\npush undefined\ntypeof\ntrace\n"
         "push \"_root\"\ngetvariable\ntypeof\ntrace\npush 0\ninitobject\ntypeof\ntrace\npush \"Math\"\ngetvariable\n"
         "push \"sin\"\ngetmember\ntypeof\ntrace",
         "number\nstring\nnull\nundefined\nmovieclip\nobject\nfunction\n"},
        {"tointeger truncates", 7, "push -2.7\ntointeger\ntrace\npush 2.7\ntointeger\ntrace", "-2\n2\n"},
    };
    Check(cases);
}

TEST(PlayerScript, ArithmeticAndComparisonsPerVersion) {
    // 'push 2, 1' then less asks whether 2 < 1. Bitwise results are 32-bit: 1 << 31 is
    // -2147483648, -8 >> 1 keeps the sign as -4, -1 >>> 0 is 4294967295, and 4294967301 is 2^32 +
    // 5, so or-ing it with 0 gives 5. modulo keeps the dividend's sign, so -7 mod 3 is -1. less2
    // compares two strings as text ('10' < '9'), but a number against a string numerically. 'a' <
    // 1 is NaN, traced as undefined.
    const CScriptCase cases[] = {
        {"SWF 4 comparisons give 1 and 0", 4, "push 1, 1\nequals\ntrace\npush 2, 1\nless\ntrace", "1\n0\n"},
        {"from SWF 5 they give booleans", 5, "push 1, 1\nequals\ntrace\npush 2, 1\nless\ntrace", "true\nfalse\n"},
        {"SWF 4 division by zero is an error text", 4, "push 1, 0\ndivide\ntrace", "#ERROR#\n"},
        {"add is numeric, add2 joins strings", 7, "push \"2\", \"3\"\nadd\ntrace\npush \"2\", \"3\"\nadd2\ntrace\npush 2, 3\nadd2\ntrace",
         "5\n23\n5\n"},
        {"less2 compares strings as strings", 7, "push \"10\", \"9\"\nless2\ntrace\npush 10, \"9\"\nless2\ntrace", "true\nfalse\n"},
        {"less2 and greater with NaN give undefined", 7, "push \"a\", 1\nless2\ntrace\npush 1, 2\ngreater\ntrace",
         "undefined\nfalse\n"},
        {"equals2 converts, strictequals does not", 7,
         "push null, undefined\nequals2\ntrace\npush \"1\", 1\nequals2\ntrace\npush \"1\", 1\nstrictequals\ntrace\n"
         "push true, 1\nequals2\ntrace",
         "true\ntrue\nfalse\ntrue\n"},
        {"string comparisons", 7, "push \"abc\", \"abd\"\nstringless\ntrace\npush \"b\", \"a\"\nstringgreater\ntrace\n"
                                  "push \"a\", \"a\"\nstringequals\ntrace",
         "true\ntrue\ntrue\n"},
        {"modulo, increment, decrement", 7, "push 7, 3\nmodulo\ntrace\npush -7, 3\nmodulo\ntrace\npush 1\nincrement\ntrace\npush 1\ndecrement\ntrace",
         "1\n-1\n2\n0\n"},
        {"bitwise on 32 bits", 7,
         "push 5, 3\nbitand\ntrace\npush 5, 3\nbitor\ntrace\npush 5, 3\nbitxor\ntrace\npush 1, 31\nbitlshift\ntrace\n"
         "push -8, 1\nbitrshift\ntrace\npush -1, 0\nbiturshift\ntrace\npush 4294967301.0, 0\nbitor\ntrace",
         "1\n7\n6\n-2147483648\n-4\n4294967295\n5\n"},
        {"logic", 7, "push true, false\nand\ntrace\npush true, false\nor\ntrace\npush 0\nnot\ntrace", "false\ntrue\ntrue\n"},
    };
    Check(cases);
}

TEST(PlayerScript, StringActions) {
    // stringextract counts from 1, so ('abcdef', 2, 3) is 'bcd', and a negative count takes the
    // rest, giving 'bc'. The test string has five characters, one written as two bytes. Before SWF
    // 6 the single-byte actions see six bytes: position 2 yields that pair's first byte, 195, and
    // asciitochar 233 makes one byte. From SWF 6 they count characters and give 233.
    const CScriptCase cases[] = {
        {"length and extract (1-based)", 7,
         "push \"abcdef\"\nstringlength\ntrace\npush \"abcdef\", 2, 3\nstringextract\ntrace\npush \"abc\", 2, -1\nstringextract\ntrace",
         "6\nbcd\nbc\n"},
        {"string add", 7, "push \"a\", 1\nstringadd\ntrace", "a1\n"},
        {"characters and codes", 7, "push \"A\"\nchartoascii\ntrace\npush 66\nasciitochar\ntrace", "65\nB\n"},
        {"multibyte: UTF-8 characters", 7,
         "push \"h\\xc3\\xa9llo\"\nmbstringlength\ntrace\npush \"h\\xc3\\xa9llo\"\nstringlength\ntrace\n"
         "push 233\nmbasciitochar\nmbchartoascii\ntrace\npush \"h\\xc3\\xa9llo\", 2, 2\nmbstringextract\nmbstringlength\ntrace",
         "5\n5\n233\n2\n"},
        {"before SWF 6 a byte is a character", 5,
         "push \"h\\xc3\\xa9llo\"\nstringlength\ntrace\npush \"h\\xc3\\xa9llo\", 2, 1\nstringextract\nchartoascii\ntrace\n"
         "push 233\nasciitochar\nstringlength\ntrace",
         "6\n195\n1\n"},
        {"from SWF 6 the single-byte actions count characters", 6,
         "push \"h\\xc3\\xa9llo\", 2, 1\nstringextract\nchartoascii\ntrace\npush 233\nasciitochar\nstringlength\ntrace",
         "233\n1\n"},
    };
    Check(cases);
}

TEST(PlayerScript, StackRegistersAndConstants) {
    // 'push 1, 2' leaves 2 on top, so after stackswap the first trace shows 1, and pushduplicate
    // then gives 2 twice. The push-types row traces in reverse, last pushed first. storeregister
    // copies the top without popping it, hence the pop before r:2 is read twice. In the loop,
    // less2 leaves true while i < 3, so if jumps back and prints 0, 1 and 2.
    const CScriptCase cases[] = {
        {"duplicate, swap, pop", 7, "push 1, 2\nstackswap\ntrace\npushduplicate\ntrace\ntrace\npush 3, 4\npop\ntrace",
         "1\n2\n2\n3\n"},
        {"registers keep a value", 7, "push 3\nstoreregister 2\npop\npush r:2, r:2\nmultiply\ntrace", "9\n"},
        {"constant pool", 7, "constants \"x\" \"hello\"\npush c:0, c:1\nsetvariable\npush c:0\ngetvariable\ntrace", "hello\n"},
        {"all push types", 7, "push f:1.5, 2.25, true, null, undefined, -7\ntrace\ntrace\ntrace\ntrace\ntrace\ntrace",
         "-7\nundefined\nnull\ntrue\n2.25\n1.5\n"},
        {"jumps and a loop", 7,
         "push \"i\", 0\nsetvariable\nloop:\npush \"i\"\ngetvariable\ntrace\npush \"i\", \"i\"\ngetvariable\nincrement\n"
         "setvariable\npush \"i\"\ngetvariable\npush 3\nless2\nif loop",
         "0\n1\n2\n"},
    };
    Check(cases);
}

// A function that returns a closure over its local n; calling it twice counts.
const char* const kClosure = R"(
    function makeCounter() endMake
      push "n", 0
      definelocal
      function () endInner
        push "n", "n"
        getvariable
        increment
        setvariable
        push "n"
        getvariable
        return
      endInner:
      return
    endMake:
    push 0, "makeCounter"
    callfunction
    storeregister 1
    pop
    push 0, r:1, undefined
    callmethod
    trace
    push 0, r:1, undefined
    callmethod
    trace
    push "n"
    getvariable
    trace
)";

// function2 binds parameters to registers, a to r1 and b to r2, so the body reads r:1 and r:2
// rather than names. Arguments are pushed last first, so 'push 3, 2, 2, "add"' calls add(2, 3) and
// traces 5. With flags=this, self finds this preloaded in r1; called as a method of _root it
// returns the main timeline, which traces as _level0.
const char* const kFunction2 = R"(
    function2 add(r1=a, r2=b) end regs=3
      push r:1, r:2
      add2
      return
    end:
    push 3, 2, 2, "add"
    callfunction
    trace
    function2 self() end2 regs=2 flags=this
      push r:1
      return
    end2:
    push 0, "_root"
    getvariable
    push "self"
    callmethod
    trace
)";

// The first argument is the one nearest the count, so the frame calls f('y', 'x'):
// arguments.length is 2, a is 'y', and arguments.caller is null at top level. g then calls f with
// the single argument 'z'; there the caller is g, which traces as [type Function].
const char* const kArguments = R"(
    function f(a) end
      push "arguments"
      getvariable
      push "length"
      getmember
      trace
      push "a"
      getvariable
      trace
      push "arguments"
      getvariable
      push "caller"
      getmember
      trace
    end:
    push "x", "y", 2, "f"
    callfunction
    pop
    function g() endG
      push "z", 1, "f"
      callfunction
    endG:
    push 0, "g"
    callfunction
)";

// f.call(o, 'A', 'B') receives o = {k: 'K'} as this, so it returns 'K' + 'A' + 'B' = 'KAB'. 'push
// 2, 1, 2' then initarray builds [1, 2], since the value nearest the count becomes element 0.
// f.apply(o, [1, 2]) gives 'K' + 1 + 2 = 'K12', because add2 joins as soon as one side is a
// string.
const char* const kCallApply = R"(
    function f(a, b) end
      push "this"
      getvariable
      push "k"
      getmember
      push "a"
      getvariable
      add2
      push "b"
      getvariable
      add2
      return
    end:
    push "k", "K", 1
    initobject
    storeregister 1
    pop
    push "B", "A", r:1, 3, "f"
    getvariable
    push "call"
    callmethod
    trace
    push 2, 1, 2
    initarray
    push r:1, 2, "f"
    getvariable
    push "apply"
    callmethod
    trace
)";

// g traces whether this is _global, what this is and its argument: called with null and with a
// number as this, and applied to an object with a length.
const char* const kCallApplyThis = R"(
    function g(a) endG
      push "this"
      getvariable
      push "_global"
      getvariable
      strictequals
      push "this"
      getvariable
      typeof
      push "a"
      getvariable
      add2
      add2
      trace
    endG:
    push "A", null, 2, "g"
    getvariable
    push "call"
    callmethod
    push "B", 5, 2, "g"
    getvariable
    push "call"
    callmethod
    push "0", "x", "length", 1, 2
    initobject
    push undefined, 2, "g"
    getvariable
    push "apply"
    callmethod
    push "g"
    getvariable
    trace
)";

TEST(PlayerScript, FunctionsAndClosures) {
    // The closure counts 1 then 2 because each call reaches the n that definelocal made inside
    // makeCounter, while n on the timeline stays undefined. Calling a register's value with an
    // undefined method name calls the function itself. In kCallApplyThis, a null this becomes
    // _global and the number 5 arrives as an object. apply reads its list from an object with '0'
    // and length, so a is 'x'. With noarguments, x has no register binding and is read by name, so
    // 21 * 2 is 42.
    const CScriptCase cases[] = {
        {"a closure keeps its scope", 7, kClosure, "1\n2\nundefined\n"},
        {"DefineFunction2: registers and this", 7, kFunction2, "5\n_level0\n"},
        {"DefineFunction2: a parameter and a local outside the registers", 7,
         "function2 f(x) end regs=2 flags=noarguments\npush \"y\", 2\ndefinelocal\npush \"x\"\ngetvariable\n"
         "push \"y\"\ngetvariable\nmultiply\nreturn\nend:\npush 21, 1, \"f\"\ncallfunction\ntrace\n"
         "push \"y\"\ngetvariable\ntrace",
         "42\nundefined\n"},
        {"arguments, callee and caller", 7, kArguments, "2\ny\nnull\n1\nz\n[type Function]\n"},
        {"call and apply", 7, kCallApply, "KAB\nK12\n"},
        {"call and apply: this and the list", 7, kCallApplyThis,
         "trueobjectA\nfalseobjectB\ntrueobjectx\n[type Function]\n"},
    };
    Check(cases);
}

// class Animal { name; speak() { return name + " speaks"; } }, class Dog extends Animal with a
// speak that calls super.speak().
const char* const kClasses = R"(
    function Animal(name) endAnimal
      push "this"
      getvariable
      push "name", "name"
      getvariable
      setmember
    endAnimal:
    push "Animal"
    getvariable
    push "prototype"
    getmember
    push "speak"
    function () endSpeak
      push "this"
      getvariable
      push "name"
      getmember
      push " speaks"
      add2
      return
    endSpeak:
    setmember
    function2 Dog(r3=name) endDog regs=4 flags=this+super
      push r:3, 1, r:2, undefined
      callmethod
      pop
    endDog:
    push "Dog"
    getvariable
    push "Animal"
    getvariable
    extends
    push "Dog"
    getvariable
    push "prototype"
    getmember
    push "speak"
    function2 () endDogSpeak regs=2 flags=super
      push 0, r:1, "speak"
      callmethod
      push " loudly"
      add2
      return
    endDogSpeak:
    setmember
    push "Rex", 1, "Dog"
    newobject
    storeregister 1
    push "speak"
    callmethod
    trace
    push 0, r:1, "speak"
    callmethod
    trace
    push r:1, "Animal"
    getvariable
    instanceof
    trace
    push r:1, "Dog"
    getvariable
    instanceof
    trace
    push "Dog"
    getvariable
    push r:1
    castop
    push "name"
    getmember
    trace
    push r:1
    push "__proto__"
    getmember
    push "Dog"
    getvariable
    push "prototype"
    getmember
    strictequals
    trace
)";

// addProperty takes name, getter and setter, pushed in reverse before the count 3. Reading p calls
// the getter, giving 'got'. Assigning 5 calls the setter with v = 5 instead of storing, so it
// traces 'set to 5'.
const char* const kGetterSetter = R"(
    push 0
    initobject
    storeregister 1
    pop
    function getter() endGet
      push "got"
      return
    endGet:
    function setter(v) endSet
      push "set to "
      push "v"
      getvariable
      add2
      trace
    endSet:
    push "setter"
    getvariable
    push "getter"
    getvariable
    push "p", 3, r:1, "addProperty"
    callmethod
    pop
    push r:1, "p"
    getmember
    trace
    push r:1, "p", 5
    setmember
)";

// ASSetPropFlags(o, 'a', 1, 0) sets flag value 1 on a alone. The enumeration that follows then
// names only b.
const std::string kPropFlags = R"(
    push "a", 1, "b", 2, 2
    initobject
    storeregister 1
    pop
    push 0, 1, "a", r:1, 4, "ASSetPropFlags"
    callfunction
    pop
    push r:1
)" + std::string(kTraceEachName);

TEST(PlayerScript, ObjectsAndPrototypes) {
    // extends gives Dog a new prototype chained to Animal.prototype, so Dog.prototype.speak is
    // assigned after it; otherwise it would sit on the replaced object. Dog is a function2 with
    // this in r1, super in r2 and name in r3, and its body calls super(name) so that Animal sets
    // this.name. castop returns the object itself when it is an instance, so its name traces as
    // Rex. In the delete row, storeregister leaves the new object on the stack for the setmember
    // that follows.
    const CScriptCase cases[] = {
        {"classes, extends, super, instanceof, cast", 7, kClasses, "Rex speaks loudly\nRex speaks loudly\ntrue\ntrue\nRex\ntrue\n"},
        {"addProperty getters and setters", 7, kGetterSetter, "got\nset to 5\n"},
        {"ASSetPropFlags hides from enumeration", 7, kPropFlags.c_str(), "b\n"},
        {"members, delete", 7,
         "push 0\ninitobject\nstoreregister 1\npush \"x\", 5\nsetmember\npush r:1, \"x\"\ngetmember\ntrace\n"
         "push r:1, \"x\"\ndelete\ntrace\npush r:1, \"x\"\ngetmember\ntrace",
         "5\ntrue\nundefined\n"},
        {"object toString", 7, "push 0\ninitobject\ntrace", "[object Object]\n"},
    };
    Check(cases);
}

// The object from initobject stays on the stack after storeregister and receives 'a' there; the
// later members are set through r:1. Enumeration then lists c, b, a, newest first.
const std::string kForIn = R"(
    push 0
    initobject
    storeregister 1
    push "a", 1
    setmember
    push r:1, "b", 2
    setmember
    push r:1, "c", 3
    setmember
    push r:1
)" + std::string(kTraceEachName);

// Inside with, getvariable finds v on {v: 'inner'}, and setvariable changes that member because
// the name is found on the scope chain first. The timeline never gets a v, so the read after the
// block is undefined.
const char* const kWith = R"(
    push "v", "inner", 1
    initobject
    with end
      push "v"
      getvariable
      trace
      push "v", "changed"
      setvariable
    end:
    push "v"
    getvariable
    trace
)";

TEST(PlayerScript, EnumerationAndWith) {
    const CScriptCase cases[] = {
        {"for-in gives the newest property first", 7, kForIn.c_str(), "c\nb\na\n"},
        {"with puts an object on the scope chain", 7, kWith, "inner\nundefined\n"},
    };
    Check(cases);
}

// The try gives the catch variable's name, e, then the catch, finally and end labels. The throw
// skips the rest of the block, the catch runs with e = 'boom', the finally runs after it, and
// execution goes on past end.
const char* const kTryCatchFinally = R"(
    try e catchStart finallyStart end
      push "boom"
      throw
      push "not reached"
      trace
    catchStart:
      push "caught "
      push "e"
      getvariable
      add2
      trace
    finallyStart:
      push "finally"
      trace
    end:
    push "after"
    trace
)";

// 'try r1' stores the caught value in register 1 rather than in a named variable. The Error built
// inside thrower leaves that call and is caught in the caller. Its message is 'msg', and tracing
// the Error itself shows the message too. The f and e labels share one spot, so there is no
// finally code.
const char* const kThrowThroughCalls = R"(
    function thrower() end
      push "msg", 1, "Error"
      newobject
      throw
    end:
    try r1 c f e
      push 0, "thrower"
      callfunction
    c:
      push r:1, "message"
      getmember
      trace
      push r:1
      trace
    f:
    e:
)";

// Without a handler the throw ends the frame script, so 'after' is never traced.
const char* const kUncaught = R"(
    push "before"
    trace
    push "x"
    throw
    push "after"
    trace
)";

TEST(PlayerScript, Exceptions) {
    const CScriptCase cases[] = {
        {"try, catch and finally", 7, kTryCatchFinally, "caught boom\nfinally\nafter\n"},
        {"an Error thrown through a call", 7, kThrowThroughCalls, "msg\nmsg\n"},
        {"an uncaught throw ends the script", 7, kUncaught, "before\n"},
    };
    Check(cases);
}

// o.m(args) as text: push the arguments (last first), their count, the object and the name.
TEST(PlayerScript, Arrays) {
    // initarray makes the value nearest the count element 0, so 'push 2, 10, 1, 3' builds [1, 10,
    // 2]. The default sort compares text (1, 10, 2); 16 sorts numerically, and 18 also reverses
    // the order. Option 8 returns the sorted indexes (0, 2, 1 for [a, c, b]) and leaves the array
    // unchanged. splice(1, 2, 'x') on [1..5] returns 2,3 and leaves 1,x,4,5. concat returns a new
    // array, so reverse sees four elements. Array(3) reads a lone number as the length.
    const CScriptCase cases[] = {
        {"initarray and join", 7, "push 3, 2, 1, 3\ninitarray\ntrace", "1,2,3\n"},
        {"push, pop, length", 7,
         "push 0\ninitarray\nstoreregister 1\npop\npush \"b\", \"a\", 2, r:1, \"push\"\ncallmethod\ntrace\n"
         "push 0, r:1, \"pop\"\ncallmethod\ntrace\npush r:1, \"length\"\ngetmember\ntrace",
         "2\nb\n1\n"},
        {"sort: strings by default, numbers with NUMERIC", 7,
         "push 2, 10, 1, 3\ninitarray\nstoreregister 1\npush 0, r:1, \"sort\"\ncallmethod\ntrace\n"
         "push 16, 1, r:1, \"sort\"\ncallmethod\ntrace\npush 18, 1, r:1, \"sort\"\ncallmethod\ntrace",
         "1,10,2\n1,2,10\n10,2,1\n"},
        {"sort with RETURNINDEXEDARRAY leaves the array", 7,
         "push \"b\", \"c\", \"a\", 3\ninitarray\nstoreregister 1\npush 8, 1, r:1, \"sort\"\ncallmethod\ntrace\npush r:1\ntrace",
         "0,2,1\na,c,b\n"},
        {"slice, splice, concat, reverse", 7,
         "push 5, 4, 3, 2, 1, 5\ninitarray\nstoreregister 1\npush -1, 1, 2, r:1, \"slice\"\ncallmethod\ntrace\n"
         "push \"x\", 2, 1, 3, r:1, \"splice\"\ncallmethod\ntrace\npush r:1\ntrace\n"
         "push 7, 1, r:1, \"concat\"\ncallmethod\ntrace\npush 0, r:1, \"reverse\"\ncallmethod\ntrace",
         "2,3,4\n2,3\n1,x,4,5\n1,x,4,5,7\n5,4,x,1\n"},
        {"sortOn a field", 7,
         "push \"n\", 2, 1\ninitobject\npush \"n\", 1, 1\ninitobject\npush 2\ninitarray\nstoreregister 1\n"
         "push \"n\", 1, r:1, \"sortOn\"\ncallmethod\npop\npush r:1, 0\ngetmember\npush \"n\"\ngetmember\ntrace",
         "1\n"},
        {"Array constructor with a length", 7, "push 3, 1, \"Array\"\nnewobject\npush \"length\"\ngetmember\ntrace", "3\n"},
    };
    Check(cases);
}

TEST(PlayerScript, StringMethods) {
    // Methods are called on string literals, which stand where an object would. In 'Hello',
    // indexOf('l') is 2 and lastIndexOf('l') is 3. substr(1, 3) takes three characters from index
    // 1 ('ell'), substring(1, 3) stops before index 3 ('el'), and slice(-3) counts from the end
    // ('llo'). split(',') gives three parts, and charCodeAt(0) of 'abc' is 97.
    const CScriptCase cases[] = {
        {"case, index, substrings", 7,
         "push 0, \"Hello\", \"toUpperCase\"\ncallmethod\ntrace\npush \"l\", 1, \"Hello\", \"indexOf\"\ncallmethod\ntrace\n"
         "push \"l\", 1, \"Hello\", \"lastIndexOf\"\ncallmethod\ntrace\npush 3, 1, 2, \"Hello\", \"substr\"\ncallmethod\ntrace\n"
         "push 1, 3, 2, \"Hello\", \"substring\"\ncallmethod\ntrace\npush -3, 1, \"Hello\", \"slice\"\ncallmethod\ntrace",
         "HELLO\n2\n3\nell\nel\nllo\n"},
        {"split and charAt", 7,
         "push \",\", 1, \"a,b,c\", \"split\"\ncallmethod\npush \"length\"\ngetmember\ntrace\n"
         "push 1, 1, \"abc\", \"charAt\"\ncallmethod\ntrace\npush 0, 1, \"abc\", \"charCodeAt\"\ncallmethod\ntrace",
         "3\nb\n97\n"},
        {"fromCharCode and length", 7,
         "push 105, 104, 2, \"String\"\ngetvariable\npush \"fromCharCode\"\ncallmethod\ntrace\npush \"abc\", \"length\"\ngetmember\ntrace",
         "hi\n3\n"},
    };
    Check(cases);
}

TEST(PlayerScript, GlobalFunctionsAndMath) {
    // parseInt reads a leading number and ignores what follows, so '42px' is 42. It accepts 0x
    // ('0x1A' is 26) and a radix ('101' in base 2 is 5); text with no leading digits is NaN.
    // parseFloat reads '3.5e1' as 35. Math.round takes halves upward: 2.5 gives 3 and -2.5 gives
    // -2. The random row traces true only when not (r < 0) and r < 1.
    const CScriptCase cases[] = {
        {"parseInt and parseFloat", 7,
         "push \"42px\", 1, \"parseInt\"\ncallfunction\ntrace\npush \"0x1A\", 1, \"parseInt\"\ncallfunction\ntrace\n"
         "push 2, \"101\", 2, \"parseInt\"\ncallfunction\ntrace\npush \"3.5e1kg\", 1, \"parseFloat\"\ncallfunction\ntrace\n"
         "push \"px\", 1, \"parseInt\"\ncallfunction\ntrace",
         "42\n26\n5\n35\nNaN\n"},
        {"isNaN and isFinite", 7, "push \"x\", 1, \"isNaN\"\ncallfunction\ntrace\npush 1, 1, \"isFinite\"\ncallfunction\ntrace",
         "true\ntrue\n"},
        {"escape and unescape", 7,
         "push \"a b&c\", 1, \"escape\"\ncallfunction\ntrace\npush \"a%20b\", 1, \"unescape\"\ncallfunction\ntrace",
         "a%20b%26c\na b\n"},
        {"Math", 7,
         "push 2.5, 1, \"Math\"\ngetvariable\npush \"round\"\ncallmethod\ntrace\npush -2.5, 1, \"Math\"\ngetvariable\n"
         "push \"round\"\ncallmethod\ntrace\npush 3, 2, 2, \"Math\"\ngetvariable\npush \"pow\"\ncallmethod\ntrace\n"
         "push 1, 5, 2, \"Math\"\ngetvariable\npush \"max\"\ncallmethod\ntrace\npush \"Math\"\ngetvariable\npush \"PI\"\ngetmember\ntrace",
         "3\n-2\n8\n5\n3.14159265358979\n"},
        {"Math.random stays in [0, 1)", 7,
         "push 0, \"Math\"\ngetvariable\npush \"random\"\ncallmethod\nstoreregister 1\npush 0\nless2\nnot\n"
         "push r:1, 1\nless2\nand\ntrace",
         "true\n"},
        {"Number methods", 7,
         "push 16, 1, 255, 1, \"Number\"\nnewobject\npush \"toString\"\ncallmethod\ntrace\n"
         "push \"Number\"\ngetvariable\npush \"MAX_VALUE\"\ngetmember\ntrace",
         "ff\n1.79769313486232e+308\n"},
    };
    Check(cases);
}

TEST(PlayerScript, Dates) {
    // The local zone is UTC here, so that local and UTC agree.
    setenv("TZ", "UTC0", 1);
    // tzset makes the C library reread TZ, so the local-time conversions that follow use UTC.
    // setenv changes the whole process, so tests that run after this one also see UTC.
    tzset();
    // Date.UTC(2000, 0, 1) is 946684800000 ms, a Saturday, so getUTCDay is 6. setYear reads years
    // below 100 as 1900 plus the year (99 gives 1999), and getYear reports the year minus 1900
    // (2005 gives 105). Months count from 0, so (2000, 1, 1, 3, 4, 5) falls in February.
    // setDate(32) in January carries into February 1, which is month 1.
    const CScriptCase cases[] = {
        {"Date.UTC and the UTC getters", 7,
         "push 0, 1, 0, 2000, 3, \"Date\"\ngetvariable\npush \"UTC\"\ncallmethod\nstoreregister 1\ntrace\n"
         "push r:1, 1, \"Date\"\nnewobject\nstoreregister 2\npop\npush 0, r:2, \"getUTCDay\"\ncallmethod\ntrace\n"
         "push 0, r:2, \"getUTCFullYear\"\ncallmethod\ntrace",
         "946684800000\n6\n2000\n"},
        {"years counted from 1900", 7,
         "push 1, 0, 2000, 3, \"Date\"\nnewobject\nstoreregister 1\npush 0, r:1, \"getUTCYear\"\ncallmethod\ntrace\n"
         "push 99, 1, r:1, \"setYear\"\ncallmethod\npop\npush 0, r:1, \"getFullYear\"\ncallmethod\ntrace\n"
         "push 2005, 1, r:1, \"setYear\"\ncallmethod\npop\npush 0, r:1, \"getYear\"\ncallmethod\ntrace",
         "100\n1999\n105\n"},
        {"toString in the reference format", 7,
         "push 5, 4, 3, 1, 1, 2000, 6, \"Date\"\nnewobject\ntrace", "Tue Feb 1 03:04:05 GMT+0000 2000\n"},
        {"setters carry over", 7,
         "push 1, 0, 2000, 3, \"Date\"\nnewobject\nstoreregister 1\npop\npush 32, 1, r:1, \"setDate\"\ncallmethod\npop\n"
         "push 0, r:1, \"getMonth\"\ncallmethod\ntrace\npush 0, r:1, \"getDate\"\ncallmethod\ntrace",
         "1\n1\n"},
    };
    Check(cases);
}

// Bounds: each runaway stops quietly and the movie goes on to the next frame's script.
TEST(PlayerScript, RunawayScriptsStopQuietly) {
    // None of these scripts ends on its own. They are a bare loop, unbounded recursion, a string
    // doubled without end, an array and the stack grown forever, repeated reads of a mebibyte
    // string, and shifts from an array of a million. In the last two each step does little
    // counting but much work, in proportion to the data.
    const char* const runaways[] = {
        "loop:\njump loop",
        "function f() end\npush 0, \"f\"\ncallfunction\nend:\npush 0, \"f\"\ncallfunction",
        "push \"s\", \"x\"\nsetvariable\nloop:\npush \"s\", \"s\"\ngetvariable\npushduplicate\nadd2\nsetvariable\njump loop",
        "push 0\ninitarray\nstoreregister 1\nloop:\npush 0\ninitobject\npush 1, r:1, \"push\"\ncallmethod\npop\njump loop",
        "loop:\npush 1\njump loop",
        // Work that grows with the data: copying a long string, shifting a long array.
        "push \"s\", \"x\"\nsetvariable\ndouble:\npush \"s\", \"s\"\ngetvariable\npushduplicate\nadd2\nsetvariable\n"
        "push \"s\"\ngetvariable\npush \"length\"\ngetmember\npush 1048576\nless2\nif double\n"
        "loop:\npush \"s\"\ngetvariable\npop\njump loop",
        "push 1000000, 1, \"Array\"\nnewobject\nstoreregister 1\nloop:\npush 0, r:1, \"shift\"\ncallmethod\npop\njump loop",
    };
    for (const char* script : runaways) {
        // 'start' is traced before the runaway and 'next' on frame 2. Together they show that the
        // first script was cut off and the player went on to the next frame's script.
        std::string out = RunFrames({std::string("push \"start\"\ntrace\n") + script, "push \"next\"\ntrace\nstop"}, 7, 2);
        EXPECT_EQ(out, "start\nnext\n") << script;
    }
}

TEST(PlayerScript, IntervalsRunOnTheScriptClock) {
    // 10 frames a second: an interval of 250 ms runs on the third frame after it was set, then
    // every two or three frames.
    const std::string script = std::string(R"(
        function tick() end
        )") + kCountAndTrace + R"(
        end:
        push "n", 0
        setvariable
        push 250, "tick"
        getvariable
        push 2, "setInterval"
        callfunction
        pop
        stop
    )";
    // Ten advances cover 1000 ms at 100 ms a frame, which leaves room for ticks due at 250, 500,
    // 750 and 1000 ms, hence four counts. The frame script sets n to 0 before setInterval. stop
    // keeps this single frame from looping back to its script.
    EXPECT_EQ(RunFrames({script}, 7, 11), "1\n2\n3\n4\n");
}

TEST(PlayerScript, PathsReachOtherTimelines) {
    // The main timeline holds the sprite "mc", whose own script sets variables by path. A clip
    // placed on a frame runs its first script after the frame script of its parent: the main
    // timeline reads the variables on its second frame.
    CSwfWriter w(10, 10, 10, 7);
    // The child's script uses three path forms that all name the parent here: a relative slash
    // path, _parent with a dot, and a slash path with a colon from the root. 'own' has no path and
    // stays on the child.
    CTimelineWriter sprite;
    sprite.DoAction(CActionWriter().Asm(R"(
        push "../fromChild", "child"
        setvariable
        push "_parent.dotted", "dot"
        setvariable
        push "/:slashed", "slash"
        setvariable
        push "own", "mine"
        setvariable
    )"));
    sprite.ShowFrame();
    CPlaceW pl;
    pl.id = w.DefineSprite(sprite);
    pl.name = "mc";
    w.Place(pl);
    // Frame 1 is empty, so the child's first script has run by the time frame 2 reads the
    // variables. 'mc' traces as its dotted path, and targetpath gives the same. As the expected
    // lines show, property 13 reads back as the name and property 11 as the slash path /mc.
    const std::string out = RunFrames({"", R"(
        push "fromChild"
        getvariable
        trace
        push "dotted"
        getvariable
        trace
        push "slashed"
        getvariable
        trace
        push "/mc:own"
        getvariable
        trace
        push "_root.mc.own"
        getvariable
        trace
        push "mc"
        getvariable
        trace
        push "mc"
        getvariable
        targetpath
        trace
        push "mc", 13
        getproperty
        trace
        push "mc", 11
        getproperty
        trace
    )"}, 7, 2, &w);
    EXPECT_EQ(out, "child\ndot\nslash\nmine\nmine\n_level0.mc\n_level0.mc\nmc\n/mc\n");
    // for (name in _root): the variables, newest first, then the child clip.
    CSwfWriter w2(10, 10, 10, 7);
    CTimelineWriter empty;
    empty.ShowFrame();
    // pl is reused with only its id replaced, so the name stays mc. The empty sprite adds no
    // variables, so the enumeration lists b and a, newest first, and then the clip.
    pl.id = w2.DefineSprite(empty);
    w2.Place(pl);
    EXPECT_EQ(RunFrames({R"(
        push "a", 1
        setvariable
        push "b", 2
        setvariable
        push "_root"
        getvariable
    )" + std::string(kTraceEachName)}, 7, 1, &w2), "b\na\nmc\n");
}

TEST(PlayerScript, AssemblerReportsTheLine) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(AssembleActions("push 1\nfrobnicate", bytes, error));
    EXPECT_EQ(error, "line 2: unknown action: frobnicate");
    EXPECT_FALSE(AssembleActions("jump nowhere", bytes, error));
    EXPECT_EQ(error, "line 1: no label nowhere");
}

}  // namespace

namespace {

// A main timeline of one frame with the script machine of an SWF 7 movie, for what the player
// hides: the heap and its collector.
struct CMachineStage {
    // stage is declared first, so it is built before the other members and destroyed last; both
    // the machine and the root clip are made from it.
    CStage stage;
    CTimelineDef def;
    std::unique_ptr<CClip> pRoot;
    std::string traced;
    CMachineStage() {
        def.frames.resize(1);
        // The machine is created for version 7 and set on the stage before the root clip is
        // constructed. The sink appends '\n' to each line, so traced compares against the same
        // strings as RunFrames.
        stage.pMachine.reset(new script::CMachine(stage, 7));
        stage.pMachine->SetTraceSink([this](const std::string& s) { traced += s + "\n"; });
        pRoot.reset(new CClip(stage, def, nullptr, 0));
    }
    // The root clip is released first; it was made with references to stage and def.
    ~CMachineStage() { pRoot.reset(); }
    void Run(const std::string& text) {
        // The bytes are shared and const. Each Run makes a new local budget of MAX_STEPS_PER_TICK,
        // which RunFrameScript receives by reference, so a run that uses up its budget does not
        // shorten the next one. Timeline variables on the root clip persist between Runs.
        auto code = std::make_shared<const std::vector<uint8_t>>(CActionWriter().Asm(text).Bytes());
        size_t nBudget = script::MAX_STEPS_PER_TICK;
        stage.pMachine->RunFrameScript(code, *pRoot, nBudget);
    }
};

// Each run makes a thousand pairs of objects that point at each other, and keeps one object in
// a timeline variable.
const char* const kCycles = R"(
    push 0
    storeregister 0
    pop
    loop:
    push 0
    initobject
    storeregister 1
    push 0
    initobject
    storeregister 2
    push "other", r:1
    setmember
    push r:1, "other", r:2
    setmember
    push "kept", "v", "kept", 1
    initobject
    setvariable
    push r:0
    increment
    storeregister 0
    push 1000
    less2
    if loop
)";

}  // namespace

TEST(PlayerScript, CollectorReclaimsCyclesAndKeepsWhatIsReachable) {
    CMachineStage s;
    script::CMachine& m = *s.stage.pMachine;
    s.Run("push 0\ntrace");
    m.Collect();
    // The baseline counts what remains after a first script and a collection, so the later checks
    // measure only what kCycles adds. Each run makes 3000 objects: 1000 pairs reachable only from
    // each other, plus 1000 values of 'kept', each replacing the one before. More than 2000 remain
    // before Collect, and at most one after it: the current 'kept'.
    const size_t nBefore = m.Heap().Count();
    for (int i = 0; i < 5; ++i) {
        s.Run(kCycles);
        EXPECT_GT(m.Heap().Count(), nBefore + 2000);
        m.Collect();
        EXPECT_LE(m.Heap().Count(), nBefore + 1);  // the kept object
    }
    // After five runs and five collections, the last 'kept' object is still reachable from the
    // timeline, and its member v reads back.
    s.Run("push \"kept\"\ngetvariable\npush \"v\"\ngetmember\ntrace");
    EXPECT_EQ(s.traced, "0\nkept\n");
}

TEST(PlayerScript, TicksCollectWithoutBeingAsked) {
    // A thousand pairs of garbage a frame for a hundred frames: the heap stays small.
    CMachineStage s;
    script::CMachine& m = *s.stage.pMachine;
    size_t nMost = 0;
    for (int i = 0; i < 100; ++i) {
        s.Run(kCycles);
        size_t nBudget = script::MAX_STEPS_PER_TICK;
        // EndTick receives a fresh budget and Collect is never called, so any reclaiming across
        // the 100 runs comes from the tick itself. Left alone, the runs would pile up 300000
        // objects; the peak must stay below an eighth of MAX_OBJECTS.
        m.EndTick(100, nBudget);
        nMost = std::max(nMost, m.Heap().Count());
    }
    EXPECT_LT(nMost, script::MAX_OBJECTS / 8);
}

// Three hundred thousand objects made and dropped in one frame, more than the heap holds at
// once, while an object in a register and one in a finally block's pending throw stay in use.
const char* const kGarbageInOneFrame = R"(
    push 0
    initobject
    storeregister 1
    pop
    push r:1, "v", "kept"
    setmember
    try - fin fin end
      push "thrown", 1, "Error"
      newobject
      throw
    fin:
      push 100000
      storeregister 0
      pop
    loop:
      push 0
      initarray
      push 0
      initobject
      push 0
      initarray
      pop
      pop
      pop
      push r:0
      decrement
      storeregister 0
      push 0
      greater
      if loop
    end:
)";

TEST(PlayerScript, GarbageIsCollectedWhileAScriptRuns) {
    CMachineStage s;
    // The outer try catches into r3 and wraps all of kGarbageInOneFrame, whose inner try has a
    // finally but no catch. Its Error stays pending while the finally makes 300000 objects, three
    // on each of 100000 passes. When the finally ends, the throw resumes and the outer catch
    // traces the message 'thrown', and r1's object still holds v = 'kept'. Both lines show that
    // collecting mid-script kept the pending throw and the register alive.
    const std::string script = std::string("try r3 c f e\n") + kGarbageInOneFrame +
                               "c:\npush r:3\ntrace\nf:\ne:\npush r:1, \"v\"\ngetmember\ntrace";
    s.Run(script);
    EXPECT_EQ(s.traced, "thrown\nkept\n");
    EXPECT_LT(s.stage.pMachine->Heap().Count(), script::MAX_OBJECTS);
}

TEST(PlayerScript, AHeapFilledAndDroppedIsReclaimed) {
    // Frame 1 keeps 190000 objects (near the bound) in a variable, frame 2 drops them, frame 3
    // makes 100000 more.
    auto fill = [](const char* count, const char* keep) {
        // fill builds text that pushes count new objects into the array in r1. storeregister
        // leaves the decremented counter on the stack, so 'if l' loops while it is non-zero,
        // exactly count passes. keep runs after the loop: frame 1 stores the array in 'kept', and
        // frame 3 passes nothing, so its array is dropped.
        return std::string("push ") + count + "\nstoreregister 0\npop\npush 0\ninitarray\nstoreregister 1\npop\nl:\n"
               "push 0\ninitobject\npush 1, r:1, \"push\"\ncallmethod\npop\npush r:0\ndecrement\nstoreregister 0\nif l\n" +
               keep + "\npush \"filled\"\ntrace";
    };
    const std::string kept = fill("190000", "push \"kept\", r:1\nsetvariable");
    // Two 'filled' lines show that both fills finished. Frame 2 sets kept to null, and frame 3's
    // 100000 new objects come after the 190000 held near the bound. Frame 4 stops the movie.
    EXPECT_EQ(RunFrames({kept, "push \"kept\", null\nsetvariable", fill("100000", ""), "stop"}, 7, 4), "filled\nfilled\n");
}

namespace {

// s = "x", doubled until it is a mebibyte long.
const char* const kMebibyteString = R"(
    push "s", "x"
    setvariable
    double:
    push "s", "s"
    getvariable
    pushduplicate
    add2
    setvariable
    push "s"
    getvariable
    push "length"
    getmember
    push 1048576
    less2
    if double
)";

}  // namespace

TEST(PlayerScript, StringsHeldByObjectsAreBounded) {
    // A string of a mebibyte stored under a hundred names, 25 a frame: the heap refuses the
    // sets beyond its bound, and the scripts go on.
    CMachineStage s;
    // The mebibyte string s and a counter are set up once. Timeline variables survive between
    // Runs, so each of the four frames continues from the count the previous one left.
    s.Run(std::string(kMebibyteString) + "push \"count\", 0\nsetvariable\n");
    for (int frame = 0; frame < 4; ++frame) {
        // Each pass stores s joined with the count under a new name, v0, v1 and so on, so every
        // value is a distinct string just over a mebibyte. 25 passes a frame make 100 in all,
        // about 100 MiB if every set were kept. The count rises even when a set is refused, which
        // is why the traces read 25, 50, 75, 100.
        s.Run(R"(
            push 0
            storeregister 0
            pop
            store:
            push "v", "count"
            getvariable
            add2
            push "s"
            getvariable
            push "count"
            getvariable
            stringadd
            setvariable
            push "count", "count"
            getvariable
            increment
            setvariable
            push r:0
            increment
            storeregister 0
            push 25
            less2
            if store
            push "count"
            getvariable
            trace
        )");
    }
    EXPECT_EQ(s.traced, "25\n50\n75\n100\n");
    // The held bytes stay within MAX_STRING_BYTES yet above half of it, so the refusals begin near
    // the bound, not at the first large string.
    EXPECT_LE(s.stage.pMachine->Heap().StringBytes(), script::MAX_STRING_BYTES);
    EXPECT_GT(s.stage.pMachine->Heap().StringBytes(), script::MAX_STRING_BYTES / 2);
}

TEST(PlayerScript, AStringMethodCostsTheCharactersItDecodes) {
    // charCodeAt(0) of a string of a mebibyte, again and again until the budget ends the
    // frame: each call decodes every character, four bytes each, and is charged for them.
    CMachineStage s;
    s.Run(std::string(kMebibyteString) + "push \"n\", 0\nsetvariable\n");
    // An endless loop: each pass calls s.charCodeAt(0) and counts the call in n, until the step
    // budget ends the frame script.
    s.Run(R"(
        again:
        push 0, 1, "s"
        getvariable
        push "charCodeAt"
        callmethod
        pop
        push "n", "n"
        getvariable
        increment
        setvariable
        jump again
    )");
    s.Run("push \"n\"\ngetvariable\ntrace");
    // The earlier Runs trace nothing, so traced holds only this line and stod reads n directly.
    const double nCalls = std::stod(s.traced);
    // Each call is charged for decoding the whole string. 2^20 characters at four bytes each is
    // 4194304 units of work, and dividing by WORK_PER_STEP gives steps per call. The calls that
    // ran, at that price, must fit within one tick's budget.
    const double nStepsEach = double(1u << 20) * sizeof(uint32_t) / script::WORK_PER_STEP;
    EXPECT_GT(nCalls, 0);
    EXPECT_LE(nCalls * nStepsEach, double(script::MAX_STEPS_PER_TICK));
}

namespace {

// this.onEnterFrame = function () { trace(++n); if (n == 3) delete this.onEnterFrame; }
const std::string kEnterFrame = std::string(R"(
    push "n", 0
    setvariable
    push "this"
    getvariable
    push "onEnterFrame"
    function () end
    )") + kCountAndTrace + R"(
      push "n"
      getvariable
      push 3
      equals2
      not
      if keep
      push "this"
      getvariable
      push "onEnterFrame"
      delete
      pop
      keep:
    end:
    setmember
    stop
)";

}  // namespace

TEST(PlayerScript, OnEnterFrameRunsEachTickUntilDeleted) {
    bool bStatic = false;
    // Three frames mean two advances. The handler runs on each advance but not at load, so it
    // traces 1 and 2 and is still set, and the movie is not static.
    EXPECT_EQ(RunFrames({kEnterFrame}, 7, 3, nullptr, &bStatic), "1\n2\n");
    EXPECT_FALSE(bStatic);
    // Five advances give the handler only three runs. On the third, n equals 3 and it deletes
    // itself, after which the stopped movie reports static.
    EXPECT_EQ(RunFrames({kEnterFrame}, 7, 6, nullptr, &bStatic), "1\n2\n3\n");
    EXPECT_TRUE(bStatic);
}

TEST(PlayerScript, ClipPropertiesAndTheStage) {
    CSwfWriter w(40, 30, 10, 7);
    CTimelineWriter sprite;
    sprite.ShowFrame();
    CPlaceW pl;
    pl.id = w.DefineSprite(sprite);
    pl.name = "mc";
    pl.hasMatrix = true;
    // The matrix moves mc by 100 and 60 twips, which are 5 and 3 pixels at 20 twips each; _x and
    // _y read those back.
    pl.matrix = CMatrixW::Translate(100, 60);
    w.Place(pl);
    // _x is set to 12.5 with setmember and read back through getproperty 0. The value 50 set with
    // setproperty 6 is read back as _alpha, as the expected output shows. Stage width and height
    // give the 40 x 30 stage, whether read as a member or through a dotted variable path.
    EXPECT_EQ(RunFrames({R"(
        push "mc._x"
        getvariable
        trace
        push "mc"
        getvariable
        push "_y"
        getmember
        trace
        push "mc"
        getvariable
        push "_x", 12.5
        setmember
        push "mc", 6, 50
        setproperty
        push "mc", 0
        getproperty
        trace
        push "mc._alpha"
        getvariable
        trace
        push "mc._visible"
        getvariable
        trace
        push "Stage"
        getvariable
        push "width"
        getmember
        trace
        push "Stage.height"
        getvariable
        trace
    )"}, 7, 1, &w), "5\n3\n12.5\n50\ntrue\n40\n30\n");
}

TEST(PlayerScript, DuplicatedClipsShowAndGo) {
    // A 2-pixel square in the sprite "star" at x = 0; frame 1 duplicates it twice and moves the
    // copies to x = 10 and 20; frame 2 removes the first copy, and the original, which no script
    // made, stays.
    CSwfWriter w(40, 10, 10, 7);
    CShapeBuilder s;
    s.Rect(0, 0, 40, 200, s.AddFill(CFillW::SolidColor(playertest::Rgb(0, 0, 0))));
    // 40 by 200 twips is a 2 x 10 pixel square that spans the stage's height, so row 5 crosses
    // every copy.
    const uint16_t square = w.DefineShape(s, 1);
    CTimelineWriter sprite;
    sprite.Place(1, square, CMatrixW());
    sprite.ShowFrame();
    CPlaceW pl;
    pl.id = w.DefineSprite(sprite);
    pl.name = "star";
    w.Place(pl);
    // clonesprite makes star1 at depth 1, and setproperty 0 moves it to x = 10.
    // duplicateMovieClip('star2', 2) returns the new clip, which gets _x = 20 straight from
    // setmember. getDepth then reports 2.
    w.DoAction(CActionWriter().Asm(R"(
        push "star", "star1", 1
        clonesprite
        push "star1", 0, 10
        setproperty
        push 2, "star2", 2, "star"
        getvariable
        push "duplicateMovieClip"
        callmethod
        push "_x", 20
        setmember
        push 0, "star2"
        getvariable
        push "getDepth"
        callmethod
        trace
        push "_root.star1._x"
        getvariable
        trace
    )"));
    w.ShowFrame();
    // Frame 2 removes star1 and asks the original star to remove itself. The original was placed
    // by the timeline, and the checks after Advance show that it stays.
    w.DoAction(CActionWriter().Asm("push \"star1\"\nremovesprite\npush 0, \"star\"\ngetvariable\npush \"removeMovieClip\"\ncallmethod\nstop"));
    w.ShowFrame();
    CPlayer p;
    std::string out;
    p.SetTraceSink([&](const std::string& line) { out += line + "\n"; });
    playertest::Load(p, w);
    EXPECT_EQ(out, "2\n10\n");
    // black checks the red channel at row 5 of a fresh render. Copies at x = 0, 10 and 20 pixels
    // cover columns 1, 11 and 21; column 31 never has a square.
    auto black = [&](int x) { return playertest::Render(p, 40, 10).Color(x, 5).r == 0; };
    EXPECT_TRUE(black(1));
    EXPECT_TRUE(black(11));
    EXPECT_TRUE(black(21));
    EXPECT_FALSE(black(31));
    p.Advance();
    EXPECT_TRUE(black(1));
    EXPECT_FALSE(black(11));
    EXPECT_TRUE(black(21));
}

namespace {

// A red field with the initial text "A", in a font whose "A" fills the em square and whose "B"
// fills its left half (10 pixels to the em), on a white stage of 50 x 30 pixels.
CSwfWriter::CEditTextW ABField(CSwfWriter& w) {
    w.SetBackground(playertest::Rgb(255, 255, 255));
    CShapeBuilder full, half;
    // Outlines are in em units of 1024 with the baseline at y = 0, so both rectangles lie above
    // it; the half glyph is 512 units wide.
    full.Rect(0, -1024, 1024, 0, 1);
    half.Rect(0, -1024, 512, 0, 1);
    CSwfWriter::CFontLayoutW layout;
    layout.codes = {'A', 'B'};
    // Each character advances one full em. At 10 pixels to the em, a character steps 10 pixels and
    // the half glyph fills 5.
    layout.advances = {1024, 1024};
    layout.ascent = 1024;
    CSwfWriter::CEditTextW field;
    field.x1 = 1000;
    field.y1 = 600;
    field.font = w.DefineFont({full, half}, 2, &layout);
    field.height = 200;
    field.color = playertest::Rgb(255, 0, 0);
    field.text = "A";
    return field;
}

// Each call renders afresh and checks row 7 for opaque pure red, so a white background or a
// blended edge both read as false.
bool RedAt(CPlayer& p, int x) { return playertest::Render(p, 50, 30).Color(x, 7) == CColor{255, 0, 0, 255}; }

}  // namespace

TEST(PlayerScript, TextFieldsShowTheirVariable) {
    // The field shows the variable "t": its initial "A" until frame 2 sets t to "B", and "BA"
    // after frame 3.
    CSwfWriter w(50, 30, 12, 7);
    CSwfWriter::CEditTextW field = ABField(w);
    field.variable = "t";
    w.Place(1, w.DefineEditText(field), CMatrixW());
    w.ShowFrame();
    w.DoAction(CActionWriter().Asm("push \"t\", \"B\"\nsetvariable"));
    w.ShowFrame();
    w.DoAction(CActionWriter().Asm("push \"t\", \"t\"\ngetvariable\npush \"A\"\nadd2\nsetvariable\nstop"));
    w.ShowFrame();
    CPlayer p;
    playertest::Load(p, w);
    // 'A' covers the first 10 pixels, so it is red at 4 and 9 but not at 16. After t = 'B', only
    // the left 5 pixels are red, so 9 turns white. After 'BA', the A starts at 10 pixels, so 16 is
    // red while 9 stays white between the glyphs.
    EXPECT_TRUE(RedAt(p, 4));
    EXPECT_TRUE(RedAt(p, 9));
    EXPECT_FALSE(RedAt(p, 16));
    p.Advance();
    EXPECT_TRUE(RedAt(p, 4));
    EXPECT_FALSE(RedAt(p, 9));
    EXPECT_FALSE(RedAt(p, 16));
    p.Advance();
    EXPECT_FALSE(RedAt(p, 9));
    EXPECT_TRUE(RedAt(p, 16));
}

TEST(PlayerScript, TextFieldsByInstanceName) {
    // clock.text is read and set; the field shows what was set.
    CSwfWriter w(50, 30, 12, 7);
    CPlaceW pl;
    pl.id = w.DefineEditText(ABField(w));
    pl.name = "clock";
    w.Place(pl);
    // RunFrames appends this script frame to w, so the player loaded below plays the same frame
    // and sets text to 'B' again. Reading text gives the field's initial 'A'. clock.text also
    // works as a dotted variable path, and the field traces as its path.
    const std::string out = RunFrames({R"(
        push "clock"
        getvariable
        push "text"
        getmember
        trace
        push "clock"
        getvariable
        push "text", "B"
        setmember
        push "clock.text"
        getvariable
        trace
        push "clock"
        getvariable
        trace
    )"}, 7, 1, &w);
    EXPECT_EQ(out, "A\nB\n_level0.clock\n");
    // After this load, red at 4 and white at 9 show the half-width 'B', so the set reached the
    // screen.
    CPlayer p;
    playertest::Load(p, w);
    EXPECT_TRUE(RedAt(p, 4));
    EXPECT_FALSE(RedAt(p, 9));
}

TEST(PlayerScript, AGetterMayChangeTheDisplayWhileAFieldReadsIt) {
    // The field's variable has a getter that goes to frame 2, which removes the field.
    CSwfWriter w(50, 30, 12, 7);
    CSwfWriter::CEditTextW field = ABField(w);
    field.variable = "t";
    w.Place(1, w.DefineEditText(field), CMatrixW());
    // addProperty('t', getter, null) puts a getter on the main timeline under the field's
    // variable. Reading t jumps to frame 2, whose Remove takes the field away while it is being
    // read for display.
    w.DoAction(CActionWriter().Asm(R"(
        push null
        function () end
          push 2, 1, "_root"
          getvariable
          push "gotoAndStop"
          callmethod
          pop
          push "B"
          return
        end:
        push "t", 3, "this"
        getvariable
        push "addProperty"
        callmethod
        pop
        stop
    )"));
    w.ShowFrame();
    w.Remove(1);
    w.ShowFrame();
    CPlayer p;
    playertest::Load(p, w);
    // The player survives, GetCurrentFrame reports 1, and there is no red at x = 4, so the removed
    // field is not drawn.
    EXPECT_EQ(p.GetCurrentFrame(), 1u);
    EXPECT_FALSE(RedAt(p, 4));
}

namespace {

// A string converted by tonumber (from SWF 5) or by SWF 4's numeric add, in a movie of a version.
struct CNumberCase {
    int nVersion;
    const char* text;
    const char* expected;
};

}  // namespace

TEST(PlayerScript, StringsReadAsNumbersByVersion) {
    // Version 6 reads 0x as hex and a leading 0 as octal ('017' is 15, '-010' is -8), unless a
    // digit rules octal out ('08' is 8). '0xFFFFFFFF' becomes -1, a signed 32-bit value. A leading
    // space is allowed before decimal digits but not before 0x, and trailing text or a trailing
    // space gives NaN. Version 5 knows neither hex nor octal. Version 4 takes the leading number
    // and counts text without one as 0.
    const CNumberCase cases[] = {
        {6, "0x1F", "31"}, {6, "0XfF", "255"}, {6, "0xFFFFFFFF", "-1"}, {6, "017", "15"}, {6, "-010", "-8"},
        {6, "08", "8"}, {6, "+0x10", "NaN"}, {6, "0x", "NaN"}, {6, " 0x10", "NaN"}, {6, " 12", "12"},
        {6, "12 ", "NaN"}, {6, "", "NaN"}, {6, "1e", "1"}, {6, ".5", "0.5"}, {6, "5.", "5"}, {6, "-.5e1", "-5"},
        {6, "Infinity", "NaN"}, {6, "1.2.3", "NaN"},
        {5, "0x1F", "NaN"}, {5, "017", "17"}, {5, "", "NaN"},
        {4, "12px", "12"}, {4, "abc", "0"}, {4, "", "0"}, {4, "3.5", "3.5"},
    };
    for (const CNumberCase& c : cases) {
        const std::string push = "push \"" + std::string(c.text) + "\"\n";
        // Version 4 movies add 0 with the numeric add, the conversion that version offers.
        const std::string script = c.nVersion < 5 ? push + "push 0\nadd\ntrace" : push + "tonumber\ntrace";
        EXPECT_EQ(RunFrames({script}, c.nVersion, 1), std::string(c.expected) + "\n") << c.nVersion << " \"" << c.text << "\"";
    }
}

// function f() {}; an object whose valueOf returns 5; an object with neither valueOf result.
const char* const kValueObjects = R"(
    function f() endF
    endF:
    push "valueOf"
    function () endValueOf
      push 5
      return
    endValueOf:
    push 1
    initobject
    storeregister 1
    pop
    push 0
    initobject
    storeregister 2
    pop
)";

TEST(PlayerScript, ObjectsInConversionsAndComparisons) {
    const std::string v = kValueObjects;
    const std::string fn = v + "push \"f\"\ngetvariable\ntrace";
    // r1's valueOf returns 5, so r1 + 1 is 6, r1 < 6 and r1 == 5 are true, and tonumber gives 5.
    // r2 has no primitive: in a sum it is NaN, and joined with a string it uses its text. Compared
    // with itself it is neither less nor greater, yet equals2 finds it equal, since both sides are
    // the same object.
    const std::string withValueOf =
        v + "push r:1, 1\nadd2\ntrace\npush r:1, 6\nless2\ntrace\npush r:1, 5\nequals2\ntrace\npush r:1\ntonumber\ntrace";
    const std::string withoutSum = v + "push r:2, 1\nadd2\ntrace\npush r:2, \"!\"\nadd2\ntrace";
    const std::string withoutLess = v + "push r:2, r:2\nless2\ntrace\npush r:2, 1\ngreater\ntrace\npush r:2, r:2\nequals2\ntrace";
    // NaN equals NaN under equals2 but not under strictequals. SWF 5 compares strings byte by
    // byte, so a first byte of 0xEF sorts before 0xF0. From 7, characters compare by code, and a
    // character beyond U+FFFF compares by its leading surrogate. The wrappers give back their
    // primitives: Number 255 + 1 is 256, in base 2 it reads 11111111, and -255 in base 16 is -ff.
    // An Error without a message traces 'Error'.
    const CScriptCase cases[] = {
        {"a function traces as [type Function]", 7, fn.c_str(), "[type Function]\n"},
        {"valueOf counts in arithmetic and comparisons", 7,
         withValueOf.c_str(),
         "6\ntrue\ntrue\n5\n"},
        {"an object without a primitive: NaN in sums, joined by its text", 7,
         withoutSum.c_str(), "NaN\n[object Object]!\n"},
        {"objects without a primitive are neither less nor greater", 7,
         withoutLess.c_str(),
         "false\nfalse\ntrue\n"},
        {"NaN equals NaN with equals2, not with strictequals", 7,
         "push 0, 0\ndivide\npush 0, 0\ndivide\nequals2\ntrace\npush 0, 0\ndivide\npush 0, 0\ndivide\nstrictequals\ntrace",
         "true\nfalse\n"},
        {"SWF 4 shows booleans as 1 and 0", 4, "push true\ntrace\npush 1, 2\nless\npush \"=\"\nstringadd\ntrace", "1\n1=\n"},
        {"strings compare by character code", 7,
         "push \"Z\", \"a\"\nless2\ntrace\npush \"\\xc3\\xa9\", \"z\"\nless2\ntrace\npush \"ab\", \"abc\"\nless2\ntrace\n"
         "push \"\\xc3\\xa9\", \"z\"\nstringgreater\ntrace",
         "true\nfalse\ntrue\ntrue\n"},
        {"beyond U+FFFF by its surrogates, below U+E000", 7,
         "push \"\\xef\\xbf\\xbf\", \"\\xf0\\x90\\x80\\x80\"\nless2\ntrace\n"
         "push \"\\xed\\x9f\\xbf\", \"\\xf0\\x90\\x80\\x80\"\nstringless\ntrace\n"
         "push \"\\xf0\\x90\\x80\\x81\", \"\\xf0\\x90\\x80\\x80\"\nstringgreater\ntrace",
         "false\ntrue\ntrue\n"},
        {"SWF 5 orders bytes", 5, "push \"\\xef\\xbf\\xbf\", \"\\xf0\\x90\\x80\\x80\"\nless2\ntrace", "true\n"},
        {"wrappers give their primitives", 7,
         "push true, 1, \"Boolean\"\nnewobject\nstoreregister 1\ntypeof\ntrace\npush 0, r:1, \"valueOf\"\ncallmethod\ntrace\n"
         "push 255, 1, \"Number\"\nnewobject\nstoreregister 2\npush 1\nadd2\ntrace\npush 2, 1, r:2, \"toString\"\ncallmethod\ntrace\n"
         "push 16, 1, -255, 1, \"Number\"\nnewobject\npush \"toString\"\ncallmethod\ntrace\n"
         "push \"s\", 1, \"String\"\nnewobject\nstoreregister 3\npush \"!\"\nadd2\ntrace\npush r:3, \"length\"\ngetmember\ntrace",
         "object\ntrue\n256\n11111111\n-ff\ns!\n1\n"},
        {"Object wraps a primitive", 7, "push \"s\", 1, \"Object\"\nnewobject\nstoreregister 1\ntypeof\ntrace\n"
                                        "push r:1, \"length\"\ngetmember\ntrace",
         "object\n1\n"},
        {"Error: name, message and its text", 7,
         "push \"oops\", 1, \"Error\"\nnewobject\nstoreregister 1\ntrace\npush r:1, \"name\"\ngetmember\ntrace\n"
         "push 0, \"Error\"\nnewobject\ntrace",
         "oops\nError\nError\n"},
    };
    Check(cases);
}

// A watcher that traces its arguments and stores twice the new value.
const char* const kWatch = R"(
    push 0
    initobject
    storeregister 1
    pop
    push "ud"
    function (p, o, n, d) endWatcher
      push "p"
      getvariable
      push ":"
      add2
      push "o"
      getvariable
      add2
      push ">"
      add2
      push "n"
      getvariable
      add2
      push " "
      add2
      push "d"
      getvariable
      add2
      trace
      push "n"
      getvariable
      push 2
      multiply
      return
    endWatcher:
    push "x", 3, r:1, "watch"
    callmethod
    trace
    push r:1, "x", 5
    setmember
    push r:1, "x", 7
    setmember
    push r:1, "x"
    getmember
    trace
    push "x", 1, r:1, "unwatch"
    callmethod
    trace
    push r:1, "x", 1
    setmember
    push r:1, "x"
    getmember
    push "y", 1, r:1, "unwatch"
    callmethod
    trace
    trace
)";

// A watcher that sets the property it watches: that set is not watched again.
const char* const kWatchSetsItself = R"(
    push 0
    initobject
    storeregister 1
    pop
    function (p, o, n) endWatcher
      push "w"
      trace
      push "this"
      getvariable
      push "p"
      getvariable
      push 100
      setmember
      push "n"
      getvariable
      return
    endWatcher:
    push "x", 2, r:1, "watch"
    callmethod
    pop
    push r:1, "x", 5
    setmember
    push r:1, "x"
    getmember
    trace
)";

// A broadcaster with one listener, added twice, that traces what it is sent; then removed.
const std::string kBroadcaster = std::string(R"(
    push 0
    initobject
    storeregister 1
    push 1, "AsBroadcaster"
    getvariable
    push "initialize"
    callmethod
    pop
    push "onPing"
    function (a) endPing
      push "ping "
      push "a"
      getvariable
      add2
      trace
    endPing:
    push 1
    initobject
    storeregister 2
    pop
    push r:2, 1, r:1, "addListener"
    callmethod
    push r:2, 1, r:1, "addListener"
    callmethod
    pop
    trace
    push 42, "onPing", 2, r:1, "broadcastMessage"
    callmethod
    push r:1, "_listeners"
    getmember
    push "length"
    getmember
    trace
    push r:2, 1, r:1, "removeListener"
    callmethod
    trace
    push 43, "onPing", 2, r:1, "broadcastMessage"
    callmethod
    pop
    pop
    push r:1
)") + kTraceEachName + R"(
    push "hidden"
    trace
)";

TEST(PlayerScript, WatchersAndBroadcasters) {
    // watch('x', fn, 'ud') returns true. Each set calls the watcher with the name, old value, new
    // value and 'ud', and stores its return: 5 becomes 10, and 7, with old value 10, becomes 14.
    // After unwatch, 1 is stored as given. unwatch of y, which was never watched, returns false;
    // it is traced before the 1 pushed earlier because it lies above it. The self-setting watcher
    // traces 'w' once, and its return of 5 replaces the 100 it set.
    const CScriptCase cases[] = {
        {"watch and unwatch", 7, kWatch, "true\nx:undefined>5 ud\nx:10>7 ud\n14\ntrue\nfalse\n1\n"},
        {"a watcher's own set is not watched", 7, kWatchSetsItself, "w\n5\n"},
        {"AsBroadcaster", 7, kBroadcaster.c_str(), "true\nping 42\n1\ntrue\nhidden\n"},
    };
    // In the broadcaster row, storeregister leaves the object on the stack as initialize's
    // argument. Adding the same listener twice keeps one entry, so ping 42 is traced once and
    // _listeners has length 1. After removal, 43 reaches no one, and the for-in lists nothing
    // before 'hidden'. The pops drop call results left on the stack.
    Check(cases);
}

TEST(PlayerScript, PlayerAndSystemAsASaverSeesThem) {
    // getVersion and $version give the same fixed text, which capabilities.version repeats. The
    // language is 'de', audio is reported present, and screenResolutionX is a number.
    const CScriptCase cases[] = {
        {"getVersion and $version", 7, "push 0, \"getVersion\"\ncallfunction\ntrace\npush \"$version\"\ngetvariable\ntrace",
         "WIN 8,0,22,0\nWIN 8,0,22,0\n"},
        {"System.capabilities", 7,
         "push \"System\"\ngetvariable\npush \"capabilities\"\ngetmember\nstoreregister 1\npush \"language\"\ngetmember\ntrace\n"
         "push r:1, \"version\"\ngetmember\ntrace\npush r:1, \"hasAudio\"\ngetmember\ntrace\n"
         "push r:1, \"screenResolutionX\"\ngetmember\ntypeof\ntrace",
         "de\nWIN 8,0,22,0\ntrue\nnumber\n"},
    };
    Check(cases);
}

TEST(PlayerScript, ScreenResolutionIsTheHostsScreenOrElseTheStage) {
    // A 10 x 10 stage: before the host says, the screen is the stage; then it is what the host
    // said, for the movies it loads afterwards too.
    const char* const script = "push \"System\"\ngetvariable\npush \"capabilities\"\ngetmember\nstoreregister 1\n"
                               "push r:1, \"screenResolutionX\"\ngetmember\ntrace\n"
                               "push r:1, \"screenResolutionY\"\ngetmember\ntrace";
    CSwfWriter w(10, 10, 10, 7);
    w.DoAction(CActionWriter().Asm(script));
    w.ShowFrame();
    CPlayer p;
    std::string out;
    playertest::TraceInto(p, out);
    playertest::Load(p, w);
    // The size is set between two loads of one movie: the first load sees the 10 x 10 stage, the
    // second the host's 1920 x 1080.
    p.SetScreenSize(1920, 1080);
    playertest::Load(p, w);
    EXPECT_EQ(out, "10\n10\n1920\n1080\n");
}

TEST(PlayerScript, TimeoutsRunOnce) {
    // 10 frames a second: a time-out of 150 ms runs on the second frame after it was set and
    // never again; one cleared before it is due never runs.
    const std::string script = std::string(R"(
        function tick(a) end
        )") + kCountAndTrace + R"(
        push "a"
        getvariable
        trace
        end:
        push "n", 0
        setvariable
        push "arg", 150, "tick"
        getvariable
        push 3, "setTimeout"
        callfunction
        pop
        push 100, "tick"
        getvariable
        push 2, "setTimeout"
        callfunction
        push 1, "clearTimeout"
        callfunction
        pop
        stop
    )";
    // setTimeout(tick, 150, 'arg') passes 'arg' to tick, which traces n and then a. The second
    // setTimeout's id stays on the stack as clearTimeout's only argument, so that 100 ms time-out
    // never fires. Seven advances cover 700 ms, yet tick runs only once.
    EXPECT_EQ(RunFrames({script}, 7, 8), "1\narg\n");
}

namespace {

// class NAME extends BASE { function NAME() { super(); trace("NAME"); }
//                           function m() { return "NAME.m" + ">" + super.m(); } }
std::string ClassText(const std::string& name, const std::string& base) {
    // Each class is a function2 with super preloaded in r1. A derived constructor first calls
    // super() by calling r:1 with an undefined name, pops the result, and then traces its own
    // name, so construction traces the base classes first.
    std::string t = "function2 " + name + "() end" + name + " regs=2 flags=super\n";
    if (!base.empty()) t += "push 0, r:1, undefined\ncallmethod\npop\n";
    t += "push \"" + name + "\"\ntrace\nend" + name + ":\n";
    // extends runs after the constructor is defined and before m is set, so m lands on the
    // prototype that extends makes.
    if (!base.empty()) t += "push \"" + name + "\"\ngetvariable\npush \"" + base + "\"\ngetvariable\nextends\n";
    t += "push \"" + name + "\"\ngetvariable\npush \"prototype\"\ngetmember\npush \"m\"\n";
    t += "function2 () end" + name + "M regs=2 flags=super\npush \"" + name + ".m\"\n";
    // The two add2s join from the right: first '>' with the result of super.m(), then the class's
    // own 'NAME.m' in front, giving 'C.m>B.m>A.m' for C.
    if (!base.empty()) t += "push \">\", 0, r:1, \"m\"\ncallmethod\nadd2\nadd2\n";
    t += "return\nend" + name + "M:\nsetmember\n";
    return t;
}

}  // namespace

TEST(PlayerScript, SuperThroughThreeClasses) {
    // new C traces A, B, C, since each constructor calls super before its trace. The instance is
    // an A too, and two __proto__ steps from it reach B.prototype.
    const std::string script = ClassText("A", "") + ClassText("B", "A") + ClassText("C", "B") +
                               "push 0, \"C\"\nnewobject\nstoreregister 1\npush 0, r:1, \"m\"\ncallmethod\ntrace\n"
                               "push r:1, \"A\"\ngetvariable\ninstanceof\ntrace\n"
                               "push r:1, \"__proto__\"\ngetmember\npush \"__proto__\"\ngetmember\npush \"B\"\ngetvariable\n"
                               "push \"prototype\"\ngetmember\nstrictequals\ntrace";
    EXPECT_EQ(RunFrames({script}, 7, 1), "A\nB\nC\nC.m>B.m>A.m\ntrue\ntrue\n");
}

namespace {

// parseInt(text) or parseInt(text, radix) (radix 0: left out).
struct CParseIntCase {
    const char* text;
    int nRadix;
    const char* expected;
};

}  // namespace

TEST(PlayerScript, ParseIntAsTheReferencePlayerReadsIt) {
    // 0x is honoured only with no sign or space before it: '-0x10' is NaN, and '  0x10' stops at
    // the x, giving 0. A leading 0 means octal ('017' is 15, '-017' is -15), unless an 8 follows
    // ('018' is 18) or a space leads (' 017' is 17). Radix 10 reads '0x100' as 100. Radixes 1 and
    // 37, outside 2 to 36, give NaN.
    const CParseIntCase cases[] = {
        {"42px", 0, "42"}, {"  -12", 0, "-12"}, {"0x1A", 0, "26"}, {"0x100", 10, "100"}, {"-0x10", 0, "NaN"},
        {"  0x10", 0, "0"}, {"017", 0, "15"}, {"-017", 0, "-15"}, {"018", 0, "18"}, {" 017", 0, "17"},
        {"101", 2, "5"}, {"z", 36, "35"}, {"1", 1, "NaN"}, {"1", 37, "NaN"}, {"", 0, "NaN"}, {"px", 0, "NaN"},
    };
    for (const CParseIntCase& c : cases) {
        // With a radix the pushes are radix, text and a count of 2, so parseInt receives (text,
        // radix); without one, text and a count of 1.
        const std::string push = c.nRadix ? "push " + std::to_string(c.nRadix) + ", \"" + c.text + "\", 2"
                                          : "push \"" + std::string(c.text) + "\", 1";
        EXPECT_EQ(RunFrames({push + "\npush \"parseInt\"\ncallfunction\ntrace"}, 7, 1), std::string(c.expected) + "\n")
            << c.text << " " << c.nRadix;
    }
    // parseInt with no argument gives undefined rather than NaN. unescape turns '+' into a space
    // and decodes the valid escape; the malformed '%4g' and the lone '%' at the end add nothing.
    EXPECT_EQ(RunFrames({"push 0, \"parseInt\"\ncallfunction\ntrace\npush \"a+b%41%4g%\", 1, \"unescape\"\ncallfunction\ntrace"}, 7, 1),
              "undefined\na bA\n");
}

// o = {a: 1, b: 2} in r:1, an instance of function F in r:2.
const char* const kFlagsAndConstructors = R"(
    push "a", 1, "b", 2, 2
    initobject
    storeregister 1
    pop
    function F() endF
    endF:
    push 0, "F"
    newobject
    storeregister 2
    pop
)";

TEST(PlayerScript, PropertyFlagsDeleteAndConstructors) {
    const std::string p = kFlagsAndConstructors;
    // ASSetPropFlags(o, "a", 7): hidden, permanent, read-only; then (o, null, 0, 4) clears
    // read-only on all.
    const std::string flags = p + "push 7, \"a\", r:1, 3, \"ASSetPropFlags\"\ncallfunction\npop\n"
                                  "push r:1, \"a\", 5\nsetmember\npush r:1, \"a\"\ngetmember\ntrace\n"
                                  "push r:1, \"a\"\ndelete\ntrace\npush \"a\", 1, r:1, \"isPropertyEnumerable\"\ncallmethod\ntrace\n"
                                  "push 4, 0, null, r:1, 4, \"ASSetPropFlags\"\ncallfunction\npop\n"
                                  "push r:1, \"a\", 6\nsetmember\npush r:1, \"a\"\ngetmember\ntrace\n"
                                  "push r:1, \"zz\"\ndelete\ntrace";
    const std::string ctor = p + "push \"constructor\", 1, r:2, \"hasOwnProperty\"\ncallmethod\ntrace\n"
                                 "push r:2, \"__constructor__\"\ngetmember\npush \"F\"\ngetvariable\nstrictequals\ntrace\n"
                                 "push r:2, \"constructor\"\ngetmember\npush \"F\"\ngetvariable\nstrictequals\ntrace\n"
                                 "push r:2, \"__proto__\"\ngetmember\npush \"F\"\ngetvariable\npush \"prototype\"\ngetmember\n"
                                 "strictequals\ntrace";
    // addProperty("q", getter, null) is read-only; addProperty("w", getter) adds nothing.
    const std::string getters = p + "push null\nfunction () g\npush 7\nreturn\ng:\nstoreregister 3\n"
                                    "push \"q\", 3, r:1, \"addProperty\"\ncallmethod\ntrace\npush r:1, \"q\", 8\nsetmember\n"
                                    "push r:1, \"q\"\ngetmember\ntrace\npush r:3, \"w\", 2, r:1, \"addProperty\"\ncallmethod\ntrace\n"
                                    "push r:1, \"w\"\ngetmember\ntrace";
    // In the flags row, the set to 5 is ignored (1 traces), delete and isPropertyEnumerable give
    // false, 6 sticks once read-only is cleared, and deleting the absent zz gives false. In the
    // getters row, storeregister keeps the getter both in r3 and on the stack. With a null setter,
    // q ignores the set to 8, while addProperty with two arguments returns false and adds no w.
    // The two constructor rows differ only in hasOwnProperty('constructor').
    const CScriptCase cases[] = {
        {"read-only, permanent and hidden, then writable", 7, flags.c_str(), "1\nfalse\nfalse\n6\nfalse\n"},
        {"a getter with a null setter, and one without a setter", 7, getters.c_str(), "true\n7\nfalse\nundefined\n"},
        {"an instance names its constructor itself before SWF 7", 6, ctor.c_str(), "true\ntrue\ntrue\ntrue\n"},
        {"from SWF 7 through its prototype", 7, ctor.c_str(), "false\ntrue\ntrue\ntrue\n"},
    };
    Check(cases);
}
