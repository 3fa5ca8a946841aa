// Text fields from scripts: properties, TextFormat, the HTML subset, variables and layout. Each
// case is a frame script on a movie whose field "tf" was made by createTextField; the lines it
// traces, or the colours the field shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ActionAssembler.h"
#include "player/core/Png.h"
#include "player_Fixtures.h"

using namespace player;
using namespace swfwriter;

namespace {

// Assembler that pushes a value: a number, or a string when quoted.
std::string Push(const std::string& v) { return "push " + v + "\n"; }

// obj.prop = value, obj a path such as "tf".
std::string Set(const std::string& obj, const std::string& prop, const std::string& value) {
    // The value is pushed exactly as given, so a string value needs its own quotes, and a value
    // may be several assembler lines, such as "\"f\"\ngetvariable", which pushes a variable's
    // contents. setmember then takes the value, the name and the object from the stack.
    return "push \"" + obj + "\"\ngetvariable\npush \"" + prop + "\"\n" + Push(value) + "setmember\n";
}

// trace(path), path such as "tf.text".
std::string Trace(const std::string& path) { return "push \"" + path + "\"\ngetvariable\ntrace\n"; }

// obj.method(args), its result left in the variable "r".
std::string Call(const std::string& obj, const std::string& method, const std::vector<std::string>& args = {}) {
    // "r" goes on the stack first so that it is still there under the call's result when
    // setvariable runs. For example, Call("tf", "getTextFormat", {"0"}) pushes "r", 0, the count
    // 1, tf and "getTextFormat", then calls and stores the result.
    std::string s = "push \"r\"\n";
    // Arguments are pushed last first, so the first argument ends up nearest the top, just under
    // the count.
    for (auto it = args.rbegin(); it != args.rend(); ++it) s += Push(*it);
    return s + "push " + std::to_string(args.size()) + ", \"" + obj + "\"\ngetvariable\npush \"" + method +
           "\"\ncallmethod\nsetvariable\n";
}

// name = new TextFormat()
std::string NewFormat(const std::string& name) {
    // newobject takes the class name and the argument count 0. The variable name pushed beneath
    // them is left for setvariable, which stores the new object under it.
    return "push \"" + name + "\", 0, \"TextFormat\"\nnewobject\nsetvariable\n";
}

// The field "tf" at (x, y), w x h pixels, on the main timeline.
std::string Create(int x, int y, int w, int h) {
    // The six createTextField arguments (name, depth 1, x, y, w, h) are pushed last first, then
    // the count and _root. The returned field is popped, so a script reaches it only by name.
    // getDepth reads back the depth 1 given here.
    return "push " + std::to_string(h) + ", " + std::to_string(w) + ", " + std::to_string(y) + ", " +
           std::to_string(x) + ", 1, \"tf\", 6, \"_root\"\ngetvariable\npush \"createTextField\"\ncallmethod\npop\n";
}

// Each string becomes the script of its own frame. Loading runs frame one, and each later frame
// needs one Advance. Traces from every frame are gathered in order into the returned string. A
// caller that passes pWriter has already added its font to it, so the scripts here are appended
// after that definition.
std::string RunScripts(const std::vector<std::string>& frames, int nVersion = 8, CSwfWriter* pWriter = nullptr) {
    // The movie is 100 x 40 at 12 frames a second. The SWF version comes from nVersion, but only
    // when the helper builds its own writer.
    CSwfWriter own(100, 40, 12, uint8_t(nVersion));
    CSwfWriter& w = pWriter ? *pWriter : own;
    for (size_t i = 0; i < frames.size(); ++i) {
        // Only the last frame gets "stop", so the movie halts there and does not loop back to run
        // frame one again.
        w.DoAction(CActionWriter().Asm(frames[i] + (i + 1 == frames.size() ? "stop\n" : "")));
        w.ShowFrame();
    }
    CPlayer p;
    std::string out;
    // The trace hook must be in place before Load, because loading already runs the first frame's
    // script.
    playertest::TraceInto(p, out);
    playertest::Load(p, w);
    // The loop starts at 1 because frame one has already run during Load.
    for (size_t i = 1; i < frames.size(); ++i) p.Advance();
    return out;
}

// A font named "Demo" of 'A' (a full em square) and ' ', 10 pixels to the em at size 10; its
// kerning pairs draw "AA" half an em closer.
uint16_t SquareFont(CSwfWriter& w) {
    // The glyphs are given in 1024 units to the em. The 'A' rectangle spans y = -1024..0, which
    // puts the square wholly above the baseline. The space has an empty shape.
    CShapeBuilder full, space;
    full.Rect(0, -1024, 1024, 0, 1);
    CSwfWriter::CFontLayoutW layout;
    layout.codes = {'A', ' '};
    // At size 10 the em is 10 pixels, so 'A' advances 10 pixels and ' ' advances 5. The layout
    // tests' coordinates, such as "A A" filling x = 12..37, come from these numbers.
    layout.advances = {1024, 512};
    // The ascent is a full em and no descent is set. A line is therefore as tall as the square: 10
    // pixels, from y = 12 to 22 in a field whose top is at 10.
    layout.ascent = 1024;
    // -512 units is 5 pixels at size 10. With kerning on, the second A of "AA" starts at 17
    // instead of 22.
    layout.kerning = {{'A', 'A', -512}};
    // Both shapes are passed in the same order as layout.codes, and the glyph count is 2. The
    // returned id is not used by this file's callers.
    return w.DefineFont({full, space}, 2, &layout);
}

// The field "tf" showing "A"s in the square font, 10 pixels high, red.
std::string SquareField(int x, int y, int w, int h) {
    // The format goes in through setNewTextFormat, so it applies only to text set afterwards.
    // Every case therefore sets its text after this helper. embedFonts makes the field draw with
    // the movie's glyphs, so a character the font lacks draws nothing.
    return Create(x, y, w, h) + NewFormat("f") + Set("f", "font", "\"Demo\"") + Set("f", "size", "10") +
           Set("f", "color", "16711680") + Call("tf", "setNewTextFormat", {"\"f\"\ngetvariable"}) +
           Set("tf", "embedFonts", "true");
}

// These are the expected pixel colours. ImagesStandBesideTheText and the caret tests compare them
// exactly, while the layout test allows some tolerance.
constexpr CColor RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255}, WHITE{255, 255, 255, 255},
                 BLACK{0, 0, 0, 255};

// tf.setTextFormat(g) with g a new TextFormat whose property is value.
std::string FormatAll(const std::string& prop, const std::string& value) {
    // A setTextFormat call with only a format covers the text already in the field, so it must
    // come after the text is set. The helper uses the variable "g" so that the field's new text
    // format, held in "f", is left alone.
    return NewFormat("g") + Set("g", prop, value) + Call("tf", "setTextFormat", {"\"g\"\ngetvariable"});
}

// A movie whose input field tf, bound to v and set up by setup, has the keyboard on its first
// frame and whose second frame traces v; loaded into p, its traces going to out.
void LoadFocusedInputField(CPlayer& p, std::string& out, const std::string& setup) {
    // Frame one has no stop, so the caller's first Advance moves to frame two, which traces v and
    // then stops. Later Advance calls stay on frame two.
    CSwfWriter w(100, 40, 12, 8);
    SquareFont(w);
    // The text set in setup comes before setFocus, so focusing selects it all. That is why the
    // first typed character in the typing cases replaces "AB".
    w.DoAction(CActionWriter().Asm(SquareField(10, 10, 60, 14) + Set("tf", "type", "\"input\"") +
                                   Set("tf", "variable", "\"v\"") + setup +
                                   "push \"tf\"\ngetvariable\npush 1, \"Selection\"\ngetvariable\npush \"setFocus\"\n"
                                   "callmethod\npop\n"));
    w.ShowFrame();
    // Because tf is bound to v, this trace shows the field's text after the caller's keys.
    w.DoAction(CActionWriter().Asm(Trace("v") + "stop\n"));
    w.ShowFrame();
    playertest::TraceInto(p, out);
    playertest::Load(p, w);
}

}  // namespace

// Each case is a single script, and its whole trace output must match. Some expectations come from
// rules rather than echoes. An unknown type "other" leaves the field "input". A wordWrap of 1
// reads back as true. An autoSize of true reads back as "left" and false as "none". Moving _x
// leaves _y at its created 20. Written-back HTML fills in the default face and size, Times New
// Roman 12.
TEST(PlayerTextField, PropertiesRoundTrip) {
    // In "paragraphs, breaks, fonts and alignment" the text is "a\rb\rc", so index 4 is 'c'. Its
    // size '+2' is taken relative to the default 12, giving 14. Its paragraph has no align
    // attribute, so it reads back "left".
    const struct {
        const char* name;
        // In the lists case the text "x\ry\rz" puts y at index 2 and z at index 4. These are the
        // indexes the getTextFormat calls read for the block indent and the letter spacing.
        std::string script;
        // In "mixed values read as null", setTextFormat(0, 1, f) colours only index 0. The
        // whole-text format then reads null, index 0 reads 255, and index 1 keeps the default
        // colour 0.
        const char* expected;
    } cases[] = {
        {"what createTextField makes", Create(0, 0, 50, 20) + Trace("tf") + Trace("tf.type") + Trace("tf.selectable") +
                                           Trace("tf.maxChars") + Trace("tf.variable") + Trace("tf.autoSize") +
                                           Trace("tf.html") + Trace("tf.border") + Trace("tf._width"),
         "_level0.tf\ndynamic\ntrue\nnull\nnull\nnone\nfalse\nfalse\n50\n"},
        {"text and length, line ends as \\r",
         Create(0, 0, 50, 20) + Set("tf", "text", "\"a\\nb\"") + Trace("tf.text") + Trace("tf.length"), "a\rb\n3\n"},
        {"flags and colours", Create(0, 0, 50, 20) + Set("tf", "border", "true") + Set("tf", "borderColor", "255") +
                                  Set("tf", "type", "\"input\"") + Set("tf", "type", "\"other\"") +
                                  Set("tf", "maxChars", "4") + Set("tf", "wordWrap", "1") + Trace("tf.border") +
                                  Trace("tf.borderColor") + Trace("tf.type") + Trace("tf.maxChars") + Trace("tf.wordWrap"),
         "true\n255\ninput\n4\ntrue\n"},
        {"autoSize takes booleans", Create(0, 0, 50, 20) + Set("tf", "autoSize", "true") + Trace("tf.autoSize") +
                                        Set("tf", "autoSize", "\"center\"") + Trace("tf.autoSize") +
                                        Set("tf", "autoSize", "false") + Trace("tf.autoSize"),
         "left\ncenter\nnone\n"},
        {"position and size", Create(10, 20, 50, 20) + Set("tf", "_x", "30") + Set("tf", "_width", "80") +
                                  Trace("tf._x") + Trace("tf._y") + Trace("tf._width") + Trace("tf._height"),
         "30\n20\n80\n20\n"},
        {"HTML as the reference writes it back",
         Create(0, 0, 50, 20) + Set("tf", "html", "true") + Set("tf", "htmlText", "\"<b>x</b>&lt;&amp;&gt;&quot;&apos;\"") +
             Trace("tf.text") + Trace("tf.htmlText"),
         "x<&>\"'\n<P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"0\" "
         "KERNING=\"0\"><B>x</B>&lt;&amp;&gt;&quot;&apos;</FONT></P>\n"},
        {"paragraphs, breaks, fonts and alignment",
         Create(0, 0, 50, 20) + Set("tf", "html", "true") +
             Set("tf", "htmlText", "\"<p align='center'>a<br>b</p><p><font face='Arial' size='+2' color='#FF0000'>c</font></p>\"") +
             Trace("tf.text") + Call("tf", "getTextFormat", {"0"}) + Trace("r.align") + Call("tf", "getTextFormat", {"4"}) +
             Trace("r.font") + Trace("r.size") + Trace("r.color") + Trace("r.align"),
         "a\rb\rc\ncenter\nArial\n14\n16711680\nleft\n"},
        {"lists, block indents, tab stops and letter spacing written back",
         Create(0, 0, 50, 20) + Set("tf", "html", "true") +
             Set("tf", "htmlText",
                 "\"<li>x</li><textformat blockindent='5' tabstops='10,20'><p>y</p></textformat>"
                 "<font letterspacing='2' kerning='1'>z</font>\"") +
             Trace("tf.text") + Trace("tf.htmlText") + Call("tf", "getTextFormat", {"0"}) + Trace("r.bullet") +
             Call("tf", "getTextFormat", {"2"}) + Trace("r.blockIndent") + Trace("r.tabStops") +
             Call("tf", "getTextFormat", {"4"}) + Trace("r.letterSpacing") + Trace("r.kerning"),
         "x\ry\rz\n"
         "<LI><FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"0\" KERNING=\"0\">x</FONT></LI>"
         "<TEXTFORMAT BLOCKINDENT=\"5\" TABSTOPS=\"10,20\"><P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"12\" "
         "COLOR=\"#000000\" LETTERSPACING=\"0\" KERNING=\"0\">y</FONT></P></TEXTFORMAT>"
         "<P ALIGN=\"LEFT\"><FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"2\" "
         "KERNING=\"1\">z</FONT></P>\n"
         "true\n5\n10,20\n2\ntrue\n"},
        {"a line break as an entity", Create(0, 0, 50, 20) + Set("tf", "html", "true") +
                                          Set("tf", "htmlText", "\"a&#10;b\"") + Trace("tf.text"),
         "a\rb\n"},
        {"HTML text in a plain field is text", Create(0, 0, 50, 20) + Set("tf", "htmlText", "\"<b>x</b>\"") +
                                                   Trace("tf.text") + Trace("tf.htmlText"),
         "<b>x</b>\n<b>x</b>\n"},
        {"a new TextFormat is all null", NewFormat("f") + Trace("f.font") + Trace("f.bold") + Trace("f.align") +
                                             Trace("f.bullet") + Trace("f.tabStops"),
         "null\nnull\nnull\nnull\nnull\n"},
        {"restrict", Create(0, 0, 50, 20) + Trace("tf.restrict") + Set("tf", "restrict", "\"a-z\"") + Trace("tf.restrict"),
         "null\na-z\n"},
        {"setTextFormat over the text, getTextFormat of all of it",
         Create(0, 0, 50, 20) + Set("tf", "text", "\"ab\"") + NewFormat("f") + Set("f", "bold", "true") +
             Call("tf", "setTextFormat", {"\"f\"\ngetvariable"}) + Call("tf", "getTextFormat") + Trace("r.bold") +
             Trace("r.font") + Trace("r.size"),
         "true\nTimes New Roman\n12\n"},
        {"mixed values read as null",
         Create(0, 0, 50, 20) + Set("tf", "text", "\"ab\"") + NewFormat("f") + Set("f", "color", "255") +
             Call("tf", "setTextFormat", {"0", "1", "\"f\"\ngetvariable"}) + Call("tf", "getTextFormat") +
             Trace("r.color") + Call("tf", "getTextFormat", {"0"}) + Trace("r.color") + Call("tf", "getTextFormat", {"1"}) +
             Trace("r.color"),
         "null\n255\n0\n"},
        {"setting text takes the new text format",
         Create(0, 0, 50, 20) + NewFormat("f") + Set("f", "italic", "true") +
             Call("tf", "setNewTextFormat", {"\"f\"\ngetvariable"}) + Set("tf", "text", "\"a\"") +
             Call("tf", "getTextFormat") + Trace("r.italic") + Call("tf", "getNewTextFormat") + Trace("r.italic"),
         "true\ntrue\n"},
        {"textColor colours all the text", Create(0, 0, 50, 20) + Set("tf", "text", "\"ab\"") +
                                               Set("tf", "textColor", "65280") + Call("tf", "getTextFormat") +
                                               Trace("r.color") + Trace("tf.textColor"),
         "65280\n65280\n"},
        {"removeTextField", Create(0, 0, 50, 20) + Call("tf", "removeTextField") + Trace("tf"), "undefined\n"},
        {"getDepth", Create(0, 0, 50, 20) + Call("tf", "getDepth") + Trace("r"), "1\n"},
    };
    // Every case runs in a fresh movie of version 8, and a failure names its case.
    for (const auto& c : cases) EXPECT_EQ(RunScripts({c.script}), c.expected) << c.name;
}

// getStyle("HEADING") finds the selector "heading", so lookups ignore case. getStyleNames lists
// the selectors in the order the CSS gave them, with the group ".big" last. font-size comes back
// as the string "20px" under the name fontSize. In the styled field, the text "ab\rc\rd" puts b at
// index 1 (red) and c at index 3 (bold, size 20). The display block on heading adds the breaks,
// and display none drops "e".
TEST(PlayerTextField, StyleSheetsStyleHtmlText) {
    // ss = new TextField.StyleSheet()
    const std::string sheet = "push \"ss\", 0, \"TextField\"\ngetvariable\npush \"StyleSheet\"\nnewmethod\nsetvariable\n";
    const std::string css =
        "\".red { color: #FF0000 } heading, .big { font-weight: bold; font-size: 20px; display: block }\\n"
        "/* hidden */ hide { display: none }\"";
    const struct {
        const char* name;
        std::string script;
        const char* expected;
    } cases[] = {
        {"parseCSS keeps each selector's properties by their script names",
         sheet + Call("ss", "parseCSS", {css}) + Trace("r") + Call("ss", "getStyle", {"\"HEADING\""}) +
             Trace("r.fontSize") + Trace("r.fontWeight") + Call("ss", "getStyleNames") + Trace("r"),
         "true\n20px\nbold\n.red,heading,.big,hide\n"},
        {"CSS that does not close is not taken", sheet + Call("ss", "parseCSS", {"\"p { color: red\""}) + Trace("r") +
                                                      Call("ss", "getStyleNames") + Trace("r.length"),
         "false\n0\n"},
        {"setStyle, getStyle and clear",
         sheet + "push \"o\", 0, \"Object\"\nnewobject\nsetvariable\n" + Set("o", "color", "\"#00FF00\"") +
             Call("ss", "setStyle", {"\"p\"", "\"o\"\ngetvariable"}) + Call("ss", "getStyle", {"\"p\""}) + Trace("r.color") +
             Call("ss", "clear") + Call("ss", "getStyle", {"\"p\""}) + Trace("r"),
         "#00FF00\nnull\n"},
        {"a styled field reads its markup with the styles and gives it back as set",
         sheet + Call("ss", "parseCSS", {css}) + Create(0, 0, 50, 20) + Set("tf", "html", "true") +
             Set("tf", "styleSheet", "\"ss\"\ngetvariable") +
             Set("tf", "htmlText", "\"<p>a<span class='red'>b</span></p><heading>c</heading>d<hide>e</hide>\"") +
             Trace("tf.text") + Trace("tf.htmlText") + Call("tf", "getTextFormat", {"1"}) + Trace("r.color") +
             Call("tf", "getTextFormat", {"3"}) + Trace("r.bold") + Trace("r.size"),
         "ab\rc\rd\n<p>a<span class='red'>b</span></p><heading>c</heading>d<hide>e</hide>\n16711680\ntrue\n20\n"},
        {"a style sheet set later restyles the markup, and taken away leaves it plain",
         sheet + Call("ss", "parseCSS", {css}) + Create(0, 0, 50, 20) + Set("tf", "html", "true") +
             Set("tf", "htmlText", "\"a<hide>e</hide>\"") + Trace("tf.text") + Set("tf", "styleSheet", "\"ss\"\ngetvariable") +
             Trace("tf.text") + Set("tf", "styleSheet", "null") + Trace("tf.text"),
         "ae\na\nae\n"},
    };
    // As in the first table, every case has its own version 8 movie.
    for (const auto& c : cases) EXPECT_EQ(RunScripts({c.script}), c.expected) << c.name;
}

// The script traces the createTextField result directly rather than popping it, so the returned
// value is what the test compares across versions.
TEST(PlayerTextField, CreateTextFieldReturnsTheFieldFromVersion8) {
    const std::string script = "push 20, 50, 0, 0, 1, \"tf\", 6, \"_root\"\ngetvariable\npush \"createTextField\"\n"
                               "callmethod\ntrace\n";
    // In the same script as version 8, version 7 gives undefined.
    EXPECT_EQ(RunScripts({script}, 8), "_level0.tf\n");
    EXPECT_EQ(RunScripts({script}, 7), "undefined\n");
}

// The first traced line is empty. Within the frame that set v, the field does not yet show v's
// value, and frame two does. The other direction is immediate: setting tf.text makes v read "xyz"
// in the same frame.
TEST(PlayerTextField, VariablesFollowTheFieldBothWays) {
    // Frame 1 binds tf to v and sets v; frame 2 sees it in the field, sets the field and
    // reads v.
    const std::string out = RunScripts({Create(0, 0, 50, 20) + Set("tf", "variable", "\"v\"") + "push \"v\", \"abc\"\nsetvariable\n" +
                                     Trace("tf.text"),
                                 Trace("tf.text") + Set("tf", "text", "\"xyz\"") + Trace("v")});
    EXPECT_EQ(out, "\nabc\nxyz\n");
}

// The writer is built here so the font is defined before RunScripts adds the frame. The height of
// 24 leaves 20 pixels for text, which is two lines. maxscroll is 5 - 2 + 1 = 4. Setting scroll to
// 9 is clamped to 4, and bottomScroll becomes 4 + 2 - 1 = 5. textHeight is 5 x 10 and textWidth is
// one square.
TEST(PlayerTextField, ScrollingMeasuresLines) {
    // Five lines of 10 pixels in a field that shows two (24 pixels with its gutters).
    CSwfWriter w(100, 40, 12, 8);
    SquareFont(w);
    const std::string out = RunScripts({SquareField(0, 0, 50, 24) + Set("tf", "multiline", "true") +
                                 Set("tf", "text", "\"A\\rA\\rA\\rA\\rA\"") + Trace("tf.maxscroll") +
                                 Trace("tf.bottomScroll") + Set("tf", "scroll", "9") + Trace("tf.scroll") +
                                 Trace("tf.bottomScroll") + Trace("tf.textHeight") + Trace("tf.textWidth")},
                                8, &w);
    EXPECT_EQ(out, "4\n2\n4\n5\n50\n10\n");
}

// The pixel positions follow from a text area of x = 12..68. Centred: (56 - 10) / 2 + 12 = 35, so
// the square is at 35..45. autoSize right keeps the right edge at 70, so the square is at 58..68.
// Letter spacing 5: the squares are at 12..22 and 27..37. Block indent 10: 22..32. Tab stop 30:
// the second A is at 42..52. Justified, width 50: "A A A" grows to fill 12..58, each space growing
// by 3, so the last square is at 48..58. A ninth of "AAAAAAAA" would end at 92, so clipping stops
// the text at 70.
TEST(PlayerTextField, LayoutShowsWhatScriptsSet) {
    // The field's text "A" (a square 10 pixels wide) in a field 60 x 14 pixels at (10, 10):
    // its first line spans y = 12..22, and left-aligned text x = 12..22.
    const struct {
        // The name is printed with each failed pixel.
        const char* name;
        std::string script;
        // Each entry is an (x, y) pixel in the 100 x 40 render and the colour expected there.
        std::vector<std::pair<std::pair<int, int>, CColor>> pixels;
    } cases[] = {
        {"left", Set("tf", "text", "\"A\""), {{{17, 17}, RED}, {{30, 17}, WHITE}}},
        {"centred by a TextFormat",
         Set("tf", "text", "\"A\"") + NewFormat("g") + Set("g", "align", "\"center\"") +
             Call("tf", "setTextFormat", {"\"g\"\ngetvariable"}),
         {{{40, 17}, RED}, {{17, 17}, WHITE}}},
        {"sized from the right", Set("tf", "autoSize", "\"right\"") + Set("tf", "text", "\"A\""),
         {{{65, 17}, RED}, {{17, 17}, WHITE}}},
        {"background and text colours",
         Set("tf", "background", "true") + Set("tf", "backgroundColor", "65280") + Set("tf", "text", "\"A\"") +
             Set("tf", "textColor", "255"),
         {{{17, 17}, BLUE}, {{40, 17}, GREEN}, {{40, 30}, WHITE}}},
        {"HTML colours", Set("tf", "html", "true") + Set("tf", "htmlText", "\"A<font color='#0000FF'>A</font>\""),
         {{{17, 17}, RED}, {{27, 17}, BLUE}}},
        {"word wrap", Set("tf", "multiline", "true") + Set("tf", "wordWrap", "true") + Set("tf", "_height", "30") +
                          Set("tf", "_width", "20") + Set("tf", "text", "\"A A\""),
         {{{17, 17}, RED}, {{17, 27}, RED}, {{27, 17}, WHITE}}},
        {"a password shows stars, which the font lacks",
         Set("tf", "password", "true") + Set("tf", "text", "\"A\""), {{{17, 17}, WHITE}}},
        {"underlined", NewFormat("g") + Set("g", "underline", "true") + Set("tf", "text", "\"A\"") +
                           Call("tf", "setTextFormat", {"\"g\"\ngetvariable"}),
         {{{17, 23}, RED}, {{17, 26}, WHITE}}},
        {"letter spacing after each character", Set("tf", "text", "\"AA\"") + FormatAll("letterSpacing", "5"),
         {{{24, 17}, WHITE}, {{35, 17}, RED}}},
        {"the font's kerning pairs with kerning on", Set("tf", "text", "\"AA\"") + FormatAll("kerning", "true"),
         {{{25, 17}, RED}, {{30, 17}, WHITE}}},
        {"no kerning without it", Set("tf", "text", "\"AA\""), {{{30, 17}, RED}}},
        {"block indent", Set("tf", "text", "\"A\"") + FormatAll("blockIndent", "10"), {{{17, 17}, WHITE}, {{29, 17}, RED}}},
        {"a tab to its stop", Set("tf", "text", "\"A\\tA\"") + FormatAll("tabStops", "30, 1\ninitarray"),
         {{{30, 17}, WHITE}, {{45, 17}, RED}}},
        {"a bullet before the indented text", Set("tf", "text", "\"A\"") + FormatAll("bullet", "true"),
         {{{18, 18}, RED}, {{23, 17}, WHITE}, {{30, 17}, RED}}},
        {"justified lines fill the width, the paragraph's last does not",
         Set("tf", "multiline", "true") + Set("tf", "wordWrap", "true") + Set("tf", "_width", "50") +
             Set("tf", "_height", "30") + Set("tf", "text", "\"A A A A\"") + FormatAll("align", "\"justify\""),
         {{{56, 17}, RED}, {{43, 17}, WHITE}, {{17, 27}, RED}, {{27, 27}, WHITE}}},
        {"cut off at the field's right edge", Set("tf", "text", "\"AAAAAAAA\""), {{{69, 17}, RED}, {{71, 17}, WHITE}}},
        {"cut off at the field's bottom edge",
         Set("tf", "multiline", "true") + Set("tf", "_height", "20") + Set("tf", "text", "\"A\\rA\""),
         {{{17, 29}, RED}, {{17, 31}, WHITE}}},
        {"scrolled text shows the lines from the scroll position",
         Set("tf", "multiline", "true") + Set("tf", "text", "\"A\\rA A\"") + Set("tf", "scroll", "2"),
         {{{17, 17}, RED}, {{30, 17}, RED}, {{17, 27}, WHITE}}},
        {"the selection of the focused field shows white on black",
         Set("tf", "text", "\"A A\"") + "push \"tf\"\ngetvariable\npush 1, \"Selection\"\ngetvariable\npush \"setFocus\"\n"
                                          "callmethod\npop\n",
         {{{17, 17}, WHITE}, {{24, 17}, BLACK}, {{30, 17}, WHITE}, {{40, 17}, WHITE}}},
    };
    // Every case gets a fresh movie on a white background, with the square font and the red field
    // at (10, 10) 60 x 14. The case's script runs after SquareField, so its text takes the red
    // format.
    for (const auto& c : cases) {
        CSwfWriter w(100, 40, 12, 8);
        w.SetBackground(playertest::Rgb(255, 255, 255));
        SquareFont(w);
        // A single frame ends in stop, so the render shows the state left by frame one's script.
        w.DoAction(CActionWriter().Asm(SquareField(10, 10, 60, 14) + c.script + "stop\n"));
        w.ShowFrame();
        CPlayer p;
        playertest::Load(p, w);
        // The render is the same size as the movie, so the pixel coordinates are movie pixels.
        const playertest::CImage img = playertest::Render(p, 100, 40);
        // Within a fifth of full scale: the underline covers most of its pixel row.
        for (const auto& [pt, color] : c.pixels) {
            const CColor got = img.Color(pt.first, pt.second);
            // The limit of 52 is just over 255 / 5, so every channel may be off by up to 51.
            EXPECT_TRUE(std::abs(got.r - color.r) < 52 && std::abs(got.g - color.g) < 52 && std::abs(got.b - color.b) < 52)
                << c.name << " at " << pt.first << "," << pt.second;
        }
    }
}

// Focus selects "AB", so the first key replaces all of it. In "the caret moves", Right collapses
// the selection to the end and Left puts the caret at 1, giving "A B". Home then B gives "BA B",
// and End then A gives "BA BA". With restrict "A", the refused B leaves the selection in place, so
// A then replaces "AB". With maxChars 3, a paste of "AB" is cut to its first character.
TEST(PlayerTextField, TypingEditsTheFocusedInputField) {
    // Frame 1 makes an input field bound to "v" with "AB" in it and gives it the keyboard;
    // the keys typed then edit it, and frame 2 traces what the variable holds.
    struct CKey {
        // This is the kind of edit: a character or one of the editing commands.
        EEditKey eKey;
        // The character for EEditKey::Char; the cases pass 0 with every other kind.
        char32_t c;
    };
    const struct {
        const char* name;
        std::string setup;
        std::vector<CKey> keys;
        // This is v as frame two traces it, ending in a newline.
        const char* expected;
    } cases[] = {
        {"typing replaces the selection", "", {{EEditKey::Char, 'B'}, {EEditKey::Char, 'A'}}, "BA\n"},
        {"the caret moves", "", {{EEditKey::Right, 0}, {EEditKey::Left, 0}, {EEditKey::Char, ' '}, {EEditKey::Home, 0},
                                  {EEditKey::Char, 'B'}, {EEditKey::End, 0}, {EEditKey::Char, 'A'}},
         "BA BA\n"},
        {"backspace and delete", "", {{EEditKey::End, 0}, {EEditKey::Backspace, 0}, {EEditKey::Home, 0},
                                       {EEditKey::Delete, 0}, {EEditKey::Delete, 0}, {EEditKey::Char, 'B'}},
         "B\n"},
        {"Enter breaks lines only in a multiline field", "",
         {{EEditKey::End, 0}, {EEditKey::Enter, 0}, {EEditKey::Char, 'A'}}, "ABA\n"},
        {"Enter in a multiline field", Set("tf", "multiline", "true"),
         {{EEditKey::End, 0}, {EEditKey::Enter, 0}, {EEditKey::Char, 'A'}}, "AB\rA\n"},
        {"maxChars", Set("tf", "maxChars", "3"), {{EEditKey::End, 0}, {EEditKey::Char, 'A'}, {EEditKey::Char, 'B'}}, "ABA\n"},
        {"a dynamic field is not typed into", Set("tf", "type", "\"dynamic\""), {{EEditKey::Char, 'B'}}, "AB\n"},
        {"restrict leaves out what it does not name", Set("tf", "restrict", "\"A\""),
         {{EEditKey::Char, 'B'}, {EEditKey::Char, 'A'}}, "A\n"},
        {"restrict set to null takes everything again", Set("tf", "restrict", "\"A\"") + Set("tf", "restrict", "null"),
         {{EEditKey::Char, 'B'}}, "B\n"},
        {"select all, copy and paste", "",
         {{EEditKey::End, 0}, {EEditKey::SelectAll, 0}, {EEditKey::Copy, 0}, {EEditKey::End, 0}, {EEditKey::Paste, 0}},
         "ABAB\n"},
        {"cut and paste twice", "", {{EEditKey::Cut, 0}, {EEditKey::Paste, 0}, {EEditKey::Paste, 0}}, "ABAB\n"},
        {"pasting keeps to maxChars", Set("tf", "maxChars", "3"),
         {{EEditKey::Copy, 0}, {EEditKey::End, 0}, {EEditKey::Paste, 0}}, "ABA\n"},
        {"a field with a style sheet is not typed into",
         "push \"tf\"\ngetvariable\npush \"styleSheet\", 0, \"TextField\"\ngetvariable\npush \"StyleSheet\"\nnewmethod\n"
         "setmember\n",
         {{EEditKey::Char, 'B'}}, "AB\n"},
        {"a password is not copied", Set("tf", "password", "true"),
         {{EEditKey::Copy, 0}, {EEditKey::End, 0}, {EEditKey::Paste, 0}}, "AB\n"},
    };
    for (const auto& c : cases) {
        CPlayer p;
        std::string out;
        // Setting "AB" comes before the case's setup, and both come before the focus is given,
        // which selects "AB".
        LoadFocusedInputField(p, out, Set("tf", "text", "\"AB\"") + c.setup);
        // The keys go to the focused field before the Advance, so frame two traces the edited
        // text.
        for (const CKey& k : c.keys) p.TypeKey(k.eKey, k.c);
        p.Advance();
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

// The first replaceSel, made before the field has the focus, leaves "AB". After setSelection(1,
// 1), "xy" goes in at index 1, giving "AxyB", and the caret ends after it at 3. Replacing the
// range 0..4 with "" empties the field.
TEST(PlayerTextField, ReplaceSelReplacesTheFocusedFieldsSelection) {
    CSwfWriter w(100, 40, 12, 8);
    SquareFont(w);
    // This calls Selection.setFocus(tf) and pops its result.
    const std::string focus = "push \"tf\"\ngetvariable\npush 1, \"Selection\"\ngetvariable\npush \"setFocus\"\ncallmethod\npop\n";
    const std::string out = RunScripts(
        {SquareField(10, 10, 60, 14) + Set("tf", "text", "\"AB\"") + Call("tf", "replaceSel", {"\"x\""}) + Trace("tf.text") +
         focus + Call("Selection", "setSelection", {"1", "1"}) + Call("tf", "replaceSel", {"\"xy\""}) + Trace("tf.text") +
         Call("Selection", "getCaretIndex") + Trace("r") + Call("Selection", "setSelection", {"0", "4"}) +
         Call("tf", "replaceSel", {"\"\""}) + Trace("tf.length")},
        8, &w);
    // The four lines are: the text before focus, the text after the insert, the caret, and the
    // final length.
    EXPECT_EQ(out, "AB\nAxyB\n3\n0\n");
}

// Unlike the ReplaceSel test's focus string, this one traces setFocus's result and leaves the
// target for the caller to push. A path string works as the target. Focusing selects "AB", so
// begin is 0 and end is 2. setFocus(null) drops the focus and traces false, and so does focusing a
// field that is no longer selectable.
TEST(PlayerTextField, SelectionReportsTheFocus) {
    CSwfWriter w(100, 40, 12, 8);
    SquareFont(w);
    const std::string focus = "push 1, \"Selection\"\ngetvariable\npush \"setFocus\"\ncallmethod\ntrace\n";
    const std::string out = RunScripts(
        {SquareField(10, 10, 60, 14) + Set("tf", "text", "\"AB\"") + Call("Selection", "getFocus") + Trace("r") +
         "push \"_root.tf\"\n" + focus + Call("Selection", "getFocus") + Trace("r") +
         Call("Selection", "getBeginIndex") + Trace("r") + Call("Selection", "getEndIndex") + Trace("r") +
         Call("Selection", "setSelection", {"1", "1"}) + Call("Selection", "getCaretIndex") + Trace("r") +
         Set("tf", "selectable", "false") + "push null\n" + focus + Call("Selection", "getFocus") + Trace("r") +
         "push \"tf\"\ngetvariable\n" + focus},
        8, &w);
    // The lines are: the focus before setFocus, the two indexes and the caret, then the results of
    // the two later setFocus calls with the null focus traced between them.
    EXPECT_EQ(out, "null\ntrue\n_level0.tf\n0\n2\n1\nfalse\nnull\nfalse\n");
}

// The same frame runs twice, once with an input field and once with a dynamic one. Only the input
// field takes the typed 'A'. So for the dynamic field, x = 17 stays white as well as the caret
// positions.
TEST(PlayerTextField, TheFocusedInputFieldShowsItsCaret) {
    // An empty input field at (10, 10): its caret stands at x = 12 on the first line, in the
    // text's red; a dynamic field shows none.
    for (const bool bInput : {true, false}) {
        CSwfWriter w(100, 40, 12, 8);
        w.SetBackground(playertest::Rgb(255, 255, 255));
        SquareFont(w);
        w.DoAction(CActionWriter().Asm(SquareField(10, 10, 60, 14) + Set("tf", "type", bInput ? "\"input\"" : "\"dynamic\"") +
                                       "push \"tf\"\ngetvariable\npush 1, \"Selection\"\ngetvariable\npush \"setFocus\"\n"
                                       "callmethod\npop\nstop\n"));
        w.ShowFrame();
        CPlayer p;
        playertest::Load(p, w);
        // The render comes straight after Load, with no Advance, so the caret is in its first,
        // shown half of the blink.
        playertest::CImage img = playertest::Render(p, 100, 40);
        EXPECT_EQ(img.Color(12, 17), bInput ? RED : WHITE) << bInput;
        // The caret is narrower than two pixels, so x = 14 is still background.
        EXPECT_EQ(img.Color(14, 17), WHITE) << bInput;
        // Typing moves the caret after the square typed.
        p.TypeKey(EEditKey::Char, 'A');
        img = playertest::Render(p, 100, 40);
        // The square fills 12..22, so the caret now stands at its right edge, x = 22.
        EXPECT_EQ(img.Color(22, 17), bInput ? RED : WHITE) << bInput;
        EXPECT_EQ(img.Color(17, 17), bInput ? RED : WHITE) << bInput;
    }
}

// A frame at 12 fps lasts 83.3 ms. Seven frames take 583 ms, past 500, so the caret is off.
// Thirteen take 1083 ms, past 1000, so it is on again. Twenty take 1667 ms, past 1500, so it is
// off. The space then moves the caret 5 pixels right, to x = 17.
TEST(PlayerTextField, TheCaretBlinksOnTheMoviesClock) {
    // Half a second on, half off, at 12 frames a second: on at first, off seven frames later
    // (583 ms), on again after six more (1083 ms); typing shows it at once.
    CPlayer p;
    std::string out;
    LoadFocusedInputField(p, out, "");
    int x = 12;
    const auto caretShown = [&p, &x] { return playertest::Render(p, 100, 40).Color(x, 17) == RED; };
    EXPECT_TRUE(caretShown());
    // A blinking caret keeps the player from counting as static, even though the movie is stopped.
    EXPECT_FALSE(p.IsStatic());
    for (int i = 0; i < 7; ++i) p.Advance();
    EXPECT_FALSE(caretShown());
    for (int i = 0; i < 6; ++i) p.Advance();
    EXPECT_TRUE(caretShown());
    for (int i = 0; i < 7; ++i) p.Advance();
    // ASSERT stops the test here, because the final check only means something if the caret was
    // off before the key.
    ASSERT_FALSE(caretShown());
    p.TypeKey(EEditKey::Char, ' ');
    x = 17;
    EXPECT_TRUE(caretShown());
}

// Key takes a press or release flag, a key code and the character typed. The focused field is
// empty, so B, A gives "BA". Backspace gives "B", Left puts the caret at 0, and B gives "BB".
TEST(PlayerTextField, KeysTheMovieReceivesTypeIntoTheFocusedField) {
    // Keys as the control hands them on (a key code and the character it types): "B", "A",
    // Backspace and Left, then "B" again, replacing nothing.
    CPlayer p;
    std::string out;
    LoadFocusedInputField(p, out, "");
    const struct {
        uint16_t nCode, nAscii;
    } keys[] = {{66, 'B'}, {65, 'A'}, {8, 8}, {37, 0}, {66, 'B'}};
    for (const auto& k : keys) {
        // Each press must be taken by the player. The releases that follow are not checked.
        EXPECT_TRUE(p.Key(true, k.nCode, k.nAscii)) << k.nCode;
        p.Key(false, k.nCode, k.nAscii);
    }
    p.Advance();
    EXPECT_EQ(out, "BB\n");
}

namespace {

// obj.event = function (a, b) { trace(label + " " + a + " " + b); }, obj a path.
std::string TraceHandler(const std::string& obj, const std::string& event, const std::string& label) {
    // Each call gets its own end label from the counter, so several handlers built into one script
    // never share a jump target. An argument the event does not pass traces as "undefined".
    static int s_nLabel = 0;
    const std::string end = "end" + std::to_string(++s_nLabel);
    // The label is pushed with a space inside its quotes, and add2 then joins label, a, " " and b
    // in turn.
    return "push \"" + obj + "\"\ngetvariable\npush \"" + event + "\"\nfunction (a, b) " + end + "\npush \"" + label +
           " \", \"a\"\ngetvariable\nadd2\npush \" \"\nadd2\npush \"b\"\ngetvariable\nadd2\ntrace\n" + end +
           ":\nsetmember\n";
}

// Selection.setFocus(target), target pushed by the assembler given.
std::string SetFocus(const std::string& pushTarget) {
    // The target goes under the count of 1, and setFocus's result is popped.
    return pushTarget + "push 1, \"Selection\"\ngetvariable\npush \"setFocus\"\ncallmethod\npop\n";
}

// A listener object "l" whose event handler traces, added to the object at path.
std::string Listener(const std::string& path, const std::string& event, const std::string& label) {
    // The listener object is always stored as "l", so a second call in the same script would
    // replace the variable. Each test here adds only one.
    return "push \"l\", 0, \"Object\"\nnewobject\nsetvariable\n" + TraceHandler("l", event, label) +
           Call(path, "addListener", {"\"l\"\ngetvariable"});
}

// The field "tf2" at (x, y), w x h pixels, on the main timeline, above tf.
std::string Create2(int x, int y, int w, int h) {
    // Depth 2 puts tf2 above tf, and y = 20 puts it below tf on the screen.
    return "push " + std::to_string(h) + ", " + std::to_string(w) + ", " + std::to_string(y) + ", " +
           std::to_string(x) + ", 2, \"tf2\", 6, \"_root\"\ngetvariable\npush \"createTextField\"\ncallmethod\npop\n";
}

}  // namespace

// Handlers are set in frame one and focus moves in frame two, so the output also shows that the
// handlers survive the frame change. onSetFocus receives the field that had the focus. onKillFocus
// receives the field taking it. The Selection listener receives the old focus and then the new
// one. Moving to null fires only tf2's kill and the listener.
TEST(PlayerTextField, FocusMovesWithItsEventsInOrder) {
    // The field losing the focus hears first, then the one taking it, then Selection's
    // listeners; a script's handlers stay on the field between frames.
    const std::string handlers = TraceHandler("tf", "onSetFocus", "tf set") + TraceHandler("tf", "onKillFocus", "tf kill") +
                                 TraceHandler("tf2", "onSetFocus", "tf2 set") +
                                 TraceHandler("tf2", "onKillFocus", "tf2 kill") + Listener("Selection", "onSetFocus", "sel");
    // Frame two focuses tf by its object, tf2 by a path string, then null, and finally traces
    // getFocus.
    const std::string out =
        RunScripts({Create(0, 0, 50, 20) + Create2(0, 20, 50, 20) + handlers,
                    SetFocus("push \"tf\"\ngetvariable\n") + SetFocus("push \"_root.tf2\"\n") + SetFocus("push null\n") +
                        Call("Selection", "getFocus") + Trace("r")});
    EXPECT_EQ(out,
              "tf set null undefined\nsel null _level0.tf\n"
              "tf kill _level0.tf2 undefined\ntf2 set _level0.tf undefined\nsel _level0.tf _level0.tf2\n"
              "tf2 kill null undefined\nsel _level0.tf2 null\nnull\n");
}

// The squares span 12..22, 22..32, 32..42 and 42..52. A press at x = 33 is in the left half of the
// third square, so it lands at index 2. x = 50 is in the right half of the fourth, so the drag
// reaches index 4. x = 5 is before the text, giving index 0 with the anchor kept at 2. With no
// focus, all three Selection indexes read -1.
TEST(PlayerTextField, APressFocusesTheFieldAndDraggingSelects) {
    // "AAAA" in squares 10 pixels wide from x = 12 in a field at (10, 10) 60 x 14; after each
    // pointer action a frame traces the selection (begin, end, caret).
    CSwfWriter w(100, 40, 12, 8);
    SquareFont(w);
    const std::string selection = Call("Selection", "getBeginIndex") + Trace("r") + Call("Selection", "getEndIndex") +
                                  Trace("r") + Call("Selection", "getCaretIndex") + Trace("r");
    // _root's onEnterFrame traces the three indexes on every Advance, after any focus events that
    // the pointer action fired.
    w.DoAction(CActionWriter().Asm(SquareField(10, 10, 60, 14) + Set("tf", "text", "\"AAAA\"") +
                                   TraceHandler("tf", "onSetFocus", "set") + TraceHandler("tf", "onKillFocus", "kill") +
                                   "push \"_root\"\ngetvariable\npush \"onEnterFrame\"\nfunction () endFrame\n" + selection +
                                   "endFrame:\nsetmember\nstop\n"));
    w.ShowFrame();
    CPlayer p;
    std::string out;
    playertest::TraceInto(p, out);
    playertest::Load(p, w);
    const struct {
        const char* name;
        // The action takes the player as its parameter, so its lambdas capture nothing.
        std::function<void(CPlayer&)> act;
        const char* expected;
    } steps[] = {
        {"a press on the third square's left half", [](CPlayer& q) { q.MouseMove(33, 17); q.MouseButton(true); },
         "set null undefined\n2\n2\n2\n"},
        {"dragged over the fourth square's right half", [](CPlayer& q) { q.MouseMove(50, 17); }, "2\n4\n4\n"},
        {"dragged back before the first", [](CPlayer& q) { q.MouseMove(5, 17); q.MouseButton(false); }, "0\n2\n0\n"},
        {"no longer selecting once released", [](CPlayer& q) { q.MouseMove(50, 17); }, "0\n2\n0\n"},
        {"a press elsewhere takes the focus away", [](CPlayer& q) { q.MouseMove(90, 35); q.MouseButton(true); },
         "kill null undefined\n-1\n-1\n-1\n"},
    };
    // out is cleared before each step, so every expected string holds only that step's traces.
    for (const auto& step : steps) {
        out.clear();
        step.act(p);
        p.Advance();
        EXPECT_EQ(out, step.expected) << step.name;
    }
}

// Events fire as they happen, with no Advance, so out is checked at once. The listener "l" is
// added to tf itself. In the scroll case the field shows one line of four. Setting the text and
// setting scroll each fire onScroller once. Neither fires onChanged, because the script made both
// changes.
TEST(PlayerTextField, OnChangedFollowsTheUserAndOnScrollerTheScroll) {
    // The field tells itself first, then its listeners. A script's change is not the user's.
    const struct {
        const char* name;
        std::string setup;
        std::vector<EEditKey> keys;
        const char* expected;
    } cases[] = {
        {"typing", "", {EEditKey::Char}, "changed _level0.tf undefined\nheard _level0.tf undefined\n"},
        {"a key that changes nothing", "", {EEditKey::Left}, ""},
        {"a script's text", Set("tf", "text", "\"A\""), {}, ""},
        {"text that can scroll, then scrolled by a script",
         Set("tf", "multiline", "true") + Set("tf", "text", "\"A\\rA\\rA\\rA\"") + Set("tf", "scroll", "2"), {},
         "scroller _level0.tf undefined\nscroller _level0.tf undefined\n"},
    };
    for (const auto& c : cases) {
        CPlayer p;
        std::string out;
        // The handlers and the listener come before the case's setup, so they hear any event the
        // setup fires.
        LoadFocusedInputField(p, out,
                              TraceHandler("tf", "onChanged", "changed") + TraceHandler("tf", "onScroller", "scroller") +
                                  Listener("tf", "onChanged", "heard") + c.setup);
        // Every key is typed with 'B', which only the Char key uses to change the text.
        for (EEditKey k : c.keys) p.TypeKey(k, 'B');
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

// A '^' switches from including to excluding, and a second '^' switches back. So "a-z^m^m" lets
// 'm' in again. A backslash makes '-', '^' or '\' literal. A reversed range such as "z-a" still
// covers 'q'. An empty string admits nothing, while a null restrict in the typing test admits
// everything.
TEST(PlayerTextField, RestrictNamesTheCharactersTypingEnters) {
    const struct {
        const char32_t* restrict;
        char32_t c;
        bool bAllowed;
    } cases[] = {
        {U"A-Z", 'Q', true},     {U"A-Z", 'q', false},    {U"^a-z", 'q', false},   {U"^a-z", 'Q', true},
        {U"a-z^m", 'm', false},  {U"a-z^m", 'n', true},   {U"a-z^m^m", 'm', true}, {U"0-9\\-", '-', true},
        {U"0-9\\-", '5', true},  {U"0-9\\-", '+', false}, {U"\\^", '^', true},     {U"", 'a', false},
        {U"z-a", 'q', true},     {U"\\\\", '\\', true},
    };
    // The failure message shows the restrict string through EncodeText, along with the character
    // tested.
    for (const auto& c : cases)
        EXPECT_EQ(Restricted(c.restrict, c.c), c.bAllowed) << EncodeText(c.restrict, true) << " " << char(c.c);
}

// Shift (code 16) is pressed once and never released, so all three Tabs go backwards. Focus moves
// in order down the screen and wraps at the end, unless tabIndex gives another order. A field with
// tabEnabled false is skipped, and so is a dynamic field, which leaves tf taking every Tab.
TEST(PlayerTextField, TabMovesBetweenInputFields) {
    // Input fields tf at y = 0 and tf2 at y = 20; each Tab (with Shift: backwards) is followed
    // by a frame that traces the focus.
    const struct {
        const char* name;
        std::string setup;
        bool bShift;
        const char* expected;
    } cases[] = {
        {"top to bottom", "", false, "_level0.tf\n_level0.tf2\n_level0.tf\n"},
        {"backwards", "", true, "_level0.tf2\n_level0.tf\n_level0.tf2\n"},
        {"by tabIndex", Set("tf", "tabIndex", "2") + Set("tf2", "tabIndex", "1"), false,
         "_level0.tf2\n_level0.tf\n_level0.tf2\n"},
        {"not where tabEnabled is false", Set("tf2", "tabEnabled", "false"), false, "_level0.tf\n_level0.tf\n_level0.tf\n"},
        {"not to a dynamic field", Set("tf2", "type", "\"dynamic\""), false, "_level0.tf\n_level0.tf\n_level0.tf\n"},
    };
    for (const auto& c : cases) {
        CSwfWriter w(100, 40, 12, 8);
        // The onEnterFrame handler traces the focus on every Advance, so each Tab produces one
        // line.
        w.DoAction(CActionWriter().Asm(Create(0, 0, 50, 20) + Create2(0, 20, 50, 20) + Set("tf", "type", "\"input\"") +
                                       Set("tf2", "type", "\"input\"") + c.setup +
                                       "push \"_root\"\ngetvariable\npush \"onEnterFrame\"\nfunction () endFrame\n" +
                                       Call("Selection", "getFocus") + Trace("r") + "endFrame:\nsetmember\nstop\n"));
        w.ShowFrame();
        CPlayer p;
        std::string out;
        playertest::TraceInto(p, out);
        playertest::Load(p, w);
        if (c.bShift) p.Key(true, 16, 0);
        for (int i = 0; i < 3; ++i) {
            // Tab is 9 both as a key code and as a character.
            p.Key(true, 9, 9);
            p.Key(false, 9, 9);
            p.Advance();
        }
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

// The sprite's 400 x 200 are in twips, 20 to the pixel. That is the "20 x 10 pixels" of the box
// clip. On the left: the box is at 12..32 and the text starts after 8 more, so A is at 40..50. On
// the right, 10 wide with hspace 2: the box is at 58..68 and the text has 44 pixels. "AAA" (30)
// fits but " AA" would reach 55, so "AA" wraps to the second line. The PNG shown 10 wide puts A at
// 30..40.
TEST(PlayerTextField, ImagesStandBesideTheText) {
    // A multiline field at (10, 10), 60 x 30, shows "<img ...>A": the exported clip "box" (a
    // blue rectangle 20 x 10 pixels) or a green PNG beside the movie; the text keeps clear of
    // the image and the room around it (8 pixels by default).
    const struct {
        const char* name;
        const char* html;
        std::vector<std::pair<std::pair<int, int>, CColor>> pixels;
    } cases[] = {
        {"a symbol on the left", "<img src='box'>A", {{{20, 15}, BLUE}, {{45, 17}, RED}, {{17, 17}, BLUE}, {{35, 17}, WHITE}}},
        {"a symbol on the right, stretched, with less room",
         "<img src='box' align='right' width='10' height='20' hspace='2'>AAA AA",
         {{{63, 25}, BLUE}, {{55, 17}, WHITE}, {{40, 17}, RED}, {{17, 27}, RED}, {{50, 27}, WHITE}}},
        {"a file beside the movie", "<img src='dot.png' width='10' height='10'>A", {{{17, 17}, GREEN}, {{35, 17}, RED}}},
        {"no file from elsewhere", "<img src='../dot.png'>A", {{{17, 17}, RED}}},
        {"a name that is neither", "<img src='none'>A", {{{17, 17}, RED}}},
    };
    for (const auto& c : cases) {
        CSwfWriter w(100, 40, 12, 8);
        w.SetBackground(playertest::Rgb(255, 255, 255));
        SquareFont(w);
        // The rectangle sprite is exported as "box", which is how an img src finds it.
        w.ExportAssets(playertest::DefineRectSprite(w, 0, 0, 400, 200, playertest::Rgb(0, 0, 255)), "box");
        w.DoAction(CActionWriter().Asm(SquareField(10, 10, 60, 30) + Set("tf", "multiline", "true") +
                                       Set("tf", "wordWrap", "true") + Set("tf", "html", "true") +
                                       Set("tf", "htmlText", "\"" + std::string(c.html) + "\"") + "stop\n"));
        w.ShowFrame();
        CPlayer p;
        // The file source answers only the name "dot.png", filling out with a 4 x 4 PNG of one
        // repeated value. For any other name it returns false.
        p.SetFileSource([](const std::string& name, size_t, std::vector<uint8_t>& out) {
            const std::vector<uint32_t> green(16, 0xFF00FF00u);
            return name == "dot.png" && EncodePng(green.data(), 4, 4, 4, out);
        });
        playertest::Load(p, w);
        const playertest::CImage img = playertest::Render(p, 100, 40);
        for (const auto& [pt, color] : c.pixels)
            EXPECT_EQ(img.Color(pt.first, pt.second), color) << c.name << " at " << pt.first << "," << pt.second;
    }
}

// The visible line is 56 pixels, from 12 to 68. Eight squares make 80, so hscroll is 80 - 56 = 24
// pixels, while three squares (30) need none. One line fits in the height of 14, so the caret on
// line two sets scroll to 2.
TEST(PlayerTextField, TypingScrollsTheFieldToTheCaret) {
    // The focused input field at (10, 10), 60 x 14, shows one line 56 pixels wide.
    const struct {
        const char* name;
        std::string setup;
        // The characters are typed into an empty field, since setup here never sets text.
        std::vector<char32_t> typed;  // '\r' for Enter
        const char* expected;         // its hscroll and scroll after
    } cases[] = {
        {"past the right edge of one line", "", {'A', 'A', 'A', 'A', 'A', 'A', 'A', 'A'}, "24\n1\n"},
        {"what fits does not scroll", "", {'A', 'A', 'A'}, "0\n1\n"},
        {"to a new line", Set("tf", "multiline", "true"), {'A', '\r', 'A'}, "0\n2\n"},
    };
    for (const auto& c : cases) {
        CSwfWriter w(100, 40, 12, 8);
        SquareFont(w);
        w.DoAction(CActionWriter().Asm(SquareField(10, 10, 60, 14) + Set("tf", "type", "\"input\"") + c.setup +
                                       "push \"tf\"\ngetvariable\npush 1, \"Selection\"\ngetvariable\npush \"setFocus\"\n"
                                       "callmethod\npop\n"));
        w.ShowFrame();
        // Frame two reads both scroll values after the keys typed between the two frames.
        w.DoAction(CActionWriter().Asm(Trace("tf.hscroll") + Trace("tf.scroll") + "stop\n"));
        w.ShowFrame();
        CPlayer p;
        std::string out;
        playertest::TraceInto(p, out);
        playertest::Load(p, w);
        // '\r' becomes the Enter key; every other character is typed as a Char.
        for (char32_t ch : c.typed) p.TypeKey(ch == '\r' ? EEditKey::Enter : EEditKey::Char, ch);
        p.Advance();
        EXPECT_EQ(out, c.expected) << c.name;
    }
}
