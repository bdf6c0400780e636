#pragma once
// The expense form: a new expense or an edit of one: drawer or direct, the method of a direct
// payment, the category (one can be made on the spot), the amount, the payee, the date and time on
// the store's clock, a note and a receipt (a picture or a PDF, kept as a data URL). Ends with true
// after a save, with nothing when closed otherwise.
//
// Every save goes under the press's request key (a double press or a lost reply records one expense);
// while an earlier save's outcome is unknown the next press repeats that very request first, and a
// create that turns out to have landed becomes an edit of the expense it made. An edit carries the
// version it was read at: when another person saved since, the form takes in what they changed where
// this person changed nothing, keeps what this person typed, and names the fields both changed.
#include "ui/dialog_host.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ApiService;
class AppShell;
class RequestKey;

// What the expense forms of one screen leave for the next form: per expense ("" for a new one) the key
// of a save whose outcome was not known when its form closed, with what the form held, so a form opened
// again for it settles that save before sending anything else; the key of new categories; the print
// keys per expense.
struct ExpensePendingWrites {
    struct Save {
        std::shared_ptr<RequestKey> key;
        Json fields;                // the form's fields as last pressed
        std::optional<Json> record; // the expense it edited (or the one its create made)
        Json base;                  // the fields of that record as read
    };
    QHash<QString, Save> saves;
    std::shared_ptr<RequestKey> categoryKey;
    QHash<QString, std::shared_ptr<RequestKey>> printKeys;
    ExpensePendingWrites();
};

class ExpenseFormDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(bool isEdit READ isEdit NOTIFY recordChanged)
    Q_PROPERTY(QString title READ title NOTIFY recordChanged)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY recordChanged)
    Q_PROPERTY(QString source READ source NOTIFY sourceChanged)
    Q_PROPERTY(bool showMethod READ showMethod NOTIFY sourceChanged)
    Q_PROPERTY(QString method READ method NOTIFY methodChanged)
    // {key, label}.
    Q_PROPERTY(QVariantList methodOptions READ methodOptions CONSTANT)
    Q_PROPERTY(int methodIndex READ methodIndex NOTIFY methodChanged)
    // {key, label}, the categories in the list's order.
    Q_PROPERTY(QVariantList categoryOptions READ categoryOptions NOTIFY categoriesChanged)
    // -1 when none (or one missing from the list) is chosen.
    Q_PROPERTY(int categoryIndex READ categoryIndex NOTIFY categoriesChanged)
    Q_PROPERTY(QString amount READ amount WRITE setAmount NOTIFY amountChanged)
    Q_PROPERTY(QString payee READ payee WRITE setPayee NOTIFY payeeChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY dateChanged)
    Q_PROPERTY(bool hasReceipt READ hasReceipt NOTIFY receiptChanged)
    Q_PROPERTY(QString receiptText READ receiptText NOTIFY receiptChanged)
    Q_PROPERTY(bool readingReceipt READ readingReceipt NOTIFY receiptChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // A note under the fields after a lost reply or another person's save; "" when none.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
public:
    static constexpr QLatin1String kKey{"expenses/form"};
    using Clock = std::function<QDateTime()>;
    using FilePicker = std::function<QCoro::Task<std::optional<QString>>()>;

    // `categories`: the list screen's own list, to which created categories are appended; `pending`:
    // the screen's unsettled writes (none: the form keeps its own).
    ExpenseFormDialogState(ApiService &api, AppShell &shell, std::optional<Json> expense,
                           std::shared_ptr<Json> categories, std::shared_ptr<ExpensePendingWrites> pending = {},
                           Clock now = {}, QObject *parent = nullptr);
    ~ExpenseFormDialogState() override;

    static DialogRequest<bool> request(ApiService &api, AppShell &shell, std::optional<Json> expense,
                                       std::shared_ptr<Json> categories, std::shared_ptr<ExpensePendingWrites> pending = {});

    bool isEdit() const { return m_expense.has_value(); }
    QString title() const;
    QString saveLabel() const;
    QString source() const { return m_source; }
    bool showMethod() const { return m_source == u"direct"; }
    QString method() const { return m_method; }
    QVariantList methodOptions() const;
    int methodIndex() const { return m_method == u"transfer" ? 1 : 0; }
    QVariantList categoryOptions() const;
    int categoryIndex() const;
    QString categoryId() const { return m_categoryId; }
    QString amount() const { return m_amount; }
    void setAmount(const QString &text);
    QString payee() const { return m_payee; }
    void setPayee(const QString &text);
    QString note() const { return m_note; }
    void setNote(const QString &text);
    QDateTime date() const { return m_date; }
    QString dateText() const;
    bool hasReceipt() const { return !m_receipt.isEmpty(); }
    QString receipt() const { return m_receipt; }
    QString receiptText() const;
    bool readingReceipt() const { return m_readingReceipt; }
    bool saving() const { return m_saving; }
    QString message() const { return m_message; }

    // The save body as it stands, or the reason it cannot be sent (translated).
    std::optional<Json> body(QString *problem = nullptr) const;
    // The editable fields as they stand: {source, method, category_id, amount (as typed), payee_name,
    // expense_date, note, invoice_image}.
    Json fields() const;
    // The record being edited, with the version the next save carries (none for a new expense).
    const std::optional<Json> &record() const { return m_expense; }

    Q_INVOKABLE void chooseSource(const QString &key);
    Q_INVOKABLE void chooseMethod(int index);
    Q_INVOKABLE void chooseCategory(int index);
    Q_INVOKABLE void pickDate();
    Q_INVOKABLE void pickReceipt();
    Q_INVOKABLE void addCategory();
    // "Ghi chi phí" / "Lưu".
    void confirm() override;
    QCoro::Task<> save();
    QCoro::Task<> createCategory(QString name);
    // The receipt file (tests: no picker).
    QCoro::Task<> attachReceiptFile(QString path);
    void setDate(const QDateTime &value);
    // Replaces the file picker (tests).
    void setFilePicker(FilePicker picker);

signals:
    void recordChanged();
    void sourceChanged();
    void methodChanged();
    void categoriesChanged();
    void amountChanged();
    void payeeChanged();
    void noteChanged();
    void dateChanged();
    void receiptChanged();
    void savingChanged();
    void messageChanged();
    // A save ended, either way.
    void saveFinished();
    void categoryFinished();

private:
    void fillFrom(const Json &expense);
    Json fieldsOf(const Json &expense) const;
    void setFields(const Json &fields);
    QString slot() const;
    void becomeEditOf(const Json &record);
    void takeInOthers(const Json &current);
    void setSaving(bool on);
    void setMessage(const QString &text);
    QCoro::Task<> chooseDate();
    QCoro::Task<> chooseReceipt();
    QCoro::Task<> askCategory();

    ApiService &m_api;
    AppShell &m_shell;
    std::optional<Json> m_expense;
    std::shared_ptr<Json> m_categories;
    Clock m_now;
    QString m_source = QStringLiteral("drawer");
    QString m_method = QStringLiteral("cash");
    QString m_categoryId;
    QString m_amount;
    QString m_payee;
    QString m_note;
    QString m_receipt;
    QDateTime m_date;
    bool m_readingReceipt = false;
    bool m_saving = false;
    bool m_creatingCategory = false;
    QString m_message;
    Json m_base; // the fields as the record was read: what this person changed is measured from it
    std::shared_ptr<ExpensePendingWrites> m_pending;
    QString m_slot; // the pending save's place: the record's id as the form opened, "" for a new one
    std::shared_ptr<RequestKey> m_saveKey;
    FilePicker m_picker;
    RequestSlot m_dateSlot, m_receiptSlot, m_categorySlot;
};
