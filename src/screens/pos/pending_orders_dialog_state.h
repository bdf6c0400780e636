#pragma once
// Guests' self-orders waiting for staff: the orders on the left, the shown order's items with ticks
// on the right, a reason, "Từ chối (Reject)" and "Xác nhận (Accept)". After each confirm or reject
// the list loads again with its first order shown and all its items ticked; when nothing is left the
// dialog closes with true. "Đóng" closes with false.
//
//     const auto handled = co_await shell.dialogs().ask(PendingOrdersDialogState::request(api, shell));
#include "ui/dialog_host.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class ApiServicePrintingApi;
class AppShell;

class PendingOrdersDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The list's failure, without a leading "Exception: "; "" when none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    // {"orderId", "label", "totalText", "countsText", "selected"}
    Q_PROPERTY(QVariantList orders READ orders NOTIFY changed)
    Q_PROPERTY(QString shownLabel READ shownLabel NOTIFY changed)
    Q_PROPERTY(QString shownTotalText READ shownTotalText NOTIFY changed)
    Q_PROPERTY(QString shownCountsText READ shownCountsText NOTIFY changed)
    // {"id", "qtyText", "name", "amountText", "meta", "ticked"}
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY reasonChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    static constexpr QLatin1String kKey{"pos/pending-orders"};

    // Starts loading at once.
    PendingOrdersDialogState(ApiServicePrintingApi &api, AppShell &shell, QObject *parent = nullptr);

    static DialogRequest<bool> request(ApiServicePrintingApi &api, AppShell &shell);

    // "Bàn A1", or "Đơn khách" without a table ("table_code" absent or "—").
    static QString orderLabel(const Json &order);
    // The options, the note and where the item goes, joined with " · ".
    static QString lineMeta(const Json &item);
    static QString stationLabel(const Json &station);

    bool loading() const { return m_loading; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool empty() const { return !m_loading && !m_error && m_orders.empty(); }
    QVariantList orders() const;
    QString shownLabel() const;
    QString shownTotalText() const;
    QString shownCountsText() const;
    QVariantList items() const;
    QString reason() const { return m_reason; }
    void setReason(const QString &reason);
    bool busy() const { return m_busy; }
    QVariantMap texts() const;
    const std::optional<QString> &selectedOrderId() const { return m_selectedOrderId; }
    const QStringList &selectedItemIds() const { return m_selectedItemIds; }

    Q_INVOKABLE void reload();
    Q_INVOKABLE void selectOrder(const QString &orderId);
    Q_INVOKABLE void toggleItem(const QString &itemId);
    Q_INVOKABLE void confirmItems();
    Q_INVOKABLE void rejectItems();
    // "Đóng".
    Q_INVOKABLE void close();

    QCoro::Task<> load();
    QCoro::Task<> handleConfirm();
    QCoro::Task<> handleReject();

signals:
    void changed();
    void reasonChanged();
    void busyChanged();
    void textsChanged();

private:
    const Json *shownOrder() const;
    void setBusy(bool busy);
    void snack(const QString &text, bool isError);
    QCoro::Task<> handle(bool confirm);

    ApiServicePrintingApi &m_api;
    AppShell &m_shell;
    Json m_orders = Json::array();
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<QString> m_selectedOrderId;
    QStringList m_selectedItemIds;
    QString m_reason;
    bool m_busy = false;
    RequestSlot m_loadSlot;
};
