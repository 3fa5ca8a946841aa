// Runs frame scripts that loop over arithmetic, variables, calls, objects and strings, and
// prints for each the loop's iterations and actions per second. It measures; it never fails on
// a time.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "SwfWriter.h"
#include "player/core/Player.h"

using namespace swfwriter;

namespace {

constexpr int FRAMES = 40;
constexpr int ITERATIONS = 20000;  // per frame: well inside a frame's step budget

struct CBenchCase {
    const char* name;
    const char* setup;  // runs once per frame before the loop
    const char* body;   // one action a line; runs ITERATIONS times a frame
};

// The loop around each body counts in register 0 up to ITERATIONS.
const CBenchCase CASES[] = {
    {"registers and arithmetic", "push 0\nstoreregister 1\npop",
     "push r:1, r:0, 3\nmultiply\nadd2\npush 7\nmodulo\nstoreregister 1\npop"},
    {"timeline variables", "push \"total\", 0\nsetvariable",
     "push \"total\", \"total\"\ngetvariable\npush r:0\nadd2\nsetvariable"},
    // As the ActionScript 2 compilers write them: registers, and what the body does not use
    // suppressed.
    {"function calls (registers)",
     "function2 square(r1=x) end regs=2 flags=nothis+noarguments+nosuper\npush r:1, r:1\nmultiply\nreturn\nend:",
     "push r:0, 1, \"square\"\ncallfunction\npop"},
    {"function calls (locals)", "function square(x) end\npush \"x\"\ngetvariable\npush \"x\"\ngetvariable\nmultiply\nreturn\nend:",
     "push r:0, 1, \"square\"\ncallfunction\npop"},
    {"object members", "push \"x\", 0, 1\ninitobject\nstoreregister 2\npop",
     "push r:2, \"x\", r:2, \"x\"\ngetmember\nincrement\nsetmember"},
    {"array push and string join", "push 0\ninitarray\nstoreregister 2\npop",
     "push \"a\", 1, r:2, \"push\"\ncallmethod\npop"},
};

size_t CountActions(const std::string& text) {
    size_t n = 1;
    for (char c : text) n += c == '\n';
    return n;
}

// bEndless: the loop never ends by itself, and each frame runs until its step budget is spent.
std::vector<uint8_t> BuildMovie(const CBenchCase& c, bool bEndless = false) {
    CSwfWriter w(10, 10, 30, 8);
    const std::string loop = std::string(c.setup) +
                             "\npush 0\nstoreregister 0\npop\nloop:\n" + c.body +
                             "\npush r:0\nincrement\nstoreregister 0\npush " +
                             (bEndless ? "true" : std::to_string(ITERATIONS)) + (bEndless ? "" : "\nless2") + "\nif loop";
    // Two frames, each with the loop, so that every advance enters a frame and runs it.
    for (int f = 0; f < 2; ++f) {
        w.DoAction(CActionWriter().Asm(loop));
        w.ShowFrame();
    }
    return w.Finish();
}

}  // namespace

int main() {
    std::printf("%-28s %14s %16s\n", "loop", "iterations/s", "actions/s");
    for (const CBenchCase& c : CASES) {
        const std::vector<uint8_t> movie = BuildMovie(c);
        player::CPlayer p;
        if (p.Load(movie.data(), movie.size()) != player::ELoadError::None) {
            std::printf("%-28s cannot load\n", c.name);
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        for (int i = 1; i < FRAMES; ++i) p.Advance();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Each iteration runs the body and the six actions of the loop's own counting.
        const double iterations = double(FRAMES - 1) * ITERATIONS;
        const double actions = iterations * double(CountActions(c.body) + 6);
        std::printf("%-28s %14.0f %16.0f\n", c.name, iterations / seconds, actions / seconds);
    }
    // The longest a frame's scripts can run by the step budget alone (the saver's clock ends
    // them sooner): the same loops without an end.
    std::printf("\n%-28s %14s\n", "endless loop", "ms/frame");
    for (const CBenchCase& c : CASES) {
        const std::vector<uint8_t> movie = BuildMovie(c, true);
        player::CPlayer p;
        if (p.Load(movie.data(), movie.size()) != player::ELoadError::None) continue;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 1; i < 4; ++i) p.Advance();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-28s %14.1f\n", c.name, ms / 3);
    }
    return 0;
}
