#include "player/win/FetchRules.h"

#include <algorithm>

namespace player {

uint32_t CFetchDeadline::RemainingMs(uint64_t nNowMs) const
{
    return Expired(nNowMs) ? 0 : static_cast<uint32_t>(std::min<uint64_t>(m_nEndMs - nNowMs, UINT32_MAX));
}

EBodyStep CBodyProgress::Declared(uint64_t nLength)
{
    if (!m_bWhole || m_eStep != EBodyStep::More)
        return m_eStep;  // a prefix ends with its limit or the data, whatever was declared
    m_bDeclared = true;
    m_nDeclared = nLength;
    if (nLength > m_nLimit || nLength < m_nHave)
        m_eStep = EBodyStep::Failed;
    else if (nLength == m_nHave)
        m_eStep = EBodyStep::Complete;
    return m_eStep;
}

size_t CBodyProgress::NextRead(size_t nReady) const
{
    size_t nRoom = m_nLimit - std::min(m_nHave, m_nLimit) + (m_bWhole ? 1 : 0);
    if (m_bDeclared)
        nRoom = static_cast<size_t>(std::min<uint64_t>(nRoom, m_nDeclared - std::min<uint64_t>(m_nHave, m_nDeclared)));
    return std::min({nReady, READ_CHUNK, nRoom});
}

EBodyStep CBodyProgress::Received(size_t nGot)
{
    if (m_eStep != EBodyStep::More)
        return m_eStep;
    m_nHave += nGot;
    if (nGot == 0)
        m_eStep = m_bWhole && m_bDeclared && m_nHave != m_nDeclared ? EBodyStep::Failed : EBodyStep::Complete;
    else if (!m_bWhole)
        m_eStep = m_nHave >= m_nLimit ? EBodyStep::Complete : EBodyStep::More;
    else if (m_nHave > m_nLimit || (m_bDeclared && m_nHave > m_nDeclared))
        m_eStep = EBodyStep::Failed;
    else
        m_eStep = m_bDeclared && m_nHave == m_nDeclared ? EBodyStep::Complete : EBodyStep::More;
    return m_eStep;
}

bool ParseContentLength(const std::string& strValue, uint64_t& nLength)
{
    const size_t nBegin = strValue.find_first_not_of(" \t");
    if (nBegin == std::string::npos)
        return false;
    const size_t nEnd = strValue.find_last_not_of(" \t") + 1;
    uint64_t n = 0;
    for (size_t i = nBegin; i < nEnd; ++i) {
        const char ch = strValue[i];
        if (ch < '0' || ch > '9' || n > (UINT64_MAX / 2 - 9) / 10)
            return false;
        n = n * 10 + static_cast<uint64_t>(ch - '0');
    }
    nLength = n;
    return true;
}

bool IsFileOfFolder(const std::string& strFinalFolder, const std::string& strFinalFile, const std::string& strName)
{
    if (strFinalFolder.empty() || strName.empty())
        return false;
    const std::string strExpected =
        strFinalFolder + (strFinalFolder.back() == '\\' ? "" : "\\") + strName;
    if (strExpected.size() != strFinalFile.size())
        return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < strExpected.size(); ++i)
        if (lower(strExpected[i]) != lower(strFinalFile[i]))
            return false;
    return true;
}

std::string LiteralPath(const std::string& strFullPath)
{
    if (strFullPath.compare(0, 4, "\\\\?\\") == 0 || strFullPath.compare(0, 4, "\\\\.\\") == 0)
        return strFullPath;
    if (strFullPath.compare(0, 2, "\\\\") == 0)
        return "\\\\?\\UNC\\" + strFullPath.substr(2);
    return "\\\\?\\" + strFullPath;
}

}  // namespace player
