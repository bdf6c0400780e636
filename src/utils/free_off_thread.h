#pragma once
// Dropping a value of tens of thousands of rows costs this thread as long as building them did: such a
// value is handed to a pool thread, which frees it there. A value still shared elsewhere only loses this
// holder.
#include <QThreadPool>

#include <memory>
#include <utility>

template <class T>
void freeOffThread(T &&value)
{
    auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}
