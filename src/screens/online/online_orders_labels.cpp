/*
 * Gets the label of one online order to the user by either of two routes, picked by provider.
 * printOrderLabel fetches the marketplace PDF itself, or asks the dialog and waits for its answer.
 * The dialog state holds the chosen size and copies; print() starts send(), which passes them to
 * the shared OnlineOrderWrites and closes the dialog with a sentence describing the outcome. That
 * sentence travels back as the dialog's result, and printOrderLabel shows it as a toast. Failures
 * inside the dialog are shown by the dialog, so its caller stays silent on an empty result.
 */
#include "online_orders_labels.h"

#include "api_client.h"
#include "l10n.h"
#include "online_order_writes.h"
#include "online_shared.h"
#include "platform/file_actions.h"
#include "services/api/online_api.h"
#include "services/launch.h"
#include "services/save_guard.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "ui/language.h"

namespace {

struct OrdersLabelSize
{
    const char *value;
    const char16_t *label; // shown as it stands in every language
};

// The dialog lists the sizes in this order, and chooseSize() accepts just these values. The
// default m_size in the header must be one of them, or no size would show as selected.
constexpr OrdersLabelSize kOrdersLabelSizes[] = {
    {"100x150", u"100 × 150 mm"},
    {"76x130", u"76 × 130 mm"},
};

// The comparison is exact and case-sensitive: "Shopee" would be sent to the shipping-label dialog.
bool ordersIssueOwnWaybill(const QString &provider)
{
    return provider == u"shopee" || provider == u"lazada" || provider == u"tiktokshop";
}

// Works on its own copy, one UTF-16 unit at a time, so the length stays the same: "AB/12:3"
// becomes "AB_12_3". Letters with accents pass unchanged.
QString ordersPlainNamePart(QString part)
{
    for (QChar &c : part) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == u'/' || u == u'\\' || u == u'<' || u == u'>' || u == u':' || u == u'"' || u == u'|'
            || u == u'?' || u == u'*')
            c = QLatin1Char('_');
    }
    return part;
}

void ordersToastIfAlive(AppShell &shell, const QPointer<QObject> &caller, const QString &text, bool isError)
{
    if (caller)
        shell.messenger().toast(text, isError);
}

} // namespace

QString onlineWaybillFileName(const QString &provider, const QString &code)
{
    return QStringLiteral("waybill-") + ordersPlainNamePart(provider) + QLatin1Char('-') + ordersPlainNamePart(code)
         + QStringLiteral(".pdf");
}

// The order and the writes are taken by value because the coroutine outlives the call that started
// it. The shell is a reference and must live until the coroutine ends.
QCoro::Task<> printOrderLabel(std::shared_ptr<OnlineOrderWrites> writes, AppShell &shell, Json order,
                              QPointer<QObject> caller)
{
    const QString provider = oStr(at(order, "provider"));
    const QString orderId = oStr(at(order, "id"));
    if (!ordersIssueOwnWaybill(provider)) {
        auto request = OnlineOrdersLabelDialogState::request(writes, shell.messenger(), orderId);
        auto asked = shell.dialogs().ask(std::move(request));
        const std::optional<QString> printed = co_await asked;
        // No value or an empty one means the dialog closed without a print, which needs no
        // message.
        if (printed && !printed->isEmpty())
            ordersToastIfAlive(shell, caller, *printed, false);
        co_return;
    }
    // The same waybill pressed again while it is fetched: one file, one viewer.
    if (!writes->startWaybill(orderId))
        co_return;
    // Releases the order on every way out, exceptions included. It is created after startWaybill
    // succeeded, so a refused second press cannot release the first one's hold.
    struct Fetched {
        std::shared_ptr<OnlineOrderWrites> writes;
        QString orderId;
        ~Fetched() { writes->endWaybill(orderId); }
    } fetched{writes, orderId};
    // The code is preferred and the id is the fallback; whichever is used goes into both the
    // request and the file name.
    QString code = oStr(at(order, "external_order_code"));
    if (code.isEmpty())
        code = oStr(at(order, "external_order_id"));
    // Download and opening share one try, so the success toast appears only after the file was
    // handed over for opening without an error.
    try {
        auto downloading = writes->api().getConnectorWaybill(provider, code);
        const QByteArray pdf = co_await downloading;
        // A new folder of this user's own (mode 0700) for every download: the name is predictable,
        // its place is not.
        auto opening = openBytes(pdf, onlineWaybillFileName(provider, code));
        co_await opening;
        ordersToastIfAlive(shell, caller, t(QStringLiteral("Đã tải tem vận đơn của sàn")), false);
    } catch (const ApiException &e) {
        ordersToastIfAlive(shell, caller, onlineFailureText(e.message), true);
    } catch (const MachineError &e) {
        ordersToastIfAlive(shell, caller, onlineFailureText(e.message), true);
    } catch (const std::exception &e) {
        ordersToastIfAlive(shell, caller, onlineFailureText(QString::fromUtf8(e.what())), true);
    }
}

OnlineOrdersLabelDialogState::OnlineOrdersLabelDialogState(std::shared_ptr<OnlineOrderWrites> writes,
                                                           AppMessenger *messenger, QString orderId, QObject *parent)
    : DialogState(parent), m_writes(std::move(writes)), m_messenger(messenger), m_orderId(std::move(orderId))
{
    // Only the texts are announced: the size labels read the same in every language.
    onLanguageChanged(this, [this] { emit textsChanged(); });
}

DialogRequest<QString> OnlineOrdersLabelDialogState::request(std::shared_ptr<OnlineOrderWrites> writes,
                                                             AppMessenger &messenger, QString orderId)
{
    // The dialog is built later, when the host runs the factory. A QPointer turns null if the
    // messenger is gone by then, which the constructor accepts.
    QPointer<AppMessenger> messengerPtr(&messenger);
    return {QString(kKey), [writes, messengerPtr, orderId] {
                return new OnlineOrdersLabelDialogState(writes, messengerPtr.data(), orderId);
            }};
}

QString OnlineOrdersLabelDialogState::title() const { return t(QStringLiteral("In tem vận đơn")); }
QString OnlineOrdersLabelDialogState::sizeHeading() const { return t(QStringLiteral("Khổ tem")); }
QString OnlineOrdersLabelDialogState::copiesHeading() const { return t(QStringLiteral("Số bản")); }
QString OnlineOrdersLabelDialogState::closeLabel() const { return t(QStringLiteral("Đóng")); }
QString OnlineOrdersLabelDialogState::printLabel() const { return t(QStringLiteral("In")); }

QVariantList OnlineOrdersLabelDialogState::sizes() const
{
    QVariantList out;
    for (const OrdersLabelSize &s : kOrdersLabelSizes) {
        const QString value = QLatin1String(s.value);
        out.append(QVariantMap{{QStringLiteral("value"), value},
                               {QStringLiteral("label"), QString::fromUtf16(s.label)},
                               {QStringLiteral("selected"), value == m_size}});
    }
    return out;
}

// An unknown size is ignored, and choosing the current one again emits nothing.
void OnlineOrdersLabelDialogState::chooseSize(const QString &size)
{
    for (const OrdersLabelSize &s : kOrdersLabelSizes) {
        if (size == QLatin1String(s.value) && size != m_size) {
            m_size = size;
            emit choiceChanged();
        }
    }
}

void OnlineOrdersLabelDialogState::less()
{
    if (!canLess())
        return;
    --m_copies;
    emit choiceChanged();
}

void OnlineOrdersLabelDialogState::more()
{
    if (!canMore())
        return;
    ++m_copies;
    emit choiceChanged();
}

void OnlineOrdersLabelDialogState::print()
{
    // send() runs up to its first wait before print() returns, so m_printing is already set when a
    // second press arrives.
    if (m_printing || done() || !m_writes)
        return;
    launch(send());
}

namespace {

// A size missing from the table is shown as its raw value, since an earlier print's size comes
// from the result and not from this dialog's choice.
QString ordersSizeLabel(const QString &size)
{
    for (const OrdersLabelSize &s : kOrdersLabelSizes) {
        if (size == QLatin1String(s.value))
            return QString::fromUtf16(s.label);
    }
    return size;
}

} // namespace

QCoro::Task<> OnlineOrdersLabelDialogState::send()
{
    const auto ticket = m_printSlot.begin(this);
    m_printing = true;
    emit printingChanged();
    QString failure;
    std::optional<OnlineOrderWrites::LabelResult> printed;
    try {
        auto printingLabel = OnlineOrderWrites::label(m_writes, m_orderId, m_copies, m_size);
        printed = co_await printingLabel;
    } catch (const ApiException &e) {
        // A lost reply: the print may have been made; "In" again repeats it under its key.
        failure = outcomeUnknown(e) ? t(QStringLiteral("Chưa rõ máy chủ đã nhận lệnh in chưa. Bấm “In” lại: lệnh đã gửi sẽ không in trùng."))
                                    : onlineFailureText(e.message);
    }
    // Tested before any member is touched, because the dialog may have gone during the wait.
    if (!ticket)
        co_return;
    m_printing = false;
    emit printingChanged();
    // No result means an ApiException was caught. The dialog stays open, and with m_printing
    // already cleared the same choices can be sent again.
    if (!printed) {
        if (m_messenger)
            m_messenger->toast(failure, true);
        co_return;
    }
    // Three outcomes: a plain print; an earlier print of 2 copies plus 1 sent now, reported as 2
    // and 1; or an earlier print with 0 sent now, reported with its own size, which may differ
    // from the one now selected.
    QString text = t(QStringLiteral("Đã gửi lệnh in tem vận đơn"));
    if (printed->earlierLanded && printed->sentCopies > 0) {
        text = t(QStringLiteral("Lần bấm trước đã in %1 bản; in thêm %2 bản.")).arg(printed->earlierCopies).arg(printed->sentCopies);
    } else if (printed->earlierLanded) {
        text = t(QStringLiteral("Lần bấm trước đã in %1 bản khổ %2; không in thêm."))
                   .arg(printed->earlierCopies)
                   .arg(ordersSizeLabel(printed->earlierSize));
    }
    finish(QVariant(text));
}
