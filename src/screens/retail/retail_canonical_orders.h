#pragma once
// The retail counter's canonical order mode: when the store switches it on ("retail" →
// "canonicalOrders" true in the operations config), each sale tab is backed by an order held on the
// server. The tab gets its order when it becomes current; the order's lines and totals are shown
// instead of the local cart, the cashier's actions become commands, a lease held elsewhere can be
// taken over, the order is paid with the server's totals, and the leases are renewed (current tab
// only) and released when the screen goes. Without a server order a tab works locally.
//
// At most one creation runs per slot, and one command per session: the actions are off (`busy`)
// while one travels, so a second command never goes out on a revision the first is about to change;
// a product scanned meanwhile is sent when the command has settled.
#include "canonical_line_list_model.h"
#include "models/retail_models.h"
#include "services/retail_canonical.h"
#include "utils/json.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class RetailOrderSession;
class RetailScreenState;

class RetailCanonicalOrders : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the retail screen")
    // The current tab has a server order: the canonical panel shows instead of the local cart.
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY changed)
    // Read-only, and the order is neither paid nor void.
    Q_PROPERTY(bool canTakeover READ canTakeover NOTIFY changed)
    // Why the order is read-only ("" when it is not, or when no reason is known).
    Q_PROPERTY(QString lockText READ lockText NOTIFY changed)
    // A command, a takeover or the checkout is on its way: the actions wait.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // "Hóa đơn 03"; "Giỏ hàng" without an order.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // "3 mặt hàng": units, not lines.
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(bool hasLines READ hasLines NOTIFY changed)
    Q_PROPERTY(CanonicalLineListModel *lines READ lines CONSTANT)
    // The footer: the tab's own customer and note, the server's totals.
    Q_PROPERTY(QString customerText READ customerText NOTIFY changed)
    Q_PROPERTY(QString noteText READ noteText NOTIFY changed)
    Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY changed)
    Q_PROPERTY(bool hasDiscount READ hasDiscount NOTIFY changed)
    Q_PROPERTY(QString discountText READ discountText NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QString payButtonText READ payButtonText NOTIFY changed)
    Q_PROPERTY(bool canPay READ canPay NOTIFY changed)
public:
    explicit RetailCanonicalOrders(RetailScreenState &screen);
    ~RetailCanonicalOrders() override;

    // The mode: "retail" → "canonicalOrders" is the boolean true (a text or a number is not).
    bool enabled() const;
    static bool enabledIn(const Json &opsConfig);
    RetailOrderSession *activeSession() const;
    RetailOrderSession *sessionOf(qint64 slot) const { return m_sessions.value(slot); }
    const QMap<qint64, RetailOrderSession *> &sessions() const { return m_sessions; }
    // The active session's order, empty without one.
    CanonicalRender render() const;

    bool active() const { return activeSession() != nullptr; }
    bool readOnly() const;
    bool canTakeover() const;
    QString lockText() const;
    bool busy() const;
    QString title() const;
    QString countText() const;
    bool hasLines() const { return m_lines.rowCount() > 0; }
    CanonicalLineListModel *lines() { return &m_lines; }
    QString customerText() const;
    QString noteText() const;
    QString subtotalText() const;
    bool hasDiscount() const;
    QString discountText() const;
    QString totalText() const;
    QString payButtonText() const;
    bool canPay() const;

    // ---- The screen's hooks

    // Creates the current slot's server order when the mode is on and the slot has none (nor one
    // being created).
    void ensureSession();
    QCoro::Task<> ensureSessionNow();
    // Per slot, the order the tab holds, kept in the preferences so that a reopened counter takes it up.
    QString rememberKey() const;
    QCoro::Task<QString> rememberedOrder(qint64 slot);
    QCoro::Task<> rememberOrder(qint64 slot, QString orderId);
    // The 10 s tick: the current tab's lease only.
    void heartbeat();
    // Every real-time event with an object payload, to every session.
    void onSocketEvent(const QString &event, const Json &payload);
    // A product added while the current tab has a server order: "ADD_LINE" with the default lot.
    QCoro::Task<> add(Sku sku);
    // The screen goes: every lease is given back, without waiting.
    void releaseAll();

    // ---- The panel's commands (rows of the current order)

    Q_INVOKABLE void changeQty(int row, int step);
    Q_INVOKABLE void removeLine(int row);
    Q_INVOKABLE void editNote();
    Q_INVOKABLE void editManualDiscount();
    Q_INVOKABLE void pickVoucher();
    Q_INVOKABLE void pickCustomer();
    Q_INVOKABLE void takeover();
    Q_INVOKABLE void checkout();

    // Sends one command through the current slot's session. True when the server applied it; a
    // read-only session toasts its reason and sends nothing; failures the session does not handle
    // are toasted.
    QCoro::Task<bool> mutate(QString command, Json payload);
    QCoro::Task<bool> sendVia(QPointer<RetailOrderSession> session, QString command, Json payload);
    QCoro::Task<> noteAsked();
    QCoro::Task<> manualDiscountAsked();
    QCoro::Task<> voucherAsked();
    QCoro::Task<> customerAsked();
    QCoro::Task<> takeoverAsked();
    QCoro::Task<> runCheckout();
    // The order's lines as the checkout takes them; a SKU not loaded gets a stand-in at the line's price.
    QList<CartLine> cartLines(const CanonicalRender &render) const;
    Sku skuFor(const CanonicalLine &line) const;

signals:
    void changed();

private:
    void adoptSession(qint64 slot, RetailOrderSession *session);
    void project(qint64 slot, const RetailOrderSession &session);
    void onSessionChanged();
    void refresh();
    void closeTabAfterPaid(qint64 slot);
    void sendPendingAdds();
    bool alive() const;

    RetailScreenState &m_screen;
    QMap<qint64, RetailOrderSession *> m_sessions;
    // Slots whose server order is being created.
    QSet<qint64> m_creating;
    // Dialog or takeover under way (the session's own command flag covers commands).
    bool m_asking = false;
    // Products scanned while their order's command travelled, in order.
    struct PendingAdd
    {
        QPointer<RetailOrderSession> session;
        Json payload;
    };
    QList<PendingAdd> m_pendingAdds;
    CanonicalLineListModel m_lines;
};
