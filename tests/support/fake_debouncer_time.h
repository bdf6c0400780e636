#pragma once
// A manual event loop for Debouncer: its clock and timers, which fire only when the test moves time on.
#include "utils/debouncer.h"

#include <map>
#include <memory>

class FakeDebouncerTime
{
public:
    qint64 now = 0;

    Debouncer::Clock clock()
    {
        return [this] { return now; };
    }
    Debouncer::TimerFactory timers()
    {
        return [this](std::chrono::milliseconds wait, std::function<void()> fire) {
            auto alive = std::make_shared<bool>(true);
            m_due.emplace(std::make_pair(now + wait.count(), m_seq++), Entry{alive, std::move(fire)});
            return std::make_unique<Handle>(alive);
        };
    }
    // Fires, in order, every timer due before `until` (or at it too when `inclusive`), moving the
    // clock to each one's time; then sets the clock to `until`.
    void advanceTo(qint64 until, bool inclusive = true)
    {
        while (!m_due.empty()) {
            const auto it = m_due.begin();
            const qint64 due = it->first.first;
            if (due > until || (!inclusive && due == until))
                break;
            Entry entry = std::move(it->second);
            m_due.erase(it);
            if (!*entry.alive)
                continue;
            now = due;
            entry.fire();
        }
        now = until;
    }
    int pending() const
    {
        int n = 0;
        for (const auto &[key, entry] : m_due)
            n += *entry.alive ? 1 : 0;
        return n;
    }

private:
    struct Entry
    {
        std::shared_ptr<bool> alive;
        std::function<void()> fire;
    };
    class Handle : public Debouncer::Timer
    {
    public:
        explicit Handle(std::shared_ptr<bool> alive) : m_alive(std::move(alive)) {}
        ~Handle() override { *m_alive = false; }

    private:
        std::shared_ptr<bool> m_alive;
    };
    std::map<std::pair<qint64, int>, Entry> m_due;
    int m_seq = 0;
};
