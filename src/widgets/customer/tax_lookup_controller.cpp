#include "tax_lookup_controller.h"

#include "l10n.h"
#include "services/api/contacts_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "utils/json_read.h"

#include <QRegularExpression>

namespace {

// A leading "Exception: " names the failure's type, not its reason.
QString taxLookupStripException(QString text)
{
    static const QString prefix = QStringLiteral("Exception: ");
    if (text.startsWith(prefix))
        text.remove(0, prefix.size());
    return text;
}

QString taxLookupReplyText(const Json &reply, const char *key)
{
    return reply.is_object() && reply.contains(key) && !reply.at(key).is_null() ? jsonText(reply.at(key)) : QString();
}

} // namespace

TaxLookupController::TaxLookupController(ApiService &api, TextHolder *taxCode, TextHolder *company,
                                         TextHolder *address, QObject *parent)
    : QObject(parent), m_api(api), m_taxCode(taxCode), m_company(company), m_address(address)
{
    Q_ASSERT(taxCode && company && address);
    m_listener = connect(taxCode, &TextHolder::textChanged, this, &TaxLookupController::onMstChanged);
}

TaxLookupController::~TaxLookupController() = default;

QVariantMap TaxLookupController::lastResultMap() const
{
    return m_lastResult ? toVariant(*m_lastResult).toMap() : QVariantMap();
}

QCoro::Task<std::optional<QString>> TaxLookupController::lookup()
{
    const QPointer<TaxLookupController> self(this);
    // Codes pasted from documents come with blanks between the digit groups.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString code = (m_taxCode ? m_taxCode->text() : QString()).remove(blanks);
    if (code.isEmpty()) {
        std::optional<QString> out = t(QStringLiteral("Nhập mã số thuế trước khi truy xuất"));
        co_return out;
    }
    m_busy = true;
    emit changed();

    Json reply;
    try {
        auto request = m_api.contacts().lookupTaxCode(code, m_timeout);
        reply = co_await request;
    } catch (const ApiException &e) {
        if (!self) {
            std::optional<QString> gone = std::nullopt;
            co_return gone;
        }
        m_busy = false;
        emit changed();
        std::optional<QString> out = taxLookupStripException(e.message);
        co_return out;
    }
    if (!self) {
        std::optional<QString> gone = std::nullopt;
        co_return gone;
    }
    m_busy = false;

    if (!(reply.is_object() && reply.contains("ok") && reply.at("ok").is_boolean() && reply.at("ok").get<bool>())) {
        emit changed();
        QString reason = taxLookupReplyText(reply, "message");
        if (reason.isEmpty())
            reason = t(QStringLiteral("Không tra cứu được thông tin theo MST này."));
        std::optional<QString> out = reason;
        co_return out;
    }

    m_lastResult = reply;
    const QString company = taxLookupReplyText(reply, "company").trimmed();
    const QString address = taxLookupReplyText(reply, "address").trimmed();
    // An empty value clears the field: what stands there belongs to another company.
    if (m_company)
        m_company->setText(company);
    if (m_address)
        m_address->setText(address);
    const QString authorityCode = taxLookupReplyText(reply, "tax_code");
    // The listener sees this write with the state from before the lookup: on an unverified form it
    // does nothing. On a form verified under another spelling of the code it clears the two fields,
    // which this lookup has just filled: fill them again.
    if (m_taxCode)
        m_taxCode->setText(authorityCode.isEmpty() ? code : authorityCode);
    if (m_company)
        m_company->setText(company);
    if (m_address)
        m_address->setText(address);
    m_verifiedCode = m_taxCode ? m_taxCode->text().trimmed() : code;
    m_hasAddress = !address.isEmpty();
    m_verified = true;
    emit changed();
    co_return std::nullopt;
}

void TaxLookupController::resetLock()
{
    if (!m_verified)
        return;
    m_verified = false;
    m_hasAddress = false;
    m_verifiedCode.clear();
    emit changed();
}

void TaxLookupController::dispose()
{
    disconnect(m_listener);
}

void TaxLookupController::onMstChanged()
{
    if (!m_verified || !m_taxCode)
        return;
    if (m_taxCode->text().trimmed() == m_verifiedCode)
        return;
    m_verified = false;
    m_hasAddress = false;
    m_verifiedCode.clear();
    if (m_company)
        m_company->setText(QString());
    if (m_address)
        m_address->setText(QString());
    emit changed();
}

void TaxLookupController::run()
{
    // A second Enter while the first lookup runs would only race it.
    if (m_busy)
        return;
    launch(runAndReport());
}

QCoro::Task<> TaxLookupController::runAndReport()
{
    const QPointer<TaxLookupController> self(this);
    auto looking = lookup();
    const std::optional<QString> failure = co_await looking;
    if (!self)
        co_return;
    if (failure)
        emit message(*failure, true);
    else
        emit message(t(QStringLiteral("Đã điền thông tin công ty từ dữ liệu Cục Thuế")), false);
}
