#pragma once
// The files beside a movie, read for its loads as the saver reads them: a plain file in the
// movie's folder, never through a link, never a device, a pipe or a folder, and never more than
// a load may take, so that what render and trace show is what the saver shows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The file name (a name SideFileName gave) in folder (empty, or ending in a separator), found
// under whatever case its name has, as Windows finds it; nothing when it is not a plain file,
// is empty, larger than nMaxBytes or cannot be read whole.
std::vector<uint8_t> ReadFileBeside(const std::string& folder, const std::string& name, size_t nMaxBytes);
