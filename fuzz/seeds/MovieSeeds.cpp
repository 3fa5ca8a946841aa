// Seeds of the movie fuzzer: small movies that together use every tag the player reads, every
// variant of its records and every action its scripts know, and the movies of the demo and
// of the tests' shared fixtures.
#include "ColourFramesMovie.h"
#include "DemoMovie.h"
#include "DeviceFontFieldMovie.h"
#include "MovieSeeds.h"

namespace fuzzseeds {

using namespace swfwriter;

namespace {

// Tags the writer has no call for: the player passes the one over and reads the other like a
// frame script, once.
constexpr uint16_t TAG_UNKNOWN = 777;
constexpr uint16_t TAG_DO_INIT_ACTION = 59;

// A filter list with each of the eight filters, sized as the player reads past them.
std::vector<uint8_t> EveryFilter() {
    std::vector<uint8_t> list = {8};
    auto add = [&](uint8_t id, std::vector<uint8_t> head, size_t nRest) {
        list.push_back(id);
        list.insert(list.end(), head.begin(), head.end());
        list.resize(list.size() + nRest, 0x11);
    };
    add(0, {}, 23);          // drop shadow
    add(1, {}, 9);           // blur
    add(2, {}, 15);          // glow
    add(3, {}, 27);          // bevel
    add(4, {2}, 2 * 5 + 19); // gradient glow of two colours
    add(5, {3, 2}, 8 + 4 * 6 + 5);  // convolution, 3 x 2
    add(6, {}, 80);          // colour matrix
    add(7, {3}, 3 * 5 + 19); // gradient bevel of three colours
    return list;
}

// s = new Sound(target), attached to the export "tone" and started: target is the code that
// pushes it, start's arguments the push operands before their count.
std::string ToneSound(const std::string& target, const std::string& startArgs) {
    return "push \"s\"\n" + target + "push 1, \"Sound\"\nnewobject\nsetvariable\npush \"tone\", 1, \"s\"\n"
           "getvariable\npush \"attachSound\"\ncallmethod\npop\npush " + startArgs +
           "\"s\"\ngetvariable\npush \"start\"\ncallmethod\npop\n";
}

}  // namespace

// Sound of every kind: characters in each codec started with and without sound info, one by
// its exported name, a button's sounds, and a stream of blocks along the timeline.
std::vector<uint8_t> SoundMovie() {
    CSwfWriter w(20, 20, 12, 8);
    std::vector<uint8_t> pcm;
    for (int i = 0; i < 800; ++i) pcm.push_back(uint8_t(i * 37));
    const uint16_t raw = w.DefineSound({3, 1, true, false}, 400, pcm);
    CBitWriter adpcm;
    adpcm.UB(2, 2);
    adpcm.SB(100, 16);
    adpcm.UB(10, 6);
    for (int i = 0; i < 300; ++i) adpcm.UB(uint32_t(i % 16), 4);
    const uint16_t coded = w.DefineSound({1, 2, true, false}, 301, adpcm.Data());
    std::vector<uint8_t> mp3 = {0, 0, 0xFF, 0xFB, 0x90, 0xC4};
    mp3.resize(2 + 2 * 417, 0);
    mp3[2 + 417] = 0xFF, mp3[3 + 417] = 0xFB, mp3[4 + 417] = 0x90, mp3[5 + 417] = 0xC4;
    const uint16_t layer3 = w.DefineSound({2, 3, true, false}, 2304, mp3);
    w.ExportAssets(coded, "coded");
    CSoundInfoW shaped;
    shaped.hasIn = shaped.hasOut = true;
    shaped.in = 10;
    shaped.out = 800;
    shaped.loops = 2;
    shaped.envelope = {{0, 0, 32768}, {500, 32768, 0}};
    CBitWriter button;
    button.U16(1);
    button.U16(raw);
    button.Bytes({0});
    button.U16(0);
    button.U16(coded);
    button.Bytes({0x10});
    button.U16(0);
    w.Tag(17, button.Data());
    w.SoundStreamHead({3, 1, true, false}, 919);
    w.StartSound(raw, shaped);
    w.StartSound(layer3);
    w.StartSound2("coded");
    for (int f = 0; f < 4; ++f) {
        w.SoundStreamBlock(std::vector<uint8_t>(2 * 919, uint8_t(f * 40)));
        if (f == 2) {
            CSoundInfoW stop;
            stop.syncStop = true;
            w.StartSound(raw, stop);
        }
        w.ShowFrame();
    }
    return w.Finish();
}

// Sound in clips: a stream in a sprite that paces the frames while the main timeline stops, a
// clip inside it, Sound objects for a clip, a path and the movie, and a button clip whose hand
// the script turns off.
std::vector<uint8_t> ClipSoundMovie() {
    CSwfWriter w(20, 20, 12, 8);
    w.ExportAssets(w.DefineSound({3, 1, true, false}, 400, std::vector<uint8_t>(800, 0x40)), "tone");
    CShapeBuilder square;
    square.Rect(0, 0, 20 * TW, 20 * TW, square.AddFill(CFillW::SolidColor({0, 128, 0, 255})));
    CTimelineWriter inner;
    inner.Place(1, w.DefineShape(square, 1), CMatrixW());
    inner.ShowFrame();
    CTimelineWriter streaming;
    CPlaceW child;
    child.id = w.DefineSprite(inner);
    child.name = "c";
    streaming.Place(child);
    streaming.SoundStreamHead({3, 1, true, false}, 919);
    for (int f = 0; f < 3; ++f) {
        streaming.SoundStreamBlock(std::vector<uint8_t>(2 * 919, uint8_t(f * 50)));
        streaming.ShowFrame();
    }
    CPlaceW a;
    a.id = w.DefineSprite(streaming);
    a.name = "a";
    a.depth = 2;
    w.Place(a);
    w.DoAction(CActionWriter().Asm("stop\n" + ToneSound("push \"/a/c\"\n", "0, 2, ") + R"(
        push 30, 1, "a"
        getvariable
        push 1, "Sound"
        newobject
        push "setVolume"
        callmethod
        pop
        push "a"
        getvariable
        push "onPress"
        function () pressEnd
        push 0, "Mouse"
        getvariable
        push "hide"
        callmethod
        pop
      pressEnd:
        setmember
        push "a"
        getvariable
        push "useHandCursor", false
        setmember
    )"));
    w.ShowFrame();
    return w.Finish();
}

// Buttons of both versions: records for each state, a colour transform, filters and a blend
// mode on the version 2 records, which is tracked as a menu.
std::vector<uint8_t> ButtonsMovie() {
    CSwfWriter w(40, 20, 12);
    CShapeBuilder red, blue;
    red.Rect(0, 0, 10 * TW, 10 * TW, red.AddFill(CFillW::SolidColor({255, 0, 0, 255})));
    blue.Rect(0, 0, 10 * TW, 10 * TW, blue.AddFill(CFillW::SolidColor({0, 0, 255, 255})));
    const uint16_t redId = w.DefineShape(red, 1), blueId = w.DefineShape(blue, 1);
    CCxformW tint;
    tint.mg = 0.5;
    tint.ab = 100;
    for (int version : {1, 2}) {
        const std::vector<CSwfWriter::CButtonRecordW> records = {
            {0x01, redId, 1, CMatrixW(), tint, {}, 0},
            {0x02, blueId, 2, CMatrixW::Translate(10 * TW, 0), CCxformW(), {}, 0},
            {0x04 | 0x10, blueId, 3, CMatrixW::Translate(20 * TW, 0), tint, EveryFilter(), 0},
            {0x08 | 0x20, redId, 4, CMatrixW::Translate(30 * TW, 0), CCxformW(), {}, 5},
            {0x0f | 0x30, redId, 5, CMatrixW::ScaleRotate(0.5, 0.5, 0.3, 0, 0), tint, {1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 12},
        };
        w.Place(uint16_t(version), w.DefineButton(records, version, {}, version == 2),
                CMatrixW::Translate(0, (version - 1) * 10 * TW));
    }
    w.ShowFrame();
    return w.Finish();
}

// The display list over frames: PlaceObject in all three versions (the first with a colour
// transform, the third with a class name), moves, replacements, both removes, names, a mask
// over the depths above it, sprites inside sprites with their own labels and scripts, tags a
// sprite may not hold, a second background and JPEG table (the first wins), an unknown tag,
// an init script, a script that goes back a frame, and an end tag before the movie's end.
std::vector<uint8_t> TimelineMovie() {
    CSwfWriter w(40, 30, 10);
    w.SetBackground({20, 20, 20, 255});
    CShapeBuilder s;
    s.Rect(0, 0, 6 * TW, 6 * TW, s.AddFill(CFillW::SolidColor({255, 200, 0, 255})));
    const uint16_t square = w.DefineShape(s, 2);
    CShapeBuilder m;
    m.Ellipse(20 * TW, 15 * TW, 12 * TW, 10 * TW, m.AddFill(CFillW::SolidColor({0, 255, 0, 255})));
    const uint16_t disc = w.DefineShape(m, 3);

    CTimelineWriter inner;
    inner.Place(1, square, CMatrixW());
    inner.FrameLabel("middle");
    inner.Tag(9, {1, 2, 3});                  // a background, which only the movie sets
    inner.Tag(2, {9, 0});                     // a definition, which a sprite may not hold
    inner.ShowFrame();
    inner.Move(1, CMatrixW::Translate(2 * TW, 2 * TW));
    inner.DoAction(CActionWriter().Play());
    inner.ShowFrame();
    inner.Remove(1);
    inner.ShowFrame();
    const uint16_t innerId = w.DefineSprite(inner);
    CTimelineWriter outer;
    CPlaceW named = Placement(1, innerId, CMatrixW::ScaleRotate(1.5, 1.5, 0.5, 0, 0));
    named.name = "inner";
    outer.Place(named);
    outer.ShowFrame();
    outer.DoAction(CActionWriter().Stop());
    outer.ShowFrame();
    const uint16_t outerId = w.DefineSprite(outer);

    CCxformW dim;
    dim.mr = dim.mg = 0.5;
    dim.ab = 60;
    w.PlaceObject1(1, square, CMatrixW::Translate(TW, TW), dim);
    CPlaceW mask = Placement(2, disc, CMatrixW());
    mask.clipDepth = 4;
    w.Place(mask);
    CPlaceW sprite = Placement(3, outerId, CMatrixW::Translate(10 * TW, 5 * TW));
    sprite.name = "outer";
    w.Place(sprite);
    CPlaceW classed = Placement(4, square, CMatrixW::Translate(20 * TW, 20 * TW));
    classed.className = "Square";
    w.Place(classed, 3);
    w.PlaceObject1(5, square, CMatrixW::Translate(30 * TW, 0));
    w.FrameLabel("start");
    w.JpegTables({0xff, 0xd8, 0xff, 0xd9, 0, 0});
    w.ShowFrame();

    w.SetBackground({200, 0, 0, 255});
    w.JpegTables({0xff, 0xd8, 0xff, 0xd9, 1, 1});
    w.Move(3, CMatrixW::ScaleRotate(0.5, 2, 1, 12 * TW, 6 * TW));
    CPlaceW replace = Placement(4, disc, CMatrixW::Translate(-10 * TW, 0));
    replace.move = true;
    w.Place(replace);
    w.RemoveObject1(square, 5);
    w.Tag(TAG_UNKNOWN, {1, 2, 3, 4, 5});
    std::vector<uint8_t> init = {uint8_t(outerId), 0};
    const std::vector<uint8_t> script = CActionWriter().PushString("seen").PushNumber(1).Op(0x1D).Bytes();
    init.insert(init.end(), script.begin(), script.end());
    w.Tag(TAG_DO_INIT_ACTION, init);
    w.ShowFrame();

    w.Remove(2);
    w.Remove(9);
    w.DoAction(CActionWriter().GotoFrame(1).Play());  // back: the display list is rebuilt
    w.ShowFrame();
    w.Tag(0, {});
    w.Place(6, square, CMatrixW());  // after the end: never read
    w.ShowFrame();
    return w.Finish();
}

// A sprite that places itself: nesting stops at the player's bound. Once, not twice: twice
// fills the display's whole budget of objects, which makes every run of the seed and of its
// mutants slow.
std::vector<uint8_t> SelfContainingMovie() {
    CSwfWriter w(10, 10, 10);
    CTimelineWriter t;
    t.Place(1, 1, CMatrixW::ScaleRotate(0.9, 0.9, 0.3, TW, TW));
    t.ShowFrame();
    w.Place(1, w.DefineSprite(t), CMatrixW());
    w.ShowFrame();
    return w.Finish();
}

// A movie that loads the file beside it into a clip, into level 1 and over level 0, by method
// and by each action, and unloads them again, with the file appended after it: the movie
// fuzzer hands the bytes past a movie's declared length out as the files it asks for.
std::vector<uint8_t> LoadingMovie(const std::vector<uint8_t>& file) {
    CSwfWriter w(48, 36, 12, 8);
    w.DoAction(CActionWriter().Asm(R"(
        push "holder", 1, 2, "_root"
        getvariable
        push "createEmptyMovieClip"
        callmethod
        pop
        push "part.swf", 1, "holder"
        getvariable
        push "loadMovie"
        callmethod
        pop
        geturl "part.swf" "_level1"
        push "part.swf", "_root.holder"
        geturl2 64
        push "_level1._x", 5
        setvariable
    )"));
    w.ShowFrame();
    w.DoAction(CActionWriter().Asm(R"(
        push "", "_level0.holder"
        geturl2 64
        push "_level1.v", 0, "_level1"
        getvariable
        push "getBytesTotal"
        callmethod
        setvariable
        geturl "part.swf" "_level0"
    )"));
    w.ShowFrame();
    w.DoAction(CActionWriter().Asm(R"(
        geturl "" "_level1"
        geturl "" "_level0"
    )"));
    w.ShowFrame();
    std::vector<uint8_t> bytes = w.Finish();
    bytes.insert(bytes.end(), file.begin(), file.end());
    return bytes;
}

// What the loading movie loads: a movie of another version with a shape, an export it
// attaches, a sound of its own that its frame starts and a Sound object of it attaches, and a
// script that reads across levels.
std::vector<uint8_t> LoadedPartMovie() {
    CSwfWriter w(20, 20, 30, 6);
    const uint16_t tone = w.DefineSound({3, 1, true, false}, 400, std::vector<uint8_t>(800, 0x30));
    w.ExportAssets(tone, "tone");
    w.StartSound(tone);
    CShapeBuilder s;
    s.Rect(0, 0, 8 * TW, 8 * TW, s.AddFill(CFillW::SolidColor({255, 0, 128, 255})));
    CTimelineWriter dot;
    dot.Place(1, w.DefineShape(s, 1), CMatrixW());
    dot.ShowFrame();
    w.ExportAssets(w.DefineSprite(dot), "dot");
    w.DoAction(CActionWriter().Asm(ToneSound("push \"this\"\ngetvariable\n", "0, ") + R"(
        push "dot", "d", 3, 3, "this"
        getvariable
        push "attachMovie"
        callmethod
        pop
        push "_level0.holder._target"
        getvariable
        trace
        push "_root._x", 12
        setvariable
    )"));
    w.ShowFrame();
    return w.Finish(true);
}

// Clips that answer events, in a movie of the version given (clip event flags of 16 bits up
// to SWF 5): onClipEvent blocks of every event and a key press, a button with actions on every
// condition and on a key, a symbol exported and tied to a class by an init action, and a
// script that attaches, empties, swaps, measures, masks, drags, colours and listens. The
// fuzzer moves the pointer, presses its button and keys over it.
std::vector<uint8_t> ClipEventsMovie(uint8_t nSwfVersion) {
    CSwfWriter w(48, 36, 12, nSwfVersion);
    CShapeBuilder s;
    s.Rect(0, 0, 16 * TW, 12 * TW, s.AddFill(CFillW::SolidColor({0, 128, 255, 255})));
    const uint16_t square = w.DefineShape(s, 1);
    CTimelineWriter t;
    t.Place(1, square, CMatrixW());
    t.ShowFrame();
    t.DoAction(CActionWriter().Asm("push \"frames\", 2\nsetvariable\n"));
    t.ShowFrame();
    const uint16_t sprite = w.DefineSprite(t);
    w.ExportAssets(sprite, "box");
    w.DoInitAction(sprite, CActionWriter().Asm(R"(
        function Box() boxEnd
          push "made", 1
          setvariable
        boxEnd:
        push 2, "box", 2, "Object"
        getvariable
        push "registerClass"
        callmethod
        pop
    )"));
    CPlaceW clip = Placement(1, sprite, CMatrixW::Translate(4 * TW, 4 * TW));
    clip.name = "a";
    clip.wideEvents = nSwfVersion >= 6;
    const uint32_t nAll = nSwfVersion >= 6 ? 0x3ffff : 0x1ff;
    for (uint32_t bit = 1; bit <= nAll; bit <<= 1) {
        CClipActionW a;
        a.events = bit;
        a.keyCode = bit == 0x20000 ? 'a' : 0;
        a.actions = CActionWriter().Asm("push \"hits\", \"hits\"\ngetvariable\nincrement\nsetvariable\n").Bytes();
        clip.clipActions.push_back(a);
    }
    w.Place(clip);
    std::vector<CSwfWriter::CButtonActionW> actions;
    for (uint16_t bit = 1; bit <= 0x100; bit <<= 1) actions.push_back({bit, CActionWriter().Stop().Bytes()});
    actions.push_back({uint16_t(14 << 9), CActionWriter().Play().Bytes()});
    const uint16_t button = w.DefineButton({{0x0f, square, 1, CMatrixW(), CCxformW(), {}, 0}}, 2, actions);
    w.Place(Placement(2, button, CMatrixW::Translate(24 * TW, 16 * TW)));
    w.DoAction(CActionWriter().Asm(R"(
        push 5, "b", "box", 3, "_root"
        getvariable
        push "attachMovie"
        callmethod
        push "onPress"
        function () pressEnd
          push 1, "true", 0, 0, 1, "b"
          getvariable
          push "startDrag"
          callmethod
          pop
        pressEnd:
        setmember
        push 6, "e", 2, "_root"
        getvariable
        push "createEmptyMovieClip"
        callmethod
        pop
        push 5, 1, "a"
        getvariable
        push "swapDepths"
        callmethod
        pop
        push "b"
        getvariable
        push 1, "a"
        getvariable
        push "setMask"
        callmethod
        pop
        push 0, "a"
        getvariable
        push 1, "Color"
        newobject
        storeregister 1
        push 16711680, 1, r:1, "setRGB"
        callmethod
        pop
        push "l", 0
        initobject
        setvariable
        push "l"
        getvariable
        push "onKeyDown"
        function () keyEnd
          push 0, "Key"
          getvariable
          push "getAscii"
          callmethod
          trace
        keyEnd:
        setmember
        push "l"
        getvariable
        push 1, "Key"
        getvariable
        push "addListener"
        callmethod
        pop
        push "l"
        getvariable
        push 1, "Mouse"
        getvariable
        push "addListener"
        callmethod
        pop
        push "l"
        getvariable
        push 1, "Stage"
        getvariable
        push "addListener"
        callmethod
        pop
        push "Stage.scaleMode", "noScale"
        setvariable
        push true, 10, 10, 1, "a"
        getvariable
        push "hitTest"
        callmethod
        trace
        push "_root", 1, "b"
        getvariable
        push "getBounds"
        callmethod
        pop
        push "a._rotation", 200
        setvariable
        push "a._width", 30
        setvariable
    )"));
    w.ShowFrame();
    w.Remove(1);
    w.ShowFrame();
    return w.Finish();
}

CSeeds PlayerMovieSeeds() {
    CSeeds seeds = {
        {"demo.swf", BuildDemoMovie(true)},
        {"colour_frames.swf", BuildColourFramesMovie(20, 10, 10, {0xFF0000, 0x00FF00, 0x0000FF})},
        {"colour_frames_compressed.swf", BuildColourFramesMovie(20, 10, 10, {0x808080, 0xFFFFFF}, true)},
        {"device_font_field.swf", BuildDeviceFontFieldMovie(60, 20, 12, "HHHH")},
        {"shapes.swf", ShapesMovie()},
        {"morphs.swf", MorphMovie()},
        {"lossless.swf", LosslessMovie()},
        {"jpeg_png.swf", JpegPngMovie()},
        {"static_text.swf", StaticTextMovie()},
        {"text_fields.swf", TextFieldsMovie(8)},
        {"text_fields_swf5.swf", TextFieldsMovie(5)},
        {"buttons.swf", ButtonsMovie()},
        {"sounds.swf", SoundMovie()},
        {"clip_sounds.swf", ClipSoundMovie()},
        {"timeline.swf", TimelineMovie()},
        {"self_containing.swf", SelfContainingMovie()},
        {"clip_events.swf", ClipEventsMovie(8)},
        {"clip_events_swf5.swf", ClipEventsMovie(5)},
        {"loads_movie.swf", LoadingMovie(LoadedPartMovie())},
        {"loads_picture.swf", LoadingMovie(JpegFile(12, 8))},
    };
    const CSeeds scripts = ScriptMovieSeeds();
    seeds.insert(seeds.end(), scripts.begin(), scripts.end());
    return seeds;
}

}  // namespace fuzzseeds
