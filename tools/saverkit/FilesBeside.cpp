#include "FilesBeside.h"

#ifdef _WIN32

#include "player/win/MovieSource.h"

std::vector<uint8_t> ReadFileBeside(const std::string& folder, const std::string& name, size_t nMaxBytes) {
    return player::ReadSideFile(folder, name, nMaxBytes);
}

#else

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

bool SameIgnoringAsciiCase(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return !a[i] && i == b.size();
}

// The entry of folder that is name but for the case of its letters; empty when there is none,
// or more than one, which no Windows folder could hold.
std::string EntryIgnoringCase(const std::string& folder, const std::string& name) {
    DIR* pDir = opendir(folder.empty() ? "." : folder.c_str());
    if (!pDir) return std::string();
    std::string found;
    int nFound = 0;
    while (const dirent* pEntry = readdir(pDir))
        if (SameIgnoringAsciiCase(pEntry->d_name, name)) {
            found = pEntry->d_name;
            ++nFound;
        }
    closedir(pDir);
    return nFound == 1 ? found : std::string();
}

}  // namespace

std::vector<uint8_t> ReadFileBeside(const std::string& folder, const std::string& name, size_t nMaxBytes) {
    std::vector<uint8_t> bytes;
    // A link is not followed but refused (O_NOFOLLOW), and a pipe is not waited on until a
    // writer comes (O_NONBLOCK): it is refused below as everything else that is no plain file.
    const int nFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open((folder + name).c_str(), nFlags);
    if (fd < 0 && errno == ENOENT) {
        const std::string entry = EntryIgnoringCase(folder, name);
        if (!entry.empty()) fd = open((folder + entry).c_str(), nFlags);
    }
    if (fd < 0) return bytes;
    struct stat st;
    bool bOk = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= nMaxBytes;
    // Up to one byte past the limit, which tells a file that has grown since.
    while (bOk && bytes.size() <= nMaxBytes) {
        const size_t nHave = bytes.size();
        bytes.resize(nHave + std::min<size_t>(64 * 1024, nMaxBytes + 1 - nHave));
        const ssize_t nGot = read(fd, bytes.data() + nHave, bytes.size() - nHave);
        bytes.resize(nHave + size_t(nGot > 0 ? nGot : 0));
        if (nGot == 0) break;
        if (nGot < 0 && errno != EINTR) bOk = false;
    }
    close(fd);
    if (!bOk || bytes.size() > nMaxBytes) bytes.clear();
    return bytes;
}

#endif
