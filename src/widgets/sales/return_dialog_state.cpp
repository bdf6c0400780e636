/*
 * Runs the return dialog: it loads the earlier returns of a bill, works out the lines that can
 * still go back, lets the user edit them and posts the return. The list model only holds and shows
 * the rows; edits go through editLine(), which keeps the refund total in step. Status, submitting
 * flag and row count together decide canConfirm(). load() and submit() are coroutines that check
 * their ticket and done() after a completed wait before they touch the dialog again. The request
 * key and m_doubt outlive a single submit(), so a send with a lost reply can be settled on the
 * next press.
 */
#include "return_dialog_state.h"

#include "api_client.h"
#include "l10n.h"
#include "services/api/retail_api.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "utils/json_read.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

// ---- ReturnLineListModel

int ReturnLineListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, meaning a row, has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ReturnLineListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ReturnLine &line = m_rows.at(index.row());
    switch (role) {
    case NameRole:
        return line.name;
    case SummaryRole:
        return t(QStringLiteral("Đã bán")) + u' ' + QString::number(line.sold) + QStringLiteral(" · ")
               + t(QStringLiteral("Đã trả")) + u' ' + QString::number(line.returned) + QStringLiteral(" · ")
               + t(QStringLiteral("Còn")) + u' ' + QString::number(line.returnable()) + QStringLiteral(" · ")
               + ReturnRules::money(line.unitPrice);
    case QuantityRole:
        return line.quantity;
    case CanDecreaseRole:
        return line.quantity > 0;
    case CanIncreaseRole:
        // The same limits as in decrease() and increase(), so the buttons agree with what an edit
        // accepts. With 3 sold and 1 left to return, quantity 0 can increase and quantity 1
        // cannot.
        return line.quantity < line.returnable();
    case HasStockItemRole:
        return line.hasStockItem;
    case DamagedRole:
        return line.disposition == u"damaged";
    default:
        return {};
    }
}

QHash<int, QByteArray> ReturnLineListModel::roleNames() const
{
    return {{NameRole, "name"},
            {SummaryRole, "summary"},
            {QuantityRole, "quantity"},
            {CanDecreaseRole, "canDecrease"},
            {CanIncreaseRole, "canIncrease"},
            {HasStockItemRole, "hasStockItem"},
            {DamagedRole, "damaged"}};
}

void ReturnLineListModel::replaceAll(QList<ReturnLine> rows)
{
    const int before = count();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    // Sent after the reset, so listeners already read the new rows. A reload that gives the same
    // number of rows sends nothing here.
    if (before != count())
        emit countChanged();
}

void ReturnLineListModel::updateRow(int row, const ReturnLine &line)
{
    // The row is not checked here; editLine() has done so. Without a role list the signal covers
    // all roles, which is needed because a new quantity also moves canDecrease and canIncrease.
    m_rows[row] = line;
    emit dataChanged(index(row), index(row));
}

void ReturnLineListModel::refreshTexts()
{
    // An empty list has no last row to name in the signal. Of the roles, only the summary contains
    // translated words.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {SummaryRole});
}

// ---- ReturnDialogState

ReturnDialogState::ReturnDialogState(ApiServiceRetailApi &api, AppShell &shell, QString orderId, Json billLines,
                                     QString securityPin, QObject *parent)
    : DialogState(parent),
      m_api(api),
      m_shell(shell),
      m_orderId(std::move(orderId)),
      m_billLines(std::move(billLines)),
      m_securityPin(std::move(securityPin))
{
    onLanguageChanged(this, [this] {
        emit textsChanged();
        // The total itself does not depend on the language, but confirmText holds a translated
        // word and is notified by this signal.
        emit refundTotalChanged();
        m_lines.refreshTexts();
    });
    // canConfirm() is computed, so its last value is kept to signal real changes only. It must be
    // connected to every input of canConfirm(): row count, status and submitting.
    const auto follow = [this] {
        const bool can = canConfirm();
        if (can != m_canConfirm) {
            m_canConfirm = can;
            emit canConfirmChanged();
        }
    };
    connect(&m_lines, &ReturnLineListModel::countChanged, this, follow);
    connect(this, &ReturnDialogState::statusChanged, this, follow);
    connect(this, &ReturnDialogState::submittingChanged, this, follow);
    // Comes last, so that the connections above already see the status changes of the first load.
    reload();
}

DialogRequest<bool> ReturnDialogState::request(ApiServiceRetailApi &api, AppShell &shell, QString orderId,
                                               Json billLines, QString securityPin)
{
    DialogRequest<bool> out;
    out.key = kKey;
    // The texts and lines are copied into the request, but api and shell are held by reference and
    // must outlive it.
    out.makeState = [&api, &shell, orderId, billLines, securityPin]() -> DialogState * {
        return new ReturnDialogState(api, shell, orderId, billLines, securityPin);
    };
    return out;
}

void ReturnDialogState::setReason(const QString &text)
{
    if (m_reason == text)
        return;
    m_reason = text;
    emit reasonChanged();
}

void ReturnDialogState::setRefundMethod(const QString &method)
{
    const QString value = ReturnRules::refundMethodValues().contains(method) ? method : QStringLiteral("original");
    if (m_refundMethod == value)
        return;
    m_refundMethod = value;
    emit refundMethodChanged();
}

QVariantList ReturnDialogState::refundMethods() const { return ReturnRules::refundMethods(); }

int ReturnDialogState::refundMethodIndex() const { return int(ReturnRules::refundMethodValues().indexOf(m_refundMethod)); }

QString ReturnDialogState::confirmText() const { return t(QStringLiteral("Trả hàng")) + u' ' + refundTotalText(); }

bool ReturnDialogState::canConfirm() const
{
    return m_status == LoadStatus::Ready && !m_submitting && m_lines.count() > 0;
}

void ReturnDialogState::setStatus(LoadStatus::Value status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void ReturnDialogState::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorTextChanged();
}

void ReturnDialogState::setSubmitting(bool submitting)
{
    if (m_submitting == submitting)
        return;
    m_submitting = submitting;
    emit submittingChanged();
}

void ReturnDialogState::reload()
{
    // A load replaces the rows, and with them the quantities chosen so far, so it must not run
    // under a submission.
    if (done() || m_submitting)
        return;
    setStatus(LoadStatus::Loading);
    setError(QString());
    launch(load());
}

QCoro::Task<> ReturnDialogState::load()
{
    const auto ticket = m_loadSlot.begin(this);
    std::optional<QString> failure;
    QList<ReturnLine> rows;
    try {
        const Json earlier = co_await m_api.retailReturns(m_orderId);
        if (!ticket || done())
            co_return;
        // Stays inside the try because bad figures in the bill throw ReturnDataError, which has
        // its own message below.
        rows = ReturnRules::returnableLines(m_billLines, earlier);
    } catch (const ApiException &e) {
        failure = ReturnRules::failureText(e.message);
    } catch (const ReturnDataError &) {
        failure = t(QStringLiteral("Dữ liệu bill không hợp lệ: số lượng hoặc đơn giá không phải là số."));
    } catch (...) {
        // An unexpected exception still takes the dialog out of Loading, so it can be retried, and
        // then goes on to the caller.
        if (ticket && !done())
            setStatus(LoadStatus::Failed);
        throw;
    }
    if (!ticket || done())
        co_return;
    if (failure) {
        // The text is set before the status, so whoever reacts to Failed finds the message in
        // place.
        setError(*failure);
        setStatus(LoadStatus::Failed);
        co_return;
    }
    // Rows go in before Ready, so canConfirm() is judged on the new lines once the status changes.
    m_lines.replaceAll(std::move(rows));
    setStatus(LoadStatus::Ready);
    emit refundTotalChanged();
}

void ReturnDialogState::editLine(int row, const std::function<bool(ReturnLine &)> &change)
{
    if (m_submitting || row < 0 || row >= m_lines.count())
        return;
    // The change works on a copy; when it returns false, nothing is written and no signal is sent.
    // Rows are locked during a submission because its items were taken at the start.
    ReturnLine line = m_lines.rows().at(row);
    if (!change(line))
        return;
    const qint64 before = refundTotal();
    m_lines.updateRow(row, line);
    if (refundTotal() != before)
        emit refundTotalChanged();
}

void ReturnDialogState::decrease(int row)
{
    editLine(row, [](ReturnLine &line) {
        if (line.quantity <= 0)
            return false;
        --line.quantity;
        return true;
    });
}

void ReturnDialogState::increase(int row)
{
    editLine(row, [](ReturnLine &line) {
        if (line.quantity >= line.returnable())
            return false;
        ++line.quantity;
        return true;
    });
}

void ReturnDialogState::setDisposition(int row, const QString &disposition)
{
    if (disposition != u"restock" && disposition != u"damaged")
        return;
    editLine(row, [&disposition](ReturnLine &line) {
        // A line without a stock item has no stock to go back to or be written off from, so its
        // disposition stays as loaded.
        if (!line.hasStockItem || line.disposition == disposition)
            return false;
        line.disposition = disposition;
        return true;
    });
}

void ReturnDialogState::decline()
{
    if (!m_submitting)
        finish(false);
}

void ReturnDialogState::confirm()
{
    if (!canConfirm() || done())
        return;
    launch(submit());
}

QCoro::Task<> ReturnDialogState::submit()
{
    // canConfirm() asks only for rows, not for chosen quantities, so an empty selection is caught
    // here, before the dialog is marked as submitting.
    const Json items = ReturnRules::items(m_lines.rows());
    if (items.empty()) {
        m_shell.messenger().toast(t(QStringLiteral("Chọn ít nhất một món để trả")), true);
        co_return;
    }
    const auto ticket = m_submitSlot.begin(this);
    setSubmitting(true);
    // The content the key stands for. Reason and refund method belong to it, so changing either
    // makes a different request, just as a changed quantity does.
    Json sent = Json::object();
    sent["items"] = items;
    sent["reason"] = sstr(m_reason);
    sent["refund_method"] = sstr(m_refundMethod);
    // A send's reply was lost and the rows changed since: what became of it is read back first, so
    // that the changed rows never go under its key (which would answer the first return).
    if (!m_doubt.isEmpty()) {
        // When the key is still the doubtful one and the content is unchanged, the read-back is
        // skipped and the same request goes again under the same key.
        if (!m_key.inDoubt() || m_key.current() != m_doubt || !m_key.madeFor(sent)) {
            Json past;
            try {
                past = co_await m_api.retailReturns(m_orderId);
            } catch (const ApiException &e) {
                if (ticket && !done()) {
                    setSubmitting(false);
                    m_shell.messenger().toast(ReturnRules::failureText(e.message), true);
                }
                // m_doubt is left set, so the next press tries the read-back again before it sends
                // changed rows.
                co_return;
            }
            if (!ticket || done())
                co_return;
            // Copied because m_doubt is cleared before the search. If no recorded return bears
            // this key, the loop ends and the changed rows are sent as a new request.
            const QString doubt = m_doubt;
            m_doubt.clear();
            m_key.answered();
            for (const Json &r : past.is_array() ? past : Json::array()) {
                if (jsonValueText(at(r, "idempotency_key")) != doubt)
                    continue;
                // The earlier press went through: the dialog ends with it, said in the server's figures.
                AppMessenger &messenger = m_shell.messenger();
                finish(true);
                messenger.toast(t(QStringLiteral("Lần trả hàng trước đã được ghi nhận: hoàn %1. Chọn lại nếu cần trả thêm."))
                                    .arg(ReturnRules::money(qint64(jsonValueText(at(r, "refund_total")).toLongLong()))));
                co_return;
            }
        }
    }
    const QString key = m_key.forSend(sent);
    // The return as asked; when refused for want of approval, a manager approves this one return (PIN,
    // one-time token) and the same request goes again once, with the same key.
    std::optional<QString> pin;
    // At most two passes. The first posts without a token; a refusal for want of approval leads to
    // the PIN and a second pass, which ends on success and on any failure, a refused PIN included.
    for (bool approving = false;; approving = true) {
        // The failure is carried out of the handler because C++ forbids co_await inside a catch
        // block, and asking for the PIN has to wait.
        std::optional<QString> failure;
        bool unknown = false;
        try {
            QString token;
            if (approving) {
                const Json grant = co_await m_api.grantApproval(*pin, m_orderId);
                if (!ticket || done())
                    co_return;
                token = jsonValueText(at(grant, "token"));
            }
            // The manager PIN typed for this approval goes only to grantApproval(); the body
            // carries its token and the PIN the dialog was opened with.
            const Json body = ReturnRules::body(items, m_reason, m_refundMethod, m_securityPin, token, key);
            co_await m_api.retailReturn(m_orderId, body);
        } catch (const ApiException &e) {
            failure = e.message;
            unknown = outcomeUnknown(e);
        } catch (...) {
            if (ticket && !done())
                setSubmitting(false);
            throw;
        }
        if (!ticket || done())
            co_return;
        if (!failure) {
            m_key.answered();
            m_doubt.clear();
            // Taken before finish(), so the toast does not need this state once the dialog has
            // ended.
            AppMessenger &messenger = m_shell.messenger();
            finish(true);
            if (approving)
                messenger.toast(t(QStringLiteral("Đã trả hàng (có Quản lý duyệt).")));
            else
                messenger.toast(t(QStringLiteral("Đã trả hàng — bill gốc vẫn được giữ trong lịch sử.")));
            co_return;
        }
        if (approving || !ReturnRules::needsApproval(*failure)) {
            // A lost reply keeps its key for a retry of the same rows; a refusal is an answer.
            if (unknown) {
                m_doubt = key;
            } else {
                m_key.answered();
                m_doubt.clear();
            }
            setSubmitting(false);
            m_shell.messenger().toast(ReturnRules::failureText(*failure), true);
            co_return;
        }
        auto asking = requestManagerPin(m_shell, t(QStringLiteral("Cần Quản lý/Admin duyệt thao tác trả hàng.")));
        pin = co_await asking;
        if (!ticket || done())
            co_return;
        // No PIN was given. The refusal already answered the request, so the key is released, and
        // the dialog stays open with its rows for another try.
        if (!pin || pin->isEmpty()) {
            m_key.answered();
            setSubmitting(false);
            co_return;
        }
    }
}

QCoro::Task<std::optional<bool>> showReturnDialog(AppShell &shell, ApiServiceRetailApi &api, QString orderId,
                                                  Json billLines, QString securityPin)
{
    // The texts and lines are taken by value and so live in the coroutine; shell and api are
    // references and must last until the dialog ends.
    auto request = ReturnDialogState::request(api, shell, std::move(orderId), std::move(billLines),
                                              std::move(securityPin));
    auto asking = shell.dialogs().ask(std::move(request));
    std::optional<bool> result = co_await asking;
    co_return result;
}
