/*
 * Presents one expense from its JSON record, which is only read here. Construction starts decoding
 * the receipt, and receiptChanged tells the view once its kind, picture and content are in place;
 * saving needs that decoded content. Printing and saving are coroutines launched by a press, each
 * guarded by its own flag. Both test a QPointer after waiting, since the dialog may be destroyed
 * while a request, a picker or a file write runs.
 */
#include "expense_detail_dialog_state.h"

#include "api_client.h"
#include "l10n.h"
#include "platform/file_actions.h"
#include "platform/machine_interfaces.h"
#include "services/api/expenses_api.h"
#include "services/save_guard.h"
#include "services/api_service.h"
#include "ui/app_shell.h"
#include "services/launch.h"
#include "utils/fmt.h"
#include "utils/json_read.h"
#include "utils/log_categories.h"

#include <QDir>
#include <QFile>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QUrl>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

using namespace ExpensesRules;

namespace {

QVariantMap expenseLine(const QString &label, const QString &value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

} // namespace

ExpenseDetailDialogState::ExpenseDetailDialogState(ApiService &api, AppShell &shell, Json expense, QObject *parent)
    : DialogState(parent), m_api(api), m_shell(shell), m_expense(std::move(expense))
{
    launch(decode());
}

ExpenseDetailDialogState::~ExpenseDetailDialogState() = default;

DialogRequest<QString> ExpenseDetailDialogState::request(ApiService &api, AppShell &shell, Json expense,
                                                         std::shared_ptr<RequestKey> printKey)
{
    DialogRequest<QString> out;
    out.key = kKey;
    ApiService *apiRef = &api;
    AppShell *shellRef = &shell;
    // The service and shell are captured as pointers and must outlive the request. The expense is
    // copied into each state made, so the factory keeps its own.
    out.makeState = [apiRef, shellRef, expense = std::move(expense), printKey]() -> DialogState * {
        auto *state = new ExpenseDetailDialogState(*apiRef, *shellRef, expense);
        if (printKey)
            state->setPrintKey(printKey);
        return state;
    };
    return out;
}

void ExpenseDetailDialogState::setPrintKey(std::shared_ptr<RequestKey> key) { m_printKey = std::move(key); }

QString ExpenseDetailDialogState::amountText() const { return Fmt::money(number(at(m_expense, "amount"))); }

bool ExpenseDetailDialogState::fromDrawer() const
{
    // Either sign is enough: a flag that is really the boolean true, or an id such as "drawer:12".
    // A flag sent as a number or as text does not count.
    const Json &flag = at(m_expense, "from_drawer");
    return (flag.is_boolean() && flag.get<bool>()) || text(m_expense, "id").startsWith(QStringLiteral("drawer:"));
}

QString ExpenseDetailDialogState::badge() const
{
    return fromDrawer() ? t(QStringLiteral("Tiền két")) : t(QStringLiteral("Trực tiếp"));
}

QVariantList ExpenseDetailDialogState::lines() const
{
    // A missing date stays blank instead of going through the formatter, so its line drops out
    // below.
    const QString date = text(m_expense, "expense_date").isEmpty() ? QString() : detailDateTime(at(m_expense, "expense_date"));
    // The order here is the order the view receives. The method line is never blank: anything but
    // "transfer", a missing method included, reads as cash.
    const QList<std::pair<QString, QString>> all = {
        {t(QStringLiteral("Số phiếu")), text(m_expense, "code")},
        {t(QStringLiteral("Người chi")), text(m_expense, "actor_name")},
        {t(QStringLiteral("Ngày giờ chi")), date},
        {t(QStringLiteral("Bên nhận / NCC")), text(m_expense, "payee_name")},
        {t(QStringLiteral("Danh mục")), text(m_expense, "category_name")},
        {t(QStringLiteral("Hình thức")), text(m_expense, "method") == u"transfer" ? t(QStringLiteral("Chuyển khoản"))
                                                                                 : t(QStringLiteral("Tiền mặt"))},
        {t(QStringLiteral("Lý do / Ghi chú")), text(m_expense, "note")},
    };
    QVariantList out;
    for (const auto &[label, value] : all) {
        // Spaces alone count as blank, so no label is left without text; a value that is kept goes
        // out untrimmed.
        if (!value.trimmed().isEmpty())
            out.append(expenseLine(label, value));
    }
    return out;
}

QCoro::Task<> ExpenseDetailDialogState::decode()
{
    const auto ticket = m_decodeSlot.begin(this);
    const QString dataUrl = text(m_expense, "invoice_image");
    auto decoding = decodeReceiptAsync(dataUrl);
    std::optional<Receipt> receipt = co_await decoding;
    if (!ticket)
        co_return;
    if (receipt && receipt->isPdf()) {
        // Shown as its pages drawn to one picture; saved as the PDF itself.
        m_receiptKind = QStringLiteral("pdf");
        auto drawing = renderPdfPages(receipt->bytes, 1200, 20);
        m_receiptUrl = co_await drawing;
        if (!ticket)
            co_return;
    } else if (receipt) {
        // The header is built anew from the receipt's kind, and only the part after the last comma
        // is kept: "data:image/jpg;base64,AAAA" with kind png becomes
        // "data:image/png;base64,AAAA". Without a comma lastIndexOf gives -1 and the whole text is
        // taken as the payload.
        const qsizetype comma = dataUrl.lastIndexOf(u',');
        m_receiptKind = QStringLiteral("image");
        m_receiptUrl = QStringLiteral("data:image/") + QString::fromLatin1(receipt->kind) + QStringLiteral(";base64,")
                       + (comma < 0 ? dataUrl.trimmed() : dataUrl.mid(comma + 1).trimmed());
    }
    // Moved last because the branches above still read it. m_decoded is set even when there was
    // nothing to decode, so decoded() ends in that case too; both must be set before the signal
    // that wakes it.
    m_receipt = std::move(receipt);
    m_decoded = true;
    emit receiptChanged();
}

QCoro::Task<> ExpenseDetailDialogState::decoded()
{
    // The flag is tested first because receiptChanged comes once per dialog; waiting for it after
    // it has passed would never end.
    if (!m_decoded)
        co_await qCoro(this, &ExpenseDetailDialogState::receiptChanged);
}

void ExpenseDetailDialogState::edit()
{
    // The drawer's own payouts are refused here as well, whatever the view offers.
    if (!fromDrawer())
        finish(QStringLiteral("edit"));
}

void ExpenseDetailDialogState::print() { launch(printVoucher()); }

QCoro::Task<> ExpenseDetailDialogState::printVoucher()
{
    // One print at a time: a second press while it runs does nothing.
    if (m_printing)
        co_return;
    const QPointer<ExpenseDetailDialogState> self(this);
    // An own key is made once and stays in the member; a new one per press would turn the repeat
    // after a lost reply into a second print.
    if (!m_printKey)
        m_printKey = std::make_shared<RequestKey>(QStringLiteral("expense_print_"));
    // One print per press: a press after a lost reply repeats that request under its key, and the
    // server answers as it did without printing again.
    const std::shared_ptr<RequestKey> key = m_printKey;
    m_printing = true;
    emit printingChanged();
    std::optional<QString> failure;
    try {
        // From the await until self is tested only locals are used, so the shared key still learns
        // the outcome when the dialog has been destroyed meanwhile.
        auto printing = m_api.expenses().printExpenseVoucher(text(m_expense, "id"), key->forSend(Json::object()));
        co_await printing;
        key->answered();
    } catch (const ApiException &e) {
        key->settle(e);
        failure = outcomeUnknown(e) ? t(QStringLiteral("Chưa rõ phiếu chi đã được gửi in chưa. Bấm In phiếu chi lần nữa: phiếu không bị in hai lần."))
                                    : failureText(e.message);
    }
    if (!self)
        co_return;
    // A dialog that has already ended shows no toast, but its flag is still cleared and its
    // signals still go out.
    if (!done()) {
        if (failure)
            m_shell.messenger().toast(*failure, true);
        else
            m_shell.messenger().toast(t(QStringLiteral("Đã gửi in phiếu chi")));
    }
    m_printing = false;
    emit printingChanged();
    emit printFinished();
}

void ExpenseDetailDialogState::setSavePicker(SavePicker picker) { m_savePicker = std::move(picker); }

void ExpenseDetailDialogState::saveReceipt() { launch(saveReceiptFile()); }

QCoro::Task<> ExpenseDetailDialogState::saveReceiptFile()
{
    // Also returns while decoding runs or when no receipt could be decoded; receiptSaveFinished is
    // not emitted in these cases.
    if (m_savingReceipt || !m_receipt)
        co_return;
    const QPointer<ExpenseDetailDialogState> self(this);
    // A copy, because the write starts after the picker was awaited and must not depend on the
    // dialog's member from then on.
    const Receipt receipt = *m_receipt;
    const QString name = receiptFileName(text(m_expense, "code"), receipt);
    m_savingReceipt = true;
    emit savingReceiptChanged();
    std::optional<QString> path;
    try {
        if (m_savePicker) {
            auto picking = m_savePicker(name);
            path = co_await picking;
        } else {
            QList<FileFilter> filters;
            filters << (receipt.isPdf() ? FileFilter{QStringLiteral("PDF"), {QStringLiteral("*.pdf")}}
                                        : FileFilter{QStringLiteral("PNG"), {QStringLiteral("*.png")}});
            auto picking = Machine::fileDialogs().pickSavePath(t(QStringLiteral("Ảnh hóa đơn chi")), name, filters);
            path = co_await picking;
        }
    } catch (const MachineError &e) {
        qCWarning(lcUi) << "expense receipt: no save dialog:" << e.message;
        // Said, never a press that does nothing.
        if (self)
            m_shell.messenger().toast(e.message, true);
    }
    QString failure;
    // No path, or an empty one, means nothing was chosen: nothing is written and no toast about
    // saving follows, only the flag's reset and receiptSaveFinished.
    if (self && path && !path->isEmpty()) {
        auto writing = writeReceiptFile(receipt, *path);
        failure = co_await writing;
    }
    if (!self)
        co_return;
    m_savingReceipt = false;
    emit savingReceiptChanged();
    if (path && !path->isEmpty()) {
        // An empty text from the writer means success. receiptSaved goes out only then, while
        // receiptSaveFinished below follows a failure too.
        if (failure.isEmpty()) {
            m_shell.messenger().toast(t(QStringLiteral("Đã lưu ảnh hóa đơn vào %1")).arg(QDir::toNativeSeparators(*path)));
            emit receiptSaved(*path);
        } else {
            qCWarning(lcUi) << "expense receipt: not saved:" << failure;
            m_shell.messenger().toast(failure, true);
        }
    }
    emit receiptSaveFinished();
}
