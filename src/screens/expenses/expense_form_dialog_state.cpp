#include "expense_form_dialog_state.h"

#include "api_client.h"
#include "expense_category_dialog_state.h"
#include "expenses_rules.h"
#include "l10n.h"
#include "platform/file_actions.h"
#include "platform/machine_interfaces.h"
#include "services/api/expenses_api.h"
#include "services/api_service.h"
#include "services/save_guard.h"
#include "ui/app_shell.h"
#include "ui/launch.h"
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

ExpenseFormDialogState::ExpenseFormDialogState(ApiService &api, AppShell &shell, std::optional<Json> expense,
                                               std::shared_ptr<Json> categories, Clock now, QObject *parent)
    : DialogState(parent),
      m_api(api),
      m_shell(shell),
      m_expense(std::move(expense)),
      m_categories(categories ? std::move(categories) : std::make_shared<Json>(Json::array())),
      m_now(now ? std::move(now) : Clock([] { return BusinessDateTime::now(); })),
      m_createKey(std::make_unique<RequestKey>(QStringLiteral("expense_"))),
      m_categoryKey(std::make_unique<RequestKey>(QStringLiteral("expense_category_")))
{
    fillFrom(m_expense ? *m_expense : Json::object());
}

ExpenseFormDialogState::~ExpenseFormDialogState() = default;

DialogRequest<bool> ExpenseFormDialogState::request(ApiService &api, AppShell &shell, std::optional<Json> expense,
                                                    std::shared_ptr<Json> categories)
{
    DialogRequest<bool> out;
    out.key = kKey;
    ApiService *apiRef = &api;
    AppShell *shellRef = &shell;
    out.makeState = [apiRef, shellRef, expense = std::move(expense), categories]() -> DialogState * {
        return new ExpenseFormDialogState(*apiRef, *shellRef, expense, categories);
    };
    return out;
}

void ExpenseFormDialogState::fillFrom(const Json &e)
{
    const QString source = text(e, "source");
    m_source = source.isEmpty() ? QStringLiteral("drawer") : source;
    const QString method = text(e, "method");
    m_method = method == u"transfer" ? method : QStringLiteral("cash");
    m_categoryId = text(e, "category_id");
    if (m_categoryId.isEmpty() && !m_categories->empty())
        m_categoryId = text(m_categories->front(), "id");
    const double amount = number(at(e, "amount"));
    m_amount = amount > 0 ? QString::number(std::llround(amount)) : QString();
    m_note = text(e, "note");
    m_payee = text(e, "payee_name");
    m_receipt = text(e, "invoice_image");
    const std::optional<QDateTime> when = BusinessDateTime::parseApi(toVariant(at(e, "expense_date")));
    m_date = when ? *when : m_now();
    m_version = at(e, "version");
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

QVariantList ExpenseFormDialogState::categoryOptions() const
{
    QVariantList out;
    for (const Json &c : *m_categories)
        out.append(QVariantMap{{QStringLiteral("key"), text(c, "id")}, {QStringLiteral("label"), text(c, "name")}});
    return out;
}

int ExpenseFormDialogState::categoryIndex() const
{
    int i = 0;
    for (const Json &c : *m_categories) {
        if (!m_categoryId.isEmpty() && text(c, "id") == m_categoryId)
            return i;
        ++i;
    }
    return -1;
}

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
    if (!value.isValid() || value == m_date)
        return;
    m_date = value;
    emit dateChanged();
}

QString ExpenseFormDialogState::receiptText() const
{
    if (m_readingReceipt)
        return t(QStringLiteral("Đang đọc tệp…"));
    return hasReceipt() ? t(QStringLiteral("Đã có ảnh hóa đơn — đổi ảnh")) : t(QStringLiteral("Đính kèm ảnh hóa đơn"));
}

void ExpenseFormDialogState::chooseSource(const QString &key)
{
    if ((key != u"drawer" && key != u"direct") || key == m_source)
        return;
    m_source = key;
    emit sourceChanged();
}

void ExpenseFormDialogState::chooseMethod(int index)
{
    const QString method = index == 1 ? QStringLiteral("transfer") : QStringLiteral("cash");
    if (method == m_method)
        return;
    m_method = method;
    emit methodChanged();
}

void ExpenseFormDialogState::chooseCategory(int index)
{
    if (index < 0 || index >= int(m_categories->size()))
        return;
    m_categoryId = text(m_categories->at(index), "id");
    emit categoriesChanged();
}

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
    const QPointer<ExpenseFormDialogState> self(this);
    Json sent = *built;
    QString key;
    if (m_expense) {
        if (!m_version.is_null())
            sent["version"] = m_version;
    } else {
        // While an earlier press's outcome is unknown, that very request goes again under its key.
        if (m_createKey->inDoubt())
            sent = m_sentCreate;
        key = m_createKey->forSend(sent);
        m_sentCreate = sent;
    }
    setMessage({});
    setSaving(true);
    Json reply;
    try {
        if (m_expense) {
            auto updating = m_api.expenses().updateExpense(text(*m_expense, "id"), sent);
            reply = co_await updating;
        } else {
            auto creating = m_api.expenses().createExpense(sent, key);
            reply = co_await creating;
        }
    } catch (const ApiException &e) {
        if (!self || done())
            co_return;
        setSaving(false);
        if (!m_expense)
            m_createKey->settle(e);
        if (m_expense && isStaleSave(e) && e.current.is_object()) {
            // Another person saved since: their version is the one to save onto; this person's
            // edits stay in the form and what the other changed is named.
            const Json &mine = *m_expense;
            const Json &theirs = e.current;
            QStringList changed;
            const QList<std::pair<const char *, QString>> fields = {
                {"amount", QStringLiteral("Số tiền")},          {"category_id", QStringLiteral("Danh mục")},
                {"method", QStringLiteral("Hình thức")},        {"payee_name", QStringLiteral("Bên nhận / NCC")},
                {"expense_date", QStringLiteral("Ngày giờ chi")}, {"note", QStringLiteral("Lý do / Ghi chú")},
                {"invoice_image", QStringLiteral("Ảnh hóa đơn")}};
            for (const auto &[field, label] : fields) {
                if (asText(at(mine, field)) != asText(at(theirs, field)))
                    changed.append(t(label));
            }
            m_expense = theirs;
            m_version = at(theirs, "version");
            QString note = t(QStringLiteral("Khoản chi vừa được người khác sửa. Phần bạn nhập vẫn giữ; bấm Lưu để ghi lên bản mới."));
            if (!changed.isEmpty())
                note += QStringLiteral(" ") + t(QStringLiteral("Họ đã đổi: %1")).arg(changed.join(QStringLiteral(", ")));
            setMessage(note);
        } else if (!m_expense && outcomeUnknown(e)) {
            setMessage(t(QStringLiteral("Chưa rõ khoản chi đã được ghi chưa. Bấm Ghi chi phí để thử lại: khoản chi không bị ghi hai lần.")));
        } else {
            m_shell.messenger().toast(failureText(e.message), true);
        }
        emit saveFinished();
        co_return;
    }
    if (!self || done())
        co_return;
    setSaving(false);
    if (!m_expense) {
        m_createKey->answered();
        const std::optional<Json> now = body();
        if (now && *now != sent && reply.is_object() && !text(reply, "id").isEmpty()) {
            // An earlier press's create landed; what was typed since goes on as an edit of it.
            m_expense = reply;
            m_version = at(reply, "version");
            emit recordChanged();
            setMessage(t(QStringLiteral("Đã ghi chi phí. Bấm Lưu để lưu cả phần sửa sau đó.")));
            emit saveFinished();
            co_return;
        }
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
        if (ticket && !done())
            m_shell.messenger().toast(e.message, true);
        co_return;
    }
    if (!ticket || done() || !path || path->trimmed().isEmpty())
        co_return;
    co_await attachReceiptFile(path->trimmed());
}

QCoro::Task<> ExpenseFormDialogState::attachReceiptFile(QString path)
{
    const QPointer<ExpenseFormDialogState> self(this);
    m_readingReceipt = true;
    emit receiptChanged();
    auto reading = readReceiptFile(path, kReceiptMaxBytes);
    const ReceiptFileRead read = co_await reading;
    if (!self || done())
        co_return;
    m_readingReceipt = false;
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
    if (!ticket || done() || !name || name->trimmed().isEmpty())
        co_return;
    co_await createCategory(name->trimmed());
}

QCoro::Task<> ExpenseFormDialogState::createCategory(QString name)
{
    if (m_creatingCategory)
        co_return;
    const QPointer<ExpenseFormDialogState> self(this);
    m_creatingCategory = true;
    Json sent = Json::object();
    sent["name"] = sstr(name);
    const QString key = m_categoryKey->forSend(sent);
    Json reply;
    try {
        auto creating = m_api.expenses().upsertExpenseCategory(sent, key);
        reply = co_await creating;
    } catch (const ApiException &e) {
        if (!self)
            co_return;
        m_creatingCategory = false;
        m_categoryKey->settle(e);
        if (!done())
            m_shell.messenger().toast(failureText(e.message), true);
        emit categoryFinished();
        co_return;
    }
    if (!self)
        co_return;
    m_creatingCategory = false;
    m_categoryKey->answered();
    const QString id = text(reply, "id");
    if (!id.isEmpty()) {
        // The server gives the existing category for a name it has already: listed once.
        bool known = false;
        for (const Json &c : *m_categories)
            known = known || text(c, "id") == id;
        if (!known)
            m_categories->push_back(reply);
        m_categoryId = id;
        emit categoriesChanged();
    }
    emit categoryFinished();
}
