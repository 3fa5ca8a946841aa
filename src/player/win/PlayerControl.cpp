#include "player/win/PlayerControl.h"

#include "framework/OleControl.h"
#include "player/core/Limits.h"
#include "player/win/AcmMp3Decoder.h"
#include "player/win/ControlPlayback.h"
#include "player/win/FlashContract.h"
#include "player/win/MovieSource.h"
#include "player/win/GdiDeviceFonts.h"
#include "player/win/UrlFetch.h"
#include "player/win/WaveOutput.h"
#include "player/win/WicJpegDecoder.h"

#include <oleauto.h>
#include <ocidl.h>

#include <memory>
#include <string>
#include <vector>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

std::string g_strAgent;

// Posted by the movie's fetch once it has ended.
constexpr UINT WM_PLAYER_FETCHED = WM_APP + 1;

player::CWicJpegDecoder g_jpegDecoder;
player::CGdiDeviceFonts g_deviceFonts;
player::CAcmMp3Decoder g_mp3Decoder;
bool g_bSoundAllowed = false;

uint64_t NowMs()
{
    static LARGE_INTEGER s_freq = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    ::QueryPerformanceCounter(&t);
    return static_cast<uint64_t>(t.QuadPart) * 1000 / static_cast<uint64_t>(s_freq.QuadPart);
}

// Whether input, or a message that another thread sent or posted, waits for this thread: a
// frame that has run long then hands the thread back, so that the key that ends the saver, or
// the preview's parent going away, is heard at once.
bool InputWaiting()
{
    return HIWORD(::GetQueueStatus(QS_INPUT | QS_SENDMESSAGE | QS_POSTMESSAGE)) != 0;
}

// The character a key types with the keys held now, for Key.getAscii; 0 for none.
uint16_t AsciiOfKey(UINT vk, LPARAM lParam)
{
    BYTE state[256];
    if (!::GetKeyboardState(state))
        return 0;
    WORD ch = 0;
    const UINT nScan = (static_cast<UINT>(lParam) >> 16) & 0xFF;
    return ::ToAscii(vk, nScan, state, &ch, 0) == 1 ? static_cast<uint16_t>(ch & 0xFF) : 0;
}

std::string BstrToAnsi(BSTR bstr)
{
    const int n = bstr ? ::WideCharToMultiByte(CP_ACP, 0, bstr, -1, nullptr, 0, nullptr, nullptr) : 0;
    if (n <= 1)
        return std::string();
    std::string s(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, bstr, -1, s.data(), n, nullptr, nullptr);
    s.resize(static_cast<size_t>(n - 1));
    return s;
}

class CPlayerControl final : public COleControl {
public:
    CPlayerControl()
        : COleControl(FLASH_CONTROL_CLSID), m_playback(&g_jpegDecoder, &g_deviceFonts, &g_mp3Decoder),
          m_bSoundAllowed(g_bSoundAllowed)
    {
        m_playback.Player().SetWorkClock(&NowMs, &InputWaiting);
    }

    LRESULT WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    ~CPlayerControl() override
    {
        // The window's procedure reaches the members below: it goes first.
        InPlaceDeactivate();
        m_output.Stop();
        if (m_hbmFrame)
            ::DeleteObject(m_hbmFrame);
    }

    HWND CreateControlWindow(HWND hWndParent, const RECT& rc) override;
    // Puts may have come before the window; their movie starts playing now, or comes when
    // its fetch has ended.
    void OnActivated() override
    {
        if (m_pFetch)
            m_pFetch->NotifyWindow(m_hWnd, WM_PLAYER_FETCHED);
        ScheduleNextFrame();
    }
    HRESULT PutProperty(DISPID dispid, const VARIANT& value, EXCEPINFO*, UINT* puArgErr) override;
    void LoadMovie(const std::string& strLocation);
    void OnFetched();
    void ShowMovie(const std::vector<uint8_t>& bytes);
    // Re-arms the frame timer for the next frame due, or kills it when none will come.
    void ScheduleNextFrame();
    // After the movie's input: redraws when it changed the picture, and times the next frame.
    void OnInput(bool bChanged);
    void Redraw();
    // The pointer over the window follows the movie's wish when it changes without the mouse
    // moving (Mouse.hide in a frame script, a button that turns its hand off).
    void RefreshCursor();
    BOOL OnSetCursor(LPARAM lParam);
    void OnPaint();
    bool EnsureFrameBuffer(int w, int h);

    player::CPlayback m_playback;
    const bool m_bSoundAllowed;
    player::CWaveOutput m_output;
    // A URL's movie on its way; the stage stays black until it has come whole.
    std::unique_ptr<player::CUrlFetch> m_pFetch;
    player::EScaleMode m_eScaleMode = player::EScaleMode::ShowAll;
    // The stage as last rendered, in a DIB section of the window's client size.
    HBITMAP m_hbmFrame = nullptr;
    uint32_t* m_pFrameBits = nullptr;
    int m_nFrameWidth = 0;
    int m_nFrameHeight = 0;
    bool m_bFrameStale = true;
    player::ECursor m_eCursorAsked = player::ECursor::Arrow;
};

LRESULT CALLBACK PlayerWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* pcs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        ::SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pcs->lpCreateParams));
    }
    auto* pControl = reinterpret_cast<CPlayerControl*>(::GetWindowLongPtrA(hWnd, GWLP_USERDATA));
    if (!pControl)
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    return pControl->WindowProc(hWnd, message, wParam, lParam);
}

bool RegisterPlayerClass(HINSTANCE hInstance)
{
    static const bool s_bRegistered = [hInstance] {
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &PlayerWndProc;
        wc.hInstance = hInstance;
        wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.lpszClassName = PLAYER_CONTROL_CLASS;
        return ::RegisterClassA(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return s_bRegistered;
}

HWND CPlayerControl::CreateControlWindow(HWND hWndParent, const RECT& rc)
{
    HINSTANCE hInstance = reinterpret_cast<HINSTANCE>(&__ImageBase);
    if (!RegisterPlayerClass(hInstance))
        return nullptr;
    return ::CreateWindowExA(0, PLAYER_CONTROL_CLASS, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rc.left, rc.top,
                             rc.right - rc.left, rc.bottom - rc.top, hWndParent, nullptr, hInstance, this);
}

HRESULT CPlayerControl::PutProperty(DISPID dispid, const VARIANT& argument, EXCEPINFO*, UINT* puArgErr)
{
    VARTYPE vt;
    switch (dispid) {
    case DISPID_FLASH_MOVIE:
        vt = VT_BSTR;
        break;
    case DISPID_FLASH_SCALE_MODE:
        vt = VT_I4;
        break;
    case DISPID_FLASH_LOOP:
        vt = VT_BOOL;
        break;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
    VARIANT value;
    ::VariantInit(&value);
    // The source is only read; the platform's declaration lacks the const.
    if (FAILED(::VariantChangeType(&value, const_cast<VARIANT*>(&argument), 0, vt))) {
        if (puArgErr)
            *puArgErr = 0;
        return DISP_E_TYPEMISMATCH;
    }
    switch (dispid) {
    case DISPID_FLASH_MOVIE:
        LoadMovie(BstrToAnsi(value.bstrVal));
        break;
    case DISPID_FLASH_SCALE_MODE:
        m_eScaleMode = player::ScaleModeOfProperty(value.lVal);
        Redraw();
        break;
    case DISPID_FLASH_LOOP:
        m_playback.SetLoop(value.boolVal != VARIANT_FALSE, NowMs());
        ScheduleNextFrame();
        break;
    }
    ::VariantClear(&value);
    return S_OK;
}

void CPlayerControl::LoadMovie(const std::string& strLocation)
{
    // A movie still on its way is not wanted any more.
    m_pFetch.reset();
    m_playback.Player().SetMovieUrl(player::MovieUrlOfLocation(strLocation));
    std::vector<uint8_t> bytes;
    if (player::IsInternetLocation(strLocation)) {
        // A server may answer slowly or never: the movie comes on a worker thread, and the
        // window goes on handling input meanwhile, so that a key ends the saver whatever the
        // server does.
        m_pFetch = player::StartMovieFetch(strLocation, g_strAgent.c_str());
        if (m_pFetch && m_hWnd)
            m_pFetch->NotifyWindow(m_hWnd, WM_PLAYER_FETCHED);
        m_playback.Player().SetFileSource(nullptr);
    } else {
        bytes = player::ReadMovieFile(strLocation);
        // loadVariables, loadMovie, loadSound and the pictures of fields read files from the
        // movie's own folder, and nowhere else.
        const std::string strFolder = strLocation.substr(0, strLocation.find_last_of("\\/") + 1);
        m_playback.Player().SetFileSource([strFolder](const std::string& strName, size_t nMaxBytes,
                                                      std::vector<uint8_t>& out) {
            out = player::ReadSideFile(strFolder, strName, nMaxBytes);
            return !out.empty();
        });
    }
    ShowMovie(bytes);
}

void CPlayerControl::OnFetched()
{
    if (!m_pFetch)
        return;  // posted for a fetch that a later movie has replaced
    const player::EFetchState eState = m_pFetch->State();
    if (eState == player::EFetchState::Pending)
        return;
    const std::vector<uint8_t> bytes =
        eState == player::EFetchState::Complete ? m_pFetch->TakeBytes() : std::vector<uint8_t>();
    m_pFetch.reset();
    ShowMovie(bytes);
}

void CPlayerControl::ShowMovie(const std::vector<uint8_t>& bytes)
{
    // A movie that cannot be had leaves the stage black, as a control without a movie shows;
    // the put itself succeeds, so that the host goes on to the next one.
    // Scripts ask for the screen's size as the reference player answers it: the primary
    // monitor's, whatever part of it the movie covers.
    m_playback.Player().SetScreenSize(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    m_playback.Load(bytes.data(), bytes.size(), NowMs());
    if (m_bSoundAllowed && !m_output.IsPlaying() && !bytes.empty())
        m_output.Start(m_playback.Player().Sound());
    Redraw();
    RefreshCursor();
    ScheduleNextFrame();
}

void CPlayerControl::OnInput(bool bChanged)
{
    if (bChanged)
        Redraw();
    RefreshCursor();
    // A handler the input brought may have given a still movie work to do.
    ScheduleNextFrame();
}

void CPlayerControl::ScheduleNextFrame()
{
    if (!m_hWnd)
        return;
    const uint32_t nDelay = m_playback.NextTickDelay(NowMs());
    if (nDelay == player::CPlayback::NO_TICK)
        ::KillTimer(m_hWnd, PLAYER_FRAME_TIMER_ID);
    else
        ::SetTimer(m_hWnd, PLAYER_FRAME_TIMER_ID, nDelay, nullptr);  // replaces the running one
}

void CPlayerControl::RefreshCursor()
{
    if (!m_hWnd || m_playback.Player().Cursor() == m_eCursorAsked)
        return;
    POINT pt;
    if (!::GetCursorPos(&pt) || ::WindowFromPoint(pt) != m_hWnd)
        return;
    // Asked as the system asks when the mouse moves, so that the wrapper in front of this
    // window applies the saver's rule first. Asked once per change: where that rule keeps its
    // own cursor (a preview, a hidden cursor), the wish stays unmet.
    m_eCursorAsked = m_playback.Player().Cursor();
    ::SendMessageA(m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

BOOL CPlayerControl::OnSetCursor(LPARAM lParam)
{
    if (LOWORD(lParam) != HTCLIENT)
        return FALSE;
    m_eCursorAsked = m_playback.Player().Cursor();
    switch (m_eCursorAsked) {
    case player::ECursor::Hand:
        ::SetCursor(::LoadCursorA(nullptr, IDC_HAND));
        break;
    case player::ECursor::None:
        // An empty cursor, as the saver sets it: the display counter stays the saver's.
        ::SetCursor(nullptr);
        break;
    case player::ECursor::Arrow:
        ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
        break;
    }
    return TRUE;
}

void CPlayerControl::Redraw()
{
    m_bFrameStale = true;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

bool CPlayerControl::EnsureFrameBuffer(int w, int h)
{
    if (m_hbmFrame && w == m_nFrameWidth && h == m_nFrameHeight)
        return true;
    if (m_hbmFrame) {
        ::DeleteObject(m_hbmFrame);
        m_hbmFrame = nullptr;
        m_pFrameBits = nullptr;
    }
    m_nFrameWidth = m_nFrameHeight = 0;
    if (w <= 0 || h <= 0)
        return false;
    // Top-down 32-bit BI_RGB: its bytes are the player's BGRA pixels, row for row.
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    m_hbmFrame = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (!m_hbmFrame)
        return false;
    m_pFrameBits = static_cast<uint32_t*>(pBits);
    m_nFrameWidth = w;
    m_nFrameHeight = h;
    m_bFrameStale = true;
    return true;
}

void CPlayerControl::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    if (!hdc)
        return;
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    if (EnsureFrameBuffer(rc.right, rc.bottom)) {
        if (m_bFrameStale) {
            m_playback.Player().Render(m_pFrameBits, m_nFrameWidth, m_nFrameHeight, m_nFrameWidth, m_eScaleMode);
            ::GdiFlush();
            m_bFrameStale = false;
        }
        HDC hdcMem = ::CreateCompatibleDC(hdc);
        if (hdcMem) {
            HGDIOBJ hOld = ::SelectObject(hdcMem, m_hbmFrame);
            ::BitBlt(hdc, 0, 0, m_nFrameWidth, m_nFrameHeight, hdcMem, 0, 0, SRCCOPY);
            ::SelectObject(hdcMem, hOld);
            ::DeleteDC(hdcMem);
        }
    }
    ::EndPaint(m_hWnd, &ps);
}

LRESULT CPlayerControl::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        m_hWnd = hWnd;
        break;
    case WM_NCDESTROY:
        ::KillTimer(hWnd, PLAYER_FRAME_TIMER_ID);
        // The saver is ending: its sound ends with it, now.
        m_output.Stop();
        // A fetch that ends later tells the next window, if the control is activated again.
        if (m_pFetch)
            m_pFetch->NotifyWindow(nullptr, 0);
        ::SetWindowLongPtrA(hWnd, GWLP_USERDATA, 0);
        m_hWnd = nullptr;
        break;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the frame covers the whole client area; erasing first would flicker
    case WM_SIZE:
        OnInput(m_playback.Input(NowMs(), [&](player::CPlayer& p) {
            return p.SetViewSize(LOWORD(lParam), HIWORD(lParam));
        }));
        Redraw();
        return 0;
    case WM_TIMER:
        if (wParam != PLAYER_FRAME_TIMER_ID)
            break;
        m_playback.SetSoundHeard(m_output.IsPlaying(), NowMs());
        if (m_playback.Tick(NowMs()))
            Redraw();
        RefreshCursor();
        ScheduleNextFrame();
        return 0;
    case WM_PLAYER_FETCHED:
        OnFetched();
        return 0;
    case WM_SETCURSOR:
        // The control shows the movie's pointer itself, as the Flash control does: the default
        // handling would ask the saver window first, whose policy empties the cursor and leaves
        // the rest to this window's class arrow. The wrapper in front has applied the saver's
        // own rule by now.
        if (reinterpret_cast<HWND>(wParam) == hWnd && OnSetCursor(lParam))
            return TRUE;
        break;
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
    // The movie's input: what reaches this window is what the wrapper in front of it keeps
    // for the movie (the saver's key mode and mouse setting); the rest never gets here.
    case WM_MOUSEMOVE: {
        RECT rc;
        ::GetClientRect(hWnd, &rc);
        const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
        OnInput(m_playback.Input(NowMs(), [&](player::CPlayer& p) {
            return p.MouseMoveInView(x, y, rc.right, rc.bottom, m_eScaleMode);
        }));
        return 0;
    }
    case WM_LBUTTONDOWN:
        ::SetFocus(hWnd);  // a control takes the focus when clicked
        ::SetCapture(hWnd);  // and hears the release even outside, as a button must
        OnInput(m_playback.Input(NowMs(), [](player::CPlayer& p) { return p.MouseButton(true); }));
        return 0;
    case WM_LBUTTONUP:
        if (::GetCapture() == hWnd)
            ::ReleaseCapture();
        OnInput(m_playback.Input(NowMs(), [](player::CPlayer& p) { return p.MouseButton(false); }));
        return 0;
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
        ::SetFocus(hWnd);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP: {
        const UINT vk = static_cast<UINT>(wParam);
        const uint16_t nAscii = AsciiOfKey(vk, lParam);
        const bool bDown = message == WM_KEYDOWN;
        OnInput(m_playback.Input(NowMs(), [&](player::CPlayer& p) {
            return p.Key(bDown, static_cast<uint16_t>(vk & 0xFF), nAscii);
        }));
        return 0;
    }
    default:
        // The rest of the movie's input (characters, other buttons) it takes without more
        // happening; in particular nothing goes on to the parent.
        if ((message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
            (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST))
            return 0;
        break;
    }
    return ::DefWindowProcA(hWnd, message, wParam, lParam);
}

}  // namespace

void SetPlayerAgent(const char* pstrAgent)
{
    g_strAgent = pstrAgent ? pstrAgent : "";
}

void AllowPlayerSound(bool bAllow)
{
    g_bSoundAllowed = bAllow;
}

HRESULT CreatePlayerControl(REFCLSID clsid, IUnknown** ppUnk)
{
    if (!ppUnk)
        return E_POINTER;
    *ppUnk = nullptr;
    if (!IsEqualCLSID(clsid, FLASH_CONTROL_CLSID))
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* pControl = new CPlayerControl;
    *ppUnk = static_cast<IOleObject*>(pControl);
    return S_OK;
}
