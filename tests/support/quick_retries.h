#pragma once
// For tests whose client talks to an address where nothing listens (or whose reads are meant to fail):
// while a guard lives, a read tries again without its pause. The pauses are the client's own and its
// tests measure them; elsewhere they only make a refused read slower to fail. Guards may overlap and
// end in any order: the hook is restored when the last one ends.
#include "api_client.h"

#include <chrono>
#include <functional>
#include <utility>

class QuickRetries
{
public:
    QuickRetries()
    {
        if (s_live++ == 0) {
            s_previous = ApiHooks::retryWait;
            ApiHooks::retryWait = [](std::chrono::milliseconds) { return std::chrono::milliseconds(0); };
        }
    }
    ~QuickRetries()
    {
        if (--s_live == 0)
            ApiHooks::retryWait = std::exchange(s_previous, nullptr);
    }
    QuickRetries(const QuickRetries &) = delete;
    QuickRetries &operator=(const QuickRetries &) = delete;

private:
    static inline int s_live = 0;
    static inline std::function<std::chrono::milliseconds(std::chrono::milliseconds)> s_previous;
};
