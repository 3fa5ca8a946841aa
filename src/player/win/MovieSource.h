// The whole movie, from a file on this machine or from a URL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace player {

class CUrlFetch;

// How long a URL's movie may take to arrive whole. The window goes on handling input while it
// does, so this bounds only how long a server that trickles or stalls holds a connection and a
// thread; a slow line still gets a movie of a few megabytes in.
constexpr uint32_t MOVIE_FETCH_DEADLINE_MS = 120000;

// The bytes of a movie file, or nothing when it cannot be had whole: missing, unreadable or
// larger than a movie may be.
std::vector<uint8_t> ReadMovieFile(const std::string& strPath);
// The same for a file of at most nMaxBytes.
std::vector<uint8_t> ReadFileUpTo(const std::string& strPath, size_t nMaxBytes);
// A file that the movie loads, strName (a name SideFileName gave) in the movie's folder
// strFolder, of at most nMaxBytes. Nothing when it is no plain file on a disk: a link or other
// reparse point (not followed), a folder, a device, a pipe.
std::vector<uint8_t> ReadSideFile(const std::string& strFolder, const std::string& strName, size_t nMaxBytes);

// Starts fetching a URL's movie whole on a worker thread: it is complete only when every byte
// the server declared has come, within MOVIE_FETCH_DEADLINE_MS and no larger than a movie may
// be; pstrAgent is the name it gives the server. Null when no internet session can be set up.
std::unique_ptr<CUrlFetch> StartMovieFetch(const std::string& strUrl, const char* pstrAgent);

}  // namespace player
