// The HTML fuzzer's inputs: field flags, a version, and markup of every tag, attribute form
// and entity the reader knows, nested, unclosed and wrapped; and style sheets before their
// markup.
#include "Seeds.h"

namespace fuzzseeds {

CSeeds PlayerHtmlSeeds() {
    const struct {
        const char* name;
        uint8_t flags, version;
        const char* html;
        const char* css;  // before the markup, with flag 16
    } kSeeds[] = {
        {"plain", 0, 8, "AB BA"},
        {"paragraphs", 1, 8, "<P ALIGN=\"CENTER\">A</P><P align='right'>B<BR>A</P><p>last"},
        {"fonts", 3, 8, "<font face=\"Demo, _sans\" size=\"20\" color=\"#ff0000\">A<font size='-4'>B</font></font>A"},
        {"styles", 1, 7, "<b>A<i>B<u>A B</u></i></b><a href=\"http://x\" target=_blank>link</a>"},
        {"textformat", 3, 8, "<textformat leftmargin=\"10\" rightmargin=\"5\" indent=\"-3\" leading=\"4\"><p>AB AB AB AB</p></textformat>"},
        {"entities", 0, 8, "&lt;&gt;&amp;&quot;&apos;&nbsp;&#65;&#x42;&unknown;&#xZZ;&"},
        {"unclosed", 5, 6, "<b><i><font color=\"#00ff00\">A</p></b>B<p"},
        {"wrapped", 3, 8, "AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB"},
        {"password", 9, 8, "<p>AB</p><p>BA</p>"},
        {"bytes", 0, 5, "\xC4\xD6<b>\xFC</b>"},
        {"utf8", 1, 8, "\xC3\x84<br/>\xE2\x82\xAC<li>item</li>"},
        {"lists and tab stops", 3, 8, "<li>A</li><li>B\tA</li><textformat blockindent='4' tabstops='5,20,x'>A\tB</textformat>"
                                      "<font letterspacing='3' kerning='1'>AA</font>"},
        {"style sheet", 16 | 3, 8, "<p>AB AB AB</p><h>A<span class='k'>B</span></h><no>hidden</no><x class='x'>A</x>",
         "p { text-align: justify; margin-left: 4px } .k{kerning:true;letter-spacing:2}\n"
         "/* comment */ h, .x { display: block; font-family: 'Demo', serif; font-size: 14px; font-style: italic;"
         " font-weight: bold; text-decoration: underline; text-indent: 3; color: #00FF00; margin-right: 2 }"
         " no { display: none }"},
        {"images", 3, 8, "<img src='box'>AB AB AB AB AB<img src=\"box\" align=\"right\" width=\"30\" height=\"40\" "
                         "hspace=\"0\" vspace=\"2\">AB AB AB AB<br>A<img src='none'>", nullptr},
        {"style sheet unclosed", 16, 8, "<p>A</p>", "p { color: #FF0000; "},
        {"exported", 1, 8, "<P ALIGN=\"LEFT\"><FONT FACE=\"Demo\" SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"0\" "
                           "KERNING=\"0\"><B>A</B>&lt;</FONT></P><P ALIGN=\"LEFT\"></P>"},
    };
    CSeeds seeds;
    for (const auto& s : kSeeds) {
        CSeed seed{s.name, {s.flags, s.version}};
        if (s.css) {
            for (const char* p = s.css; *p; ++p) seed.bytes.push_back(uint8_t(*p));
            seed.bytes.push_back(0);
        }
        for (const char* p = s.html; *p; ++p) seed.bytes.push_back(uint8_t(*p));
        seeds.push_back(std::move(seed));
    }
    return seeds;
}

}  // namespace fuzzseeds
