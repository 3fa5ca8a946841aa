// CMovieWnd: the saver window that shows the movie. The start-up runs once, from the first
// paint: settings file, the movie's first bytes, the control's rectangle, the control, the
// cursor, the three puts and the focus; without its files it shows the missing-content notice
// instead. A URL movie's first bytes come from the network: the start-up stops there and goes on
// when they are in or their deadline has passed, and meanwhile the window handles its messages
// as at any other time, input that ends the saver included.
#pragma once

#include "content/SettingsFile.h"
#include "content/SwfHeader.h"
#include "movie/ShockwaveFlash.h"
#include "saver/SaverWnd.h"

#include <cstdint>
#include <memory>
#include <string>

namespace player {
class CUrlFetch;
}

class CMovieWnd : public CSaverWnd {
public:
    CMovieWnd();
    ~CMovieWnd() override;

    // Posted by the fetch of a URL movie's first bytes when it has ended.
    static constexpr UINT WM_HEAD_FETCHED = WM_APP + 1;

    BEGIN_MSG_MAP(CMovieWnd)
        MSG_WM_PAINT(OnPaint)
        MSG_WM_TIMER(OnTimer)
        MESSAGE_HANDLER(WM_HEAD_FETCHED, OnHeadFetched)
    END_MSG_MAP()

    // Stops the notice's timer when no control exists, then destroys the window.
    BOOL DestroyWindow() override;

    void OnPaint();
    void OnTimer(UINT_PTR nIDEvent);
    LRESULT OnHeadFetched(UINT message, WPARAM wParam, LPARAM lParam);
    // Draws the notice chosen by nIDEvent at a new random place over a black window.
    void ShowMissingNotice(UINT_PTR nIDEvent);

    CShockwaveFlash m_wndFlash;

private:
    void StartUp();
    // Starts fetching a URL movie's first bytes; false when the location is nothing to fetch.
    bool StartUrlHead(const std::string& strUrl);
    // Ends the wait for them, on the fetch's message or at its deadline, whichever comes first,
    // and goes on with what came.
    void FinishUrlHead();
    // The rest of the start-up, from the movie's first bytes (zero when there are none) on.
    void StartMovie(std::uint8_t (&header)[SWF_PROBE_BYTES]);
    void StartNotice(UINT nIDEvent);
    // Creates the control (or our player in its place) at rc and hooks the wrapper in front of it.
    void CreateMovieControl(const RECT& rc, BOOL bSystemServer);
    // The movie, scaling mode and loop flag, then, in run mode, the focus.
    void HandOverMovie();
    // A few seconds after the hand-over, and again while it is loading: a Flash control that
    // has loaded nothing gives its place to our player.
    void CheckHostedControl();

    BOOL m_bFirstPaint = TRUE;
    MovieHeader m_movie{};     // the settings' movie record, read when the start-up begins
    // Set from the first paint of a URL movie until its first bytes are in or have failed.
    std::unique_ptr<player::CUrlFetch> m_pHeadFetch;
    DWORD m_dwHandedOver = 0;  // tick count of the hand-over to a hosted Flash control
};
