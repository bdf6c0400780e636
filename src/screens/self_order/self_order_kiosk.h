#pragma once
// What every page of the guests' self-order kiosk is opened with and hands on: the server, branch and
// token of the staff member who opened it (each page makes its own server client from them), and the
// kiosk's page keys, route names and fade. The pages follow each other: tables, language, phone, menu.
#include "models/self_order_models.h"
#include "utils/json.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class ApiService;
class AppNavigator;

struct SelfOrderKiosk
{
    QString server;
    QString branch;
    QString token;

    // From a page's arguments ("serverUrl", "branchId", "token", as the launcher gives them).
    static SelfOrderKiosk fromArgs(const QVariantMap &args);
    // The three into a page's arguments.
    QVariantMap args() const;
    std::unique_ptr<ApiService> makeApi() const;
};

// A failure's text for the guests: its message without a leading "Exception: ".
QString selfOrderFailureText(const QString &message);

namespace SelfOrderRoutes {

inline const QString kTableKey = QStringLiteral("self_order_table");
inline const QString kWelcomeKey = QStringLiteral("self_order_welcome");
inline const QString kPhoneKey = QStringLiteral("self_order_phone");
// The guests' menu; the pages before it hand it "table", "lang" (a code), "customer" (a map or
// nothing), "favorites" (a list), when a table is resumed "order" (a map), and after a check-in the
// message to show on arrival ("notice", "noticeColor", "noticeMs").
inline const QString kMenuKey = QStringLiteral("self_order_menu");
inline const QString kStaffPinKey = QStringLiteral("self_order/staff-pin");
// The payment steps, opened from the menu with "table", "lang", "orderId" and "phone".
inline const QString kPayKey = QStringLiteral("self_order_pay");
inline const QString kNoteKey = QStringLiteral("self_order/note");

inline const QString kTableRoute = QStringLiteral("/so-table");
inline const QString kWelcomeRoute = QStringLiteral("/so-lang");
inline const QString kPhoneRoute = QStringLiteral("/so-phone");
inline const QString kMenuRoute = QStringLiteral("/so-menu");
inline const QString kPayRoute = QStringLiteral("/so-pay");
inline const QString kRoutePrefix = QStringLiteral("/so-");
inline constexpr int kFadeMs = 350;

QVariantMap tableArgs(const SoTableModel &table);
SoTableModel tableFromArgs(const QVariant &value);
// A JSON object or list into page arguments and back; nothing (an invalid variant) for null.
QVariant jsonArg(const Json &value);
Json jsonFromArg(const QVariant &value);

// Back to the table selection: closes every page above the one named "/so-table" (or above the
// first page of the stack).
bool backToTables(AppNavigator &navigator);
// Back to the guests' own start, the welcome page of the table: closes the pages above it, or, when
// the table was resumed straight into its menu, every page above the table selection and opens the
// welcome page with `welcomeArgs` (the kiosk's three and "table"). The guests never land on a staff page.
bool backToGuestStart(AppNavigator &navigator, const QVariantMap &welcomeArgs);

} // namespace SelfOrderRoutes
