#pragma once
// Tests talk to the shared sandbox server through its control API (/__sandbox/).
#include "utils/json.h"

#include <QString>

namespace sandbox {

// http://127.0.0.1:<port> of the server the ctest fixture started; fails the test when none runs.
QString baseUrl();

struct Reply {
    int status = 0;
    QByteArray body;
    Json json;
};

// Blocking request for test set-up; never use from application code.
Reply request(const QByteArray &method, const QString &path, const Json &body = nullptr);

void reset();
// Scripts the next reply of a route: {"method","path","status","body","delay_ms","drop","times"}.
void script(const Json &spec);
// The server's log of received requests, oldest first.
Json requests();
void clearRequests();
// Emits a real-time event: {"event","payload","branch","rt"}.
Json emitEvent(const Json &spec);

} // namespace sandbox
