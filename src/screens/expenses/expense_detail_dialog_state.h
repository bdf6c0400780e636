#pragma once
// One expense: its amount, its lines, and its receipt, decoded off the UI thread: a picture shown and
// enlarged with pan and zoom, a PDF as its pages drawn off the UI thread; the receipt saved as a file (a picture
// as PNG); the expense voucher printed by the server. Ends with "edit" from "Sửa" (not offered for
// the drawer's own payouts), with nothing otherwise.
#include "expenses_rules.h"
#include "ui/dialog_host.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ApiService;
class RequestKey;
class AppShell;

class ExpenseDetailDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString amountText READ amountText NOTIFY textsChanged)
    Q_PROPERTY(bool fromDrawer READ fromDrawer CONSTANT)
    Q_PROPERTY(QString badge READ badge NOTIFY textsChanged)
    // {label, value}: the lines whose value is not blank.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY textsChanged)
    // "" (none, or not decodable), "image" or "pdf".
    Q_PROPERTY(QString receiptKind READ receiptKind NOTIFY receiptChanged)
    // A picture as a data URL, a PDF's pages drawn as one PNG data URL ("" when they cannot be drawn).
    Q_PROPERTY(QString receiptUrl READ receiptUrl NOTIFY receiptChanged)
    Q_PROPERTY(bool printing READ printing NOTIFY printingChanged)
    Q_PROPERTY(bool savingReceipt READ savingReceipt NOTIFY savingReceiptChanged)
public:
    static constexpr QLatin1String kKey{"expenses/detail"};
    using SavePicker = std::function<QCoro::Task<std::optional<QString>>(QString suggestedName)>;

    ExpenseDetailDialogState(ApiService &api, AppShell &shell, Json expense, QObject *parent = nullptr);
    ~ExpenseDetailDialogState() override;

    // `printKey`: the key of this expense's voucher print, kept by the screen until its outcome is known
    // (none: the dialog's own).
    static DialogRequest<QString> request(ApiService &api, AppShell &shell, Json expense,
                                          std::shared_ptr<RequestKey> printKey = {});
    void setPrintKey(std::shared_ptr<RequestKey> key);

    QString amountText() const;
    bool fromDrawer() const;
    QString badge() const;
    QVariantList lines() const;
    QString receiptKind() const { return m_receiptKind; }
    QString receiptUrl() const { return m_receiptUrl; }
    bool printing() const { return m_printing; }
    bool savingReceipt() const { return m_savingReceipt; }
    // The receipt as decoded; none while decoding or when there is none.
    const std::optional<ExpensesRules::Receipt> &receipt() const { return m_receipt; }

    Q_INVOKABLE void edit();
    Q_INVOKABLE void print();
    Q_INVOKABLE void saveReceipt();
    QCoro::Task<> printVoucher();
    QCoro::Task<> saveReceiptFile();
    // Ends when the receipt is decoded (tests).
    QCoro::Task<> decoded();
    // Replaces the save dialog (tests).
    void setSavePicker(SavePicker picker);

signals:
    void textsChanged();
    void receiptChanged();
    void printingChanged();
    void savingReceiptChanged();
    void printFinished();
    void receiptSaved(const QString &path);
    void receiptSaveFinished();

private:
    QCoro::Task<> decode();

    ApiService &m_api;
    AppShell &m_shell;
    Json m_expense;
    std::optional<ExpensesRules::Receipt> m_receipt;
    bool m_decoded = false;
    QString m_receiptKind;
    QString m_receiptUrl;
    bool m_printing = false;
    std::shared_ptr<RequestKey> m_printKey;
    bool m_savingReceipt = false;
    SavePicker m_savePicker;
    RequestSlot m_decodeSlot;
};
