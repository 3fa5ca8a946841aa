#include "movie/FlashChoice.h"

#include <gtest/gtest.h>

namespace {

TEST(FlashChoice, BuildsWithTheEndOfLifeBlockRefuseFromItsDateOn)
{
    const CalendarDate before{2021, 1, 11}, on{2021, 1, 12}, today{2026, 12, 12};
    const struct {
        FileVersion version;
        CalendarDate date;
        bool refuses;
    } cases[] = {
        {{32, 0, 0, 371}, on, true},
        {{32, 0, 0, 465}, today, true},     // the last release
        {{32, 0, 1, 0}, today, true},
        {{32, 0, 0, 371}, before, false},  // the block starts on the date
        {{32, 0, 0, 363}, today, false},    // the last build without it
        {{10, 0, 45, 2}, today, false},
        {{31, 9, 9, 999}, today, false},
        {{34, 0, 0, 118}, today, false},    // a later line under another major version
        {{0, 0, 0, 0}, today, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.refuses, FlashBuildRefuses(c.version, c.date))
            << c.version.major << "." << c.version.minor << "." << c.version.build << "." << c.version.revision
            << " on " << c.date.year << "-" << c.date.month << "-" << c.date.day;
    }
}

TEST(FlashChoice, AHostedControlIsReplacedOnlyWhenItReportsNothingLoaded)
{
    const unsigned first = HOSTED_CHECK_MS, late = FLASH_LOADING_GRACE_MS;
    const MovieOrigin path = MovieOrigin::Path, net = MovieOrigin::Network;
    const struct {
        HostedReport report;
        unsigned ms;
        MovieOrigin origin;
        HostedVerdict verdict;
    } cases[] = {
        {{true, 4, 12}, first, net, HostedVerdict::Keep},
        {{true, 4, 12}, first, path, HostedVerdict::Keep},
        {{true, 3, 1}, first, net, HostedVerdict::Keep},     // still loading but already playing
        {{true, 0, 1}, late, net, HostedVerdict::Keep},
        {{true, 0, 1}, first, path, HostedVerdict::Keep},
        {{false, 0, 0}, late, net, HostedVerdict::Keep},     // no answer: nothing to judge by
        {{false, 0, 0}, first, path, HostedVerdict::Keep},
        {{true, 4, 0}, first, net, HostedVerdict::Replace},  // complete, yet no frame
        {{true, 1, 0}, first, path, HostedVerdict::Replace},
        {{true, 2, -1}, first, net, HostedVerdict::Replace},
        // Loading from a server: given the long grace.
        {{true, 0, 0}, first, net, HostedVerdict::LookAgain},
        {{true, 0, 0}, late - 1, net, HostedVerdict::LookAgain},
        {{true, 0, 0}, late, net, HostedVerdict::Replace},
        // Loading a file: replaced at the first look, even one that the timer brings a little early.
        {{true, 0, 0}, first, path, HostedVerdict::Replace},
        {{true, 0, 0}, first - 20, path, HostedVerdict::Replace},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.verdict, JudgeHostedControl(c.report, c.ms, c.origin))
            << c.report.bAnswered << " " << c.report.nReadyState << " " << c.report.nTotalFrames << " at " << c.ms
            << (c.origin == MovieOrigin::Path ? " from a path" : " from the network");
    }
}

}  // namespace
