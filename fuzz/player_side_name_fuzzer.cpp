// SideFileName on arbitrary bytes, as a movie's string names a file to load: what it accepts is
// a bare name that Windows reads as it stands, in its one spelling.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "player/core/SideFiles.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    std::string name;
    if (!player::SideFileName(url, name)) {
        Check(name.empty());
        return 0;
    }
    Check(!name.empty() && name.size() <= player::MAX_SIDE_FILE_NAME);
    Check(name.back() != '.' && name.back() != ' ');
    for (char c : name) {
        const unsigned char b = static_cast<unsigned char>(c);
        Check(b >= 0x20 && b != 0x7F && !std::strchr("<>:\"/\\|?*", c) && !(c >= 'A' && c <= 'Z'));
    }
    // The name is the end of what came before any query, but for the case of its letters.
    const std::string path = url.substr(0, url.find('?'));
    Check(path.size() >= name.size());
    const std::string tail = path.substr(path.size() - name.size());
    for (size_t i = 0; i < name.size(); ++i) Check(tail[i] == name[i] || (tail[i] | 0x20) == name[i]);
    // One file, one name: the name is its own.
    std::string again;
    Check(player::SideFileName(name, again) && again == name);
    return 0;
}
