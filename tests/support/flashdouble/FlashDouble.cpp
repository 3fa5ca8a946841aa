// The stand-in control: a windowed in-place object (COleControl, as our own player is),
// honouring what the saver relies on from the real control (a child window that
// takes the focus, property puts through IDispatch) and recording everything it is asked.
#include "FlashDouble.h"

#include "framework/OleControl.h"

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

LONG g_cLocks = 0;
HINSTANCE g_hInstance = nullptr;
const char kWindowClass[] = "VfFlashDouble";

std::string EnvValue(const char* name)
{
    char buf[1024];
    const DWORD n = ::GetEnvironmentVariableA(name, buf, sizeof buf);
    return n > 0 && n < sizeof buf ? std::string(buf, n) : std::string();
}

void Record(const char* format, ...)
{
    const std::string path = EnvValue(FLASHDOUBLE_LOG_ENV);
    if (path.empty())
        return;
    char line[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // Opened per line so that a reader sees each event as soon as it happened, and a saver that
    // is killed leaves a complete record behind.
    if (FILE* f = std::fopen(path.c_str(), "ab")) {
        std::fprintf(f, "%s\n", line);
        std::fclose(f);
    }
}

class CFlashDouble;

bool IsInputMessage(UINT msg)
{
    return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST);
}

LRESULT CALLBACK DoubleWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (IsInputMessage(msg))
        Record("msg 0x%04X wparam=0x%llX lparam=0x%llX", msg, static_cast<unsigned long long>(wParam),
               static_cast<unsigned long long>(lParam));
    switch (msg) {
    case WM_SETFOCUS:
        Record("focus");
        return 0;
    case WM_DESTROY:
        Record("destroyed deactivated=%d", ::GetWindowLongPtrA(hWnd, GWLP_USERDATA) ? 1 : 0);
        break;
    case WM_SHOWWINDOW:
        if (wParam)
            Record("show id=%d", ::GetDlgCtrlID(hWnd));
        break;
    case WM_LBUTTONDOWN:
        // A control takes the focus when clicked.
        ::SetFocus(hWnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = ::BeginPaint(hWnd, &ps);
        RECT rc;
        ::GetClientRect(hWnd, &rc);
        ::SetBkColor(hdc, FLASHDOUBLE_COLOUR);
        ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
        ::EndPaint(hWnd, &ps);
        return 0;
    }
    default:
        break;
    }
    return ::DefWindowProcA(hWnd, msg, wParam, lParam);
}

std::string BstrToAnsi(BSTR bstr)
{
    if (!bstr)
        return std::string();
    const int n = ::WideCharToMultiByte(CP_ACP, 0, bstr, -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? static_cast<size_t>(n) : 1, '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_ACP, 0, bstr, -1, s.data(), n, nullptr, nullptr);
    s.resize(std::strlen(s.c_str()));
    return s;
}

const CLSID kFlashClsid = {0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// The site's ambient property, or an empty variant.
void Ambient(IDispatch* pAmbient, DISPID dispid, VARIANT* pv)
{
    ::VariantInit(pv);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    pAmbient->Invoke(dispid, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, pv, nullptr, nullptr);
}

std::string FontName(const VARIANT& v)
{
    if (v.vt != VT_DISPATCH || !v.pdispVal)
        return "none";
    IFont* pFont = nullptr;
    if (FAILED(v.pdispVal->QueryInterface(IID_IFont, reinterpret_cast<void**>(&pFont))) || !pFont)
        return "none";
    BSTR name = nullptr;
    pFont->get_Name(&name);
    std::string s = BstrToAnsi(name);
    ::SysFreeString(name);
    pFont->Release();
    return s;
}

// A full control asks its container for the ambient properties as soon as it has a site.
void RecordAmbients(IOleClientSite* pSite)
{
    IDispatch* pAmbient = nullptr;
    if (FAILED(pSite->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&pAmbient))) || !pAmbient) {
        Record("ambient none");
        return;
    }
    VARIANT user, back, fore, font, locale;
    Ambient(pAmbient, DISPID_AMBIENT_USERMODE, &user);
    Ambient(pAmbient, DISPID_AMBIENT_BACKCOLOR, &back);
    Ambient(pAmbient, DISPID_AMBIENT_FORECOLOR, &fore);
    Ambient(pAmbient, DISPID_AMBIENT_FONT, &font);
    Ambient(pAmbient, DISPID_AMBIENT_LOCALEID, &locale);
    Record("ambient usermode=%d backcolor=0x%06lX forecolor=0x%06lX font=%s locale=%ld",
           user.vt == VT_BOOL ? user.boolVal : 99, back.vt == VT_I4 ? back.lVal : -1L,
           fore.vt == VT_I4 ? fore.lVal : -1L, FontName(font).c_str(), locale.vt == VT_I4 ? locale.lVal : -1L);
    for (VARIANT* pv : {&user, &back, &fore, &font, &locale})
        ::VariantClear(pv);
    pAmbient->Release();
}

// UI activation as a control with no menus and no tools does it: it tells the site, asks the
// frame for no border space, and says it has the focus.
void RequestUIActivation(IOleClientSite* pSite)
{
    IOleInPlaceSite* pInPlaceSite = nullptr;
    if (FAILED(pSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&pInPlaceSite))))
        return;
    const HRESULT hrUi = pInPlaceSite->OnUIActivate();
    HRESULT hrRequest = E_NOINTERFACE, hrSet = E_NOINTERFACE, hrFocus = E_NOINTERFACE;
    IOleInPlaceFrame* pFrame = nullptr;
    IOleInPlaceUIWindow* pDoc = nullptr;
    RECT rcPos{}, rcClip{};
    OLEINPLACEFRAMEINFO info{};
    info.cb = sizeof info;
    if (SUCCEEDED(pInPlaceSite->GetWindowContext(&pFrame, &pDoc, &rcPos, &rcClip, &info)) && pFrame) {
        hrRequest = pFrame->RequestBorderSpace(nullptr);
        hrSet = pFrame->SetBorderSpace(nullptr);
    }
    if (pFrame)
        pFrame->Release();
    if (pDoc)
        pDoc->Release();
    IOleControlSite* pControlSite = nullptr;
    if (SUCCEEDED(pSite->QueryInterface(IID_IOleControlSite, reinterpret_cast<void**>(&pControlSite)))) {
        hrFocus = pControlSite->OnFocus(TRUE);
        pControlSite->Release();
    }
    pInPlaceSite->Release();
    Record("uiactivate ui=0x%08lX border-request=0x%08lX border-set=0x%08lX focus=0x%08lX",
           static_cast<unsigned long>(hrUi), static_cast<unsigned long>(hrRequest), static_cast<unsigned long>(hrSet),
           static_cast<unsigned long>(hrFocus));
}

class CFlashDouble final : public COleControl {
public:
    CFlashDouble() : COleControl(kFlashClsid) { ::InterlockedIncrement(&g_cLocks); }

    STDMETHODIMP SetClientSite(IOleClientSite* pSite) override
    {
        const HRESULT hr = COleControl::SetClientSite(pSite);
        if (pSite)
            RecordAmbients(pSite);
        return hr;
    }

    STDMETHODIMP DoVerb(LONG iVerb, LPMSG pMsg, IOleClientSite* pSite, LONG lIndex, HWND hWndParent,
                        LPCRECT lprcPosRect) override
    {
        const HRESULT hr = COleControl::DoVerb(iVerb, pMsg, pSite, lIndex, hWndParent, lprcPosRect);
        IOleClientSite* pClientSite = nullptr;
        if (iVerb == OLEIVERB_UIACTIVATE && SUCCEEDED(hr) && SUCCEEDED(GetClientSite(&pClientSite)) && pClientSite) {
            RequestUIActivation(pClientSite);
            pClientSite->Release();
        }
        return hr;
    }

    STDMETHODIMP Close(DWORD dwSaveOption) override
    {
        Record("close");
        return COleControl::Close(dwSaveOption);
    }

    // Its window goes with its in-place deactivation; the mark tells that apart from a window
    // destroyed under it by someone else.
    STDMETHODIMP InPlaceDeactivate() override
    {
        if (m_hWnd)
            ::SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 1);
        return COleControl::InPlaceDeactivate();
    }

private:
    ~CFlashDouble() override
    {
        Record("released");
        ::InterlockedDecrement(&g_cLocks);
    }

    void OnVerb(LONG iVerb) override { Record("verb %ld", iVerb); }

    HRESULT GetProperty(DISPID dispid, VARIANT* pv) override
    {
        const std::string mode = EnvValue(FLASHDOUBLE_MODE_ENV);
        switch (dispid) {
        case -525:  // ReadyState: complete, or loading
            pv->vt = VT_I4;
            pv->lVal = mode == "loading" ? 0 : 4;
            return S_OK;
        case 124:  // TotalFrames
            pv->vt = VT_I4;
            pv->lVal = mode == "nothing" || mode == "loading" ? 0 : 12;
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

    DWORD MiscStatus() const override
    {
        const DWORD dwStatus = COleControl::MiscStatus();
        return EnvValue(FLASHDOUBLE_MISC_ENV) == "nouiactivate" ? dwStatus | OLEMISC_NOUIACTIVATE : dwStatus;
    }

    // Made hidden: the container shows it, which the record notes with the id it has by then.
    HWND CreateControlWindow(HWND hWndParent, const RECT& rc) override
    {
        if (EnvValue(FLASHDOUBLE_MODE_ENV) == "noactivate") {
            Record("activation refused");
            return nullptr;
        }
        HWND hWnd = ::CreateWindowExA(0, kWindowClass, "", WS_CHILD | WS_CLIPSIBLINGS, rc.left, rc.top,
                                      rc.right - rc.left, rc.bottom - rc.top, hWndParent, nullptr, g_hInstance,
                                      nullptr);
        if (hWnd)
            Record("create rect=%ld,%ld,%ld,%ld parent=0x%llX", rc.left, rc.top, rc.right, rc.bottom,
                   static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(hWndParent)));
        return hWnd;
    }

    HRESULT PutProperty(DISPID dispid, const VARIANT& v, EXCEPINFO* pExcep, UINT*) override
    {
        if (dispid != 102 && dispid != 106 && dispid != 120)
            return DISP_E_MEMBERNOTFOUND;
        const std::string reject = EnvValue(FLASHDOUBLE_REJECT_ENV);
        if (!reject.empty() && std::atol(reject.c_str()) == dispid) {
            Record("reject dispid=%ld", dispid);
            if (pExcep) {
                std::memset(pExcep, 0, sizeof *pExcep);
                pExcep->scode = DISP_E_TYPEMISMATCH;
                pExcep->bstrDescription = ::SysAllocString(L"refused by the test control");
            }
            return DISP_E_EXCEPTION;
        }
        switch (v.vt) {
        case VT_BSTR:
            Record("put dispid=%ld vt=%d value=%s", dispid, v.vt, BstrToAnsi(v.bstrVal).c_str());
            break;
        case VT_I4:
            Record("put dispid=%ld vt=%d value=%ld", dispid, v.vt, static_cast<long>(v.lVal));
            break;
        case VT_BOOL:
            Record("put dispid=%ld vt=%d value=%d", dispid, v.vt, static_cast<int>(v.boolVal));
            break;
        default:
            Record("put dispid=%ld vt=%d", dispid, v.vt);
            break;
        }
        return S_OK;
    }
};

class CFactory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *ppv = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override
    {
        if (pOuter)
            return CLASS_E_NOAGGREGATION;
        auto* p = new CFlashDouble;
        const HRESULT hr = p->QueryInterface(riid, ppv);
        p->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL fLock) override
    {
        if (fLock)
            ::InterlockedIncrement(&g_cLocks);
        else
            ::InterlockedDecrement(&g_cLocks);
        return S_OK;
    }
};

CFactory g_factory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH) {
        g_hInstance = hInstance;
        ::DisableThreadLibraryCalls(hInstance);
        WNDCLASSA wc{};
        wc.lpfnWndProc = &DoubleWndProc;
        wc.hInstance = hInstance;
        wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.lpszClassName = kWindowClass;
        ::RegisterClassA(&wc);
    }
    return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (!IsEqualCLSID(rclsid, kFlashClsid))
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, ppv);
}

extern "C" HRESULT WINAPI DllCanUnloadNow()
{
    // Its window class stays registered for the process, so the library stays too.
    return S_FALSE;
}
