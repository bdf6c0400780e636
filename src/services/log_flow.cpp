#include "services/log_flow.h"

namespace {
// All flows run on the UI thread; a worker thread sees no flow.
thread_local std::optional<QString> t_current;
} // namespace

namespace LogFlow {

std::optional<QString> current() { return t_current; }

void setCurrent(std::optional<QString> id) { t_current = std::move(id); }

std::function<void()> bind(std::function<void()> fn)
{
    return [flow = t_current, fn = std::move(fn)]() {
        const auto outside = t_current;
        t_current = flow;
        try {
            fn();
        } catch (...) {
            t_current = outside;
            throw;
        }
        t_current = outside;
    };
}

} // namespace LogFlow
