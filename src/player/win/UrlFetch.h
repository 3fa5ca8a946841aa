// A URL read on a worker thread, so that no wait on the network holds the thread that asked:
// that thread is told by a posted message when the fetch has ended, and goes on handling its
// messages meanwhile.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace player {

struct UrlFetchRequest {
    std::string strUrl;
    DWORD dwFlags;         // the transfer type for InternetOpenUrl (INTERNET_FLAG_TRANSFER_...)
    size_t nLimit;         // bytes wanted at most (see CBodyProgress)
    bool bWhole;           // the whole body, or only its first nLimit bytes
    uint32_t nDeadlineMs;  // for everything from the start on: resolution, connection, every read
};

enum class EFetchState {
    Pending,
    Complete,  // the bytes are in
    Failed,    // not to be had: unreachable, refused, broken off, too large, or past the deadline
};

class CUrlFetch {
public:
    // Sets up the internet session on the calling thread, so that a session WinInet cannot set
    // up throws CInternetException here; opening and reading happen on the worker.
    CUrlFetch(const char* pstrAgent, const UrlFetchRequest& request);
    // Abandons a fetch still pending. Nothing waits for the worker: wherever it is blocked, it
    // goes on alone, touches only what it shares with no one but this object's remains, and
    // frees it when it ends; a process that exits meanwhile simply ends it.
    ~CUrlFetch();
    CUrlFetch(const CUrlFetch&) = delete;
    CUrlFetch& operator=(const CUrlFetch&) = delete;

    EFetchState State() const;
    // How long until the fetch's deadline; 0 once it has passed. A fetch still pending then
    // stays so until abandoned: whoever waits for it stops waiting here.
    uint32_t RemainingMs() const;
    // Posts message to hWnd once the fetch has ended, at once when it already has; a null
    // hWnd stops that. The message carries nothing: its handler asks State.
    void NotifyWindow(HWND hWnd, UINT message);
    // The bytes of a complete fetch, handed over once.
    std::vector<uint8_t> TakeBytes();

    struct CShared;

private:
    std::shared_ptr<CShared> m_pShared;
};

}  // namespace player
