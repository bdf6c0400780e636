#pragma once
// What the customer display shows, decided in the main process: the table-service bill or the
// retail cart being rung up, the payment QR during a bank transfer, the paid banner, or nothing but
// the advertisements; and the advertisement playlist from the store's settings. One object for the
// whole run, made by the root; the second-window client follows changed().
#include "models/customer_display_models.h"
#include "providers/pos_provider.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class ApiService;
class SocketService;

class CustomerDisplayController : public QObject
{
    Q_OBJECT
public:
    // Listens to `socket` for "payment:done" (the shared service when none is given).
    explicit CustomerDisplayController(ApiService *api, QObject *parent = nullptr, SocketService *socket = nullptr);
    ~CustomerDisplayController() override;

    const CustomerDisplayData &data() const { return m_data; }
    const CustomerAdConfig &ads() const { return m_ads; }

    // Follows `pos` instead of the previous provider and mirrors it at once; nothing happens when it
    // is followed already.
    void attach(PosProvider *pos);
    PosProvider *attached() const { return m_pos; }

    // Reads the playlist (images, seconds per image) from the server. Never throws; on failure the
    // playlist stays and nobody is told.
    QCoro::Task<> loadConfig();

    // The retail cart being rung up (ignored while a payment is shown or mirroring is suspended). An
    // empty cart shows idle and hands the display back to the table-service bill.
    void showRetailCart(const QList<CustomerLine> &items, double subtotal, double discount,
                        const QString &discountLabel, double tax, double total);
    void clearRetailMirror();

    // The payment view: the QR with its amounts, not paid; the sale no longer reaches the display
    // until resume(). `orderId` is the order being paid: only its "payment:done" marks it paid.
    void showPayment(const QString &paymentMethod, const QString &qrData, const QString &qrImageUrl, double subtotal,
                     double tax, double total, const std::optional<QString> &orderId = std::nullopt);
    // The paid banner with the total shown so far.
    void markPaid();
    // Back to the sale.
    void resume();
    // Nothing but the advertisements, and the sale stops reaching the display.
    void showIdle();
    // The cashier signed out: the display goes idle until a selling screen resumes the mirror.
    void sessionEnded();
    void resumeSalesMirror();
    // Stops following the provider and the socket; no notification after it.
    void dispose();

    bool paymentShown() const { return m_paymentShown; }
    bool suspended() const { return m_suspended; }
    bool retailActive() const { return m_retailActive; }

    // A table-service cart line as the display shows it.
    static CustomerLine lineOf(const CartItem &item);
    // The socket listener, open for tests.
    void _onSocket(const QString &event, const Json &payload);

signals:
    // Once for every change of data() or ads().
    void changed();

private:
    void onPos();
    void rebuildFromPos();
    void setData(CustomerDisplayData data);

    QPointer<ApiService> m_api;
    QPointer<SocketService> m_socket;
    std::optional<quint64> m_listener;
    QPointer<PosProvider> m_pos;
    QMetaObject::Connection m_posConnection;
    CustomerDisplayData m_data;
    CustomerAdConfig m_ads;
    bool m_paymentShown = false;
    std::optional<QString> m_paymentOrderId;
    bool m_suspended = false;
    // Whether the attached provider's shift was open at its last change; none before one was read.
    std::optional<bool> m_shiftOpen;
    bool m_retailActive = false;
    std::optional<CustomerDisplayData> m_retailData;
    bool m_disposed = false;
};
