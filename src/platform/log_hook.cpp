#include "platform/log_hook.h"

#include <QDebug>

namespace LogHook {
std::function<void(const LogHookEntry &)> sink;

void write(const LogHookEntry &entry)
{
    if (!sink) {
        qDebug().noquote() << entry.level << entry.eventType << entry.title << entry.message;
        return;
    }
    try {
        sink(entry);
    } catch (...) {
    }
}
} // namespace LogHook
