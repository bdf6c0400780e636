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
// Hands the pages of freed memory back to the system now, on the calling thread. Called by a worker
// that just freed a large decoded value: blocks the caller keeps sit above it in the worker's arena,
// and without this the thread that frees those blocks last (often the UI thread) would hand back the
// whole value's pages at that moment, at the kernel's pace (10-15 ms when the machine is busy).
void releaseFreedPages();
} // namespace FreeOffThread

template <class T>
void freeOffThread(T &&value)
{
    auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
    FreeOffThread::post([held = std::move(held)]() mutable { held.reset(); });
}
