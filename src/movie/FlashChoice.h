#pragma once
// Whether the installed Flash control can still play, decided in plain C++: by the build that
// is registered, before the control is made, and by what a hosted control reports about the
// movie a few seconds after it was handed over.

#include <cstdint>

struct FileVersion {
    std::uint16_t major, minor, build, revision;
};

struct CalendarDate {
    int year, month, day;
};

// Flash Player's builds from 32.0.0.371 (June 2020) on carry Adobe's end-of-life block: from
// 12 January 2021 they refuse to play any content and show a notice in its place. Later builds
// under another major version (a regional distribution) do not refuse by the version alone.
constexpr FileVersion FIRST_REFUSING_FLASH_BUILD = {32, 0, 0, 371};
constexpr CalendarDate FLASH_REFUSAL_DATE = {2021, 1, 12};

bool FlashBuildRefuses(const FileVersion& version, const CalendarDate& today);

// The control's own answers, read through its dispatch interface: ReadyState (0 loading,
// 1 uninitialised, 2 loaded, 3 interactive, 4 complete) and TotalFrames.
constexpr long DISPID_FLASH_READY_STATE = -525;
constexpr long DISPID_FLASH_TOTAL_FRAMES = 124;
constexpr long FLASH_READY_STATE_LOADING = 0;

struct HostedReport {
    bool bAnswered;  // both properties were read
    long nReadyState;
    long nTotalFrames;
};

enum class HostedVerdict {
    Keep,       // it plays, or it cannot be judged: a control that answers nothing stays
    LookAgain,  // still loading; ask again after HOSTED_CHECK_MS
    Replace,    // it has loaded nothing: our player takes its place
};

// Where the control reads the movie from: a file by its path (a local or mapped drive, or a
// share's UNC path), or a server that it fetches the movie from.
enum class MovieOrigin {
    Path,
    Network,
};

// The first look comes this long after the puts. A control that says it is loading a movie from
// the network is asked again until FLASH_LOADING_GRACE_MS have passed: a slow server may take
// that. A movie read from a path is a file whose first bytes the start-up has just read itself;
// a control that still has no frame of it at the first look is stuck, not waiting.
constexpr unsigned HOSTED_CHECK_MS = 3000;
constexpr unsigned FLASH_LOADING_GRACE_MS = 21000;

HostedVerdict JudgeHostedControl(const HostedReport& report, unsigned nMsSincePuts, MovieOrigin origin);
