#pragma once
// The files a movie may load beside itself: variables, movies and pictures, the pictures of
// text fields, sounds. Every loader names its file through SideFileName, and the file source
// the host gives the player is asked for that name only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace player {

// The longest file name Windows keeps in one folder entry.
constexpr size_t MAX_SIDE_FILE_NAME = 255;

// The name of the file beside the movie that url names, or false for anything a saver never
// reads. A movie may name a bare file name, with a query (dropped) and with "./" or ".\" before
// it (the movie's own folder, as a relative URL names it). The name comes out with ASCII letters
// in lower case: Windows finds a file under any case, and one file is one name, so that what is
// loaded is read and kept once however the movie spells it.
//
// Refused: parent folders, subfolders, drives, roots, shares, URLs of any scheme (file: too),
// Windows' devices (CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$, CLOCK$, with any
// extension, in any case), and names that Windows would change or read otherwise: trailing dots
// or spaces (stripped), ":" (a file's alternate stream), wildcards, quotes, pipes, angle
// brackets and control characters.
bool SideFileName(const std::string& url, std::string& name);

// Where the player reads the files beside the movie from, as the host provides them:
// source(name, nMaxBytes, bytes) fills bytes with the file of a name that SideFileName gave and
// says whether it is there, a plain file of at most nMaxBytes, found under whatever case its
// name has, as Windows finds it. The host reads nothing else: no link, no device, no folder.
using SideFileSource = std::function<bool(const std::string& name, size_t nMaxBytes, std::vector<uint8_t>& bytes)>;

}  // namespace player
