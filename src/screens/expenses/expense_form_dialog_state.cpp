/*
 * Edits a new or an existing expense and writes it under a request key, so that a press after a
 * lost reply repeats the earlier request. The form's values travel as a JSON object of strings,
 * which lets the copy first read, the person's values and another person's copy be compared field
 * by field. Each save is put in the pending store before it is sent, and the constructor looks
 * there for one still in doubt. The date, receipt and category steps are coroutines of their own
 * that look, after waiting, whether the form is still there.
 */
#include "expense_form_dialog_state.h"

#include "api_client.h"
#include "expense_category_dialog_state.h"
#include "expenses_rules.h"
#include "l10n.h"
#include "platform/file_actions.h"
#include "platform/machine_interfaces.h"
#include "services/api/expenses_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "services/save_guard.h"
#include "ui/app_shell.h"
#include "utils/business_date_time.h"
#include "utils/fmt.h"
#include "utils/json_read.h"
#include "utils/settings_value_utils.h"
#include "widgets/dialogs/tillora_date_time_dialog_state.h"

#include <QFuture>
#include <QPointer>
#include <qcoro/qcorofuture.h>

#include <cmath>

using namespace ExpensesRules;

namespace {

// The senders of the form's writes: the endpoint with the key, holding nothing of the form, so a
// write kept for a later form can still be repeated after this one has gone.
QCoro::Task<Json> expenseSendCreate(ApiService *api, Json body, QString key)
{
    auto creating = api->expenses().createExpense(std::move(body), std::move(key));
    Json reply = co_await creating;
    co_return reply;
}

QCoro::Task<Json> expenseSendUpdate(ApiService *api, QString id, Json body, QString key)
{
    auto updating = api->expenses().updateExpense(std::move(id), std::move(body), std::move(key));
    Json reply = co_await updating;
    co_return reply;
}

QCoro::Task<Json> expenseSendCategory(ApiService *api, Json body, QString key)
{
    auto creating = api->expenses().upsertExpenseCategory(std::move(body), std::move(key));
    Json reply = co_await creating;
    co_return reply;
}

// The id is captured by value, and the body and key are handed in at each call, so a repeat reads
// nothing from the form.
KeyedWrite expenseUpdateWrite(ApiService *api, const QString &id, Json body)
{
    return KeyedWrite{std::move(body), [api, id](Json b, QString k) { return expenseSendUpdate(api, id, std::move(b), std::move(k)); }};
}

// The fields' names in the person's words, for what two people both changed.
const QHash<QString, QString> &expenseFieldLabels()
{
    // The keys must match those of fields() and fieldsOf(). The table is built once, so it holds
    // the untranslated words; takeInOthers puts them through t() when it needs them.
    static const QHash<QString, QString> labels{
        {QStringLiteral("source"), QStringLiteral("Nguồn chi")},
        {QStringLiteral("method"), QStringLiteral("Hình thức")},
        {QStringLiteral("category_id"), QStringLiteral("Danh mục")},
        {QStringLiteral("amount"), QStringLiteral("Số tiền")},
        {QStringLiteral("payee_name"), QStringLiteral("Bên nhận / NCC")},
        {QStringLiteral("expense_date"), QStringLiteral("Ngày giờ chi")},
        {QStringLiteral("note"), QStringLiteral("Lý do / Ghi chú")},
        {QStringLiteral("invoice_image"), QStringLiteral("Ảnh hóa đơn")},
    };
    return labels;
}

Json expenseWithoutVersion(Json body)
{
    // Works on its own copy. An update's body carries a version and a freshly built one does not,
    // so the version has to go before save() can compare the two.
    if (body.is_object())
        body.erase("version");
    return body;
}

QString expenseUnknownText()
{
    return t(QStringLiteral("Chưa rõ khoản chi đã được ghi chưa. Bấm lưu lần nữa: yêu cầu trước được gửi lại trước, khoản chi không bị ghi hai lần."));
}

} // namespace

// One category key serves all forms that share this store, whereas saves are kept per expense,
// each with the key of the form that sent it.
ExpensePendingWrites::ExpensePendingWrites()
    : categoryKey(std::make_shared<RequestKey>(QStringLiteral("expense_category_")))
{
}

ExpenseFormDialogState::ExpenseFormDialogState(ApiService &api, AppShell &shell, std::optional<Json> expense,
                                               std::shared_ptr<Json> categories, std::shared_ptr<ExpensePendingWrites> pending,
                                               Clock now, QObject *parent)
    : DialogState(parent),
      m_api(api),
      m_shell(shell),
      m_expense(std::move(expense)),
      m_categories(categories ? std::move(categories) : std::make_shared<Json>(Json::array())),
      m_now(now ? std::move(now) : Clock([] { return BusinessDateTime::now(); })),
      m_pending(pending ? std::move(pending) : std::make_shared<ExpensePendingWrites>())
{
    // A new expense has the empty slot, so the store holds one unsettled create at a time; an
    // existing expense is kept under its id.
    m_slot = m_expense ? text(*m_expense, "id") : QString();
    // The base is taken after filling, not from the raw record: fieldsOf puts in defaults, and a
    // base without them would make untouched defaults look like this person's changes in
    // takeInOthers.
    fillFrom(m_expense ? *m_expense : Json::object());
    m_base = fields();
    const auto held = m_pending->saves.constFind(m_slot);
    if (held != m_pending->saves.cend() && held->key && held->key->inDoubt()) {
        // A save of this expense whose reply was lost: the form shows what it sent, and the next press
        // repeats that request before anything else.
        m_saveKey = held->key;
        // Record, base and fields come back together: the record gives the id and version to save
        // on, the base tells what was changed since it was read. This overrides the expense the
        // form was opened with.
        m_expense = held->record;
        m_base = held->base;
        setFields(held->fields);
        m_message = expenseUnknownText();
    } else {
        // A fresh key joins the pending store only when save() sends something; closing the form
        // before that leaves no trace there.
        m_saveKey = std::make_shared<RequestKey>(QStringLiteral("expense_"));
    }
}

ExpenseFormDialogState::~ExpenseFormDialogState() = default;

DialogRequest<bool> ExpenseFormDialogState::request(ApiService &api, AppShell &shell, std::optional<Json> expense,
                                                    std::shared_ptr<Json> categories, std::shared_ptr<ExpensePendingWrites> pending)
{
    DialogRequest<bool> out;
    out.key = kKey;
    ApiService *apiRef = &api;
    AppShell *shellRef = &shell;
    // The category list and the pending store are shared pointers, so a form made later sees the
    // categories added and the saves left in doubt by an earlier one. The expense is a copy for
    // each form.
    out.makeState = [apiRef, shellRef, expense = std::move(expense), categories, pending]() -> DialogState * {
        return new ExpenseFormDialogState(*apiRef, *shellRef, expense, categories, pending);
    };
    return out;
}

QString ExpenseFormDialogState::slot() const { return m_slot; }

// Turns a record, or an empty object for a new expense, into the form's strings. What is missing
// gets a default: the drawer as source, cash, the first category listed, the present moment. A
// method other than "transfer" also becomes cash, while an unfamiliar source is kept as it is.
Json ExpenseFormDialogState::fieldsOf(const Json &e) const
{
    const QString source = text(e, "source");
    const QString method = text(e, "method");
    QString category = text(e, "category_id");
    if (category.isEmpty() && !m_categories->empty())
        category = text(m_categories->front(), "id");
    const double amount = number(at(e, "amount"));
    const std::optional<QDateTime> when = BusinessDateTime::parseApi(toVariant(at(e, "expense_date")));
    Json out = Json::object();
    out["source"] = sstr(source.isEmpty() ? QStringLiteral("drawer") : source);
    out["method"] = sstr(method == u"transfer" ? method : QStringLiteral("cash"));
    out["category_id"] = sstr(category);
    // Rounded to a whole number, and blank at zero or below: 12500.4 gives "12500", and 0 gives an
    // empty field for the person to fill.
    out["amount"] = sstr(amount > 0 ? QString::number(std::llround(amount)) : QString());
    out["payee_name"] = sstr(text(e, "payee_name"));
    // Parsed and written again rather than copied, so that the date has the same text form here as
    // in fields() and the two can be compared as strings.
    out["expense_date"] = sstr(BusinessDateTime::toApiUtc(when ? *when : m_now()));
    out["note"] = sstr(text(e, "note"));
    out["invoice_image"] = sstr(text(e, "invoice_image"));
    return out;
}

// Must give the same keys and text forms as fieldsOf(), since the merge compares the two objects;
// a field added to one belongs in the other and in setFields().
Json ExpenseFormDialogState::fields() const
{
    Json out = Json::object();
    out["source"] = sstr(m_source);
    out["method"] = sstr(m_method);
    out["category_id"] = sstr(m_categoryId);
    out["amount"] = sstr(m_amount);
    out["payee_name"] = sstr(m_payee);
    out["expense_date"] = sstr(BusinessDateTime::toApiUtc(m_date));
    out["note"] = sstr(m_note);
    out["invoice_image"] = sstr(m_receipt);
    return out;
}

void ExpenseFormDialogState::setFields(const Json &f)
{
    m_source = text(f, "source");
    m_method = text(f, "method");
    m_categoryId = text(f, "category_id");
    m_amount = text(f, "amount");
    m_payee = text(f, "payee_name");
    m_note = text(f, "note");
    m_receipt = text(f, "invoice_image");
    const std::optional<QDateTime> when = BusinessDateTime::parseApi(toVariant(at(f, "expense_date")));
    // A date that cannot be read falls back to the present moment instead of leaving an invalid
    // one.
    m_date = when ? *when : m_now();
    // The signals wait until all members are set, so a listener that reads several fields does not
    // meet a mixture of old and new. categoriesChanged also stands for the chosen category.
    emit sourceChanged();
    emit methodChanged();
    emit categoriesChanged();
    emit amountChanged();
    emit payeeChanged();
    emit noteChanged();
    emit receiptChanged();
    emit dateChanged();
}

void ExpenseFormDialogState::fillFrom(const Json &e) { setFields(fieldsOf(e)); }

// An earlier press's create landed: the form now edits the expense it made, from what it holds.
void ExpenseFormDialogState::becomeEditOf(const Json &record)
{
    // Read before m_expense is replaced, because recordChanged is due only when a create turns
    // into an edit. What the person has typed stays; only the record and the base move.
    const bool wasEdit = isEdit();
    m_expense = record;
    m_base = fieldsOf(record);
    if (!wasEdit)
        emit recordChanged();
}

// Another person saved since this form read the expense: their copy is the base now, with what this
// person changed laid on it; the fields both changed keep this person's value and are named.
void ExpenseFormDialogState::takeInOthers(const Json &current)
{
    // This person's changes must be worked out before the base and the fields are replaced. With a
    // base of amount 100 and note "a", an amount of 120 typed here and a note "b" saved elsewhere
    // end as 120 and "b", without a clash. Had the other person saved 150, the form would keep 120
    // and name the amount.
    const SaveMerge::Changes mine = SaveMerge::diff(m_base, fields());
    const Json theirs = fieldsOf(current);
    const QStringList clash = SaveMerge::conflicts(m_base, theirs, mine);
    // The next save takes its version from this record, so it is written on top of the other
    // person's copy.
    m_expense = current;
    m_base = theirs;
    setFields(SaveMerge::apply(theirs, mine));
    QHash<QString, QString> labels;
    for (auto it = expenseFieldLabels().cbegin(); it != expenseFieldLabels().cend(); ++it)
        labels.insert(it.key(), t(it.value()));
    QString note = t(QStringLiteral("Khoản chi vừa được người khác sửa: đã lấy phần họ sửa, phần bạn nhập vẫn giữ. Bấm Lưu để ghi lên bản mới."));
    if (!clash.isEmpty())
        note += u' ' + t(QStringLiteral("Cả hai cùng sửa: %1 — đang giữ giá trị của bạn.")).arg(SaveMerge::inWords(clash, labels).join(QStringLiteral(", ")));
    setMessage(note);
}

QString ExpenseFormDialogState::title() const
{
    return isEdit() ? t(QStringLiteral("Sửa chi phí")) : t(QStringLiteral("Thêm chi phí"));
}

QString ExpenseFormDialogState::saveLabel() const
{
    return isEdit() ? t(QStringLiteral("Lưu")) : t(QStringLiteral("Ghi chi phí"));
}

QVariantList ExpenseFormDialogState::methodOptions() const
{
    return {QVariantMap{{QStringLiteral("key"), QStringLiteral("cash")}, {QStringLiteral("label"), t(QStringLiteral("Tiền mặt"))}},
            QVariantMap{{QStringLiteral("key"), QStringLiteral("transfer")}, {QStringLiteral("label"), t(QStringLiteral("Chuyển khoản"))}}};
}

// Keeps the order of the shared list, because chooseCategory() and categoryIndex() work with
// positions in that same list.
QVariantList ExpenseFormDialogState::categoryOptions() const
{
    QVariantList out;
    for (const Json &c : *m_categories)
        out.append(QVariantMap{{QStringLiteral("key"), text(c, "id")}, {QStringLiteral("label"), text(c, "name")}});
    return out;
}

int ExpenseFormDialogState::categoryIndex() const
{
    // -1 means that no category is chosen or that the chosen id is not listed. The test for an
    // empty id keeps a listed category without an id from passing for the choice.
    int i = 0;
    for (const Json &c : *m_categories) {
        if (!m_categoryId.isEmpty() && text(c, "id") == m_categoryId)
            return i;
        ++i;
    }
    return -1;
}

// The text is kept as typed, even when it is no amount; body() parses it when the form is saved.
void ExpenseFormDialogState::setAmount(const QString &text)
{
    if (text == m_amount)
        return;
    m_amount = text;
    emit amountChanged();
}

void ExpenseFormDialogState::setPayee(const QString &text)
{
    if (text == m_payee)
        return;
    m_payee = text;
    emit payeeChanged();
}

void ExpenseFormDialogState::setNote(const QString &text)
{
    if (text == m_note)
        return;
    m_note = text;
    emit noteChanged();
}

QString ExpenseFormDialogState::dateText() const { return Fmt::dmyHm(m_date); }

void ExpenseFormDialogState::setDate(const QDateTime &value)
{
    // An invalid value is ignored and the former date stays.
    if (!value.isValid() || value == m_date)
        return;
    m_date = value;
    emit dateChanged();
}

QString ExpenseFormDialogState::receiptText() const
{
    // Tested first because an earlier receipt may still be attached while its replacement is being
    // read.
    if (m_readingReceipt)
        return t(QStringLiteral("Đang đọc tệp…"));
    return hasReceipt() ? t(QStringLiteral("Đã có ảnh hóa đơn — đổi ảnh")) : t(QStringLiteral("Đính kèm ảnh hóa đơn"));
}

void ExpenseFormDialogState::chooseSource(const QString &key)
{
    // Only the two known keys are taken; anything else leaves the source as it was.
    if ((key != u"drawer" && key != u"direct") || key == m_source)
        return;
    m_source = key;
    emit sourceChanged();
}

void ExpenseFormDialogState::chooseMethod(int index)
{
    // The index is a position in methodOptions(): 1 is the transfer, and any other value, -1
    // included, gives cash.
    const QString method = index == 1 ? QStringLiteral("transfer") : QStringLiteral("cash");
    if (method == m_method)
        return;
    m_method = method;
    emit methodChanged();
}

void ExpenseFormDialogState::chooseCategory(int index)
{
    // A row outside the list, such as -1 for no selection, leaves the choice alone.
    if (index < 0 || index >= int(m_categories->size()))
        return;
    m_categoryId = text(m_categories->at(index), "id");
    emit categoriesChanged();
}

// Builds what is sent from the form's present values. Only the amount can stop it here: the result
// is then empty and the reason, if asked for, is in `problem`. The version is not part of it;
// save() adds that for an update.
std::optional<Json> ExpenseFormDialogState::body(QString *problem) const
{
    const AmountRead amount = parseAmount(m_amount);
    if (!amount.amount) {
        if (problem)
            *problem = t(amount.problem);
        return std::nullopt;
    }
    Draft draft;
    draft.source = m_source;
    draft.method = m_method;
    draft.categoryId = m_categoryId;
    draft.amount = *amount.amount;
    draft.date = m_date;
    draft.note = m_note;
    draft.payee = m_payee;
    draft.receipt = m_receipt;
    return saveBody(draft);
}

void ExpenseFormDialogState::setSaving(bool on)
{
    if (on == m_saving)
        return;
    m_saving = on;
    emit savingChanged();
}

void ExpenseFormDialogState::setMessage(const QString &text)
{
    if (text == m_message)
        return;
    m_message = text;
    emit messageChanged();
}

void ExpenseFormDialogState::confirm() { launch(save()); }

QCoro::Task<> ExpenseFormDialogState::save()
{
    // One request at a time: a second press while the first runs does nothing.
    if (m_saving || done())
        co_return;
    QString problem;
    const std::optional<Json> built = body(&problem);
    if (!built) {
        m_shell.messenger().toast(problem, true);
        emit saveFinished();
        co_return;
    }
    // What is needed after the request is held in locals from here on: the form may be destroyed
    // while it runs, and the pending store must be brought up to date even then.
    const QPointer<ExpenseFormDialogState> self(this);
    ApiService *api = &m_api;
    const std::shared_ptr<ExpensePendingWrites> pending = m_pending;
    const std::shared_ptr<RequestKey> key = m_saveKey;
    const QString slot = m_slot;
    KeyedWrite now;
    // With a record this is an update on the version that was read; should the server refuse it as
    // stale, takeInOthers merges the newer copy. Without a record it is a create and carries no
    // version.
    if (m_expense) {
        Json sent = *built;
        sent["version"] = at(*m_expense, "version");
        now = expenseUpdateWrite(api, text(*m_expense, "id"), std::move(sent));
    } else {
        now = KeyedWrite{*built, [api](Json b, QString k) { return expenseSendCreate(api, std::move(b), std::move(k)); }};
    }
    // Kept for a form opened again on this expense, should the reply be lost and this one close.
    pending->saves.insert(slot, {key, fields(), m_expense, m_base});
    // An earlier press whose reply was lost turned out to have landed: this press edits what it made.
    auto landed = std::make_shared<std::optional<Json>>();
    // Kept without a version, so that the rebase can compare it with an earlier body stripped of
    // its own.
    const Json mine = *built;
    // Runs when an earlier request under this key turns out to have landed, with that request's
    // body and reply. Say a create with amount 100 lost its reply and the person now saves 120:
    // the repeated create answers with id 7 and version 1, and 120 then goes out as an update of 7
    // on version 1, not as a second expense. The reply is stored through a shared pointer because
    // save() needs it after the write.
    const RequestKey::Rebase rebase = [api, mine, landed](const Json &earlierBody, const Json &reply) -> std::optional<KeyedWrite> {
        *landed = reply;
        const QString id = text(reply, "id");
        // Nothing more is sent when the earlier request already held the same values, or when its
        // reply names no expense to update.
        if (id.isEmpty() || expenseWithoutVersion(earlierBody) == mine)
            return std::nullopt;
        Json next = mine;
        next["version"] = at(reply, "version");
        return expenseUpdateWrite(api, id, std::move(next));
    };
    setMessage({});
    setSaving(true);
    std::optional<ApiException> failure;
    try {
        auto writing = key->write(std::move(now), rebase);
        co_await writing;
    } catch (const ApiException &e) {
        // Only noted here, because the pending store has to be put right after a failure as well
        // as a success, and before the form is looked at.
        failure = e;
    }
    // A known outcome, good or bad, frees the slot. While it is in doubt the entry stays, and if
    // an earlier request landed on the way its record is put in, so that a form opened again edits
    // that expense.
    if (!key->inDoubt())
        pending->saves.remove(slot);
    else if (*landed)
        pending->saves[slot].record = **landed;
    if (!self || done())
        co_return;
    setSaving(false);
    // Comes before the failure is handled: the expense exists even if the later change was
    // refused, so the next press must be an update. takeInOthers below also compares against the
    // base set here.
    if (*landed)
        becomeEditOf(**landed);
    if (failure) {
        // The order matters: with an unknown outcome the form may only ask for a repeat. A stale
        // save can be merged only if the refusal brought the current record; without one it is
        // reported like other failures.
        if (outcomeUnknown(*failure)) {
            setMessage(expenseUnknownText());
        } else if (isStaleSave(*failure) && failure->current.is_object()) {
            takeInOthers(failure->current);
        } else if (*landed) {
            // The expense was recorded by the earlier press; what was changed since could not be saved.
            setMessage(t(QStringLiteral("Khoản chi đã được ghi ở lần bấm trước; phần sửa sau đó chưa lưu được: %1"))
                           .arg(failureText(failure->message)));
        } else {
            m_shell.messenger().toast(failureText(failure->message), true);
        }
        // After a failure the form stays open with its values, and saveFinished marks the end of
        // the attempt; only a write without failure goes on to finish(true).
        emit saveFinished();
        co_return;
    }
    emit saveFinished();
    finish(true);
}

void ExpenseFormDialogState::pickDate() { launch(chooseDate()); }

QCoro::Task<> ExpenseFormDialogState::chooseDate()
{
    const auto ticket = m_dateSlot.begin(this);
    auto picking = pickTilloraDateTime(m_shell, m_date, m_now);
    const std::optional<QDateTime> picked = co_await picking;
    // Leaving the picker without a choice gives nothing, and the date stays.
    if (!ticket || done() || !picked)
        co_return;
    setDate(*picked);
}

void ExpenseFormDialogState::setFilePicker(FilePicker picker) { m_picker = std::move(picker); }

void ExpenseFormDialogState::pickReceipt() { launch(chooseReceipt()); }

QCoro::Task<> ExpenseFormDialogState::chooseReceipt()
{
    const auto ticket = m_receiptSlot.begin(this);
    std::optional<QString> path;
    try {
        if (m_picker) {
            auto picking = m_picker();
            path = co_await picking;
        } else {
            QList<FileFilter> filters;
            filters << FileFilter{t(QStringLiteral("Ảnh/PDF")),
                                  {QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
                                   QStringLiteral("*.webp"), QStringLiteral("*.gif"), QStringLiteral("*.pdf")}}
                    << FileFilter{t(QStringLiteral("Tất cả")), {QStringLiteral("*.*")}};
            auto picking = Machine::fileDialogs().pickOne(t(QStringLiteral("Chọn ảnh hóa đơn")), filters);
            path = co_await picking;
        }
    } catch (const MachineError &e) {
        // The missing dialog is reported only while the form still waits for this choice;
        // otherwise the error is dropped.
        if (ticket && !done())
            m_shell.messenger().toast(e.message, true);
        co_return;
    }
    // A cancelled dialog or a blank path ends quietly and keeps the receipt already attached.
    if (!ticket || done() || !path || path->trimmed().isEmpty())
        co_return;
    co_await attachReceiptFile(path->trimmed());
}

QCoro::Task<> ExpenseFormDialogState::attachReceiptFile(QString path)
{
    const QPointer<ExpenseFormDialogState> self(this);
    // Signalled before the read starts so that receiptText() can say a file is being read; the
    // second signal comes after the flag is cleared and brings the new text.
    m_readingReceipt = true;
    emit receiptChanged();
    auto reading = readReceiptFile(path, kReceiptMaxBytes);
    const ReceiptFileRead read = co_await reading;
    if (!self || done())
        co_return;
    m_readingReceipt = false;
    // The reader reports trouble as text instead of throwing, so an empty error is what allows its
    // data URL to replace the receipt.
    if (read.error.isEmpty())
        m_receipt = read.dataUrl;
    else
        m_shell.messenger().toast(read.error, true); // the receipt already attached stays
    emit receiptChanged();
}

void ExpenseFormDialogState::addCategory() { launch(askCategory()); }

QCoro::Task<> ExpenseFormDialogState::askCategory()
{
    const auto ticket = m_categorySlot.begin(this);
    auto asked = m_shell.dialogs().ask(ExpenseCategoryDialogState::request());
    const std::optional<QString> name = co_await asked;
    // A cancelled dialog gives no name and a blank one gives an empty name; neither creates a
    // category.
    if (!ticket || done() || !name || name->trimmed().isEmpty())
        co_return;
    co_await createCategory(name->trimmed());
}

QCoro::Task<> ExpenseFormDialogState::createCategory(QString name)
{
    // One creation at a time: a second call returns at once, and its name is dropped without
    // categoryFinished.
    if (m_creatingCategory)
        co_return;
    const QPointer<ExpenseFormDialogState> self(this);
    ApiService *api = &m_api;
    const std::shared_ptr<Json> categories = m_categories;
    // The key comes from the pending store, not from this form, so a creation left in doubt by a
    // form since closed is settled by the next one that shares the store.
    const std::shared_ptr<RequestKey> key = m_pending->categoryKey;
    m_creatingCategory = true;
    Json sent = Json::object();
    sent["name"] = sstr(name);
    // Captures the shared list and not the form, so it can still run from the rebase after the
    // form has gone. A reply without an id is not listed, as it could not be chosen.
    const auto listed = [categories](const Json &made) {
        const QString id = text(made, "id");
        if (id.isEmpty())
            return;
        // The server gives the existing category for a name it has already: listed once.
        for (const Json &c : *categories)
            if (text(c, "id") == id)
                return;
        categories->push_back(made);
    };
    // A category asked for by an earlier press whose reply was lost is listed once it is known; this
    // press's name is a category of its own.
    const RequestKey::Rebase rebase = [api, sent, listed](const Json &, const Json &earlier) -> std::optional<KeyedWrite> {
        // Unlike the rebase in save(), this one goes on to send in every case: if "A" lost its
        // reply and "B" is asked for now, "A" is listed from its repeated request and "B" is then
        // created.
        listed(earlier);
        return KeyedWrite{sent, [api](Json b, QString k) { return expenseSendCategory(api, std::move(b), std::move(k)); }};
    };
    std::optional<QString> failure;
    Json reply;
    try {
        auto creating = key->write(KeyedWrite{sent, [api](Json b, QString k) { return expenseSendCategory(api, std::move(b), std::move(k)); }},
                                   rebase);
        const WriteOutcome out = co_await creating;
        reply = out.reply;
    } catch (const ApiException &e) {
        failure = outcomeUnknown(e) ? t(QStringLiteral("Chưa rõ danh mục đã được tạo chưa. Thêm lại: yêu cầu trước được gửi lại trước, không tạo trùng."))
                                    : failureText(e.message);
    }
    // The shared list may have grown by now even if the form is gone; what follows touches the
    // form's own members.
    if (!self)
        co_return;
    m_creatingCategory = false;
    if (failure) {
        if (!done())
            m_shell.messenger().toast(*failure, true);
        // Signalled after a failure too, because the rebase may have listed the earlier category
        // before this one failed.
        emit categoriesChanged();
        emit categoryFinished();
        co_return;
    }
    // Listed before it is chosen and signalled, so that categoryIndex() finds it when the view
    // asks. A reply without an id leaves the former choice in place.
    listed(reply);
    if (const QString id = text(reply, "id"); !id.isEmpty())
        m_categoryId = id;
    emit categoriesChanged();
    emit categoryFinished();
}
