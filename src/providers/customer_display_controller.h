#pragma once
// What the customer display shows, followed by the display window. Shared from the root; it follows
// the current table-service state.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class ApiService;
#include "providers/pos_provider.h"

class CustomerDisplayController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList adImages READ adImages NOTIFY changed)
    Q_PROPERTY(int secondsPerImage READ secondsPerImage NOTIFY changed)
public:
    explicit CustomerDisplayController(ApiService *api, QObject *parent = nullptr);

    // Follows `pos` instead of the previous provider; nothing happens when it is followed already.
    void attach(PosProvider *pos);
    PosProvider *attached() const { return m_pos; }

    // Reads the display settings (images, seconds per image) from the server. Never throws.
    QCoro::Task<> loadConfig();

    QStringList adImages() const { return m_adImages; }
    int secondsPerImage() const { return m_secondsPerImage; }

    // The payment view: the checkout's QR with its amounts, not paid; the sale no longer reaches the
    // display until resume().
    void showPayment(const QString &paymentMethod, const QString &qrData, const QString &qrImageUrl, double subtotal,
                     double tax, double total);
    // The payment view with only the total shown so far, marked paid.
    void markPaid();
    // Back to the sale.
    void resume();
    bool paymentShown() const { return m_paymentShown; }
    bool paymentPaid() const { return m_paymentPaid; }
    // {paymentMethod, qrData, qrImageUrl, subtotal, tax, total} of the payment view ({} without one).
    QVariantMap payment() const { return m_payment; }

signals:
    void changed();

private:
    QPointer<ApiService> m_api;
    QPointer<PosProvider> m_pos;
    QMetaObject::Connection m_posConnection;
    QStringList m_adImages;
    int m_secondsPerImage = 20;
    bool m_paymentShown = false;
    bool m_paymentPaid = false;
    QVariantMap m_payment;
};
