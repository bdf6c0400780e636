#include "online_orders_labels.h"

#include "api_client.h"
#include "l10n.h"
#include "online_shared.h"
#include "platform/file_actions.h"
#include "services/api/online_api.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "ui/launch.h"

namespace {

struct OrdersLabelSize
{
    const char *value;
    const char16_t *label; // shown as it stands in every language
};

constexpr OrdersLabelSize kOrdersLabelSizes[] = {
    {"100x150", u"100 × 150 mm"},
    {"76x130", u"76 × 130 mm"},
};

bool ordersIssueOwnWaybill(const QString &provider)
{
    return provider == u"shopee" || provider == u"lazada" || provider == u"tiktokshop";
}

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

QCoro::Task<> printOrderLabel(ApiServiceOnlineApi &api, AppShell &shell, Json order, QPointer<QObject> caller)
{
    const QString provider = oStr(at(order, "provider"));
    if (!ordersIssueOwnWaybill(provider)) {
        auto request = OnlineOrdersLabelDialogState::request(api, shell.messenger(), oStr(at(order, "id")));
        auto asked = shell.dialogs().ask(std::move(request));
        const std::optional<bool> printed = co_await asked;
        if (printed && *printed)
            ordersToastIfAlive(shell, caller, t(QStringLiteral("Đã gửi lệnh in tem vận đơn")), false);
        co_return;
    }
    QString code = oStr(at(order, "external_order_code"));
    if (code.isEmpty())
        code = oStr(at(order, "external_order_id"));
    try {
        auto downloading = api.getConnectorWaybill(provider, code);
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

OnlineOrdersLabelDialogState::OnlineOrdersLabelDialogState(ApiServiceOnlineApi *api, AppMessenger *messenger,
                                                           QString orderId, QObject *parent)
    : DialogState(parent), m_api(api), m_messenger(messenger), m_orderId(std::move(orderId))
{
    onLanguageChanged(this, [this] { emit textsChanged(); });
}

DialogRequest<bool> OnlineOrdersLabelDialogState::request(ApiServiceOnlineApi &api, AppMessenger &messenger,
                                                          QString orderId)
{
    return {QString(kKey), [&api, &messenger, orderId] {
                return new OnlineOrdersLabelDialogState(&api, &messenger, orderId);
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
    if (m_printing || done() || !m_api)
        return;
    launch(send());
}

QCoro::Task<> OnlineOrdersLabelDialogState::send()
{
    const auto ticket = m_printSlot.begin(this);
    m_printing = true;
    emit printingChanged();
    QString failure;
    bool ok = false;
    try {
        auto printingLabel = m_api->printShippingLabel(m_orderId, m_copies, m_size);
        co_await printingLabel;
        ok = true;
    } catch (const ApiException &e) {
        failure = onlineFailureText(e.message);
    }
    if (!ticket)
        co_return;
    m_printing = false;
    emit printingChanged();
    if (ok) {
        finish(true);
    } else if (m_messenger) {
        m_messenger->toast(failure, true);
    }
}
