#pragma once
// What the stand-in control writes, one line per event, to the file named by FLASHDOUBLE_LOG_ENV:
//   create rect=L,T,R,B parent=HWND      in-place activation made its window
//   show id=N                            the window became visible; N is its child-window id
//   put dispid=D vt=T value=V            a property put (strings as 8-bit text, numbers decimal)
//   reject dispid=D                      a put refused because FLASHDOUBLE_REJECT_ENV named D
//   verb V                               IOleObject::DoVerb
//   focus                                WM_SETFOCUS reached the window
//   msg 0xMMMM wparam=0xW lparam=0xL     a keyboard or mouse message reached the window
//   ambient usermode=U backcolor=0xC forecolor=0xC font=F locale=L
//                                        the container's ambient properties, read when it gets
//                                        its site (U as VARIANT_BOOL, F the font's name or "none")
//   uiactivate ui=0xH border-request=0xH border-set=0xH focus=0xH
//                                        UI activation asked of the site, with the results of
//                                        OnUIActivate, RequestBorderSpace(NULL), SetBorderSpace(NULL)
//                                        and IOleControlSite::OnFocus
//   close                                IOleObject::Close
//   destroyed deactivated=0|1            its window got WM_DESTROY, in its in-place deactivation (1)
//                                        or under it, by someone else (0)
//   released                             its last reference went: the object is gone
// FLASHDOUBLE_MISC_ENV=nouiactivate makes it report OLEMISC_NOUIACTIVATE.
// FLASHDOUBLE_MODE_ENV says what it does with a movie:
//   (unset)     it plays: ReadyState 4, TotalFrames 12
//   nothing     it loads nothing, as a build that refuses content: ReadyState 4, TotalFrames 0
//   loading     it says it is loading and never has a frame: ReadyState 0, TotalFrames 0
//   noactivate  it refuses in-place activation and makes no window
// Two builds: flashdouble.dll states file version 32.0.0.363, the last Flash build without the
// end-of-life block; flashdouble_eol.dll states 32.0.0.465, the last release, which has it.

constexpr const char* FLASHDOUBLE_LOG_ENV = "VF_FLASHDOUBLE_LOG";
constexpr const char* FLASHDOUBLE_MISC_ENV = "VF_FLASHDOUBLE_MISC";
constexpr const char* FLASHDOUBLE_REJECT_ENV = "VF_FLASHDOUBLE_REJECT";
constexpr const char* FLASHDOUBLE_MODE_ENV = "VF_FLASHDOUBLE_MODE";
// The colour it paints its window with, so that a screenshot shows where the control sits.
constexpr unsigned long FLASHDOUBLE_COLOUR = 0x00A04020;  // RGB(0x20, 0x40, 0xA0)
