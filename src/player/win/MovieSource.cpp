#include "player/win/MovieSource.h"

#include "framework/File.h"
#include "framework/InternetSession.h"
#include "player/core/Limits.h"
#include "player/win/FetchRules.h"
#include "player/win/UrlFetch.h"

namespace player {

namespace {

// The rest of an open file as progress takes it; nothing unless it is complete.
std::vector<uint8_t> ReadOpenFile(CFile& file, CBodyProgress& progress)
{
    std::vector<uint8_t> bytes;
    // A file has no length to wait for; CFile::Read may return less than asked before the end,
    // and only 0 marks the end for sure.
    const EBodyStep step = ReadBody(
        progress, bytes, [] { return CBodyProgress::READ_CHUNK; },
        [&file](uint8_t* p, size_t n) { return file.Read(p, static_cast<UINT>(n)); }, [] { return true; });
    if (step != EBodyStep::Complete)
        bytes.clear();
    return bytes;
}

// The path the file system resolved an open handle to, links followed and short names made
// long; empty when it cannot tell.
std::string FinalPath(HANDLE hFile)
{
    char szPath[2 * MAX_PATH];
    const DWORD nPath = ::GetFinalPathNameByHandleA(hFile, szPath, sizeof szPath, FILE_NAME_NORMALIZED);
    return nPath > 0 && nPath < sizeof szPath ? std::string(szPath, nPath) : std::string();
}

}  // namespace

std::vector<uint8_t> ReadMovieFile(const std::string& strPath)
{
    return ReadFileUpTo(strPath, MAX_MOVIE_BYTES);
}

std::vector<uint8_t> ReadFileUpTo(const std::string& strPath, size_t nMaxBytes)
{
    CFile file;
    if (!file.Open(strPath.c_str(), CFile::modeRead | CFile::shareDenyWrite))
        return std::vector<uint8_t>();
    CBodyProgress progress(nMaxBytes, true);
    return ReadOpenFile(file, progress);
}

std::vector<uint8_t> ReadSideFile(const std::string& strFolder, const std::string& strName, size_t nMaxBytes)
{
    // The folder as a full path taken literally, so that the name is a file of it and nothing
    // that Win32 would read otherwise (a device's name, a trailing dot).
    char szFull[MAX_PATH];
    const DWORD nFull = ::GetFullPathNameA(strFolder.empty() ? "." : strFolder.c_str(), MAX_PATH, szFull, nullptr);
    if (nFull == 0 || nFull >= MAX_PATH)
        return std::vector<uint8_t>();
    std::string strPath = LiteralPath(szFull);
    if (strPath.back() != '\\')
        strPath += '\\';
    CFile folder;
    folder.m_hFile = ::CreateFileA(strPath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (!folder.IsOpen())
        return std::vector<uint8_t>();
    // A link (a symbolic link, a junction, any reparse point) is opened itself rather than what
    // it points to, and refused below.
    CFile file;
    file.m_hFile = ::CreateFileA((strPath + strName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (!file.IsOpen())
        return std::vector<uint8_t>();
    BY_HANDLE_FILE_INFORMATION info;
    const DWORD nNotPlain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    if (::GetFileType(file.m_hFile) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.m_hFile, &info) ||
        (info.dwFileAttributes & nNotPlain) != 0)
        return std::vector<uint8_t>();
    // Where the file system took the name is checked as well: a link of another kind that it
    // followed all the same (Wine follows the host's symbolic links), or a short name, ends
    // somewhere else or under another name.
    if (!IsFileOfFolder(FinalPath(folder.m_hFile), FinalPath(file.m_hFile), strName))
        return std::vector<uint8_t>();
    // Its length now: a larger file is not read at all, and one that grows meanwhile is read no
    // further.
    CBodyProgress progress(nMaxBytes, true);
    progress.Declared(uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
    return ReadOpenFile(file, progress);
}

std::unique_ptr<CUrlFetch> StartMovieFetch(const std::string& strUrl, const char* pstrAgent)
{
    try {
        // Binary: an FTP server told "ASCII" would rewrite the movie's line-end bytes.
        return std::make_unique<CUrlFetch>(
            pstrAgent,
            UrlFetchRequest{strUrl, INTERNET_FLAG_TRANSFER_BINARY, MAX_MOVIE_BYTES, true, MOVIE_FETCH_DEADLINE_MS});
    } catch (const CInternetException&) {
        return nullptr;
    }
}

}  // namespace player
