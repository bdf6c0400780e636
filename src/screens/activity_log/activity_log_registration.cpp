// The activity log tab in the registry under "database/activity" (the database screen embeds it as its
// second tab), and its two detail dialogs with sample entries. Pictures sign the owner in at Sala:
// the log as seeded; "error" with the server unreachable.
#include "audit_detail_dialog_state.h"
#include "audit_log_tab_state.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "services/api/database_api.h"
#include "services/api_service.h"
#include "services/socket_service.h"
#include "system_log_detail_dialog_state.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "utils/json.h"

namespace {

// Readies the session for a picture: it waits for the stored session to finish loading before it
// signs in, then puts back the language that was in use at the start.
QCoro::Task<> activityShotSignIn(const ScreenContext &context)
{
    // Read before the session loads and signs in, so whatever those two steps do to the locale,
    // the picture keeps the language it was asked for.
    const QString language = L10n::locale();
    AuthProvider &session = context.session();
    co_await session.loaded();
    co_await session.login(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("sala"));
    L10n::setLocale(language);
}

ActivityLogRules::Entry sampleAuditEntry()
{
    // `detail` is itself JSON held in a string, hence the double escapes; the dialog's rules must
    // parse it a second time to reach the message and the stack.
    const Json row = Json::parse(R"j({"id": 71, "action": "system.error", "actor": "system",
      "created_at": "2026-03-14T09:41:12.000Z",
      "detail": "{\"message\":\"Không gửi được hóa đơn điện tử\",\"code\":\"EINV_TIMEOUT\",\"method\":\"POST\",\"path\":\"/api/einvoices/issue\",\"status\":504,\"bill_no\":\"HD000812\",\"device_name\":\"POS Quầy 1\",\"correlation_id\":\"einv-7f3a\",\"stack\":\"Error: timeout\\n    at sendInvoice (einvoice.js:88)\\n    at issue (routes/einvoices.js:41)\"}"})j");
    // Goes through the same reader as a server page. `front()` holds because auditEntries gives
    // one entry for each item of an array, and there is one item here.
    return ActivityLogRules::auditEntries(Json::array({row})).front();
}

Json sampleSystemRow()
{
    // The `j` delimiter is needed: the stack trace ends in a bracket followed by a quote, which
    // would close a plain raw string early.
    return Json::parse(R"j({"id": "sl-12", "level": "error", "source": "payment", "event_type": "payment_failed",
      "timestamp": "2026-03-14T09:38:02.000Z", "title": "Thanh toán thẻ thất bại",
      "message": "Máy POS thẻ không phản hồi sau 30s", "username": "thungan.lan", "device_name": "POS Quầy 1",
      "device_id": "dev-7c21", "branch_id": "sala", "branch_name": "Sala", "app_version": "1.8.2", "build_number": "182",
      "platform": "windows", "endpoint": "/api/payments/card", "method": "POST", "status_code": 504,
      "duration_ms": 30012, "order_id": "o-1042", "correlation_id": "pay-91bd", "is_resolved": 0,
      "extra_json": "{\"terminal\":\"VCB-01\",\"amount\":245000,\"attempts\":2}",
      "stack_trace": "PaymentTimeout: no answer from the terminal\n    at charge (card_terminal.cpp:212)"})j");
}

const ScreenRegistration activityLogRegistration({
    .key = QStringLiteral("database/activity"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/ActivityLog/AuditLogTab.qml")),
    .blackBoxTag = QStringLiteral("database"),
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        return makeAuditLogTab(context.api().database(), context.shell(), &SocketService::instance());
    },
    .shotVariants = {QStringLiteral("error")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        // Signs in before any reply is scripted; variants other than "error" stop here and show
        // the seeded log.
        co_await activityShotSignIn(shot.screen());
        if (shot.variant == QLatin1String("error")) {
            const QByteArray down = QByteArrayLiteral(R"({"error":"Máy chủ đang bảo trì"})");
            // Both of the log's sources get the same 503, so neither can supply rows to the
            // failure picture. `down` is a local of the coroutine and lives across both awaits.
            auto audit = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/audit"), 503, down);
            co_await audit;
            auto system = shot.scriptReply(QStringLiteral("GET"), QStringLiteral("/api/system-logs"), 503, down);
            co_await system;
        }
    },
});

const ScreenRegistration auditDetailRegistration({
    .key = AuditDetailDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/ActivityLog/AuditDetailDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * {
        // Needs nothing from the context: the entry is parsed anew for each dialog, so no two
        // share a row.
        return new AuditDetailDialogState(nullptr, sampleAuditEntry());
    },
});

const ScreenRegistration systemDetailRegistration({
    .key = SystemLogDetailDialogState::kKey,
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/ActivityLog/SystemLogDetailDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        // Each dialog gets its own shared row, so a change made to it in one dialog cannot show in
        // the next.
        return new SystemLogDetailDialogState(context.api().database(), context.shell(),
                                              std::make_shared<Json>(sampleSystemRow()), false);
    },
});

} // namespace
