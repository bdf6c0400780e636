#pragma once
// Saves a screen still holds when the session ends or the process quits: an edit waiting for its
// timer, a save on its way. A holder registers how to finish them; sign-out and quit run every one
// and wait (quit within a bound) before the token, the screens and the services go, so nothing is
// sent after the session ended or through a client being torn down.
#include <QtGlobal>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

namespace PendingSaves {

// Sends what waits and returns once it is answered (either way); never throws.
using Finish = std::function<QCoro::Task<>()>;

// Registers a holder; the id removes it.
quint64 add(Finish finish);
void remove(quint64 id);

// Runs every holder's finish, one after another; never throws.
QCoro::Task<> finishAll();
// For the end of the process, with the main loop already left: finishAll in a local loop, for at
// most `bound`. True when everything was answered in time.
bool finishBeforeQuit(std::chrono::milliseconds bound);

} // namespace PendingSaves
