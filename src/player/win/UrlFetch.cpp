#include "player/win/UrlFetch.h"

#include "framework/InternetSession.h"
#include "player/win/FetchRules.h"

#include <mutex>

namespace player {

// What the owner and the worker both reach; whichever lets go last frees it.
struct CUrlFetch::CShared {
    explicit CShared(const CFetchDeadline& deadlineIn) : deadline(deadlineIn) {}

    // Called once, by the worker or by a start that failed.
    void End(bool bComplete, std::vector<uint8_t> bytesIn)
    {
        std::lock_guard<std::mutex> lock(mutex);
        eState = bComplete ? EFetchState::Complete : EFetchState::Failed;
        bytes = std::move(bytesIn);
        if (hWndNotify)
            ::PostMessageA(hWndNotify, nNotifyMessage, 0, 0);
    }

    const CFetchDeadline deadline;
    mutable std::mutex mutex;
    EFetchState eState = EFetchState::Pending;
    std::vector<uint8_t> bytes;
    HWND hWndNotify = nullptr;
    UINT nNotifyMessage = 0;
    bool bAbandoned = false;
};

namespace {

uint64_t NowMs()
{
    return ::GetTickCount64();
}

// What the worker takes with it; the session is the worker's alone from the start on.
struct CWorkerStart {
    std::shared_ptr<CUrlFetch::CShared> pShared;
    std::unique_ptr<CInternetSession> pSession;
    UrlFetchRequest request;
};

bool Abandoned(const CUrlFetch::CShared& shared)
{
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.bAbandoned;
}

// Opens the URL and reads what the request wants; false when the bytes cannot be had by the
// deadline or nobody wants them any more. Each WinInet call here may block up to the session's
// time-outs, and Wine does not honour all of them: the owner never relies on this returning in
// time.
bool ReadWanted(const CWorkerStart& start, std::vector<uint8_t>& bytes)
{
    try {
        std::unique_ptr<CInternetFile> pFile(
            start.pSession->OpenURL(start.request.strUrl.c_str(), 1, start.request.dwFlags));
        CBodyProgress progress(start.request.nLimit, start.request.bWhole);
        std::string strLength;
        uint64_t nLength = 0;
        if (pFile->QueryContentLength(strLength) && ParseContentLength(strLength, nLength))
            progress.Declared(nLength);
        // Reading no more than is ready keeps each read short, so that the deadline is looked
        // at again between the bytes of a server that trickles them.
        const EBodyStep step = ReadBody(
            progress, bytes, [&] { return pFile->QueryDataAvailable(); },
            [&](uint8_t* p, size_t n) { return pFile->Read(p, static_cast<UINT>(n)); },
            [&] { return !start.pShared->deadline.Expired(NowMs()) && !Abandoned(*start.pShared); });
        return step == EBodyStep::Complete && !start.pShared->deadline.Expired(NowMs());
    } catch (const CInternetException&) {
        return false;
    }
}

DWORD WINAPI FetchWorker(LPVOID pParam)
{
    std::unique_ptr<CWorkerStart> pStart(static_cast<CWorkerStart*>(pParam));
    std::vector<uint8_t> bytes;
    const bool bComplete = ReadWanted(*pStart, bytes);
    pStart->pSession.reset();
    pStart->pShared->End(bComplete, std::move(bytes));
    return 0;
}

}  // namespace

CUrlFetch::CUrlFetch(const char* pstrAgent, const UrlFetchRequest& request)
    : m_pShared(std::make_shared<CShared>(CFetchDeadline(NowMs(), request.nDeadlineMs)))
{
    std::unique_ptr<CWorkerStart> pStart(
        new CWorkerStart{m_pShared, std::make_unique<CInternetSession>(pstrAgent), request});
    HANDLE hThread = ::CreateThread(nullptr, 0, &FetchWorker, pStart.get(), 0, nullptr);
    if (!hThread) {
        m_pShared->End(false, {});
        return;
    }
    pStart.release();  // the worker's now
    ::CloseHandle(hThread);
}

CUrlFetch::~CUrlFetch()
{
    std::lock_guard<std::mutex> lock(m_pShared->mutex);
    m_pShared->bAbandoned = true;
    m_pShared->hWndNotify = nullptr;
}

uint32_t CUrlFetch::RemainingMs() const
{
    return m_pShared->deadline.RemainingMs(NowMs());
}

EFetchState CUrlFetch::State() const
{
    std::lock_guard<std::mutex> lock(m_pShared->mutex);
    return m_pShared->eState;
}

void CUrlFetch::NotifyWindow(HWND hWnd, UINT message)
{
    std::lock_guard<std::mutex> lock(m_pShared->mutex);
    m_pShared->hWndNotify = hWnd;
    m_pShared->nNotifyMessage = message;
    if (hWnd && m_pShared->eState != EFetchState::Pending)
        ::PostMessageA(hWnd, message, 0, 0);
}

std::vector<uint8_t> CUrlFetch::TakeBytes()
{
    std::lock_guard<std::mutex> lock(m_pShared->mutex);
    return std::move(m_pShared->bytes);
}

}  // namespace player
