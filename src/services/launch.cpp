/*
 * Logs the failure before calling the hook, so a hook that is unset or throws cannot lose it.
 */
#include "services/launch.h"

#include "services/client_log.h"
#include "utils/log_categories.h"

void Launch::report(std::exception_ptr error)
{
    qCWarning(lcUi).noquote() << "launched task failed:" << ClientLog::_errorText(error) << ClientLog::_typeName(error);
    if (!onFailure)
        return;
    try {
        onFailure(error);
    } catch (...) {
        qCWarning(lcUi) << "the launch failure hook failed itself";
    }
}
