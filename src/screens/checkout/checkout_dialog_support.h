#pragma once
// Helpers shared by the checkout dialog's source files.
#include "api_client.h"
#include "utils/json_read.h"

#include <QString>

#include <exception>

namespace CheckoutSupport {

inline QString checkoutCleanError(const QString &text)
{
    QString out = text;
    if (out.startsWith(QStringLiteral("Exception: ")))
        out.remove(0, 11);
    return out;
}

inline QString checkoutErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return checkoutCleanError(e.message);
    } catch (const std::exception &e) {
        return checkoutCleanError(QString::fromUtf8(e.what()));
    } catch (...) {
        return {};
    }
}

// Apart from the coroutines: g++ 12 mishandles braced lists inside them.
inline QString checkoutIdOf(const Json &reply) { return textOf(reply, {"id", "order_id"}); }

} // namespace CheckoutSupport
