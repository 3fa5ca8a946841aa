// What a fetch of the movie's bytes decides: its total deadline, how much to read at a time,
// and when a body is complete, too large or broken off, against sources of every pace.
#include "player/win/FetchRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using player::CBodyProgress;
using player::CFetchDeadline;
using player::EBodyStep;

namespace {

TEST(PlayerFetchRules, DeadlineCountsFromTheStartWhateverHappensBetween)
{
    const struct {
        uint64_t start;
        uint32_t budget;
        uint64_t now;
        bool expired;
        uint32_t remaining;
    } cases[] = {
        {1000, 6000, 1000, false, 6000},
        {1000, 6000, 6999, false, 1},
        {1000, 6000, 7000, true, 0},
        {1000, 6000, 500000, true, 0},
        // A clock read before the start (another thread's earlier reading) still has the budget.
        {1000, 6000, 900, false, 6100},
        {0, 0, 0, true, 0},
        // Near the end of the clock's range the sum does not wrap into the past.
        {UINT64_MAX - 10000, 5000, UINT64_MAX - 9000, false, 4000},
    };
    for (const auto& c : cases) {
        const CFetchDeadline deadline(c.start, c.budget);
        EXPECT_EQ(c.expired, deadline.Expired(c.now)) << c.start << "+" << c.budget << " at " << c.now;
        EXPECT_EQ(c.remaining, deadline.RemainingMs(c.now)) << c.start << "+" << c.budget << " at " << c.now;
    }
}

// A source that delivers its bytes in the given pieces, one piece per wait, then ends.
struct PacedSource {
    std::vector<uint8_t> bytes;
    std::vector<size_t> pieces;  // how many bytes each wait makes ready
    size_t nPiece = 0;
    size_t nPos = 0;
    size_t nReady = 0;
    size_t nWaits = 0;

    size_t Ready()
    {
        ++nWaits;
        if (nReady == 0 && nPiece < pieces.size())
            nReady = std::min(pieces[nPiece++], bytes.size() - nPos);
        return nReady;
    }
    size_t Read(uint8_t* p, size_t n)
    {
        n = std::min(n, nReady);
        std::memcpy(p, bytes.data() + nPos, n);
        nPos += n;
        nReady -= n;
        return n;
    }
};

std::vector<uint8_t> Bytes(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(i * 7 + 1);
    return v;
}

TEST(PlayerFetchRules, BodiesOfEveryPaceEndCompleteOrFailed)
{
    const size_t kLimit = 100;
    const struct {
        const char* name;
        bool bWhole;
        size_t nBody;                // bytes the source has
        std::vector<size_t> pieces;  // as they become ready
        long long nDeclared;         // -1: no length declared
        EBodyStep expected;
        size_t nKept;                // bytes read when complete
    } cases[] = {
        {"whole at once", true, 60, {60}, 60, EBodyStep::Complete, 60},
        {"whole trickled", true, 60, std::vector<size_t>(60, 1), 60, EBodyStep::Complete, 60},
        {"whole, no length, ends", true, 60, {20, 20, 20}, -1, EBodyStep::Complete, 60},
        {"whole exactly the limit", true, 100, {100}, 100, EBodyStep::Complete, 100},
        {"broken off half-way", true, 30, {10, 20}, 60, EBodyStep::Failed, 0},
        {"declared too large", true, 60, {60}, 101, EBodyStep::Failed, 0},
        // What follows the declared length is not read as the body.
        {"longer than declared", true, 70, {70}, 60, EBodyStep::Complete, 60},
        {"too large, no length", true, 150, {50, 50, 50}, -1, EBodyStep::Failed, 0},
        {"empty, declared empty", true, 0, {}, 0, EBodyStep::Complete, 0},
        {"prefix of a long body", false, 150, {150}, 150, EBodyStep::Complete, 100},
        {"prefix trickled", false, 150, std::vector<size_t>(150, 1), -1, EBodyStep::Complete, 100},
        {"prefix of a short body", false, 20, {5, 15}, 20, EBodyStep::Complete, 20},
        {"prefix of a short body broken off", false, 20, {20}, 60, EBodyStep::Complete, 20},
    };
    for (const auto& c : cases) {
        PacedSource source{Bytes(c.nBody), c.pieces};
        CBodyProgress progress(kLimit, c.bWhole);
        if (c.nDeclared >= 0)
            progress.Declared(static_cast<uint64_t>(c.nDeclared));
        std::vector<uint8_t> bytes;
        const EBodyStep step = player::ReadBody(
            progress, bytes, [&] { return source.Ready(); }, [&](uint8_t* p, size_t n) { return source.Read(p, n); },
            [] { return true; });
        EXPECT_EQ(c.expected, step) << c.name;
        if (step == EBodyStep::Complete) {
            ASSERT_EQ(c.nKept, bytes.size()) << c.name;
            const std::vector<uint8_t> body = Bytes(c.nBody);
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), body.begin())) << c.name;
        }
        // However a body fails, nothing is read far past the limit.
        EXPECT_LE(bytes.size(), kLimit + 1) << c.name;
    }
}

TEST(PlayerFetchRules, ReadingStopsWhenNoLongerWanted)
{
    // A server that trickles forever: only the caller's say ends it, before the next wait.
    for (size_t nWanted : {0u, 1u, 5u}) {
        PacedSource source{Bytes(1000), std::vector<size_t>(1000, 1)};
        CBodyProgress progress(100000, true);
        std::vector<uint8_t> bytes;
        size_t nAsked = 0;
        const EBodyStep step = player::ReadBody(
            progress, bytes, [&] { return source.Ready(); }, [&](uint8_t* p, size_t n) { return source.Read(p, n); },
            [&] { return nAsked++ < nWanted; });
        EXPECT_EQ(EBodyStep::Failed, step) << nWanted;
        EXPECT_EQ(nWanted, source.nWaits) << nWanted;
        EXPECT_EQ(nWanted, bytes.size()) << nWanted;
    }
}

TEST(PlayerFetchRules, EachReadAsksForNoMoreThanIsReadyOrWanted)
{
    const struct {
        size_t nLimit;
        bool bWhole;
        long long nDeclared;  // -1: no length declared
        size_t nHave;
        size_t nReady;
        size_t expected;
    } cases[] = {
        {32, false, -1, 0, 1, 1},
        {32, false, -1, 0, 4096, 32},
        {32, false, -1, 30, 4096, 2},
        {32, false, 100, 30, 4096, 2},
        {1000000, true, -1, 0, 4096, 4096},
        {1000000, true, -1, 0, 1000000, CBodyProgress::READ_CHUNK},
        // A whole body reads one byte past its limit, to see that it is too large.
        {100, true, -1, 100, 50, 1},
        {100, true, -1, 90, 50, 11},
        // ...but never past its declared length.
        {100, true, 95, 90, 50, 5},
        {1000000, true, 70000, 0, 1000000, CBodyProgress::READ_CHUNK},
    };
    for (const auto& c : cases) {
        CBodyProgress progress(c.nLimit, c.bWhole);
        if (c.nDeclared >= 0)
            progress.Declared(static_cast<uint64_t>(c.nDeclared));
        if (c.nHave)
            progress.Received(c.nHave);
        EXPECT_EQ(c.expected, progress.NextRead(c.nReady))
            << c.nLimit << (c.bWhole ? " whole" : " prefix") << " have " << c.nHave << " ready " << c.nReady;
    }
}

TEST(PlayerFetchRules, ContentLengthIsDigitsOnly)
{
    const struct {
        const char* text;
        bool ok;
        uint64_t value;
    } cases[] = {
        {"0", true, 0},
        {"1234", true, 1234},
        {" 1234 ", true, 1234},
        {"\t67108864", true, 67108864},
        {"00042", true, 42},
        {"", false, 0},
        {"   ", false, 0},
        {"-1", false, 0},
        {"+5", false, 0},
        {"12 34", false, 0},
        {"12,34", false, 0},
        {"0x10", false, 0},
        {"abc", false, 0},
        {"99999999999999999999999", false, 0},
        {"4611686018427387903", true, 4611686018427387903ull},
    };
    for (const auto& c : cases) {
        uint64_t n = 77;
        EXPECT_EQ(c.ok, player::ParseContentLength(c.text, n)) << '"' << c.text << '"';
        EXPECT_EQ(c.ok ? c.value : 77, n) << '"' << c.text << '"';
    }
}

TEST(PlayerFetchRules, AFileBesideTheMovieIsOpenedByItsLiteralPath)
{
    const struct {
        const char* full;
        const char* literal;
    } cases[] = {
        {"C:\\Savers\\Wald\\", "\\\\?\\C:\\Savers\\Wald\\"},
        {"C:\\", "\\\\?\\C:\\"},
        {"\\\\server\\share\\Wald\\", "\\\\?\\UNC\\server\\share\\Wald\\"},
        {"\\\\?\\C:\\Savers\\", "\\\\?\\C:\\Savers\\"},
        {"\\\\.\\C:\\Savers\\", "\\\\.\\C:\\Savers\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(player::LiteralPath(c.full), c.literal) << c.full;
}

TEST(PlayerFetchRules, AFileBesideTheMovieMustResolveToThatFolderAndName)
{
    const struct {
        const char* folder;  // as the file system resolved it
        const char* file;
        const char* name;    // as the file was opened
        bool bOfFolder;
    } cases[] = {
        {"\\\\?\\C:\\Savers\\Wald", "\\\\?\\C:\\Savers\\Wald\\vars.txt", "vars.txt", true},
        {"\\\\?\\C:\\Savers\\Wald", "\\\\?\\C:\\Savers\\Wald\\Music.MP3", "music.mp3", true},
        {"\\\\?\\C:\\", "\\\\?\\C:\\vars.txt", "vars.txt", true},
        {"\\\\?\\UNC\\server\\share", "\\\\?\\UNC\\server\\share\\vars.txt", "vars.txt", true},
        // A link followed out of the folder, or to another file in it.
        {"\\\\?\\C:\\Savers\\Wald", "\\\\?\\Z:\\etc\\passwd", "link.txt", false},
        {"\\\\?\\C:\\Savers\\Wald", "\\\\?\\C:\\Savers\\Wald\\other.txt", "link.txt", false},
        {"\\\\?\\C:\\Savers\\Wald", "\\\\?\\C:\\Savers\\Waldweg\\vars.txt", "vars.txt", false},
        // A short name, which the file system gives as the file's long one.
        {"\\\\?\\C:\\Savers\\Wald", "\\\\?\\C:\\Savers\\Wald\\a long file name.txt", "alongf~1.txt", false},
        // Nothing known.
        {"", "\\\\?\\C:\\vars.txt", "vars.txt", false},
        {"\\\\?\\C:\\Savers\\Wald", "", "vars.txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(player::IsFileOfFolder(c.folder, c.file, c.name), c.bOfFolder) << c.file << " as " << c.name;
}

}  // namespace
