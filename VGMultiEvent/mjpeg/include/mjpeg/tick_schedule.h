#pragma once
// The fetch thread's clock: each tick is due one interval after the previous
// one was due, so the work of a tick does not stretch the period. A tick
// whose work overran its period is followed at once by the next, and the
// schedule starts again from then: a late thread does not burst to catch up.

class TickSchedule {
public:
    // nowMs: any monotonic millisecond clock; the first tick is due one
    // interval after it.
    explicit TickSchedule(unsigned long long nowMs) : m_dueMs(nowMs) {}

    // Moves to the next tick, intervalMs after the last one was due, or to
    // now when that moment has passed.
    void Next(unsigned long long nowMs, int intervalMs) {
        m_dueMs += static_cast<unsigned long long>(intervalMs > 0 ? intervalMs : 0);
        if (m_dueMs < nowMs)
            m_dueMs = nowMs;
    }

    // What is left to wait for the tick: none once it is due.
    unsigned long WaitMs(unsigned long long nowMs) const {
        return m_dueMs > nowMs ? static_cast<unsigned long>(m_dueMs - nowMs) : 0;
    }

private:
    unsigned long long m_dueMs;
};
