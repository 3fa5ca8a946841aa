#pragma once
// The children of one clip that scripts find by instance name (a member of the clip, a path,
// a text field's object), so that a lookup costs the same among twenty thousand children as
// among two. Each name maps to the depths that bear it, lowest first: the lowest is the one a
// walk down the display list would find first, and it stays the answer however many children
// share the name. Names are kept exactly and with the case of ASCII letters folded, since
// movies before SWF 7 compare names without case.
//
// The index holds no copy of a name: it views the string that the display object keeps, which
// must stay as it is, in the same place, from Add until Remove.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

namespace player {

class CNameIndex {
public:
    void Add(const std::string& name, int32_t nDepth);
    // name: the same string that Add was given for nDepth.
    void Remove(const std::string& name, int32_t nDepth);
    // The lowest depth bearing the name, compared exactly or without ASCII case; false when
    // none does.
    bool Lowest(std::string_view name, bool bCaseSensitive, int32_t& nDepth) const;

    // What one name at one depth takes in the index, at most: a bucket in each of the two
    // maps (when it is the only one of its name) or a depth among the others of its name.
    static const size_t ENTRY_BYTES;

private:
    // The depths of one name, each with its string; the key views one of them, and when the
    // depth whose string it views goes, another one's takes its place. Most names are borne
    // once: the lowest depth is kept apart, and the others need a map only when there are any.
    struct CDepths {
        int32_t nLowest = 0;
        const std::string* pLowest = nullptr;
        std::map<int32_t, const std::string*> others;
    };
    struct CFoldedHash {
        size_t operator()(std::string_view s) const;
    };
    struct CFoldedEqual {
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using CExact = std::unordered_map<std::string_view, CDepths>;
    using CFolded = std::unordered_map<std::string_view, CDepths, CFoldedHash, CFoldedEqual>;

    template <typename Map>
    static void Add(Map& map, const std::string& name, int32_t nDepth);
    template <typename Map>
    static void Remove(Map& map, const std::string& name, int32_t nDepth);
    template <typename Map>
    static bool Lowest(const Map& map, std::string_view name, int32_t& nDepth);

    CExact m_exact;
    CFolded m_folded;
};

}  // namespace player
