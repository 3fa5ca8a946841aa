#include "movie/FlashChoice.h"

#include <tuple>

namespace {

auto Key(const FileVersion& v)
{
    return std::make_tuple(v.major, v.minor, v.build, v.revision);
}

auto Key(const CalendarDate& d)
{
    return std::make_tuple(d.year, d.month, d.day);
}

}  // namespace

bool FlashBuildRefuses(const FileVersion& version, const CalendarDate& today)
{
    return version.major == FIRST_REFUSING_FLASH_BUILD.major && Key(version) >= Key(FIRST_REFUSING_FLASH_BUILD) &&
           Key(today) >= Key(FLASH_REFUSAL_DATE);
}

HostedVerdict JudgeHostedControl(const HostedReport& report, unsigned nMsSincePuts, MovieOrigin origin)
{
    if (!report.bAnswered || report.nTotalFrames > 0)
        return HostedVerdict::Keep;
    if (report.nReadyState == FLASH_READY_STATE_LOADING && origin == MovieOrigin::Network &&
        nMsSincePuts < FLASH_LOADING_GRACE_MS)
        return HostedVerdict::LookAgain;
    return HostedVerdict::Replace;
}
