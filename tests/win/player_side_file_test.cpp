// The files a movie loads, as the saver reads them from the movie's folder: plain files on the
// disk, whatever the name asks of Win32, and no link.
#include "player/win/MovieSource.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// The host's name of a path, where Wine runs this program; empty elsewhere.
std::string HostPath(const std::string& strPath)
{
    using UnixFileNameFn = char*(CDECL*)(LPCWSTR);
    const auto unixFileName = reinterpret_cast<UnixFileNameFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    wchar_t szWide[MAX_PATH] = {};
    if (!unixFileName || !::MultiByteToWideChar(CP_ACP, 0, strPath.c_str(), -1, szWide, MAX_PATH))
        return std::string();
    char* pszUnix = unixFileName(szWide);
    const std::string strUnix = pszUnix ? pszUnix : "";
    ::HeapFree(::GetProcessHeap(), 0, pszUnix);
    return strUnix;
}

// Runs a program of the host where Wine runs this one (Wine starts it as it starts a Windows
// program) and waits until done() says it has had its effect: its handle cannot be waited on.
bool RunOnHost(std::string strCommand, bool (*done)(const std::string&), const std::string& strPath)
{
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessA(nullptr, &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    for (const ULONGLONG nEnd = ::GetTickCount64() + 10000; ::GetTickCount64() < nEnd; ::Sleep(20))
        if (done(strPath))
            return true;
    return false;
}

bool Exists(const std::string& strPath)
{
    return ::GetFileAttributesA(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Wine makes no symbolic links of its own, but follows the host's: one of those, made by the
// host's ln.
bool MakeHostLink(const std::string& strLink, const std::string& strTarget)
{
    const std::string strHostLink = HostPath(strLink), strHostTarget = HostPath(strTarget);
    return !strHostLink.empty() && !strHostTarget.empty() &&
           RunOnHost("Z:\\bin\\ln -s \"" + strHostTarget + "\" \"" + strHostLink + "\"", Exists, strLink);
}

// Wine's DeleteFile removes what a host's link points to, and leaves the link: the host's rm
// removes it.
void RemoveHostLink(const std::string& strLink)
{
    RunOnHost("Z:\\bin\\rm -f \"" + HostPath(strLink) + "\"", [](const std::string& s) { return !Exists(s); }, strLink);
}

// A folder of its own under the temporary folder, with what a test puts in it; all of it goes
// with the object, links first, so that nothing is removed through one.
class CTestFolder {
public:
    explicit CTestFolder(const char* pszName)
    {
        char szTemp[MAX_PATH] = {};
        ::GetTempPathA(MAX_PATH, szTemp);
        m_strPath = std::string(szTemp) + pszName + " " + std::to_string(::GetCurrentProcessId()) + "\\";
        ::CreateDirectoryA(m_strPath.c_str(), nullptr);
    }
    ~CTestFolder()
    {
        for (const std::string& strLink : m_hostLinks)
            RemoveHostLink(strLink);
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            if (!::DeleteFileA(it->c_str()))
                ::RemoveDirectoryA(it->c_str());
        ::RemoveDirectoryA(m_strPath.c_str());
    }
    const std::string& Path() const { return m_strPath; }
    void File(const std::string& strName, const std::string& strText)
    {
        HANDLE hFile = ::CreateFileA((m_strPath + strName).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(hFile, INVALID_HANDLE_VALUE) << strName;
        DWORD nWritten = 0;
        if (!strText.empty())
            ::WriteFile(hFile, strText.data(), static_cast<DWORD>(strText.size()), &nWritten, nullptr);
        ::CloseHandle(hFile);
        m_made.push_back(m_strPath + strName);
    }
    void Folder(const std::string& strName)
    {
        ::CreateDirectoryA((m_strPath + strName).c_str(), nullptr);
        m_made.push_back(m_strPath + strName);
    }
    // A symbolic link: the platform's own, or the host's where Wine says it made one and made
    // nothing. False when neither could be made.
    bool Link(const std::string& strName, const std::string& strTarget)
    {
        const std::string strLink = m_strPath + strName;
        if (::CreateSymbolicLinkA(strLink.c_str(), strTarget.c_str(), 0) && Exists(strLink)) {
            m_made.push_back(strLink);
            return true;
        }
        if (!MakeHostLink(strLink, strTarget))
            return false;
        m_hostLinks.push_back(strLink);
        return true;
    }
    // The short (8.3) name the file system gives a file of the folder, in lower case as a name
    // the rule gave; empty when it gives none.
    std::string ShortName(const std::string& strName) const
    {
        char szShort[MAX_PATH] = {};
        const DWORD n = ::GetShortPathNameA((m_strPath + strName).c_str(), szShort, MAX_PATH);
        std::string strShort = n > 0 && n < MAX_PATH ? std::string(szShort, n) : std::string();
        strShort = strShort.substr(strShort.find_last_of('\\') + 1);
        for (char& c : strShort)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return strShort == strName ? std::string() : strShort;
    }

private:
    std::string m_strPath;
    std::vector<std::string> m_made;
    std::vector<std::string> m_hostLinks;
};

std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST(SideFileWin, OnlyPlainFilesOfTheFolderAreRead)
{
    CTestFolder folder("vf side files");
    folder.File("vars.txt", "a=1");
    folder.File("Mixed.TXT", "b=2");
    folder.File("exact.bin", std::string(100, 'x'));
    folder.File("large.bin", std::string(101, 'x'));
    folder.File("empty.txt", "");
    folder.Folder("sub");
    const struct {
        const char* pszName;
        std::string strExpected;  // empty: nothing
    } cases[] = {
        {"vars.txt", "a=1"},
        {"mixed.txt", "b=2"},
        {"exact.bin", std::string(100, 'x')},
        {"large.bin", ""},
        {"empty.txt", ""},
        {"missing.txt", ""},
        {"sub", ""},
        // Names that Win32 would read otherwise are files of the folder here, which are not
        // there: no device is opened, and no trailing dot is stripped to reach vars.txt.
        {"NUL", ""},
        {"con.txt", ""},
        {"COM1", ""},
        {"CONIN$", ""},
        {"vars.txt.", ""},
        {"vars.txt ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(player::ReadSideFile(folder.Path(), c.pszName, 100)), c.strExpected) << c.pszName;
}

TEST(SideFileWin, ALinkIsNotFollowed)
{
    CTestFolder outside("vf outside");
    outside.File("secret.txt", "secret=1");
    CTestFolder folder("vf linked");
    if (!folder.Link("link.txt", outside.Path() + "secret.txt"))
        GTEST_SKIP() << "no symbolic links here";
    EXPECT_EQ(Text(player::ReadSideFile(outside.Path(), "secret.txt", 100)), "secret=1");
    EXPECT_EQ(Text(player::ReadSideFile(folder.Path(), "link.txt", 100)), "");
}

// A file's short name is another name of it: the movie reads it by its own name only, so that
// one file is one name.
TEST(SideFileWin, AShortNameIsNotTheFilesName)
{
    CTestFolder folder("vf short names");
    folder.File("a long file name.txt", "long");
    const std::string strShort = folder.ShortName("a long file name.txt");
    if (strShort.empty())
        GTEST_SKIP() << "no short names on this volume";
    EXPECT_EQ(Text(player::ReadSideFile(folder.Path(), "a long file name.txt", 100)), "long");
    EXPECT_EQ(Text(player::ReadSideFile(folder.Path(), strShort, 100)), "") << strShort;
}
