#pragma once
// The shoppers' catalogue kiosk: the shop's retail picture book as a page-flip book, product details
// in a side panel, a cart that the server turns into a sale tab at the retail counter, and the
// payment steps (staff called for card and cash, a transfer QR that waits for the bank). Staff leave
// with three taps on the logo and the guest-device PIN, which only the server checks.
//
// The cart reaches the server by pushes, one at a time: a change made while a push runs marks the cart
// dirty and is pushed once more when that push ends, and a request to pay first waits until the
// server holds the cart the shopper sees.
#include "catalogue_kiosk_rules.h"
#include "models/retail_models.h"
#include "services/guest_pin_lock.h"
#include "services/save_guard.h"
#include "ui/load_status.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ApiService;
class AppShell;
class SocketService;

// The kiosk's clocks, shorter in tests.
struct CatalogueKioskTiming
{
    int registerMs = 30000;  // registration heartbeat
    int pollMs = 3000;       // transfer status
    int toastMs = 2000;
    int tapGapMs = 2000;     // the most between two logo taps of the staff exit
};

class CatalogueKioskScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    // The error view's text (a failure or the disabled notice); "" while the book shows.
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    Q_PROPERTY(bool bookShown READ bookShown NOTIFY statusChanged)
    Q_PROPERTY(QString title READ title NOTIFY headerChanged)
    Q_PROPERTY(QString welcomeText READ welcomeText NOTIFY headerChanged)
    Q_PROPERTY(QString customerLabel READ customerLabel NOTIFY customerChanged)
    Q_PROPERTY(bool hasCustomer READ hasCustomer NOTIFY customerChanged)

    Q_PROPERTY(QVariantMap book READ book NOTIFY bookChanged)
    Q_PROPERTY(QString serverUrl READ serverUrl CONSTANT)
    // Maps of name, page and active, in the book's order.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY pageChanged)
    Q_PROPERTY(int page READ page NOTIFY pageChanged)

    Q_PROPERTY(bool panelShown READ panelShown NOTIFY panelChanged)
    Q_PROPERTY(bool hasSelected READ hasSelected NOTIFY panelChanged)
    // The product in the panel: name, priceText, description, imageUrl, inStock, rows (label, value).
    Q_PROPERTY(QVariantMap selected READ selected NOTIFY panelChanged)

    Q_PROPERTY(int cartCount READ cartCount NOTIFY cartChanged)
    Q_PROPERTY(QString cartTotalText READ cartTotalText NOTIFY cartChanged)
    // "Giỏ hàng · <total>".
    Q_PROPERTY(QString cartButtonText READ cartButtonText NOTIFY cartChanged)
    // Maps of skuId, name, priceText and qty, in the order lines were first added.
    Q_PROPERTY(QVariantList cartLines READ cartLines NOTIFY cartChanged)
    Q_PROPERTY(bool cartSheetOpen READ cartSheetOpen NOTIFY cartSheetOpenChanged)
    Q_PROPERTY(bool pushing READ pushing NOTIFY pushingChanged)
    Q_PROPERTY(bool paying READ paying NOTIFY payingChanged)
    // A payment runs (or its outcome is unknown): the cart is the one being paid and takes no change.
    Q_PROPERTY(bool cartLocked READ cartLocked NOTIFY payingChanged)

    // The transfer QR dialog.
    Q_PROPERTY(bool qrOpen READ qrOpen NOTIFY qrChanged)
    Q_PROPERTY(QString qrImageUrl READ qrImageUrl NOTIFY qrChanged)
    Q_PROPERTY(QString qrBankLine READ qrBankLine NOTIFY qrChanged)
    Q_PROPERTY(QString qrHolderLine READ qrHolderLine NOTIFY qrChanged)
    Q_PROPERTY(QString qrTotalText READ qrTotalText NOTIFY qrChanged)
    Q_PROPERTY(bool polling READ polling NOTIFY qrChanged)

    Q_PROPERTY(QString toastText READ toastText NOTIFY toastChanged)
public:
    using Timing = CatalogueKioskTiming;
    using Clock = std::function<qint64()>;  // milliseconds, monotonic
    using MicrosClock = std::function<qint64()>;  // microseconds since the epoch

    // `pinLock`: the device's guest-PIN lock-out (the shared one when none is given).
    CatalogueKioskScreenState(ApiService &api, QString serverUrl, AppShell &shell, SocketService *socket,
                              Timing timing = {}, Clock clock = {}, MicrosClock micros = {},
                              GuestPinLock *pinLock = nullptr, QObject *parent = nullptr);
    ~CatalogueKioskScreenState() override;

    LoadStatus::Value status() const { return m_status; }
    QString errorText() const { return m_error; }
    bool bookShown() const { return m_status == LoadStatus::Ready && m_error.isEmpty(); }
    QString title() const;
    QString welcomeText() const;
    QString customerLabel() const;
    bool hasCustomer() const;
    QVariantMap book() const { return m_bookMap; }
    QString serverUrl() const { return m_serverUrl; }
    QVariantList categories() const;
    int page() const { return m_page; }
    bool panelShown() const { return bookShown() && (m_selected.has_value() || m_panelOpen); }
    bool hasSelected() const { return m_selected.has_value(); }
    QVariantMap selected() const;
    int cartCount() const;
    double cartTotal() const;
    QString cartTotalText() const;
    QString cartButtonText() const;
    QVariantList cartLines() const;
    bool cartSheetOpen() const { return m_cartSheetOpen; }
    bool pushing() const { return m_pushing; }
    bool paying() const { return m_paying; }
    bool cartLocked() const { return m_paying || m_checkoutInDoubt; }
    // A transfer made and not yet paid nor cancelled, watched also after its QR was closed.
    bool watchingTransfer() const { return m_pending.has_value(); }
    // The counter's tab of this kiosk, 0 before the first push or after the counter closed it.
    int counterSlot() const { return m_slot; }
    bool qrOpen() const { return m_qrOpen; }
    QString qrImageUrl() const { return m_qr.imageUrl; }
    QString qrBankLine() const { return m_qr.bankLine; }
    QString qrHolderLine() const { return m_qr.holderLine; }
    QString qrTotalText() const { return m_qrTotalText; }
    bool polling() const { return m_pollTimer.isActive(); }
    QString qrOrderId() const { return m_qr.orderId; }
    QString toastText() const { return m_toast; }
    QString deviceName() const { return m_deviceName; }
    const QList<CartLine> &cart() const { return m_cart; }
    int tapCount() const { return m_taps; }
    // The methods the checkout offers.
    QStringList methods() const;

    Q_INVOKABLE void reload();
    // The book's page changed (a turn or a jump): the panel closes unless it was opened on its own.
    Q_INVOKABLE void setPage(int page);
    // A hotspot or the details button: the product by SKU id.
    Q_INVOKABLE void chooseSku(const QString &skuId);
    // The details button's product for a page, "" when the page shows none (then no button).
    Q_INVOKABLE QString skuOfPage(int page) const;
    Q_INVOKABLE void openPanel();
    Q_INVOKABLE void closePanel();
    Q_INVOKABLE void tapLogo();

    Q_INVOKABLE void addSku(const QString &skuId);
    Q_INVOKABLE void setQty(int index, int qty);
    Q_INVOKABLE void stepQty(int index, int delta);
    Q_INVOKABLE void openCart();
    Q_INVOKABLE void closeCart();
    Q_INVOKABLE void chooseCustomer();
    Q_INVOKABLE void checkout();
    Q_INVOKABLE void closeQr();

    // The registration heartbeat's one beat (its timer calls it every 30 s).
    void heartbeat();
    void onSocketEvent(const QString &event, const Json &payload);

signals:
    void statusChanged();
    void headerChanged();
    void customerChanged();
    void bookChanged();
    void pageChanged();
    void panelChanged();
    void cartChanged();
    void cartSheetOpenChanged();
    void pushingChanged();
    void payingChanged();
    void qrChanged();
    void toastChanged();
    // A push run ended (tests, and the payment steps that wait for it).
    void pushSettled();
    // The staff exit ran to its end: cancelled, refused, unreachable or left.
    void exitFinished();
    // A payment step ran to its end.
    void checkoutFinished();

private:
    QCoro::Task<> load();
    QCoro::Task<> registerBeat();
    QCoro::Task<> askExit();
    QCoro::Task<> pushRun();
    QCoro::Task<bool> pushUntilSynced();
    // Waits for a running push, then pushes until the server holds this cart; false when it could not.
    QCoro::Task<bool> syncCart();
    QCoro::Task<> pickCustomer();
    QCoro::Task<> runCheckout();
    QCoro::Task<> transferCheckout();
    QCoro::Task<> pollOnce(quint64 checkout, QString orderId);
    // Thanks the shopper and takes what was paid out of the cart.
    QCoro::Task<> thankAndClear(QList<CartLine> paid);
    void tabClosedAtCounter();
    // True (and says why) when the cart takes no change now.
    bool refuseWhileLocked();

    void loadFailed(const QString &message);
    void endCheckout(const QString &failure);
    void cartEdited();
    void toast(const QString &text);
    void setPushing(bool pushing);
    void setPaying(bool paying);

    ApiService &m_api;
    QString m_serverUrl;
    AppShell &m_shell;
    SocketService *m_socket;
    Timing m_timing;
    Clock m_clock;
    MicrosClock m_micros;
    std::optional<quint64> m_listener;

    LoadStatus::Value m_status = LoadStatus::Loading;
    QString m_error;
    QString m_deviceName;
    Json m_book = Json::object();
    QVariantMap m_bookMap;
    Json m_config = Json::object();
    Json m_categories = Json::array();
    QHash<QString, Sku> m_skus;
    int m_page = 0;
    std::optional<Sku> m_selected;
    bool m_panelOpen = false;

    GuestPinLock &m_pinLock;
    int m_taps = 0;
    qint64 m_lastTapMs = 0;
    bool m_exiting = false;

    QList<CartLine> m_cart;
    std::optional<RetailCustomer> m_customer;
    quint64 m_revision = 0;        // every change of the cart or customer
    quint64 m_pushedRevision = 0;  // the last one the server accepted
    bool m_pushing = false;
    bool m_cartSheetOpen = false;
    bool m_paying = false;

    int m_slot = 0;
    // The transfer checkout's request id, kept while its outcome is unknown (and the cart with it).
    QString m_checkoutId;
    quint64 m_checkoutRevision = 0;
    bool m_checkoutInDoubt = false;
    RequestKey m_customerKey{QStringLiteral("cust_")};
    struct PendingTransfer
    {
        CatalogueKioskRules::TransferQr qr;
        QList<CartLine> lines; // what the order was made of
        QString totalText;
        quint64 revision = 0;  // the cart's revision it was made from
        quint64 checkout = 0;
    };
    std::optional<PendingTransfer> m_pending;
    QList<CartLine> m_paidLines;
    CatalogueKioskRules::TransferQr m_qr;
    QString m_qrTotalText;
    bool m_qrOpen = false;
    bool m_qrPaid = false;
    quint64 m_checkoutSeq = 0;  // the QR dialog's checkout; older polls close nothing
    QTimer m_pollTimer;
    QTimer m_registerTimer;
    QTimer m_toastTimer;
    QString m_toast;

    RequestSlot m_loadSlot;
    RequestSlot m_registerSlot;
    RequestSlot m_exitSlot;
    RequestSlot m_customerSlot;
    RequestSlot m_checkoutSlot;
};
