#pragma once
// One budget for all the memory a movie makes while it plays: script objects and strings, clips
// and their names, text fields, decoded bitmaps and sounds, loaded movies. What a movie asks for
// beyond it fails as the reference player's requests fail when memory runs out (a script stops,
// a bitmap is not made, a sound stays silent), and the saver goes on.
//
// Every holder charges when it makes and returns what it charged when it goes, most of them
// through a CMemoryCharge that it owns. The budget lives as long as its longest holder: holders
// keep it by a shared pointer, so that nothing depends on the order in which a player's parts
// are torn down.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

namespace player {

// What one player may hold for its movies at once, all of it together.
constexpr size_t MAX_MOVIE_MEMORY = size_t(512) << 20;

class CMemoryBudget {
public:
    explicit CMemoryBudget(size_t nLimit = MAX_MOVIE_MEMORY) : m_nLimit(nLimit) {}
    CMemoryBudget(const CMemoryBudget&) = delete;
    CMemoryBudget& operator=(const CMemoryBudget&) = delete;

    // Takes n bytes; false, taking nothing, when they would pass the limit.
    bool Charge(size_t n) {
        if (n > Left()) return false;
        m_nUsed += n;
        return true;
    }
    void Release(size_t n) { m_nUsed -= std::min(n, m_nUsed); }

    // A smaller limit than what is held refuses every charge until enough is returned.
    void SetLimit(size_t nLimit) { m_nLimit = nLimit; }
    size_t Used() const { return m_nUsed; }
    size_t Limit() const { return m_nLimit; }
    size_t Left() const { return m_nLimit > m_nUsed ? m_nLimit - m_nUsed : 0; }

private:
    size_t m_nLimit;
    size_t m_nUsed = 0;
};

using MemoryBudgetPtr = std::shared_ptr<CMemoryBudget>;

// Bytes held against a budget for as long as this lives; moved with what it pays for. Without
// a budget it charges nothing and always succeeds (a part used alone, in a test or a tool).
class CMemoryCharge {
public:
    CMemoryCharge() = default;
    explicit CMemoryCharge(MemoryBudgetPtr pBudget) : m_pBudget(std::move(pBudget)) {}
    ~CMemoryCharge() { Resize(0); }
    CMemoryCharge(CMemoryCharge&& o) noexcept : m_pBudget(std::move(o.m_pBudget)), m_nBytes(o.m_nBytes) {
        o.m_nBytes = 0;
    }
    CMemoryCharge& operator=(CMemoryCharge&& o) noexcept {
        if (this != &o) {
            Resize(0);
            m_pBudget = std::move(o.m_pBudget);
            m_nBytes = o.m_nBytes;
            o.m_nBytes = 0;
        }
        return *this;
    }
    CMemoryCharge(const CMemoryCharge&) = delete;
    CMemoryCharge& operator=(const CMemoryCharge&) = delete;

    // Holds nBytes from now on: charges the growth, returns the shrinkage. False, holding what
    // it held, when the budget has no room for the growth.
    bool Resize(size_t nBytes) {
        if (m_pBudget) {
            if (nBytes > m_nBytes) {
                if (!m_pBudget->Charge(nBytes - m_nBytes)) return false;
            } else {
                m_pBudget->Release(m_nBytes - nBytes);
            }
        }
        m_nBytes = nBytes;
        return true;
    }
    bool Add(size_t n) { return n <= SIZE_MAX_ - m_nBytes && Resize(m_nBytes + n); }
    size_t Bytes() const { return m_nBytes; }
    const MemoryBudgetPtr& Budget() const { return m_pBudget; }

private:
    static constexpr size_t SIZE_MAX_ = ~size_t(0);
    MemoryBudgetPtr m_pBudget;
    size_t m_nBytes = 0;
};

}  // namespace player
