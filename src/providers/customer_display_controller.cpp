#include "providers/customer_display_controller.h"

#include "providers/pos_provider.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "utils/json.h"
#include "services/client_log.h"

CustomerDisplayController::CustomerDisplayController(ApiService *api, QObject *parent)
    : QObject(parent), m_api(api)
{
}

void CustomerDisplayController::attach(PosProvider *pos)
{
    if (m_pos == pos)
        return;
    if (m_posConnection)
        disconnect(m_posConnection);
    m_pos = pos;
    if (pos)
        m_posConnection = connect(pos, &PosProvider::changed, this, &CustomerDisplayController::changed);
    emit changed();
}

QCoro::Task<> CustomerDisplayController::loadConfig()
{
    QPointer<CustomerDisplayController> self(this);
    if (!m_api)
        co_return;
    try {
        const Json reply = co_await m_api->settings().getCustomerDisplaySettings();
        if (!self)
            co_return;
        QStringList images;
        if (reply.contains("images") && reply["images"].is_array()) {
            for (const auto &image : reply["images"]) {
                QString text = image.is_string() ? qstr(image.get<std::string>())
                                                 : qstr(image.dump());
                if (image.is_null())
                    text.clear();
                if (text.startsWith(QLatin1Char('/')))
                    text.prepend(m_api->baseUrl());
                if (!text.isEmpty())
                    images << text;
            }
        }
        int seconds = 20;
        if (reply.contains("secondsPerImage") && reply["secondsPerImage"].is_number())
            seconds = int(reply["secondsPerImage"].get<double>());
        m_adImages = images;
        m_secondsPerImage = seconds;
        emit changed();
    } catch (...) {
        // The playlist stays as it was; loading it never fails the caller.
        ClientLog::reportIgnored(std::current_exception(), QStringLiteral("customer display settings"));
    }
}

void CustomerDisplayController::showPayment(const QString &paymentMethod, const QString &qrData,
                                            const QString &qrImageUrl, double subtotal, double tax, double total)
{
    m_paymentShown = true;
    m_paymentPaid = false;
    m_payment = QVariantMap{{QStringLiteral("paymentMethod"), paymentMethod}, {QStringLiteral("qrData"), qrData},
                            {QStringLiteral("qrImageUrl"), qrImageUrl}, {QStringLiteral("subtotal"), subtotal},
                            {QStringLiteral("tax"), tax}, {QStringLiteral("total"), total}};
    emit changed();
}

void CustomerDisplayController::markPaid()
{
    const QVariant total = m_payment.value(QStringLiteral("total"), 0.0);
    m_paymentPaid = true;
    m_payment = QVariantMap{{QStringLiteral("total"), total}};
    emit changed();
}

void CustomerDisplayController::resume()
{
    if (!m_paymentShown && !m_paymentPaid)
        return;
    m_paymentShown = false;
    m_paymentPaid = false;
    m_payment.clear();
    emit changed();
}
