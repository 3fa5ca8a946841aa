// What a fetch of a movie's bytes, or of a file beside it, decides without the platform: how
// long it may take in all, how many bytes to read next, when the body is complete, too large or
// broken off, and the path a file beside the movie is opened by and what it must resolve to.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace player {

// A total time budget against a monotonic millisecond clock. Per-request time-outs bound each
// wait but not their sum: a server that sends a byte now and then never lets one run out.
class CFetchDeadline {
public:
    CFetchDeadline(uint64_t nStartMs, uint32_t nBudgetMs) : m_nEndMs(nStartMs + nBudgetMs) {}
    bool Expired(uint64_t nNowMs) const { return nNowMs >= m_nEndMs; }
    // 0 once expired.
    uint32_t RemainingMs(uint64_t nNowMs) const;

private:
    uint64_t m_nEndMs;
};

enum class EBodyStep {
    More,      // read on
    Complete,  // the bytes wanted are in
    Failed,    // larger than allowed, or ended before the length the server declared
};

// The bytes of a body as they arrive. A prefix fetch wants at most nLimit bytes and is complete
// with them or with the end of the data, whichever comes first. A whole fetch wants the entire
// body: more than nLimit bytes fail it, and so does a body that ends short of its declared length
// (a connection broken off half-way), so that a truncated movie is never taken for the movie.
class CBodyProgress {
public:
    static constexpr size_t READ_CHUNK = 64 * 1024;

    CBodyProgress(size_t nLimit, bool bWhole) : m_nLimit(nLimit), m_bWhole(bWhole) {}

    // The length from the response's headers, when it has one.
    EBodyStep Declared(uint64_t nLength);
    // How many of the nReady bytes that are ready to read in one go: a reader asked for more
    // than is ready waits for the rest. A whole fetch reads no further than its declared length
    // (what follows is not the body), or else one byte past its limit, which is enough to tell
    // that the body is too large.
    size_t NextRead(size_t nReady) const;
    // After a read that delivered nGot bytes; 0 means the data has ended.
    EBodyStep Received(size_t nGot);
    // What the last of the two above said; More before either.
    EBodyStep Step() const { return m_eStep; }
    size_t Have() const { return m_nHave; }

private:
    size_t m_nLimit;
    bool m_bWhole;
    size_t m_nHave = 0;
    uint64_t m_nDeclared = 0;
    bool m_bDeclared = false;
    EBodyStep m_eStep = EBodyStep::More;
};

// Reads a body into bytes until it is complete or has failed. ready() waits until some bytes can
// be read at once and says how many, or 0 once the data has ended; read(p, n) reads up to n of
// them into p and returns how many it did, 0 at the end; goOn() is asked before each wait, and
// false fails the body there.
template <typename ReadyFn, typename ReadFn, typename GoOnFn>
EBodyStep ReadBody(CBodyProgress& progress, std::vector<uint8_t>& bytes, ReadyFn ready, ReadFn read, GoOnFn goOn)
{
    EBodyStep step = progress.Step();
    while (step == EBodyStep::More) {
        if (!goOn())
            return EBodyStep::Failed;
        const size_t nReady = ready();
        size_t nGot = 0;
        if (nReady > 0) {
            const size_t nOld = bytes.size();
            const size_t nAsked = progress.NextRead(nReady);
            bytes.resize(nOld + nAsked);
            nGot = std::min<size_t>(read(bytes.data() + nOld, nAsked), nAsked);
            bytes.resize(nOld + nGot);
        }
        step = progress.Received(nGot);
    }
    return step;
}

// A Content-Length value: decimal digits with optional blanks around them. False for anything
// else (a sign, a list, garbage) and for values beyond 2^63, which then declare nothing.
bool ParseContentLength(const std::string& strValue, uint64_t& nLength);

// A full path (C:\dir\ or \\server\share\dir\) in the form that Win32 hands to the file system
// as it stands (\\?\C:\dir\ or \\?\UNC\server\share\dir\), so that a name appended to it is that
// file's name and nothing else: Win32 makes no device of it and strips no trailing dot or space.
// A path already in that form, or in the device namespace (\\.\), stays as it is.
std::string LiteralPath(const std::string& strFullPath);
// Whether a file opened by strName in a folder is that folder's file of that name: the path the
// file system resolved its handle to (strFinalFile) is the folder's (strFinalFolder) with the
// name, but for the case of ASCII letters. A link that was followed ends elsewhere, and another
// name of the same file (its short 8.3 alias) ends under its long name.
bool IsFileOfFolder(const std::string& strFinalFolder, const std::string& strFinalFile, const std::string& strName);

}  // namespace player
