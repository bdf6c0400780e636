#pragma once
// The accounting panel: the household-business tax profile (a six-step wizard, then its summary), the
// payment and shift settings, and the e-invoice provider's connection, read only. It loads the app
// settings, the integrations, the branches and the menu categories one after the other and applies
// them together or not at all; until a non-empty operations configuration has been shown, the
// spinner or the failure stands in for the content.
// Saves: the tax profile whole under its key, from the version it was read at (after another person's
// save the wizard takes in what they changed where this person changed nothing, and names what both
// changed); the payment and shift settings read, merged and written, so what other panels and devices
// saved in `operations_config` meanwhile stays. Each save goes under its press's request key: a press
// after a lost reply repeats that very request first and goes on from what it saved. A change of the
// account that receives transfers, or of the default drawer cash, asks for a manager's PIN.
#include "ui/load_status.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ApiService;
class AppShell;
class RequestKey;

class OperationsPanelState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the accounting screen")
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    // "loading", "error" or "content": the first two only while no operations config is held.
    Q_PROPERTY(QString bodyView READ bodyView NOTIFY statusChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(QString subtab READ subtab NOTIFY subtabChanged)
    // {key, label, selected}, the three sub-tabs.
    Q_PROPERTY(QVariantList subtabs READ subtabs NOTIFY subtabChanged)
    // {connected, statusText, rows: [{label, value}]}.
    Q_PROPERTY(QVariantMap einvoice READ einvoice NOTIFY loaded)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

    // Payments: the five bank fields and the drawer cash as typed ({bankName, bankCode, bankAccount,
    // accountName, transferPrefix, drawerCash}).
    Q_PROPERTY(QVariantMap paymentFields READ paymentFields NOTIFY paymentsChanged)
    Q_PROPERTY(QString prefixPreview READ prefixPreview NOTIFY paymentsChanged)
    // {label, kindLabel, enabled}, in their stored order.
    Q_PROPERTY(QVariantList methods READ methods NOTIFY paymentsChanged)
    Q_PROPERTY(bool requireOpenShift READ requireOpenShift NOTIFY paymentsChanged)
    // "Hiện tại: 2.000.000 đ" while the field shows the stored amount, else "".
    Q_PROPERTY(QString drawerCurrentText READ drawerCurrentText NOTIFY paymentsChanged)

    // Tax profile.
    Q_PROPERTY(bool dashboard READ dashboard NOTIFY taxChanged)
    Q_PROPERTY(int wizardStep READ wizardStep NOTIFY taxChanged)
    // {number, label, mode: "current" | "done" | "todo"}, the six steps.
    Q_PROPERTY(QVariantList stepItems READ stepItems NOTIFY taxChanged)
    // {taxCode, businessName, transitionDate} as typed.
    Q_PROPERTY(QVariantMap taxFields READ taxFields NOTIFY taxChanged)
    // {name, address, headquarters}; not renewed by a typed address, so its field keeps the focus.
    Q_PROPERTY(QVariantList locations READ locations NOTIFY locationsChanged)
    // {id, title, text, selected}.
    Q_PROPERTY(QVariantList revenueCards READ revenueCards NOTIFY taxChanged)
    Q_PROPERTY(QString productScope READ productScope NOTIFY taxChanged)
    // {key, label}; the index of the chosen one (-1 for a stored value none of them is).
    Q_PROPERTY(QVariantList scopeChoices READ scopeChoices NOTIFY taxChanged)
    Q_PROPERTY(int scopeIndex READ scopeIndex NOTIFY taxChanged)
    // {id, label, selected}.
    Q_PROPERTY(QVariantList categoryChips READ categoryChips NOTIFY taxChanged)
    Q_PROPERTY(bool confirmNoTax READ confirmNoTax NOTIFY taxChanged)
    // {name, vat, pit}: the rate editors' texts as the wizard started; typing does not renew it.
    Q_PROPERTY(QVariantList rateRows READ rateRows NOTIFY ratesChanged)
    // Step 6's rows {label, value}.
    Q_PROPERTY(QVariantList confirmRows READ confirmRows NOTIFY taxChanged)
    Q_PROPERTY(bool confirmFinal READ confirmFinal NOTIFY taxChanged)
    Q_PROPERTY(bool canFinish READ canFinish NOTIFY taxChanged)
    // What the last save said of other people's changes ("" when nothing), shown over the wizard's last
    // step and over the payment settings.
    Q_PROPERTY(QString taxNotice READ taxNotice NOTIFY taxChanged)
    Q_PROPERTY(QString paymentsNotice READ paymentsNotice NOTIFY paymentsChanged)
    // The transfer QR the typed bank and account make, as it prints (a PNG data URL; "" when the bank
    // code is not in the bank table or there is no account), the bank it names, and why not.
    Q_PROPERTY(QString transferQrImage READ transferQrImage NOTIFY paymentsChanged)
    Q_PROPERTY(QString transferQrBank READ transferQrBank NOTIFY paymentsChanged)
    Q_PROPERTY(QString bankCodeError READ bankCodeError NOTIFY paymentsChanged)
    // The summary: rows {label, value}, locations {name, code, headquarters}, rates {name, vat, pit}.
    Q_PROPERTY(QVariantList dashboardRows READ dashboardRows NOTIFY taxChanged)
    Q_PROPERTY(QVariantList dashboardLocations READ dashboardLocations NOTIFY taxChanged)
    Q_PROPERTY(QVariantList dashboardRates READ dashboardRates NOTIFY taxChanged)
public:
    OperationsPanelState(ApiService &api, AppShell &shell, QObject *parent = nullptr);

    LoadStatus::Value status() const { return m_status; }
    QString errorText() const { return m_error; }
    QString bodyView() const;
    bool loading() const { return m_loading; }
    QString subtab() const { return m_subtab; }
    QVariantList subtabs() const;
    QVariantMap einvoice() const;
    bool saving() const { return m_saving; }

    QVariantMap paymentFields() const;
    QString prefixPreview() const;
    QVariantList methods() const;
    bool requireOpenShift() const { return m_requireOpenShift; }
    QString drawerCurrentText() const;

    bool dashboard() const;
    int wizardStep() const { return m_wizardStep; }
    QVariantList stepItems() const;
    QVariantMap taxFields() const;
    QVariantList locations() const;
    QVariantList revenueCards() const;
    QString productScope() const;
    QVariantList scopeChoices() const;
    int scopeIndex() const;
    QVariantList categoryChips() const;
    bool confirmNoTax() const;
    QVariantList rateRows() const;
    QVariantList confirmRows() const;
    bool confirmFinal() const;
    bool canFinish() const { return confirmFinal() && !m_saving; }
    QVariantList dashboardRows() const;
    QVariantList dashboardLocations() const;
    QVariantList dashboardRates() const;
    QString taxNotice() const { return m_taxNotice; }
    QString paymentsNotice() const { return m_paymentsNotice; }
    QString transferQrImage() const;
    QString transferQrBank() const;
    QString bankCodeError() const;
    // The payload of that QR ("" when none).
    QString transferQrText() const;

    // What the tests read: the loaded documents and the wizard's working data.
    const Json &operationsConfig() const { return m_operationsConfig; }
    const Json &taxProfile() const { return m_taxProfile; }
    const Json &wizard() const { return m_wizard; }
    // Today's date for a new profile's transition date (tests pin it).
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

    Q_INVOKABLE void start();
    Q_INVOKABLE void reload();
    // The frame's refresh: asks before it drops edits not saved yet.
    Q_INVOKABLE void refresh();
    // Typed payment or shift settings not saved yet, or a wizard under way.
    bool hasUnsavedWork() const;
    Q_INVOKABLE void chooseSubtab(const QString &key);

    Q_INVOKABLE void setPaymentField(const QString &key, const QString &text);
    Q_INVOKABLE void setMethodEnabled(int index, bool on);
    Q_INVOKABLE void setRequireOpenShift(bool on);
    Q_INVOKABLE void savePayments();

    Q_INVOKABLE void startWizard();
    Q_INVOKABLE void setTaxField(const QString &key, const QString &text);
    Q_INVOKABLE void setLocationAddress(int index, const QString &text);
    Q_INVOKABLE void chooseHeadquarters(int index);
    Q_INVOKABLE void chooseRevenueGroup(int id);
    Q_INVOKABLE void chooseScope(const QString &value);
    Q_INVOKABLE void toggleCategory(const QString &id);
    Q_INVOKABLE void setConfirmNoTax(bool on);
    // `which`: "vat" or "pit".
    Q_INVOKABLE void setRate(int index, const QString &which, const QString &text);
    // Whether a typed rate reads ("1,5" does, "abc" does not).
    Q_INVOKABLE bool rateValid(const QString &text) const;
    Q_INVOKABLE void setConfirmFinal(bool on);
    Q_INVOKABLE void nextStep();
    Q_INVOKABLE void backStep();
    Q_INVOKABLE void finishWizard();
    Q_INVOKABLE void reopenWizard();

    QCoro::Task<> load();

signals:
    void statusChanged();
    void subtabChanged();
    void loaded();
    void savingChanged();
    void paymentsChanged();
    void taxChanged();
    void locationsChanged();
    void ratesChanged();
    // A save ended: true when the server took it.
    void paymentsSaved(bool ok);
    void taxProfileSaved(bool ok);

private:
    QCoro::Task<> doRefresh();
    QCoro::Task<> doSavePayments(qint64 drawer);
    QCoro::Task<> doSaveTaxProfile(Json profile);
    void fillPaymentEditors();
    void initWizard();
    void fillWizard(const Json &profile);
    Json editedProfile() const;
    void takeInOtherProfile(const Json &current);
    void setSaving(bool on);
    Json editedSections(qint64 drawer) const;
    bool ratesValid() const;

    ApiService &m_api;
    AppShell &m_shell;
    std::function<QDate()> m_today;
    RequestSlot m_loadSlot, m_refreshSlot, m_paymentsSlot, m_taxSlot;
    LoadStatus::Value m_status = LoadStatus::Idle;
    QString m_error;
    bool m_loading = true;
    bool m_started = false;
    bool m_loadedOnce = false;
    bool m_saving = false;
    bool m_askingPin = false;
    QString m_subtab = QStringLiteral("tax_profile");

    Json m_operationsConfig = Json::object();
    // payment and shifts as last loaded or saved: what the person's edits are measured against.
    Json m_sections = Json::object();
    Json m_einvoiceSettings = Json::object();
    Json m_einvoiceConnection = Json::object();
    Json m_branches = Json::array();
    Json m_categories = Json::array();

    QVariantMap m_fields; // the payment editors' texts
    Json m_methods = Json::array();
    bool m_requireOpenShift = true;
    qint64 m_defaultDrawerCash = 0;

    QString m_paymentsNotice;
    std::shared_ptr<RequestKey> m_paymentsKey;
    std::shared_ptr<Json> m_paymentsSent = std::make_shared<Json>(); // the last body sent under that key

    Json m_taxProfile = Json::object();
    Json m_taxBase = Json::object();   // the profile as the wizard started: what this person changed is measured from it
    Json m_taxVersion = std::int64_t(0); // the stored profile's version the next save carries
    QString m_taxNotice;
    std::shared_ptr<RequestKey> m_taxKey;
    Json m_wizard = Json::object();
    int m_wizardStep = 1;
    QString m_taxCode, m_businessName, m_transitionDate;
    QStringList m_vatTexts, m_pitTexts;
};
