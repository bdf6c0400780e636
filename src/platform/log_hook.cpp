#include "platform/log_hook.h"
#include "utils/log_categories.h"

#include <QDebug>

namespace LogHook {
std::function<void(const LogHookEntry &)> sink;

void write(const LogHookEntry &entry)
{
    if (!sink) {
        qCInfo(lcPlatform).noquote() << entry.level << entry.eventType << entry.title << entry.message;
        return;
    }
    try {
        sink(entry);
    } catch (...) {
        // Not reported: the report would go through this same log.
        qCWarning(lcDiag).noquote() << "log sink failed for" << entry.eventType;
    }
}
} // namespace LogHook
