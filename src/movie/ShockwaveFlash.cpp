#include "movie/ShockwaveFlash.h"

#include "app/SaverApp.h"
#include "framework/ControlContainer.h"
#include "movie/KeyRouting.h"
#include "player/win/PlayerControl.h"

#include <oleauto.h>

#include <cstdio>
#include <string>
#include <vector>

IMPLEMENT_DYNCREATE(CShockwaveFlash, CWnd)

namespace {

short KeyOfCharacterInCurrentLayout(char ch)
{
    return ::VkKeyScanA(ch);
}

BSTR AnsiToBstr(LPCSTR text)
{
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0)
        return ::SysAllocString(L"");
    BSTR bstr = ::SysAllocStringLen(nullptr, static_cast<UINT>(n - 1));
    if (bstr)
        ::MultiByteToWideChar(CP_ACP, 0, text, -1, bstr, n);
    return bstr;
}

// Owns the BSTR of a string put, so that a refused put does not leak it.
struct CVariant : VARIANT {
    CVariant() { ::VariantInit(this); }
    ~CVariant() { ::VariantClear(this); }
    CVariant(const CVariant&) = delete;
    CVariant& operator=(const CVariant&) = delete;
};

// The path of the in-process server registered for clsid, environment strings expanded.
std::string RegisteredServerPath(REFCLSID clsid)
{
    char key[96];
    std::snprintf(key, sizeof key, "CLSID\\{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}\\InprocServer32",
                  static_cast<unsigned long>(clsid.Data1), clsid.Data2, clsid.Data3, clsid.Data4[0], clsid.Data4[1],
                  clsid.Data4[2], clsid.Data4[3], clsid.Data4[4], clsid.Data4[5], clsid.Data4[6], clsid.Data4[7]);
    HKEY hKey = nullptr;
    if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, key, 0, KEY_QUERY_VALUE, &hKey) != ERROR_SUCCESS)
        return std::string();
    char value[MAX_PATH] = "";
    DWORD cb = sizeof value - 1, type = 0;
    const LONG rc = ::RegQueryValueExA(hKey, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &cb);
    ::RegCloseKey(hKey);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::string();
    value[cb < sizeof value ? cb : sizeof value - 1] = '\0';
    char expanded[MAX_PATH] = "";
    const DWORD n = ::ExpandEnvironmentStringsA(value, expanded, sizeof expanded);
    return n > 0 && n <= sizeof expanded ? std::string(expanded) : std::string(value);
}

// The file version that a program's version resource states; FALSE when it has none.
BOOL ReadFileVersion(const std::string& strPath, FileVersion& version)
{
    DWORD dwHandle = 0;
    const DWORD cb = ::GetFileVersionInfoSizeA(strPath.c_str(), &dwHandle);
    if (cb == 0)
        return FALSE;
    std::vector<BYTE> info(cb);
    if (!::GetFileVersionInfoA(strPath.c_str(), 0, cb, info.data()))
        return FALSE;
    VS_FIXEDFILEINFO* pFixed = nullptr;
    UINT uLen = 0;
    if (!::VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&pFixed), &uLen) || !pFixed ||
        uLen < sizeof *pFixed || pFixed->dwSignature != VS_FFI_SIGNATURE)
        return FALSE;
    version = {HIWORD(pFixed->dwFileVersionMS), LOWORD(pFixed->dwFileVersionMS), HIWORD(pFixed->dwFileVersionLS),
               LOWORD(pFixed->dwFileVersionLS)};
    return TRUE;
}

BOOL ReadLong(COleControlSite* pSite, DISPID dispid, long& value)
{
    CVariant v;
    if (!pSite->GetProperty(dispid, &v) || FAILED(::VariantChangeType(&v, &v, 0, VT_I4)))
        return FALSE;
    value = v.lVal;
    return TRUE;
}

}  // namespace

BOOL CShockwaveFlash::Create(LPCSTR, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                             UINT nID, LPVOID)
{
    return CreateControl(FLASH_CONTROL_CLSID, lpszWindowName, dwStyle, rect, pParentWnd, nID, &CreatePlayerControl,
                         !InstalledBuildRefuses());
}

BOOL CShockwaveFlash::InstalledBuildRefuses()
{
    FileVersion version{};
    const std::string strPath = RegisteredServerPath(FLASH_CONTROL_CLSID);
    if (strPath.empty() || !ReadFileVersion(strPath, version))
        return FALSE;  // nothing to judge by: the control is tried, and watched
    SYSTEMTIME st{};
    ::GetLocalTime(&st);
    return FlashBuildRefuses(version, {st.wYear, st.wMonth, st.wDay});
}

BOOL CShockwaveFlash::IsOurPlayer() const
{
    return m_pCtrlSite && m_pCtrlSite->m_bFromFallback;
}

HostedReport CShockwaveFlash::LoadReport() const
{
    HostedReport report{false, 0, 0};
    if (m_pCtrlSite)
        report.bAnswered = ReadLong(m_pCtrlSite, DISPID_FLASH_READY_STATE, report.nReadyState) &&
                           ReadLong(m_pCtrlSite, DISPID_FLASH_TOTAL_FRAMES, report.nTotalFrames);
    return report;
}

void CShockwaveFlash::SetMovieLocation(LPCSTR lpszMovie)
{
    if (!m_pCtrlSite)
        return;
    CVariant v;
    v.vt = VT_BSTR;
    v.bstrVal = AnsiToBstr(lpszMovie ? lpszMovie : "");
    m_pCtrlSite->SetProperty(DISPID_FLASH_MOVIE, v);
}

void CShockwaveFlash::SetScalingMode(long nMode)
{
    if (!m_pCtrlSite)
        return;
    CVariant v;
    v.vt = VT_I4;
    v.lVal = nMode;
    m_pCtrlSite->SetProperty(DISPID_FLASH_SCALE_MODE, v);
}

void CShockwaveFlash::SetLoopFlag(BOOL bLoop)
{
    if (!m_pCtrlSite)
        return;
    CVariant v;
    v.vt = VT_BOOL;
    v.boolVal = bLoop ? VARIANT_TRUE : VARIANT_FALSE;
    m_pCtrlSite->SetProperty(DISPID_FLASH_LOOP, v);
}

LRESULT CShockwaveFlash::ToSaver(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageA(::GetParent(m_hWnd), message, wParam, lParam);
}

LRESULT CShockwaveFlash::OnRButtonDown(UINT, WPARAM, LPARAM)
{
    // The control's context menu would take the screen from a saver that cannot close meanwhile.
    return 0;
}

LRESULT CShockwaveFlash::OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam)
{
    const CSaverApp& app = SaverApp();
    const InputRoute route = RouteKeyDown(static_cast<unsigned>(wParam), app.m_nKeyMode, app.m_strKeys,
                                          &KeyOfCharacterInCurrentLayout);
    if (route == InputRoute::Saver)
        return ToSaver(message, wParam, lParam);
    return Default();
}

LRESULT CShockwaveFlash::OnSysKeyDown(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ToSaver(message, wParam, lParam);
}

LRESULT CShockwaveFlash::OnMouseMove(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (RouteMouseMove(SaverApp().m_bMouseEndsSaver != FALSE) == InputRoute::Saver)
        return ToSaver(message, wParam, lParam);
    return Default();
}

LRESULT CShockwaveFlash::OnSetFocus(UINT, WPARAM wParam, LPARAM)
{
    const LRESULT lResult = Default();
    // A preview lives inside the Display control panel: its keyboard belongs to the panel.
    // When no window lost the focus there is nothing to hand it back to, and it stays here.
    HWND hWndLost = reinterpret_cast<HWND>(wParam);
    if (SaverApp().m_nPreviewWidth != 0 && hWndLost && ::IsWindow(hWndLost))
        ::SetFocus(hWndLost);
    return lResult;
}

LRESULT CShockwaveFlash::OnSetCursor(UINT, WPARAM, LPARAM)
{
    const CSaverApp& app = SaverApp();
    switch (RouteSetCursor(app.m_nPreviewWidth != 0, app.m_bMouseEndsSaver != FALSE)) {
    case CursorRoute::Arrow:
        ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
        return TRUE;
    case CursorRoute::None:
        ::SetCursor(nullptr);
        return TRUE;
    case CursorRoute::Movie:
        break;
    }
    return Default();
}
