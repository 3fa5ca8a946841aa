#pragma once
// How long the player may work at a stretch before it hands the thread back. A saver's frames
// run on the thread that also hears the key that should end it: a movie whose frame takes a
// minute would hold that key for a minute. The shell gives the player a clock and a way to ask
// whether input waits; each piece of work (a tick's frames, an input event, a frame's drawing)
// then ends early when it runs past its bound, or past a shorter one while input waits.
// Without a clock (a tool, a test) nothing is timed and the work is bounded only by its budgets,
// so that what it does is the same on every machine.
#include <cstdint>
#include <functional>

namespace player {

// What a frame's scripts may take on the clock, all of them together, and its drawing.
constexpr uint32_t SCRIPT_WORK_MS = 1000;
constexpr uint32_t DRAW_WORK_MS = 250;
// Past this, waiting input ends the work: the rest of the event's time goes to the message
// that ends the saver, well within the fifth of a second a user notices.
constexpr uint32_t YIELD_TO_INPUT_MS = 80;
// How often, at most, input is asked about once it may end the work: the question costs a
// trip to the window system.
constexpr uint32_t INPUT_POLL_MS = 5;

class CWorkClock {
public:
    using NowFn = std::function<uint64_t()>;      // monotonic milliseconds
    using InputFn = std::function<bool()>;        // input waits for the window

    void Set(NowFn now, InputFn inputWaiting) {
        m_now = std::move(now);
        m_inputWaiting = std::move(inputWaiting);
    }
    bool IsSet() const { return bool(m_now); }

    // A piece of work begins, with nBoundMs for it.
    void Begin(uint32_t nBoundMs) {
        if (!m_now) return;
        m_nStartMs = m_nLastPollMs = m_now();
        m_nBoundMs = nBoundMs;
        m_bStopped = false;
    }
    // True once the work begun last should end: its bound has passed, or input waits after
    // YIELD_TO_INPUT_MS. Stays true until the next Begin.
    bool Overdue() {
        if (m_bStopped) return true;
        if (!m_now) return false;
        const uint64_t nNow = m_now();
        const uint64_t nSpent = nNow - m_nStartMs;
        if (nSpent >= m_nBoundMs) return m_bStopped = true;
        if (nSpent >= YIELD_TO_INPUT_MS && nNow - m_nLastPollMs >= INPUT_POLL_MS) {
            m_nLastPollMs = nNow;
            if (m_inputWaiting && m_inputWaiting()) return m_bStopped = true;
        }
        return false;
    }
    // Whether the work begun last ended early.
    bool Stopped() const { return m_bStopped; }

private:
    NowFn m_now;
    InputFn m_inputWaiting;
    uint64_t m_nStartMs = 0, m_nLastPollMs = 0;
    uint32_t m_nBoundMs = 0;
    bool m_bStopped = false;
};

}  // namespace player
