#pragma once
// The guests' last page: the amount due, cash or card (staff are called to the table), or a bank
// transfer by QR code; the page asks the server every 3 s whether the order is paid. After a
// transfer the guests may ask for a company VAT invoice (the tax code fills the company from the
// register). The thanks page goes back to the table's welcome page 8 s later, ready for the next
// guests. Talks to the server through its own client.
#include "models/self_order_models.h"
#include "self_order_kiosk.h"
#include "self_order_message_bar.h"
#include "self_order_staff_exit.h"
#include "self_order_strings.h"
#include "widgets/customer/text_holder.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppShell;

class SelfOrderPaymentScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(QString tableName READ tableName CONSTANT)
    Q_PROPERTY(SelfOrderStaffLogoState *staffLogo READ staffLogo CONSTANT)
    Q_PROPERTY(SelfOrderMessageBar *messageBar READ messageBar CONSTANT)
    // "pick", "staffWait", "qr", "invoiceAsk", "invoiceForm" or "thanks".
    Q_PROPERTY(QString step READ stepName NOTIFY stepChanged)
    // What is still due (the whole bill less what was paid at the counter).
    Q_PROPERTY(QString amountText READ amountText NOTIFY totalChanged)
    // "" when nothing was paid yet; else what was paid of the bill, in the guest's language.
    Q_PROPERTY(QString paidText READ paidText NOTIFY totalChanged)
    // The amount the transfer QR asks for, as the server made it.
    Q_PROPERTY(QString qrAmountText READ qrAmountText NOTIFY qrChanged)
    // The last failure, "" when none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // A request of the guest's runs: the buttons that start one wait.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The payment was seen while the transfer QR was shown.
    Q_PROPERTY(bool transferPaid READ transferPaid NOTIFY stepChanged)
    Q_PROPERTY(QString qrImageUrl READ qrImageUrl NOTIFY qrChanged)
    // "bank · account" and the account holder on the next line.
    Q_PROPERTY(QString qrBankText READ qrBankText NOTIFY qrChanged)
    // The invoice form's fields.
    Q_PROPERTY(TextHolder *taxCode READ taxCode CONSTANT)
    Q_PROPERTY(TextHolder *company READ company CONSTANT)
    Q_PROPERTY(TextHolder *address READ address CONSTANT)
    Q_PROPERTY(TextHolder *email READ email CONSTANT)
    Q_PROPERTY(TextHolder *phone READ phone CONSTANT)
    Q_PROPERTY(int taxCodeMaxDigits READ taxCodeMaxDigits CONSTANT)
    // Company and address came from the register: read-only until the tax code changes.
    Q_PROPERTY(bool locked READ locked NOTIFY lockedChanged)
    Q_PROPERTY(bool formValid READ formValid NOTIFY formValidChanged)
public:
    enum class Step { Pick, StaffWait, Qr, InvoiceAsk, InvoiceForm, Thanks };
    Q_ENUM(Step)

    static constexpr int kPollMs = 3000;
    static constexpr int kReturnMs = 8000;
    static constexpr int kTaxCodeMaxDigits = 13;
    static constexpr int kTaxCodeMinLength = 10;
    static constexpr int kPhoneMinLength = 8;
    static inline const QColor kGreen = QColor(0x16, 0xA3, 0x4A);

    // `args`: "table", "lang" (a code), "orderId", "phone" (the guest's, "" when none).
    SelfOrderPaymentScreenState(SelfOrderKiosk kiosk, const QVariantMap &args, AppShell &shell,
                                QObject *parent = nullptr);
    ~SelfOrderPaymentScreenState() override;

    // The form's rule; the address is not checked.
    static bool invoiceFormValid(const QString &taxCode, const QString &company, const QString &email,
                                 const QString &phone);
    // The staff call's reason for a method word ("tiền mặt", "quẹt thẻ") at a table.
    static QString staffCallReason(const QString &methodWord, const QString &tableName);
    // "total" of an order reply: a number taken as a whole number, anything else 0.
    static qint64 totalOf(const Json &order);
    // What is still due: "remaining_due", else "total" less "paid_total", else "total".
    static qint64 dueOf(const Json &order);
    static bool isPaid(const Json &order);

    QVariantMap texts() const { return m_lang.toVariantMap(); }
    QString tableName() const { return m_table.name; }
    SelfOrderStaffLogoState *staffLogo() const { return m_logo; }
    SelfOrderMessageBar *messageBar() { return &m_bar; }
    Step step() const { return m_step; }
    QString stepName() const;
    qint64 total() const { return m_total; }
    QString amountText() const;
    QString paidText() const;
    QString qrAmountText() const;
    qint64 due() const { return m_due; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool busy() const { return m_busy; }
    bool transferPaid() const { return m_transferPaid; }
    const std::optional<Json> &qr() const { return m_qr; }
    QString qrImageUrl() const;
    QString qrBankText() const;
    TextHolder *taxCode() { return &m_taxCode; }
    TextHolder *company() { return &m_company; }
    TextHolder *address() { return &m_address; }
    TextHolder *email() { return &m_email; }
    TextHolder *phone() { return &m_phone; }
    int taxCodeMaxDigits() const { return kTaxCodeMaxDigits; }
    bool locked() const { return m_locked; }
    bool formValid() const { return m_formValid; }
    bool isClosed() const { return m_closed; }
    // The payment-status poll and the return to the start (tests look at them; they call pollTick
    // and returnToStart instead of waiting).
    const QTimer &pollTimer() const { return m_pollTimer; }
    const QTimer &returnTimer() const { return m_returnTimer; }

    // Once the view is up: the order's amount and status.
    Q_INVOKABLE void start();
    // The page goes: the poll stops, later replies change nothing, the return does nothing.
    void close();

    Q_INVOKABLE void payCash();
    Q_INVOKABLE void payCard();
    Q_INVOKABLE void payTransfer();
    // The app bar's back: from the method choice the page closes; from the staff wait or the QR the
    // poll stops and the choice shows again.
    Q_INVOKABLE void back();
    Q_INVOKABLE void wantInvoice();
    Q_INVOKABLE void declineInvoice();
    Q_INVOKABLE void lookupTaxCode();
    Q_INVOKABLE void submitInvoice();

    // One tick of the poll.
    void pollTick();
    // The bill was paid (the menu heard "payment:done"): a transfer goes on to the invoice question,
    // a choice or a staff wait to the thanks.
    void orderPaid();
    // The return timer's end: the guests' start, never a staff page.
    void returnToStart();

signals:
    void stepChanged();
    void totalChanged();
    void errorTextChanged();
    void busyChanged();
    void qrChanged();
    void lockedChanged();
    void formValidChanged();
    // For tests: each request ended, either way (a poll tick or a lookup also when its reply was dropped).
    void loadFinished();
    void payFinished();
    void pollFinished();
    void lookupFinished();
    void invoiceFinished();

private:
    QCoro::Task<> loadTotal();
    QCoro::Task<> runStaffPayment(QString methodWord);
    QCoro::Task<> runQrPayment();
    QCoro::Task<> runPollTick(RequestSlot::Ticket ticket, bool askInvoice);
    QCoro::Task<> runLookup(QString code);
    QCoro::Task<> runSubmit(Json customer);
    QCoro::Task<> runDecline();
    void payViaStaff(const QString &methodWord);
    void startPolling(bool askInvoice);
    void stopPolling();
    void scheduleReturn();
    void setStep(Step step);
    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    void setLocked(bool locked);
    void onTaxCodeEdited();
    void updateFormValid();

    SelfOrderKiosk m_kiosk;
    SoTableModel m_table;
    const SelfOrderLang &m_lang;
    QString m_orderId;
    std::unique_ptr<ApiService> m_api;
    AppShell &m_shell;
    SelfOrderMessageBar m_bar;
    SelfOrderStaffLogoState *m_logo;
    TextHolder m_taxCode, m_company, m_address, m_email, m_phone;
    QTimer m_pollTimer;
    QTimer m_returnTimer;

    Step m_step = Step::Pick;
    qint64 m_total = 0;
    qint64 m_due = 0;
    std::optional<QString> m_error;
    bool m_busy = false;
    bool m_transferPaid = false;
    std::optional<Json> m_qr;
    bool m_askInvoice = false;
    std::optional<RequestSlot::Ticket> m_pollTicket;
    bool m_locked = false;
    // Company and address hold what the last lookup wrote; a new tax code clears them.
    bool m_filledByLookup = false;
    bool m_lookingUp = false;
    bool m_formValid = false;
    bool m_started = false;
    bool m_closed = false;
    RequestSlot m_loadSlot, m_paySlot, m_pollSlot, m_lookupSlot, m_invoiceSlot;
};
