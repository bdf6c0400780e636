/*
 * Runs the dialog in which a bank transfer is confirmed by hand against a list of transactions.
 * The state loads the list as soon as it is made and preselects the first row whose amount equals
 * the amount due. The user may choose another row or give a reason instead, and must enter a PIN
 * in either case. The list model keeps its own copy of the chosen id, so the state updates both
 * together. confirm() packs the answer into the result that showManualConfirmDialog() waits for.
 */
#include "manual_confirm_dialog_state.h"

#include "api_client.h"
#include "l10n.h"
#include "services/api/printing_api.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "utils/fmt.h"
#include "utils/json_read.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

namespace {

// The id as text, the form in which the choice, the model and the result hold it.
QString manualConfirmIdOf(const Json &transaction) { return jsonValueText(at(transaction, "id")); }

QString manualConfirmErrorText(QString text)
{
    const qsizetype found = text.indexOf(QLatin1String("Exception: "));
    // Removes the first "Exception: " (11 characters) wherever it stands and keeps what comes
    // before it: "Exception: timeout" becomes "timeout".
    if (found >= 0)
        text.remove(found, 11);
    return text;
}

} // namespace

// An amount that is not read as a number directly is parsed from its text, and counts as 0 when
// that gives nothing either.
double manualConfirmAmount(const Json &transaction)
{
    const Json &amount = at(transaction, "amount");
    if (const auto n = JsonNumber::fromJson(amount))
        return n->toDouble();
    return parseNumberText(jsonValueText(amount)).value_or(JsonNumber(0)).toDouble();
}

// Local time, then the day: 3 July at 09:05 gives "09:05 3/7", or "09:05 7月3日" in Chinese. A value
// that is no string or no valid date gives an empty text.
QString manualConfirmTime(const Json &transaction)
{
    const Json &raw = at(transaction, "created_at");
    if (!raw.is_string())
        return {};
    const QDateTime when = QDateTime::fromString(qstr(raw.get<std::string>()), Qt::ISODateWithMs);
    if (!when.isValid())
        return {};
    const QDateTime local = when.toLocalTime();
    const QString hm = local.toString(QStringLiteral("HH:mm"));
    const QDate day = local.date();
    if (L10n::locale() == QLatin1String("zh"))
        return hm + u' ' + QString::number(day.month()) + u'月' + QString::number(day.day()) + u'日';
    return hm + u' ' + QString::number(day.day()) + u'/' + QString::number(day.month());
}

// ---- BankTransactionListModel

BankTransactionListModel::BankTransactionListModel(qint64 amountDue, QObject *parent)
    : QAbstractListModel(parent), m_amountDue(amountDue)
{
}

int BankTransactionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant BankTransactionListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Json &row = m_rows.at(index.row());
    switch (role) {
    case AmountTextRole:
        return Fmt::money(manualConfirmAmount(row));
    case ExactRole:
        // Whole amounts up to 2^53 are exact in a double, so == is reliable for them.
        return manualConfirmAmount(row) == double(m_amountDue);
    case ProviderRole:
        // The leading :: is needed because the model's own at(row) hides the global function.
        return jsonValueText(::at(row, "provider"));
    case TimeTextRole:
        return manualConfirmTime(row);
    case ContentRole:
        return jsonValueText(::at(row, "content")).trimmed();
    case ChosenRole:
        return m_chosen.has_value() && *m_chosen == manualConfirmIdOf(row);
    default:
        return {};
    }
}

QHash<int, QByteArray> BankTransactionListModel::roleNames() const
{
    return {{AmountTextRole, "amountText"}, {ExactRole, "exact"},     {ProviderRole, "provider"},
            {TimeTextRole, "timeText"},     {ContentRole, "content"}, {ChosenRole, "chosen"}};
}

void BankTransactionListModel::replaceAll(QList<Json> rows, std::optional<QString> chosen)
{
    // Taken before the rows are replaced, so that countChanged goes out only when the number
    // differs.
    const int before = count();
    beginResetModel();
    m_rows = std::move(rows);
    // Rows and choice change inside one reset, so a view does not see new rows with the old mark.
    m_chosen = std::move(chosen);
    endResetModel();
    if (before != count())
        emit countChanged();
}

void BankTransactionListModel::setChosen(std::optional<QString> chosen)
{
    m_chosen = std::move(chosen);
    // An empty list has no last row to name. The whole range is announced because the mark may
    // leave one row and land on another.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {ChosenRole});
}

void BankTransactionListModel::refreshTexts()
{
    // The time text depends on the locale, so views must read it again.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {TimeTextRole});
}

// ---- ManualConfirmDialogState

ManualConfirmDialogState::ManualConfirmDialogState(qint64 amountDue, ApiServicePrintingApi &api, AppShell &shell,
                                                   QObject *parent)
    : DialogState(parent), m_amountDue(amountDue), m_api(api), m_shell(shell), m_rows(amountDue)
{
    onLanguageChanged(this, [this] {
        emit textsChanged();
        emit errorTextChanged();
        m_rows.refreshTexts();
    });
    reload();
}

DialogRequest<ManualConfirmResult> ManualConfirmDialogState::request(qint64 amountDue, ApiServicePrintingApi &api,
                                                                    AppShell &shell)
{
    DialogRequest<ManualConfirmResult> out;
    out.key = kKey;
    // The api and the shell are captured by reference, so both must outlive the request and the
    // state it makes.
    out.makeState = [amountDue, &api, &shell]() -> DialogState * {
        return new ManualConfirmDialogState(amountDue, api, shell);
    };
    return out;
}

QString ManualConfirmDialogState::errorText() const
{
    return m_error.isEmpty() ? QString() : t(QStringLiteral("Không tải được: %1")).arg(m_error);
}

QString ManualConfirmDialogState::headerText() const
{
    return t(QStringLiteral("Khách báo đã chuyển %1 nhưng hệ thống chưa tự khớp (QR cũ, webhook chậm, mất mạng...)."))
        .arg(Fmt::money(double(m_amountDue)));
}

QString ManualConfirmDialogState::confirmText() const
{
    return t(QStringLiteral("Xác nhận đã thu %1")).arg(Fmt::money(double(m_amountDue)));
}

void ManualConfirmDialogState::setReason(const QString &text)
{
    if (m_reason == text)
        return;
    m_reason = text;
    emit reasonChanged();
}

void ManualConfirmDialogState::editPin(const QString &text)
{
    const QString kept = ManagerPinDialogState::keptDigits(text);
    if (kept == m_pin)
        return;
    // Only a new length is signalled: replacing 1234 by 1235 is stored silently.
    const bool lengthChanged = kept.size() != m_pin.size();
    m_pin = kept;
    if (lengthChanged)
        emit pinLengthChanged();
}

void ManualConfirmDialogState::setStatus(LoadStatus::Value status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void ManualConfirmDialogState::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorTextChanged();
}

void ManualConfirmDialogState::setChosen(std::optional<QString> chosen)
{
    if (m_chosen == chosen)
        return;
    // choiceChanged tells whether there is a choice at all; a move from one row to another shows
    // through the model's chosen role.
    const bool had = m_chosen.has_value();
    m_chosen = chosen;
    m_rows.setChosen(std::move(chosen));
    if (had != m_chosen.has_value())
        emit choiceChanged();
}

void ManualConfirmDialogState::reload()
{
    if (!done())
        launch(load());
}

QCoro::Task<> ManualConfirmDialogState::load()
{
    const auto ticket = m_loadSlot.begin(this);
    setStatus(LoadStatus::Loading);
    setError(QString());
    Json reply;
    std::optional<QString> failure;
    try {
        reply = co_await m_api.getBankTransactions();
    } catch (const ApiException &e) {
        // Held in a local until the ticket is tested below, so that an outdated failure is not
        // shown.
        failure = e.message;
    } catch (...) {
        // The exception goes on to the caller, but the status must leave Loading first.
        if (ticket && !done())
            setStatus(LoadStatus::Failed);
        throw;
    }
    // A reply whose ticket no longer holds, or that comes after the dialog is done, changes
    // nothing.
    if (!ticket || done())
        co_return;
    if (failure) {
        setError(manualConfirmErrorText(*failure));
        setStatus(LoadStatus::Failed);
        co_return;
    }
    QList<Json> rows;
    std::optional<QString> exact;
    // A reply that is not an array ends as an empty list with status Ready, not as a failure.
    if (reply.is_array()) {
        for (const Json &row : reply) {
            if (!row.is_object())
                continue;
            // The first match wins: with 150000 due and rows of 90000, 150000 and 150000, the
            // second row is preselected.
            if (!exact && manualConfirmAmount(row) == double(m_amountDue))
                exact = manualConfirmIdOf(row);
            rows.append(row);
        }
    }
    const bool had = m_chosen.has_value();
    // Set directly, since setChosen() would mark the old rows first. A reload thus also replaces a
    // choice made by hand.
    m_chosen = exact;
    m_rows.replaceAll(std::move(rows), exact);
    if (had != m_chosen.has_value())
        emit choiceChanged();
    // Comes last, so that rows and choice are in place when the view reacts.
    setStatus(LoadStatus::Ready);
}

void ManualConfirmDialogState::choose(int row)
{
    if (row < 0 || row >= m_rows.count())
        return;
    const QString id = manualConfirmIdOf(m_rows.at(row));
    // Choosing the chosen row again clears it, which leaves the reason as the way to confirm.
    if (m_chosen == id)
        setChosen(std::nullopt);
    else
        setChosen(id);
}

void ManualConfirmDialogState::confirm()
{
    if (done())
        return;
    // Trimmed before the checks, so a reason or PIN of spaces counts as missing.
    const QString reason = m_reason.trimmed();
    const QString pin = m_pin.trimmed();
    if (!m_chosen && reason.isEmpty()) {
        m_shell.messenger().toast(t(QStringLiteral("Chọn giao dịch tiền-về khớp, hoặc nhập lý do xác nhận tay.")));
        return;
    }
    if (pin.isEmpty()) {
        m_shell.messenger().toast(t(QStringLiteral("Nhập mật khẩu (PIN) của bạn để chịu trách nhiệm xác nhận này.")));
        return;
    }
    ManualConfirmResult result;
    result.transactionId = m_chosen;
    if (m_chosen) {
        for (const Json &row : m_rows.rows()) {
            if (manualConfirmIdOf(row) == *m_chosen) {
                // Provider "abc" and id "42" give "bank_tx:abc:42". Without a choice the loop is
                // skipped and the reference keeps its default.
                result.paymentReference = QStringLiteral("bank_tx:") + jsonValueText(at(row, "provider"))
                                          + u':' + manualConfirmIdOf(row);
                break;
            }
        }
    }
    // A chosen transaction needs no typed reason; a standard sentence then fills the field.
    result.confirmReason = reason.isEmpty() ? t(QStringLiteral("Đối chiếu giao dịch tiền-về")) : reason;
    result.confirmPin = pin;
    finish(QVariant::fromValue(result));
}

QCoro::Task<std::optional<ManualConfirmResult>> showManualConfirmDialog(AppShell &shell, qint64 amountDue,
                                                                        ApiServicePrintingApi &api)
{
    auto request = ManualConfirmDialogState::request(amountDue, api, shell);
    auto asking = shell.dialogs().ask(std::move(request));
    // Suspends until the dialog is answered; the shell and the api must stay alive that long.
    std::optional<ManualConfirmResult> result = co_await asking;
    co_return result;
}
