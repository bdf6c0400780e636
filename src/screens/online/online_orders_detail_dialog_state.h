#pragma once
// One online order in a dialog: its information and shipping tabs, and the actions its status
// allows (confirm, prepare, ready to ship, hand to the carrier, close, refund), assigning it, printing
// its label and cancelling it. Every action runs alone and carries the version of the order it was
// read at, through the order list's writes (OnlineOrderWrites): after a lost reply the order is read
// back and shown as the server has it, and the next press first settles the lost one. The order is read
// again after a success; another device's change since it was read is named in words. Cancel and refund
// ask for a reason, and for a manager's PIN when the user lacks the right.
#include "api_client.h"
#include "online_order_writes.h"
#include "ui/dialog_host.h"
#include "ui/dialog_state.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ApiServiceOnlineApi;
class ApiServiceAuthApi;
class AppShell;
class AuthProvider;

// A quantity as it is: whole numbers without decimals, others with up to three ("2,5").
QString onlineQuantityText(double qty);

class OnlineOrdersDetailDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    // "loading", "error" or "content".
    Q_PROPERTY(QString bodyView READ bodyView NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString providerKey READ providerKey NOTIFY orderChanged)
    Q_PROPERTY(QString shopDomain READ shopDomain NOTIFY orderChanged)
    Q_PROPERTY(QString codeText READ codeText NOTIFY orderChanged)
    // The source label (the pill translates it) and its colour.
    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY orderChanged)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY orderChanged)
    Q_PROPERTY(int tab READ tab NOTIFY tabChanged)
    Q_PROPERTY(QStringList tabLabels READ tabLabels NOTIFY textsChanged)
    // {label, value}; rows without a value are left out.
    Q_PROPERTY(QVariantList infoRows READ infoRows NOTIFY orderChanged)
    Q_PROPERTY(QString itemsHeading READ itemsHeading CONSTANT)
    // {name, unlinkedText ("" when linked), qtyText, amountText}.
    Q_PROPERTY(QVariantList items READ items NOTIFY orderChanged)
    // {label, value, strong}: goods, the discount when there is one, and what the customer pays.
    Q_PROPERTY(QVariantList totals READ totals NOTIFY orderChanged)
    Q_PROPERTY(QString unmappedText READ unmappedText NOTIFY orderChanged)
    Q_PROPERTY(QVariantList shippingRows READ shippingRows NOTIFY orderChanged)
    Q_PROPERTY(QString printWaybillLabel READ printWaybillLabel NOTIFY textsChanged)
    // {key, label, style ("filled", "outlined", "dangerOutlined", "dangerText"), icon} in order.
    Q_PROPERTY(QVariantList actions READ actions NOTIFY orderChanged)
    // {id, name} of the staff the order can be assigned to.
    Q_PROPERTY(QVariantList users READ users NOTIFY orderChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    static constexpr QLatin1String kKey{"online/order-detail"};

    struct Hooks
    {
        // The label; default printOrderLabel.
        std::function<QCoro::Task<>(Json order)> printLabel;
    };

    // `writes`: the order list's (null: the dialog's own).
    OnlineOrdersDetailDialogState(ApiServiceOnlineApi &api, ApiServiceAuthApi *users, AppShell *shell,
                                  AuthProvider *session, QString orderId,
                                  std::shared_ptr<OnlineOrderWrites> writes = {}, QObject *parent = nullptr);
    static DialogRequest<bool> request(ApiServiceOnlineApi &api, ApiServiceAuthApi *users, AppShell &shell,
                                       AuthProvider &session, QString orderId,
                                       std::shared_ptr<OnlineOrderWrites> writes = {});
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    QString bodyView() const;
    QString errorText() const { return m_error; }
    QString title() const { return QStringLiteral("Chi tiết đơn hàng"); }
    QString providerKey() const;
    QString shopDomain() const;
    QString codeText() const;
    QString statusLabel() const;
    QColor statusColor() const;
    int tab() const { return m_tab; }
    QStringList tabLabels() const;
    QVariantList infoRows() const;
    QString itemsHeading() const { return QStringLiteral("Sản phẩm"); }
    QVariantList items() const;
    QVariantList totals() const;
    QString unmappedText() const;
    QVariantList shippingRows() const;
    QString printWaybillLabel() const;
    QVariantList actions() const;
    QVariantList users() const;
    bool busy() const { return m_busy; }
    const Json &order() const { return m_order; }
    bool loading() const { return m_loading; }

    Q_INVOKABLE void selectTab(int index);
    Q_INVOKABLE void retry();
    // An action of the bar by its key ("confirm", "preparing", "ready_to_ship", "mark_shipping",
    // "close", "refund", "cancel", "print"); nothing while another runs.
    Q_INVOKABLE void run(const QString &key);
    Q_INVOKABLE void assign(const QString &userId);
    Q_INVOKABLE void printLabel();

signals:
    void statusChanged();
    void orderChanged();
    void tabChanged();
    void textsChanged();
    void busyChanged();
    // An action finished (for tests): ok or not.
    void actionDone(bool ok);

private:
    // How a write of the bar ended: the order as it was pressed, the result or the failure, the toast of
    // a success, and whether an order read back shows the write made.
    struct Ended
    {
        Json had;
        std::optional<OnlineOrderWrites::Result> result;
        std::optional<ApiException> failure;
        QString success;
        std::function<bool(const Json &order)> made;
        QString unknownText;
    };
    QCoro::Task<> load();
    // The order as the server has it now, kept on screen when it cannot be read.
    QCoro::Task<> readBack();
    QCoro::Task<> transition(QString action, QString success);
    QCoro::Task<> assignTo(QString userId);
    QCoro::Task<> withReason(bool refund);
    QCoro::Task<> finishWrite(Ended ended, RequestSlot::Ticket ticket);
    void setBusy(bool busy);
    void toast(const QString &text, bool isError);

    ApiServiceOnlineApi &m_api;
    ApiServiceAuthApi *m_usersApi;
    QPointer<AppShell> m_shell;
    QPointer<AuthProvider> m_session;
    QString m_orderId;
    Hooks m_hooks;
    Json m_order = Json::object();
    Json m_users = Json::array();
    bool m_loading = true;
    bool m_busy = false;
    QString m_error;
    int m_tab = 0;
    std::shared_ptr<OnlineOrderWrites> m_writes;
    RequestSlot m_loadSlot, m_actionSlot;
};

// The reason of a cancel or a refund: ends with the trimmed text (empty allowed) or nothing.
class OnlineOrdersReasonDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(QString closeLabel READ closeLabel CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    static constexpr QLatin1String kKey{"online/orders-reason"};
    explicit OnlineOrdersReasonDialogState(bool refund, QObject *parent = nullptr);
    static DialogRequest<QString> request(bool refund);

    QString title() const;
    QString hint() const;
    QString closeLabel() const;
    QString confirmLabel() const;
    QString text() const { return m_text; }
    void setText(const QString &text);
    void confirm() override;

signals:
    void textChanged();

private:
    bool m_refund;
    QString m_text;
};
