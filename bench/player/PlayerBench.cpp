// Renders a movie whose shapes and gradients cover a 1920 x 1080 stage, one core, and prints
// frames per second, milliseconds per frame and the peak memory. It measures; it never fails
// on a time.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <string>
#include <vector>

#include "DemoMovie.h"
#include "SwfWriter.h"
#include "player/core/Player.h"

using namespace swfwriter;

namespace {

constexpr int W = 1920, H = 1080, FRAMES = 120;
constexpr double TAU = 6.283185307179586;

int32_t Tw(double px) { return int32_t(std::lround(px * 20)); }

// A full-stage linear gradient under twelve translucent radial discs (together about the
// stage's area again) drifting across it, a rotating sprite of a star with a focal gradient and
// a stroke, and a morph: every frame redraws all of it.
std::vector<uint8_t> BuildBenchMovie() {
    CSwfWriter w(W, H, 60);
    CShapeBuilder bg;
    bg.Rect(0, 0, Tw(W), Tw(H),
            bg.AddFill(CFillW::Gradient(CFillW::Linear, CMatrixW::GradientBox(Tw(W / 2), Tw(H / 2), Tw(W), Tw(W), 0.4),
                                        {{0, {20, 30, 90, 255}}, {128, {90, 20, 70, 255}}, {255, {10, 10, 20, 255}}})));
    uint16_t bgId = w.DefineShape(bg, 3);
    CShapeBuilder disc;
    CFillW radial = CFillW::Gradient(CFillW::Radial, CMatrixW::GradientBox(0, 0, Tw(500), Tw(500)),
                                     {{0, {255, 240, 200, 200}}, {160, {255, 120, 60, 120}}, {255, {120, 40, 200, 0}}});
    radial.spread = 1;
    disc.Ellipse(0, 0, Tw(250), Tw(250), disc.AddFill(radial));
    uint16_t discId = w.DefineShape(disc, 3);
    CShapeBuilder star;
    CLineW line;
    line.width = 120;
    line.color = {255, 255, 255, 180};
    line.join = 2;
    std::vector<std::pair<int32_t, int32_t>> pts;
    for (int i = 0; i < 10; ++i) {
        double a = TAU * i / 10, r = i % 2 ? 160 : 400;
        pts.push_back({Tw(r * std::cos(a)), Tw(r * std::sin(a))});
    }
    star.Polygon(pts, star.AddFill(CFillW::Gradient(CFillW::Focal, CMatrixW::GradientBox(0, 0, Tw(800), Tw(800)),
                                                    {{0, {255, 255, 255, 255}}, {255, {40, 160, 255, 255}}})),
                 star.AddLine(line));
    uint16_t starId = w.DefineShape(star, 3);
    CShapeBuilder m0, m1;
    m0.Rect(Tw(-300), Tw(-200), Tw(300), Tw(200), m0.AddFill(CFillW::SolidColor({40, 220, 120, 160})));
    m1.Rect(Tw(-100), Tw(-450), Tw(100), Tw(450), m1.AddFill(CFillW::SolidColor({220, 220, 40, 160})));
    uint16_t morphId = w.DefineMorphShape(m0, m1);
    CTimelineWriter spin;
    for (int f = 0; f < 30; ++f) {
        if (f == 0)
            spin.Place(1, starId, CMatrixW());
        else
            spin.Move(1, CMatrixW::ScaleRotate(1, 1, TAU * f / 30, 0, 0));
        spin.ShowFrame();
    }
    uint16_t spinId = w.DefineSprite(spin);
    for (int f = 0; f < FRAMES; ++f) {
        double t = double(f) / FRAMES;
        if (f == 0) {
            w.Place(1, bgId, CMatrixW());
            w.Place(40, spinId, CMatrixW::Translate(Tw(W / 2), Tw(H / 2)));
        }
        for (int i = 0; i < 12; ++i) {
            double a = TAU * (t + i / 12.0);
            CPlaceW p;
            p.depth = uint16_t(10 + i);
            p.id = f == 0 ? discId : 0;
            p.move = f != 0;
            p.hasMatrix = true;
            p.matrix = CMatrixW::ScaleRotate(1, 1, 0, Tw(W / 2 + 700 * std::cos(a)), Tw(H / 2 + 380 * std::sin(a * 2)));
            w.Place(p);
        }
        CPlaceW mp;
        mp.depth = 30;
        mp.id = f == 0 ? morphId : 0;
        mp.move = f != 0;
        mp.hasMatrix = true;
        mp.matrix = CMatrixW::Translate(Tw(W / 4), Tw(H / 2));
        mp.ratio = int((1 - std::cos(TAU * t)) / 2 * 65535);
        w.Place(mp);
        w.ShowFrame();
    }
    return w.Finish(true);
}

long PeakKiB() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// The embedded font "Caption": "Frame 0123456789" as narrow blocks.
void DefineCaptionFont(CSwfWriter& w) {
    CShapeBuilder square;
    square.Rect(0, -1024, 600, 0, 1);
    CSwfWriter::CFontLayoutW layout;
    layout.name = "Caption";
    for (char c : std::string("Frame 0123456789")) {
        if (std::find(layout.codes.begin(), layout.codes.end(), uint16_t(c)) != layout.codes.end()) continue;
        layout.codes.push_back(uint16_t(c));
        layout.advances.push_back(700);
    }
    layout.ascent = 1024;
    w.DefineFont(std::vector<CShapeBuilder>(layout.codes.size(), square), 2, &layout);
}

// A clock drawn by script: each frame its onEnterFrame clears the clip, draws the face (a
// filled disc of eight curves, sixty tick marks) and turning hands, and writes the frame
// number into a caption field made by createTextField, in an embedded font.
std::vector<uint8_t> BuildClockMovie() {
    CSwfWriter w(W, H, 30, 8);
    DefineCaptionFont(w);
    const double cx = W / 2.0, cy = H / 2.0, r = 400;
    auto num = [](double f) { return std::to_string(f); };
    // A method of the main timeline; args pushed as they stand, the last argument first.
    auto call = [](const std::string& args, int n, const char* method) {
        return "push " + args + (args.empty() ? "" : ", ") + std::to_string(n) + ", \"_root\"\ngetvariable\npush \"" +
               method + "\"\ncallmethod\npop\n";
    };
    std::string body = "push \"n\", \"n\"\ngetvariable\nincrement\nsetvariable\n" + call("", 0, "clear");
    body += call(num(100) + ", " + num(0x2040A0), 2, "beginFill");
    body += call(num(cy) + ", " + num(cx + r), 2, "moveTo");
    for (int i = 1; i <= 8; ++i) {
        const double a0 = (i - 0.5) * TAU / 8, a1 = i * TAU / 8, k = r / std::cos(TAU / 16);
        body += call(num(cy + r * std::sin(a1)) + ", " + num(cx + r * std::cos(a1)) + ", " + num(cy + k * std::sin(a0)) +
                         ", " + num(cx + k * std::cos(a0)),
                     4, "curveTo");
    }
    body += call("", 0, "endFill") + call(num(0xFFFFFF) + ", 4", 2, "lineStyle");
    for (int i = 0; i < 60; ++i) {
        const double a = i * TAU / 60, r0 = i % 5 ? r * 0.9 : r * 0.8;
        body += call(num(cy + r0 * std::sin(a)) + ", " + num(cx + r0 * std::cos(a)), 2, "moveTo");
        body += call(num(cy + r * 0.97 * std::sin(a)) + ", " + num(cx + r * 0.97 * std::cos(a)), 2, "lineTo");
    }
    // Three hands at n * speed radians: lineTo(cx + len * cos, cy + len * sin).
    const double hands[3][3] = {{0.5, 12, 0.01}, {0.75, 8, 0.1}, {0.9, 2, 1.0}};
    for (const auto& h : hands) {
        body += call(num(0xFFD040) + ", " + num(h[1]), 2, "lineStyle") + call(num(cy) + ", " + num(cx), 2, "moveTo");
        body += "push \"n\"\ngetvariable\npush " + num(h[2]) + "\nmultiply\nstoreregister 1\npop\n";
        for (const char* f : {"sin", "cos"})
            body += "push r:1, 1, \"Math\"\ngetvariable\npush \"" + std::string(f) + "\"\ncallmethod\npush " +
                    num(h[0] * r) + "\nmultiply\npush " + num(f[0] == 's' ? cy : cx) + "\nadd2\n";
        body += "push 2, \"_root\"\ngetvariable\npush \"lineTo\"\ncallmethod\npop\n";
    }
    body += "push \"caption\"\ngetvariable\npush \"text\", \"Frame \", \"n\"\ngetvariable\nadd2\nsetmember\n";
    std::string script = "push \"n\", 0\nsetvariable\n";
    script += "push 60, 600, 40, 40, 1, \"caption\", 6, \"_root\"\ngetvariable\npush \"createTextField\"\ncallmethod\n"
              "storeregister 2\npop\n";
    script += "push \"f\", 2105376, 48, \"Caption\", 3, \"TextFormat\"\nnewobject\nstoreregister 3\nsetvariable\n";
    script += "push r:3, 1, r:2, \"setNewTextFormat\"\ncallmethod\npop\npush r:2, \"embedFonts\", true\nsetmember\n";
    script += "push \"_root\"\ngetvariable\npush \"onEnterFrame\"\nfunction () tick_end\n" + body + "tick_end:\nsetmember\nstop\n";
    w.DoAction(CActionWriter().Asm(script));
    w.ShowFrame();
    return w.Finish();
}

// A ticker: a line of text three times as wide as its field, which each frame's
// onEnterFrame scrolls on by hscroll; the text is cut off at the field's edges.
std::vector<uint8_t> BuildTickerMovie() {
    CSwfWriter w(W, H, 30, 8);
    DefineCaptionFont(w);
    std::string text;
    for (int i = 0; text.size() < 180; ++i) text += "Frame " + std::to_string(i * 37) + " ";
    std::string script = "push 60, 1600, 900, 160, 1, \"ticker\", 6, \"_root\"\ngetvariable\npush \"createTextField\"\n"
                         "callmethod\nstoreregister 2\npop\n";
    script += "push \"f\", 2105376, 48, \"Caption\", 3, \"TextFormat\"\nnewobject\nstoreregister 3\nsetvariable\n";
    script += "push r:3, 1, r:2, \"setNewTextFormat\"\ncallmethod\npop\npush r:2, \"embedFonts\", true\nsetmember\n";
    script += "push r:2, \"text\", \"" + text + "\"\nsetmember\n";
    script += "push \"_root\"\ngetvariable\npush \"onEnterFrame\"\nfunction () tick_end\n"
              "push \"ticker\"\ngetvariable\npush \"hscroll\", \"ticker\"\ngetvariable\npush \"hscroll\"\ngetmember\n"
              "push 7\nadd2\npush \"ticker\"\ngetvariable\npush \"maxhscroll\"\ngetmember\nmodulo\nsetmember\n"
              "tick_end:\nsetmember\nstop\n";
    w.DoAction(CActionWriter().Asm(script));
    w.ShowFrame();
    return w.Finish();
}

void Measure(const char* name, const std::vector<uint8_t>& movie, int w, int h, int frames) {
    player::CPlayer p;
    if (p.Load(movie.data(), movie.size()) != player::ELoadError::None) {
        std::fprintf(stderr, "%s: the movie does not load\n", name);
        std::exit(1);
    }
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    p.Render(pixels.data(), w, h, w, player::EScaleMode::ExactFit);  // warm-up
    // Wall time, and the process's own CPU time: on a shared machine the second is what one
    // core of this program costs, whatever else runs.
    auto t0 = std::chrono::steady_clock::now();
    std::clock_t c0 = std::clock();
    for (int i = 0; i < frames; ++i) {
        p.Advance();
        p.Render(pixels.data(), w, h, w, player::EScaleMode::ExactFit);
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    double cpuMs = double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC;
    std::printf("%-24s %4dx%-4d %4d frames  wall %6.1f fps %6.2f ms/frame  cpu %6.1f fps %6.2f ms/frame\n", name, w, h,
                frames, frames * 1000.0 / ms, ms / frames, frames * 1000.0 / cpuMs, cpuMs / frames);
}

// Movies that would hold a frame for seconds: one shape of 100,000 edges placed 4,000 times,
// and 2,000 layers each covering the stage. Their frames are cut at the drawing budget.
std::vector<uint8_t> BuildManyEdgesMovie() {
    CSwfWriter w(W, H, 30);
    CShapeBuilder s;
    const int fill = s.AddFill(CFillW::SolidColor({200, 80, 40, 255}));
    s.SetStyle(0, fill, 0);
    s.MoveTo(0, 0);
    for (int i = 0; i < 50000; ++i) {
        s.LineTo(Tw(i * 0.02), Tw(200));
        s.LineTo(Tw(i * 0.02 + 0.01), 0);
    }
    s.LineTo(0, 0);
    const uint16_t id = w.DefineShape(s, 1);
    for (int i = 0; i < 4000; ++i) w.Place(uint16_t(i + 1), id, CMatrixW::Translate(Tw(i % 1000), Tw(i % 800)));
    w.ShowFrame();
    return w.Finish();
}

std::vector<uint8_t> BuildLayersMovie() {
    CSwfWriter w(W, H, 30);
    CShapeBuilder s;
    s.Rect(0, 0, Tw(W), Tw(H), s.AddFill(CFillW::SolidColor({40, 80, 200, 128})));
    const uint16_t id = w.DefineShape(s, 1);
    for (int i = 0; i < 2000; ++i) w.Place(uint16_t(i + 1), id, CMatrixW());
    w.ShowFrame();
    return w.Finish();
}

void MeasureCut(const char* name, const std::vector<uint8_t>& movie) {
    player::CPlayer p;
    if (p.Load(movie.data(), movie.size()) != player::ELoadError::None) {
        std::fprintf(stderr, "%s: the movie does not load\n", name);
        std::exit(1);
    }
    std::vector<uint32_t> pixels(size_t(W) * size_t(H));
    const auto t0 = std::chrono::steady_clock::now();
    const std::clock_t c0 = std::clock();
    p.Render(pixels.data(), W, H, W, player::EScaleMode::ExactFit);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const double cpuMs = double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC;
    std::printf("%-24s %4dx%-4d one frame  wall %8.1f ms  cpu %8.1f ms%s\n", name, W, H, ms, cpuMs,
                p.LastFrameCut() ? "  (cut at the drawing budget)" : "");
}

}  // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 240;
    Measure("gradients, full HD", BuildBenchMovie(), W, H, frames);
    Measure("demo movie, 1024x768", BuildDemoMovie(), 1024, 768, frames);
    Measure("demo movie, full HD", BuildDemoMovie(), W, H, frames);
    Measure("scripted clock, full HD", BuildClockMovie(), W, H, frames);
    Measure("text ticker, full HD", BuildTickerMovie(), W, H, frames);
    MeasureCut("100k edges x 4000", BuildManyEdgesMovie());
    MeasureCut("2000 full-stage layers", BuildLayersMovie());
    std::printf("peak memory %.1f MiB\n", PeakKiB() / 1024.0);
    return 0;
}
