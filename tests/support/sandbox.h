#pragma once
// Tests talk to a sandbox server of their own process through its control API (/__sandbox/). The first
// call starts it on a free port; it stops when the test ends. TILLORA_SANDBOX_URL points the tests at
// one that already runs instead (e.g. a server under a debugger).
#include "utils/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;

namespace sandbox {

// http://127.0.0.1:<port> of this process's sandbox; fails the test when it cannot start.
QString baseUrl();

struct Reply {
    int status = 0;
    QByteArray body;
    Json json;
};

// Blocking request for test set-up; never use from application code.
Reply request(const QByteArray &method, const QString &path, const Json &body = nullptr);
// The tests' one network manager for calls of their own; it lives until the application goes.
QNetworkAccessManager &network();

void reset();
// Scripts the next reply of a route: {"method","path","status","body","delay_ms","drop","times"}.
void script(const Json &spec);
// The server's log of received requests, oldest first.
Json requests();
void clearRequests();
// Emits a real-time event: {"event","payload","branch","rt"}.
Json emitEvent(const Json &spec);

// Scripts the next reply of a route with this body and status, after delayMs when above zero.
void scriptReply(const char *method, const QString &path, const Json &body, int delayMs = 0, int status = 200);
// The real route answers, but only after a delay.
void delayRoute(const char *method, const QString &path, int delayMs);
// Holds the server's answers to `method path` until release() lets them land; release() says how many
// landed.
void hold(const char *method, const QString &path);
int release(const char *method, const QString &path);
// "METHOD path" of every logged request, oldest first.
QStringList requestLines();
// The logged requests with this method and path, oldest first.
QList<Json> logged(const char *method, const QString &path);
// A logged request's body as sent (the log's parsed "json" sorts numeric keys the way JavaScript does).
Json bodyOf(const Json &entry);

} // namespace sandbox
