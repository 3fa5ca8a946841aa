// Figures for scripted clips, one core: a thousand clips that onEnterFrame handlers move and
// turn on a 1920 x 1080 stage (frames per second with and without drawing); a movie that
// attaches and removes clips every frame, run for hours of simulated time, with its memory at
// the start and the end; and hostile movies whose scripts make, name and search clips and
// fields by the ten thousand, with the time each frame takes and what the movie holds. It
// measures; it never fails on a time.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "SwfWriter.h"
#include "player/core/Player.h"

using namespace swfwriter;

namespace {

constexpr int W = 1920, H = 1080;

// mover: this._x += this.vx; this._rotation += 3; if (1920 < this._x) this._x = 0
const char* const kMover = R"(
    function mover() moverEnd
      push "this"
      getvariable
      push "_x", "this"
      getvariable
      push "_x"
      getmember
      push "this"
      getvariable
      push "vx"
      getmember
      add2
      setmember
      push "this"
      getvariable
      push "_rotation", "this"
      getvariable
      push "_rotation"
      getmember
      push 3
      add2
      setmember
      push 1920, "this"
      getvariable
      push "_x"
      getmember
      less2
      not
      if noWrap
      push "this"
      getvariable
      push "_x", 0
      setmember
      noWrap:
    moverEnd:
)";

// for (i = 0; i < 1000; ++i) { c = attachMovie("dot", "d" + i, i); c._x = i * 37 % 1920;
// c._y = i * 53 % 1080; c.vx = i % 7 + 1; c.onEnterFrame = mover; }
const char* const kAttachThousand = R"(
    push 0
    storeregister 1
    pop
    loop:
      push r:1, "d", r:1
      add2
      push "dot", 3, "_root"
      getvariable
      push "attachMovie"
      callmethod
      storeregister 2
      pop
      push r:2, "_x", r:1, 37
      multiply
      push 1920
      modulo
      setmember
      push r:2, "_y", r:1, 53
      multiply
      push 1080
      modulo
      setmember
      push r:2, "vx", r:1, 7
      modulo
      push 1
      add2
      setmember
      push r:2, "onEnterFrame", "mover"
      getvariable
      setmember
      push r:1
      increment
      storeregister 1
      push 1000
      less2
      if loop
    push "_root.d999"
    getvariable
    push "_x"
    getmember
    trace
    stop
)";

// Every frame the main timeline's onEnterFrame attaches 20 clips at depths that cycle through
// 0..59 (replacing what was there), gives each a variable and an object, and removes the clip
// 30 depths back; an empty clip comes and goes too.
const char* const kChurn = R"(
    push "n", 0
    setvariable
    push "_root"
    getvariable
    push "onEnterFrame"
    function () churnEnd
      push 0
      storeregister 1
      pop
      each:
        push "n", "n"
        getvariable
        push 1
        add2
        setvariable
        push "n"
        getvariable
        push 60
        modulo
        storeregister 2
        pop
        push r:2, "c", "n"
        getvariable
        add2
        push "dot", 3, "_root"
        getvariable
        push "attachMovie"
        callmethod
        storeregister 3
        push "data", "x", 1, "y", 2, 2
        initobject
        setmember
        push 0, r:2, 30
        add2
        push 60
        modulo
        push 1, "_root"
        getvariable
        push "getInstanceAtDepth"
        callmethod
        push "removeMovieClip"
        callmethod
        pop
        push r:1
        increment
        storeregister 1
        push 20
        less2
        if each
      push 100, "e", 2, "_root"
      getvariable
      push "createEmptyMovieClip"
      callmethod
      push 0, "e"
      getvariable
      push "removeMovieClip"
      callmethod
      pop
      pop
    churnEnd:
    setmember
    stop
)";

std::vector<uint8_t> BuildMovie(const std::string& script) {
    CSwfWriter w(W, H, 30, 8);
    CShapeBuilder dot;
    dot.Ellipse(0, 0, 200, 200, dot.AddFill(CFillW::SolidColor({255, 200, 40, 255})));
    dot.Rect(-60, -260, 60, 0, dot.AddFill(CFillW::SolidColor({40, 120, 255, 255})));
    CTimelineWriter sprite;
    sprite.Place(1, w.DefineShape(dot, 3), CMatrixW());
    sprite.ShowFrame();
    const uint16_t id = w.DefineSprite(sprite);
    w.ExportAssets(id, "dot");
    w.DoAction(CActionWriter().Asm(script));
    w.ShowFrame();
    return w.Finish(true);
}

void Load(player::CPlayer& p, const std::vector<uint8_t>& movie) {
    if (p.Load(movie.data(), movie.size()) != player::ELoadError::None) {
        std::fprintf(stderr, "the movie does not load\n");
        std::exit(1);
    }
}

double ResidentMiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4096.0 / (1024 * 1024);
}

void MeasureThousand(int frames) {
    player::CPlayer p;
    // The last clip's position, traced once it is made, shows that all thousand were.
    p.SetTraceSink([](const std::string& s) { std::printf("1000 clips made, the last at x = %s\n", s.c_str()); });
    Load(p, BuildMovie(std::string(kMover) + kAttachThousand));
    std::vector<uint32_t> pixels(size_t(W) * size_t(H));
    for (int pass = 0; pass < 2; ++pass) {
        const bool bDraw = pass == 1;
        auto t0 = std::chrono::steady_clock::now();
        std::clock_t c0 = std::clock();
        for (int i = 0; i < frames; ++i) {
            p.Advance();
            if (bDraw) p.Render(pixels.data(), W, H, W, player::EScaleMode::ExactFit);
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        const double cpuMs = double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC;
        std::printf("1000 clips, onEnterFrame, %s %4d frames  wall %7.1f fps %6.2f ms/frame  cpu %7.1f fps %6.2f ms/frame\n",
                    bDraw ? "scripts + drawing" : "scripts only     ", frames, frames * 1000.0 / ms, ms / frames,
                    frames * 1000.0 / cpuMs, cpuMs / frames);
    }
}

void MeasureChurn(double hours) {
    player::CPlayer p;
    Load(p, BuildMovie(kChurn));
    const double fps = p.GetFrameRate();
    const long frames = long(hours * 3600 * fps);
    std::vector<uint32_t> pixels(size_t(640) * 360);
    // A warm-up first: the allocator and the collector settle into their working sizes.
    for (int i = 0; i < 2000; ++i) p.Advance();
    const double start = ResidentMiB();
    auto t0 = std::chrono::steady_clock::now();
    const std::clock_t c0 = std::clock();
    for (long i = 0; i < frames; ++i) {
        p.Advance();
        if (i % 100 == 0) p.Render(pixels.data(), 640, 360, 640, player::EScaleMode::ExactFit);
        if (i % (frames / 4 + 1) == 0 && i)
            std::printf("  after %5.2f h simulated: resident %.1f MiB\n", i / fps / 3600, ResidentMiB());
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = double(std::clock() - c0) / CLOCKS_PER_SEC;
    std::printf("clips made and removed every frame (21 a frame), %.2f h at %.0f fps = %ld frames in %.1f s "
                "(cpu %.1f s, %.3f ms/frame): resident %.1f MiB at the start, %.1f MiB at the end\n",
                hours, fps, frames, s, cpu, cpu * 1000 / frames, start, ResidentMiB());
}

// for (r = 0; r < n; ++r) { body }, the counter in register r.
std::string Loop(int r, int n, const std::string& body) {
    static int nLabel = 0;
    const std::string label = "loop" + std::to_string(++nLabel), reg = "r:" + std::to_string(r);
    return "push 0\nstoreregister " + std::to_string(r) + "\npop\n" + label + ":\n" + body + "push " + reg +
           "\nincrement\nstoreregister " + std::to_string(r) + "\npush " + std::to_string(n) + "\nless2\nif " +
           label + "\n";
}

// _root.onEnterFrame = function () { body; trace("done") }: the trace tells that the frame's
// script ran to its end rather than being stopped by its budget.
std::string OnEnterFrame(const std::string& body) {
    return "push \"_root\"\ngetvariable\npush \"onEnterFrame\"\nfunction () enterEnd\n" + body +
           "push \"done\"\ntrace\nenterEnd:\nsetmember\n";
}

// _root.method(args...) with the arguments already pushed in reverse, its result dropped.
std::string RootCall(const char* method, int nArgs) {
    return "push " + std::to_string(nArgs) + ", \"_root\"\ngetvariable\npush \"" + method + "\"\ncallmethod\npop\n";
}

// s = a string of 2^20 characters, made by doubling.
const std::string kMegaString = "push \"s\", \"x\"\nsetvariable\n" +
                                Loop(3, 20, "push \"s\", \"s\"\ngetvariable\npush \"s\"\ngetvariable\nadd2\nsetvariable\n");

// A sprite "big" at the stage's centre whose one shape is a star of 100,000 edges.
uint16_t DefineBigStar(CSwfWriter& w) {
    constexpr int N = 100000;
    std::vector<std::pair<int32_t, int32_t>> pts;
    for (int i = 0; i < N; ++i) {
        const double a = 2 * 3.141592653589793 * i / N, r = i % 2 ? 9000 : 10000;
        pts.emplace_back(int32_t(r * std::cos(a)), int32_t(r * std::sin(a)));
    }
    CShapeBuilder star;
    star.Polygon(pts, star.AddFill(CFillW::SolidColor({0, 90, 200, 255})));
    CTimelineWriter sprite;
    sprite.Place(1, w.DefineShape(star, 3), CMatrixW());
    sprite.ShowFrame();
    return w.DefineSprite(sprite);
}

struct CHostile {
    const char* name;
    std::string script;
    int frames;
    bool bStar = false;
    int nPlaced = 0;  // empty clips the first frame places, named "c0", "c1"...
    int nLongFrames = 0;  // the frames of "long", a sprite whose dot moves on each of them
};

// A sprite of nFrames frames, its dot one twip further on each.
uint16_t DefineLongSprite(CSwfWriter& w, int nFrames) {
    CShapeBuilder dot;
    dot.Rect(0, 0, 200, 200, dot.AddFill(CFillW::SolidColor({200, 40, 40, 255})));
    const uint16_t shape = w.DefineShape(dot, 1);
    CTimelineWriter sprite;
    sprite.Place(1, shape, CMatrixW());
    sprite.ShowFrame();
    for (int i = 1; i < nFrames; ++i) {
        sprite.Move(1, CMatrixW::Translate(i, 0));
        sprite.ShowFrame();
    }
    return w.DefineSprite(sprite);
}

void MeasureHostile(const CHostile& h) {
    CSwfWriter w(W, H, 30, 8);
    if (h.bStar) {
        CPlaceW pl;
        pl.id = DefineBigStar(w);
        pl.name = "big";
        pl.hasMatrix = true;
        pl.matrix = CMatrixW::Translate(W * 10, H * 10);
        w.Place(pl);
    }
    if (h.nLongFrames) {
        CPlaceW pl;
        pl.depth = 2;
        pl.id = DefineLongSprite(w, h.nLongFrames);
        pl.name = "long";
        w.Place(pl);
    }
    CTimelineWriter empty;
    empty.ShowFrame();
    const uint16_t nEmpty = h.nPlaced ? w.DefineSprite(empty) : 0;
    for (int i = 0; i < h.nPlaced; ++i) {
        CPlaceW pl;
        pl.depth = uint16_t(10 + i);
        pl.id = nEmpty;
        pl.name = "c" + std::to_string(i);
        w.Place(pl);
    }
    w.DoAction(CActionWriter().Asm(h.script));
    w.ShowFrame();
    const std::vector<uint8_t> movie = w.Finish(true);
    player::CPlayer p;
    int nDone = 0;
    p.SetTraceSink([&](const std::string& s) { nDone += s == "done"; });
    // Processor time rather than the clock's: on a shared machine it shows what the frame
    // costs whatever else runs.
    auto cpuMs = [c0 = std::clock()]() { return double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC; };
    Load(p, movie);
    double before = cpuMs();
    std::printf("%s\n  first frame %.0f ms; then cpu ms per frame:", h.name, before);
    double total = 0, worst = 0;
    for (int i = 0; i < h.frames; ++i) {
        p.Advance();
        const double ms = cpuMs() - before;
        before += ms;
        std::printf(" %.0f", ms);
        std::fflush(stdout);
        total += ms;
        worst = std::max(worst, ms);
    }
    std::printf("\n  mean %.0f ms, worst %.0f ms; %d of %d frames ran their script to the end; "
                "the movie holds %.1f MiB of its budget, resident %.1f MiB\n",
                total / h.frames, worst, nDone, h.frames, p.Memory().Used() / 1048576.0, ResidentMiB());
}

// All the hostile movies, or only the one numbered nOnly (from 1).
void MeasureHostile(int nOnly) {
    const CHostile cases[] = {
        {"19,990 empty clips on the root, onEnterFrame reads a missing member of _root 200,000 times",
         OnEnterFrame(Loop(1, 200000, "push \"_root\"\ngetvariable\npush \"missing\"\ngetmember\npop\n")), 2,
         false, 19990},
        {"onEnterFrame makes 40,000 empty clips",
         OnEnterFrame(Loop(1, 40000, "push r:1, \"e\", r:1\nadd2\n" + RootCall("createEmptyMovieClip", 2))), 2},
        {"onEnterFrame makes 100,000 text fields",
         OnEnterFrame(Loop(1, 100000, "push 20, 100, 0, 0, r:1, \"t\", r:1\nadd2\n" + RootCall("createTextField", 6))),
         2},
        {"onEnterFrame tests 100,000 points against the shape of a star of 100,000 edges",
         OnEnterFrame(Loop(1, 100000, "push true, 540, 960, 3, \"big\"\ngetvariable\npush \"hitTest\"\ncallmethod\npop\n")),
         2, true},
        {"onEnterFrame goes back and forth 100,000 times on a sprite of 20,000 frames",
         OnEnterFrame(Loop(1, 100000, "push 20000, 1, \"long\"\ngetvariable\npush \"gotoAndStop\"\ncallmethod\npop\n"
                                      "push 19999, 1, \"long\"\ngetvariable\npush \"gotoAndStop\"\ncallmethod\npop\n")),
         2, false, 0, 20000},
        {"onEnterFrame makes 100 empty clips, each named with a string of 2^20 characters",
         kMegaString + "push \"n\", 0\nsetvariable\n" +
             OnEnterFrame(Loop(1, 100, "push \"n\", \"n\"\ngetvariable\nincrement\nsetvariable\npush \"n\"\n"
                                       "getvariable\npush \"s\"\ngetvariable\n" + RootCall("createEmptyMovieClip", 2))),
         20},
        {"onEnterFrame makes 40 text fields, each given a string of 2^20 characters as its text",
         kMegaString + "push \"n\", 0\nsetvariable\n" +
             OnEnterFrame(Loop(1, 40, "push \"n\", \"n\"\ngetvariable\nincrement\nsetvariable\n"
                                      "push \"f\", 20, 100, 0, 0, \"n\"\ngetvariable\npush \"t\", \"n\"\ngetvariable\nadd2\n"
                                      "push 6, \"_root\"\ngetvariable\npush \"createTextField\"\ncallmethod\n"
                                      "setvariable\npush \"f\"\ngetvariable\npush \"text\", \"s\"\ngetvariable\n"
                                      "setmember\n")),
         5},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        if (nOnly <= 0 || size_t(nOnly) == i + 1) MeasureHostile(cases[i]);
}

}  // namespace

int main(int argc, char** argv) {
    // "hostile" measures the hostile movies only, "hostile N" the Nth of them.
    if (argc > 1 && std::string(argv[1]) == "hostile") {
        MeasureHostile(argc > 2 ? std::atoi(argv[2]) : 0);
        return 0;
    }
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    const double hours = argc > 2 ? std::max(0.01, std::atof(argv[2])) : 2.0;
    MeasureThousand(frames);
    MeasureChurn(hours);
    MeasureHostile(0);
    return 0;
}
