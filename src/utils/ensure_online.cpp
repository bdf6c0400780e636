/*
 * Turns the connectivity status into a yes or no for a write. When writes are blocked it joins the
 * action, the reason and a retry hint into one message, shows it as an error and returns false.
 */
#include "utils/ensure_online.h"

#include "l10n.h"
#include "platform/machine_interfaces.h"
#include "services/connectivity_status.h"

bool ensureOnlineForMutation(const QString &actionName, const ConnectivityStatus &status, const ToastFn &toast)
{
    if (status.canMutate())
        return true;
    const QString reason = t(status.writeBlockReason().value_or(QStringLiteral("Mất kết nối máy chủ")));
    const QString message = actionName + QStringLiteral(": ") + reason + QStringLiteral(" — ")
        + t(QStringLiteral("không thể thao tác tiền/hàng khi mất kết nối. Vui lòng thử lại sau khi có mạng."));
    const ToastFn &show = toast ? toast : Machine::toast;
    // With no toast to show, the write is still refused, only silently.
    if (show)
        show(message, true);
    return false;
}

bool ensureOnlineForMutation(const QString &actionName)
{
    return ensureOnlineForMutation(actionName, ConnectivityStatus::instance());
}
