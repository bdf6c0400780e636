#pragma once
// The one payment dialog of the selling screens. The caller hands it a priced bill; the cashier splits
// the amount due into payment lines over the store's methods, may adjust the bill, ask for a company
// VAT invoice, write a note, and confirms. It ends with the server's reply (or the paid order) as a map
// once the bill is paid, and with nothing when the cashier leaves it:
//
//     const auto paid = co_await m_shell.dialogs().ask(CheckoutDialogState::request(api, m_shell, args));
//     if (!ticket || !paid) co_return;
//     const bool settled = paid->value("fully_settled", true).toBool();
//
// Result maps: the pay or checkout reply; the order re-read as paid after a failed submission; from
// "payment:done" its receipt (or {"total"}) with "id", "order_id" and "fully_settled" filled in; from the
// poll {"total", "id", "order_id", "fully_settled"}. Callers read "fully_settled" (missing: settled),
// "total" (else "paid_total"), "remaining_due", "print_error" and "id", else "order_id", else "bill_no".
//
// Every submission of one dialog carries the same request key, so a retry is recognised by the server.
// While a submission runs the dialog cannot be left, so its reply always reaches the caller.
#include "checkout_args.h"
#include "checkout_rules.h"
#include "payment_line_list_model.h"
#include "services/save_guard.h"
#include "ui/dialog_host.h"
#include "widgets/customer/address_fields_state.h"
#include "widgets/customer/tax_lookup_controller.h"
#include "widgets/customer/text_holder.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ApiService;
class AppShell;

class CheckoutDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by CheckoutDialogState::request")
    // Header: title and bill label; "<n> dòng hàng"; the amount due.
    Q_PROPERTY(QString headerTitle READ headerTitle CONSTANT)
    Q_PROPERTY(QString itemCountText READ itemCountText NOTIFY textsChanged)
    Q_PROPERTY(QString payableText READ payableText NOTIFY amountsChanged)
    // Customer box.
    Q_PROPERTY(QString customerText READ customerText NOTIFY customerChanged)
    Q_PROPERTY(QString customerPerkLabel READ customerPerkLabel CONSTANT)
    Q_PROPERTY(QString customerSubtitle READ customerSubtitle CONSTANT)
    Q_PROPERTY(bool invoiceRequested READ invoiceRequested WRITE setInvoiceRequested NOTIFY invoiceChanged)
    // The invoice inputs; the tax-code lookup fills and locks company and address.
    Q_PROPERTY(TextHolder *taxCode READ taxCode CONSTANT)
    Q_PROPERTY(TextHolder *company READ company CONSTANT)
    Q_PROPERTY(TextHolder *buyerName READ buyerName CONSTANT)
    Q_PROPERTY(TextHolder *phone READ phone CONSTANT)
    Q_PROPERTY(TextHolder *email READ email CONSTANT)
    Q_PROPERTY(TaxLookupController *taxLookup READ taxLookup CONSTANT)
    Q_PROPERTY(AddressFieldsState *addressFields READ addressFields CONSTANT)
    // Summary rows {label, value} above the adjustment input, and those below it (the adjustment, VAT).
    Q_PROPERTY(QVariantList summaryRows READ summaryRows NOTIFY amountsChanged)
    Q_PROPERTY(QString adjustmentText READ adjustmentText WRITE setAdjustmentText NOTIFY adjustmentTextChanged)
    Q_PROPERTY(QVariantList totalsRows READ totalsRows NOTIFY amountsChanged)
    Q_PROPERTY(QString noteText READ noteText WRITE setNoteText NOTIFY noteTextChanged)
    // Methods {key, label, icon} in the configured order, and the selected one.
    Q_PROPERTY(QVariantList methods READ methods NOTIFY textsChanged)
    Q_PROPERTY(QString methodKey READ methodKey NOTIFY methodChanged)
    Q_PROPERTY(bool isQr READ isQr NOTIFY methodChanged)
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY amountTextChanged)
    Q_PROPERTY(QString referenceText READ referenceText WRITE setReferenceText NOTIFY referenceTextChanged)
    // Payment lines and their totals.
    Q_PROPERTY(PaymentLineListModel *lines READ lines CONSTANT)
    Q_PROPERTY(QString paidText READ paidText NOTIFY amountsChanged)
    Q_PROPERTY(bool hasRemain READ hasRemain NOTIFY amountsChanged)
    Q_PROPERTY(QString remainText READ remainText NOTIFY amountsChanged)
    Q_PROPERTY(QString changeText READ changeText NOTIFY amountsChanged)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY amountsChanged)
    // Something is left to collect: "Thêm dòng" and the transfer confirmations add a line.
    Q_PROPERTY(bool collecting READ collecting NOTIFY amountsChanged)
    // A payOS check or a manual confirmation runs: their buttons are disabled.
    Q_PROPERTY(bool confirmingTransfer READ confirmingTransfer NOTIFY confirmingTransferChanged)
    // A submission runs: "Hủy", the close button and the main button are disabled.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The bank-transfer QR panel.
    Q_PROPERTY(QString qrImageUrl READ qrImageUrl NOTIFY qrChanged)
    Q_PROPERTY(QString qrTitle READ qrTitle NOTIFY qrChanged)
    Q_PROPERTY(bool qrLoading READ qrLoading NOTIFY qrChanged)
    Q_PROPERTY(QString qrError READ qrError NOTIFY qrChanged)
    Q_PROPERTY(QString qrBankName READ qrBankName NOTIFY qrChanged)
    Q_PROPERTY(QString qrBankAccount READ qrBankAccount NOTIFY qrChanged)
    Q_PROPERTY(QString qrAmountText READ qrAmountText NOTIFY amountsChanged)
    Q_PROPERTY(QString qrReference READ qrReference NOTIFY qrChanged)
    Q_PROPERTY(bool payosOffered READ payosOffered NOTIFY qrChanged)
    // "Khách đã chuyển? Xác nhận thủ công": 25 s after the last QR request, or at once without an order.
    Q_PROPERTY(bool manualConfirmOffered READ manualConfirmOffered NOTIFY qrChanged)
    // An order exists, so a transfer is recognised by itself.
    Q_PROPERTY(bool autoConfirming READ autoConfirming NOTIFY qrChanged)
public:
    static constexpr QLatin1String kKey{"checkout/checkout-dialog"};
    static constexpr int kAutoWaitMs = 25000;
    static constexpr int kPollMs = 3000;

    CheckoutDialogState(ApiService &api, AppShell &shell, CheckoutArgs args, CheckoutServices services = {},
                        QObject *parent = nullptr);
    ~CheckoutDialogState() override;

    // The dialog with the main window's shared objects (CheckoutServices::of).
    static DialogRequest<QVariantMap> request(ApiService &api, AppShell &shell, CheckoutArgs args);
    static DialogRequest<QVariantMap> request(ApiService &api, AppShell &shell, CheckoutArgs args,
                                              CheckoutServices services);

    const CheckoutArgs &args() const { return m_args; }
    QString requestKey() const { return m_requestKey; }
    const QList<PaymentLine> &paymentLines() const { return m_lines; }
    CheckoutRules::Amounts amounts() const;
    QList<CheckoutPayMethod> methodList() const;
    std::optional<QString> effectiveOrderId() const;
    std::optional<QString> draftOrderId() const { return m_draftOrderId; }
    std::optional<QString> paymentIntentId() const { return m_paymentIntentId; }
    bool settled() const { return m_settled; }
    bool autoWaitElapsed() const { return m_autoWaitElapsed; }
    bool polling() const { return bool(m_pollTimer); }

    QString headerTitle() const;
    QString itemCountText() const;
    QString payableText() const;
    QString customerText() const;
    QString customerPerkLabel() const;
    QString customerSubtitle() const;
    bool invoiceRequested() const { return m_invoiceRequested; }
    void setInvoiceRequested(bool on);
    TextHolder *taxCode() const { return m_taxCode; }
    TextHolder *company() const { return m_company; }
    TextHolder *buyerName() const { return m_buyerName; }
    TextHolder *phone() const { return m_phone; }
    TextHolder *email() const { return m_email; }
    TextHolder *address() const { return m_address; }
    TextHolder *addressDetail() const { return m_addressDetail; }
    TextHolder *ward() const { return m_ward; }
    TextHolder *province() const { return m_province; }
    TextHolder *wardCode() const { return m_wardCode; }
    TextHolder *provinceCode() const { return m_provinceCode; }
    TaxLookupController *taxLookup() const { return m_taxLookup; }
    AddressFieldsState *addressFields() const { return m_addressFields; }
    QVariantList summaryRows() const;
    QVariantList totalsRows() const;
    QString adjustmentText() const { return m_adjustmentText; }
    void setAdjustmentText(const QString &text);
    QString noteText() const { return m_noteText; }
    void setNoteText(const QString &text);
    QVariantList methods() const;
    QString methodKey() const { return m_methodKey; }
    bool isQr() const;
    QString amountText() const { return m_amountText; }
    void setAmountText(const QString &text);
    QString referenceText() const { return m_referenceText; }
    void setReferenceText(const QString &text);
    PaymentLineListModel *lines() const { return m_lineModel; }
    QString paidText() const;
    bool hasRemain() const;
    QString remainText() const;
    QString changeText() const;
    QString confirmText() const;
    bool busy() const { return m_busy; }
    // What a new line takes: the pending amount, 0 once lines cover the bill.
    double amountToCollect() const;
    bool collecting() const;
    bool confirmingTransfer() const { return m_confirmingTransfer; }
    QString qrImageUrl() const;
    QString qrTitle() const;
    bool qrLoading() const { return m_qrLoading; }
    QString qrError() const { return m_qrError.value_or(QString()); }
    QString qrBankName() const;
    QString qrBankAccount() const;
    QString qrAmountText() const;
    QString qrReference() const;
    bool payosOffered() const;
    bool manualConfirmOffered() const;
    bool autoConfirming() const;

    // The invoice object; none when no invoice is asked for, or (with `error` set) when its inputs
    // are not enough.
    std::optional<Json> invoicePayload(QString *error) const;
    QString methodLabel(const QString &key) const;
    // "Trả lại khách …": change the server gives back.
    static QString changeToGiveText(double change);

    // A message of the tax-code field, shown as the dialog's toast.
    Q_INVOKABLE void showMessage(const QString &text, bool isError);

    // A method chip, the selected one too.
    Q_INVOKABLE void selectMethod(const QString &key);
    // "Thêm dòng": a line of the pending amount.
    Q_INVOKABLE void addLine();
    // "Đủ tiền": a line of the remaining amount.
    Q_INVOKABLE void fillRemaining();
    Q_INVOKABLE void removeLine(int row);
    // The main button: pays the bill.
    void confirm() override;
    // "Hủy", the close button and Escape: ends with nothing, unless a submission runs.
    Q_INVOKABLE void leave();
    // "Tạo lại QR".
    Q_INVOKABLE void refreshQr();
    // "Xác nhận đã chuyển khoản": records the pending amount as transferred.
    Q_INVOKABLE void confirmTransfer();
    // "Khách đã chuyển? Xác nhận thủ công".
    Q_INVOKABLE void manualConfirm();
    // "Kiểm tra payOS".
    Q_INVOKABLE void checkPayos();

signals:
    void textsChanged();
    void amountsChanged();
    void customerChanged();
    void invoiceChanged();
    void adjustmentTextChanged();
    void noteTextChanged();
    void methodChanged();
    void amountTextChanged();
    void referenceTextChanged();
    void busyChanged();
    void confirmingTransferChanged();
    void qrChanged();

private:
    Json itemsJson() const;
    Json retailBody(const Json &invoice) const;
    Json payBody(const Json &invoice) const;
    Json draftBody() const;
    QString retailSecurityPin() const;
    QVariantMap paidResult(const Json &base) const;
    void toast(const QString &text, bool isError);
    void addLineOf(double amount, std::optional<QString> reference = std::nullopt, bool transferConfirmed = false);
    void appendLine(const PaymentLine &line, bool transferConfirmed);
    void linesChanged();
    void applyDefaultRef();
    QString defaultReference(const QString &methodKey) const;
    void setBusy(bool busy);
    void setConfirmingTransfer(bool on);
    void followPaidTotal(const Json &order);
    void tearDown();
    void onSocketEvent(const QString &event, const Json &payload);

    QCoro::Task<> submit();
    // The payment in doubt repeated as it was sent; true when this press ends with it.
    QCoro::Task<bool> settlePaymentInDoubt(std::optional<QString> orderId);
    QCoro::Task<> afterMethodSelection();
    QCoro::Task<> ensureDraftOrder();
    QCoro::Task<> loadQr();
    void startAutoWaitTimer();
    void startPaymentStatusPolling();
    void armPoll();
    void stopPaymentStatusPolling();
    QCoro::Task<> pollPaymentStatus();
    QCoro::Task<> runManualConfirm();
    QCoro::Task<> runCheckPayos();
    QCoro::Task<> cancelIntent(QString orderId);

    ApiService &m_api;
    AppShell &m_shell;
    CheckoutArgs m_args;
    CheckoutServices m_services;
    // The key of the last payment sent (or of the first one to send): repeated only for the same payment
    // while its outcome is unknown, a new one once it is known or what is paid changes.
    QString m_requestKey;
    RequestKey m_key{QStringLiteral("retail_")};
    Json m_sentBody; // the payment sent under m_key while its outcome is unknown
    QString m_bill; // CheckoutPendingKeys::billOf(m_args)

    QString m_methodKey = QStringLiteral("cash");
    QList<PaymentLine> m_lines;
    QList<bool> m_transferConfirmed; // per line: a transfer confirmed in the QR panel or by the bank
    PaymentLineListModel *m_lineModel;
    bool m_invoiceRequested = false;
    bool m_busy = false;
    bool m_confirmingTransfer = false;

    QString m_amountText;
    QString m_adjustmentText;
    QString m_referenceText;
    QString m_noteText;
    TextHolder *m_taxCode;
    TextHolder *m_company;
    TextHolder *m_buyerName;
    TextHolder *m_phone;
    TextHolder *m_email;
    TextHolder *m_address;
    TextHolder *m_addressDetail;
    TextHolder *m_ward;
    TextHolder *m_province;
    TextHolder *m_wardCode;
    TextHolder *m_provinceCode;
    TaxLookupController *m_taxLookup;
    AddressFieldsState *m_addressFields;

    std::optional<Json> m_qrData;
    bool m_qrLoading = false;
    std::optional<QString> m_qrError;
    int m_qrGeneration = 0;
    std::optional<QString> m_paymentIntentId;
    std::optional<QString> m_draftOrderId;
    std::optional<QString> m_draftBillNo;
    bool m_creatingDraft = false;
    std::unique_ptr<Debouncer::Timer> m_autoWaitTimer;
    bool m_autoWaitElapsed = false;
    std::unique_ptr<Debouncer::Timer> m_pollTimer;
    bool m_pollInFlight = false;
    bool m_settled = false;
    std::optional<QString> m_confirmPin;

    quint64 m_listener = 0;
    bool m_tornDown = false;
};
