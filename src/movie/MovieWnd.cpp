#include "movie/MovieWnd.h"

#include "app/SaverApp.h"
#include "content/DataDirectory.h"
#include "content/SettingsFileWin.h"
#include "content/SwfHeader.h"
#include "framework/ControlContainer.h"
#include "framework/File.h"
#include "framework/Gdi.h"
#include "framework/InternetSession.h"
#include "movie/ControlRect.h"
#include "movie/MissingNotice.h"
#include "movie/MovieStartup.h"
#include "player/win/ControlPlayback.h"
#include "player/win/PlayerControl.h"
#include "player/win/UrlFetch.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The runtime's generator is process-wide and never seeded: every run shows the same places.
CRuntimeRandom g_noticeRandom;

bool InPreview()
{
    return SaverApp().m_nPreviewWidth != 0;
}

void ReadLocalHead(const std::string& strPath, std::uint8_t (&buffer)[SWF_PROBE_BYTES])
{
    CFile file;
    if (!file.Open(strPath.c_str(), CFile::modeRead | CFile::shareDenyWrite))
        return;
    UINT total = 0;
    // A read may deliver less than asked before the end of the file.
    while (total < SWF_PROBE_BYTES) {
        const UINT got = file.Read(buffer + total, static_cast<UINT>(SWF_PROBE_BYTES - total));
        if (got == 0)
            break;
        total += got;
    }
    file.Close();
}

}  // namespace

CMovieWnd::CMovieWnd() = default;

CMovieWnd::~CMovieWnd()
{
    const CSaverApp& app = SaverApp();
    if (app.m_nPreviewWidth == 0 && app.m_bMouseEndsSaver)
        ::ShowCursor(TRUE);
}

void CMovieWnd::OnPaint()
{
    {
        CPaintDC dc(m_hWnd);
        RECT rc;
        GetClientRect(&rc);
        dc.FillSolidRect(rc, RGB(0, 0, 0));
    }
    // Only the first paint starts the start-up. A paint while a URL movie's first bytes are
    // awaited comes here too, and only fills the window black.
    if (m_bFirstPaint) {
        // The black screen comes before the start-up's work. Wine puts what a window has
        // painted on the screen only when its thread next waits: a wait that ends at once
        // hands the black over now. Windows shows it anyway.
        ::MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, 0);
        StartUp();
    }
}

void CMovieWnd::StartNotice(UINT nIDEvent)
{
    ShowMissingNotice(nIDEvent);
    SetTimer(nIDEvent, NOTICE_PERIOD_MS);
}

void CMovieWnd::StartUp()
{
    m_bFirstPaint = FALSE;
    CSaverApp& app = SaverApp();

    const std::string strDataDir = app.GetDataDirectory();
    CFile file;
    if (!OpenSettingsFile(strDataDir, file)) {
        StartNotice(NOTICE_SETTINGS_MISSING);
        return;
    }
    m_movie = ReadMovieHeader(file);
    app.m_strMovie = FieldText(m_movie.szMovie);
    app.m_bMouseEndsSaver = m_movie.bMouseEndsSaver;
    app.m_nKeyMode = m_movie.nKeyMode;
    app.m_strKeys = FieldText(m_movie.szKeys);
    file.Close();

    std::uint8_t header[SWF_PROBE_BYTES];
    std::memset(header, 0, sizeof header);
    if (app.m_strMovie.empty()) {
        app.m_strMovie = strDataDir + DEFAULT_MOVIE_FILE;
        ReadLocalHead(app.m_strMovie, header);
    } else if (StartUrlHead(app.m_strMovie)) {
        return;
    }
    StartMovie(header);
}

// Waiting here for the bytes, even with a deadline, would leave every message of the window
// unhandled meanwhile: a key pressed over the black screen would end the saver only when the
// server had answered or the deadline had passed. The start-up therefore returns to the message
// loop and goes on in FinishUrlHead. Any failure after the session is set up (a dead, silent,
// refusing or slow server, an unknown host, a read that fails half-way) leaves the bytes zero,
// and so leads to the notice; a session that cannot be set up at all throws out of the paint.
bool CMovieWnd::StartUrlHead(const std::string& strUrl)
{
    CUrlParts parts;
    const BOOL bSplit = AfxParseURL(strUrl.c_str(), parts);
    if (!ShouldFetchMovieUrl(bSplit != FALSE, parts.nScheme == INTERNET_SCHEME_FILE, parts.strObject))
        return false;
    m_pHeadFetch = std::make_unique<player::CUrlFetch>(
        INTERNET_AGENT, player::UrlFetchRequest{strUrl, INTERNET_FLAG_TRANSFER_ASCII, SWF_PROBE_BYTES, false,
                                                URL_HEAD_DEADLINE_MS});
    // The fetch's own message may never come in time: a WinInet call on its worker can block
    // past every time-out (Wine does not honour them all). The timer ends the wait at the
    // deadline whatever the worker does, and so well inside the password's grace period: the
    // start-up never goes on under the password dialog's own message loop.
    SetTimer(URL_HEAD_TIMER, m_pHeadFetch->RemainingMs());
    m_pHeadFetch->NotifyWindow(m_hWnd, WM_HEAD_FETCHED);
    return true;
}

LRESULT CMovieWnd::OnHeadFetched(UINT, WPARAM, LPARAM)
{
    FinishUrlHead();
    return 0;
}

void CMovieWnd::FinishUrlHead()
{
    // The message and the timer both end the wait: the second of them finds nothing to do.
    if (!m_pHeadFetch)
        return;
    KillTimer(URL_HEAD_TIMER);
    std::uint8_t header[SWF_PROBE_BYTES];
    std::memset(header, 0, sizeof header);
    {
        // Let go before the rest of the start-up, which may throw: a fetch still pending at the
        // deadline is abandoned, and nothing is left that could start the rest a second time.
        const std::unique_ptr<player::CUrlFetch> pFetch = std::move(m_pHeadFetch);
        if (pFetch->State() == player::EFetchState::Complete) {
            const std::vector<std::uint8_t> bytes = pFetch->TakeBytes();
            if (!bytes.empty())
                std::memcpy(header, bytes.data(), std::min(bytes.size(), sizeof header));
        }
    }
    StartMovie(header);
}

void CMovieWnd::StartMovie(std::uint8_t (&header)[SWF_PROBE_BYTES])
{
    CSaverApp& app = SaverApp();
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    if (ProbeSwfHeader(header, nWidth, nHeight) == 0) {
        StartNotice(NOTICE_MOVIE_MISSING);
        return;
    }

    RECT rcClient;
    GetClientRect(&rcClient);
    const ControlRect cr = ComputeControlRect(rcClient.right, rcClient.bottom, m_movie.nSizePercent,
                                              m_movie.nScaleMode, nWidth, nHeight);
    const RECT rcControl{cr.left, cr.top, cr.right, cr.bottom};

    // A Flash build that refuses to play today is never asked: our player stands in, exactly as
    // where no Flash Player is installed.
    // Only the saver running full-screen is heard; its preview stays silent.
    AllowPlayerSound(!InPreview());
    CreateMovieControl(rcControl, !CShockwaveFlash::InstalledBuildRefuses());

    if (!InPreview()) {
        if (app.m_bMouseEndsSaver) {
            ::ShowCursor(FALSE);
        } else {
            RECT rcWork;
            if (::SystemParametersInfoA(SPI_GETWORKAREA, 0, &rcWork, 0)) {
                const ScreenPoint pt = CursorHomePoint(rcWork.left, rcWork.top, rcWork.right, rcWork.bottom);
                ::SetCursorPos(pt.x, pt.y);
            }
        }
    }

    HandOverMovie();
    if (m_wndFlash.m_pCtrlSite && !m_wndFlash.IsOurPlayer()) {
        m_dwHandedOver = ::GetTickCount();
        SetTimer(FLASH_CHECK_TIMER, HOSTED_CHECK_MS);
    }
}

void CMovieWnd::CreateMovieControl(const RECT& rc, BOOL bSystemServer)
{
    // Our player fetches a URL's movie itself, and names itself to the server as the saver does.
    SetPlayerAgent(INTERNET_AGENT);
    m_wndFlash.CreateControl(FLASH_CONTROL_CLSID, "", FLASH_CONTROL_STYLE, rc, this, FLASH_CONTROL_ID,
                             &CreatePlayerControl, bSystemServer);
    m_wndFlash.SubclassWindow(m_wndFlash.Detach());
}

void CMovieWnd::HandOverMovie()
{
    m_wndFlash.SetMovieLocation(SaverApp().m_strMovie.c_str());
    m_wndFlash.SetScalingMode(FLASH_SCALING_MODE);
    m_wndFlash.SetLoopFlag(m_movie.bLoop);

    if (!InPreview()) {
        // Without a control this takes the focus from every window, as the hosting focus on
        // an empty wrapper does; the saver window still gets keys as the active window.
        if (m_wndFlash.m_pCtrlSite)
            m_wndFlash.m_pCtrlSite->SetFocus();
        else
            m_wndFlash.SetFocus();
    }
}

void CMovieWnd::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == FLASH_CHECK_TIMER)
        CheckHostedControl();
    else if (nIDEvent == URL_HEAD_TIMER)
        FinishUrlHead();
    else
        ShowMissingNotice(nIDEvent);
}

void CMovieWnd::CheckHostedControl()
{
    if (!m_wndFlash.m_pCtrlSite || m_wndFlash.IsOurPlayer()) {
        KillTimer(FLASH_CHECK_TIMER);
        return;
    }
    // A location is from the network exactly where our player would fetch it over the network.
    const MovieOrigin origin =
        player::IsInternetLocation(SaverApp().m_strMovie) ? MovieOrigin::Network : MovieOrigin::Path;
    const HostedVerdict verdict =
        JudgeHostedControl(m_wndFlash.LoadReport(), ::GetTickCount() - m_dwHandedOver, origin);
    if (verdict == HostedVerdict::LookAgain)
        return;
    KillTimer(FLASH_CHECK_TIMER);
    if (verdict == HostedVerdict::Keep)
        return;
    const RECT rc = m_wndFlash.m_pCtrlSite->m_rect;
    m_wndFlash.DestroyWindow();
    CreateMovieControl(rc, FALSE);
    HandOverMovie();
}

void CMovieWnd::ShowMissingNotice(UINT_PTR nIDEvent)
{
    CClientDC dc(m_hWnd);
    if (!dc.m_hDC)
        return;
    const NoticeLines lines = NoticeText(static_cast<unsigned>(nIDEvent), SaverApp().m_strMovie);
    const COLORREF crOld = dc.SetTextColor(RGB(255, 255, 255));

    RECT rcText;
    ::SetRectEmpty(&rcText);
    rcText.right = dc.GetTextExtent(lines.strFirst.c_str(), static_cast<int>(lines.strFirst.size())).cx;
    const LONG cxSecond = dc.GetTextExtent(lines.strSecond.c_str(), static_cast<int>(lines.strSecond.size())).cx;
    if (cxSecond > rcText.right)
        rcText.right = cxSecond;
    const std::string strText = JoinNoticeLines(lines);
    rcText.bottom = dc.DrawText(strText.c_str(), static_cast<int>(strText.size()), &rcText, NOTICE_MEASURE_FORMAT);

    RECT rcClient;
    GetClientRect(&rcClient);
    const NoticeOffset off = PlaceNotice(g_noticeRandom, rcClient.right, rcClient.bottom, rcText.right, rcText.bottom);
    ::OffsetRect(&rcText, off.dx, off.dy);

    dc.FillSolidRect(rcClient, RGB(0, 0, 0));
    dc.DrawText(strText.c_str(), static_cast<int>(strText.size()), &rcText, NOTICE_DRAW_FORMAT);
    dc.SetTextColor(crOld);
}

BOOL CMovieWnd::DestroyWindow()
{
    if (!m_wndFlash.m_hWnd || !::IsWindow(m_wndFlash.m_hWnd))
        KillTimer(NOTICE_MOVIE_MISSING);
    return CSaverWnd::DestroyWindow();
}
