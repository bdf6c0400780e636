#pragma once
// The company lookup by tax code (MST) of one form. It writes the registered company name and address
// into the form's holders and locks them as verified; changing the tax code afterwards undoes the
// verification and clears what it filled.
//
//     m_taxCode = new TextHolder(this); m_company = new TextHolder(this); m_address = new TextHolder(this);
//     m_taxLookup = new TaxLookupController(api, m_taxCode, m_company, m_address, this);
//     // QML: MstField { controller: state.taxLookup; onMessage: (text, isError) => ... }
//     //      TaxLockedField { holder: state.company; locked: state.taxLookup.verified }
#include "text_holder.h"
#include "utils/json.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class ApiService;

class TaxLookupController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its form's state")
    Q_PROPERTY(TextHolder *taxCode READ taxCode CONSTANT)
    Q_PROPERTY(TextHolder *company READ company CONSTANT)
    Q_PROPERTY(TextHolder *address READ address CONSTANT)
    Q_PROPERTY(bool verified READ verified NOTIFY changed)
    Q_PROPERTY(bool hasAddress READ hasAddress NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString verifiedCode READ verifiedCode NOTIFY changed)
    // The last successful reply as a map ({} before one).
    Q_PROPERTY(QVariantMap lastResultMap READ lastResultMap NOTIFY changed)
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{15000};

    TaxLookupController(ApiService &api, TextHolder *taxCode, TextHolder *company, TextHolder *address,
                        QObject *parent = nullptr);
    ~TaxLookupController() override;

    TextHolder *taxCode() const { return m_taxCode; }
    TextHolder *company() const { return m_company; }
    TextHolder *address() const { return m_address; }
    bool verified() const { return m_verified; }
    bool hasAddress() const { return m_hasAddress; }
    bool busy() const { return m_busy; }
    QString verifiedCode() const { return m_verifiedCode; }
    const std::optional<Json> &lastResult() const { return m_lastResult; }
    QVariantMap lastResultMap() const;

    // Per attempt of the request (reads are tried up to three times).
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // Nothing on success, else the text to show as an error.
    QCoro::Task<std::optional<QString>> lookup();
    // Drops the verified state; the texts stay.
    Q_INVOKABLE void resetLock();
    // Stops following the tax-code holder (the form is closing).
    Q_INVOKABLE void dispose();

    // The field's lookup button and Enter: looks up, then reports through `message`.
    Q_INVOKABLE void run();
    QCoro::Task<> runAndReport();

signals:
    void changed();
    // The outcome of run(): display-ready text (translated), and whether it is an error.
    void message(const QString &text, bool isError);

private:
    void onMstChanged();

    ApiService &m_api;
    QPointer<TextHolder> m_taxCode;
    QPointer<TextHolder> m_company;
    QPointer<TextHolder> m_address;
    bool m_verified = false;
    bool m_hasAddress = false;
    bool m_busy = false;
    QString m_verifiedCode;
    std::optional<Json> m_lastResult;
    std::chrono::milliseconds m_timeout = kDefaultTimeout;
    QMetaObject::Connection m_listener;
};
