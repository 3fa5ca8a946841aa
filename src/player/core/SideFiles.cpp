#include "player/core/SideFiles.h"

#include <cstring>

namespace player {

namespace {

// What may stand in a Windows file name: no control character, none of the characters that
// separate paths and streams or that the shell expands, and no DEL either.
bool IsNameByte(unsigned char c) { return c >= 0x20 && c != 0x7F && !std::strchr("<>:\"/\\|?*", c); }

// Win32 opens these as devices, not as files, in every folder and whatever extension follows:
// the part before the first dot, less trailing spaces, decides ("nul .txt" is NUL).
bool IsDeviceName(const std::string& lower) {
    std::string stem = lower.substr(0, lower.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$", "clock$"})
        if (stem == device) return true;
    if (stem.compare(0, 3, "com") != 0 && stem.compare(0, 3, "lpt") != 0) return false;
    // Ports 0 to 9, and the superscript digits one to three, which Windows takes for ports as
    // well: in UTF-8, as newer movies spell them, and in the Western code page.
    const std::string port = stem.substr(3);
    if (port.size() == 1 && port[0] >= '0' && port[0] <= '9') return true;
    for (const char* superscript : {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3", "\xB9", "\xB2", "\xB3"})
        if (port == superscript) return true;
    return false;
}

}  // namespace

bool SideFileName(const std::string& url, std::string& name) {
    name.clear();
    const std::string path = url.substr(0, url.find('?'));
    size_t nAt = 0;
    while (path.compare(nAt, 2, "./") == 0 || path.compare(nAt, 2, ".\\") == 0) nAt += 2;
    std::string bare = path.substr(nAt);
    // Windows strips trailing dots and spaces, so that such a name would open another file;
    // "." and ".." end so too.
    if (bare.empty() || bare.size() > MAX_SIDE_FILE_NAME || bare.back() == '.' || bare.back() == ' ') return false;
    for (char& c : bare) {
        if (!IsNameByte(static_cast<unsigned char>(c))) return false;
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    if (IsDeviceName(bare)) return false;
    name = std::move(bare);
    return true;
}

}  // namespace player
