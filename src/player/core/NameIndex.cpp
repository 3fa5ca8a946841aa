#include "player/core/NameIndex.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "player/core/Footprint.h"

namespace player {

namespace {

constexpr char Folded(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Eight bytes at once with their ASCII capitals made small: a name may be a MiB long, and is
// hashed and compared whole.
uint64_t FoldedWord(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    constexpr uint64_t ONES = 0x0101010101010101ull, HIGH = 0x8080808080808080ull;
    const uint64_t low = w & ~HIGH;
    // The high bit of each byte set where its low seven bits are 'A' or more, and where they
    // are past 'Z'; no sum carries into the next byte.
    const uint64_t fromA = low + (0x80 - 'A') * ONES, pastZ = low + (0x80 - 'Z' - 1) * ONES;
    const uint64_t capitals = fromA & ~pastZ & ~w & HIGH;
    return w | capitals >> 2;
}

}  // namespace

const size_t CNameIndex::ENTRY_BYTES =
    2 * std::max(sizeof(void*) + sizeof(std::pair<const std::string_view, CDepths>) + sizeof(size_t) +
                     HEAP_BLOCK_OVERHEAD + sizeof(void*),
                 4 * sizeof(void*) + sizeof(std::pair<const int32_t, const std::string*>) + HEAP_BLOCK_OVERHEAD);

size_t CNameIndex::CFoldedHash::operator()(std::string_view s) const {
    // FNV-1a's steps a word at a time, mixed at the end.
    uint64_t h = 14695981039346656037ull;
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) h = (h ^ FoldedWord(s.data() + i)) * 1099511628211ull;
    for (; i < s.size(); ++i) h = (h ^ uint8_t(Folded(s[i]))) * 1099511628211ull;
    return size_t(h ^ h >> 29 ^ h >> 47);
}

bool CNameIndex::CFoldedEqual::operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    size_t i = 0;
    for (; i + 8 <= a.size(); i += 8)
        if (FoldedWord(a.data() + i) != FoldedWord(b.data() + i)) return false;
    for (; i < a.size(); ++i)
        if (Folded(a[i]) != Folded(b[i])) return false;
    return true;
}

template <typename Map>
void CNameIndex::Add(Map& map, const std::string& name, int32_t nDepth) {
    auto [it, bNew] = map.try_emplace(std::string_view(name));
    CDepths& depths = it->second;
    if (bNew) {
        depths.nLowest = nDepth;
        depths.pLowest = &name;
    } else if (nDepth < depths.nLowest) {
        depths.others.emplace(depths.nLowest, depths.pLowest);
        depths.nLowest = nDepth;
        depths.pLowest = &name;
    } else {
        depths.others.emplace(nDepth, &name);
    }
}

template <typename Map>
void CNameIndex::Remove(Map& map, const std::string& name, int32_t nDepth) {
    auto it = map.find(std::string_view(name));
    if (it == map.end()) return;
    CDepths& depths = it->second;
    if (nDepth != depths.nLowest) {
        depths.others.erase(nDepth);
    } else if (depths.others.empty()) {
        map.erase(it);
        return;
    } else {
        auto next = depths.others.begin();
        depths.nLowest = next->first;
        depths.pLowest = next->second;
        depths.others.erase(next);
    }
    // The key must not view a string that may now change or go.
    if (it->first.data() == name.data()) {
        auto node = map.extract(it);
        node.key() = std::string_view(*node.mapped().pLowest);
        map.insert(std::move(node));
    }
}

template <typename Map>
bool CNameIndex::Lowest(const Map& map, std::string_view name, int32_t& nDepth) {
    auto it = map.find(name);
    if (it == map.end()) return false;
    nDepth = it->second.nLowest;
    return true;
}

void CNameIndex::Add(const std::string& name, int32_t nDepth) {
    Add(m_exact, name, nDepth);
    Add(m_folded, name, nDepth);
}

void CNameIndex::Remove(const std::string& name, int32_t nDepth) {
    Remove(m_exact, name, nDepth);
    Remove(m_folded, name, nDepth);
}

bool CNameIndex::Lowest(std::string_view name, bool bCaseSensitive, int32_t& nDepth) const {
    return bCaseSensitive ? Lowest(m_exact, name, nDepth) : Lowest(m_folded, name, nDepth);
}

}  // namespace player
