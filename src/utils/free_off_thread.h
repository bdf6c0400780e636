#pragma once
// Dropping a value of tens of thousands of rows costs this thread as long as building them did: such a
// value is handed to a freeing thread, which frees it there. A value still shared elsewhere only loses
// this holder.
#include <functional>
#include <memory>
#include <utility>

namespace FreeOffThread {
// Runs `drop` on the freeing thread: one thread, below the priority of the others, so freeing never
// takes a core the UI thread waits for, nor two cores at once.
void post(std::function<void()> drop);
} // namespace FreeOffThread

template <class T>
void freeOffThread(T &&value)
{
    auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
    FreeOffThread::post([held = std::move(held)]() mutable { held.reset(); });
}
