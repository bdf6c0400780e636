#pragma once
// The log entries written by the connectivity state and the machine touch points. The start-up points
// `sink` at the system log (with the application's own log source); until then entries go to the debug
// output only. A failing sink is ignored.
#include "utils/json.h"

#include <QString>

#include <functional>
#include <optional>

struct LogHookEntry {
    QString eventType;
    QString level; // "info", "warn", "error", "fatal"
    QString title;
    QString message;
    std::optional<QString> action;
    std::optional<QString> exceptionType;
    Json extra = nullptr;
};

namespace LogHook {
extern std::function<void(const LogHookEntry &)> sink;
void write(const LogHookEntry &entry);
} // namespace LogHook
