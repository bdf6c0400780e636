/*
 * Turns the till's state for the selected table into texts, colours and flags for QML, and runs
 * the flows that edit and cancel lines. Signals of the POS provider, the session and the language
 * are passed on as a few grouped change signals the properties are bound to. A row command looks
 * its line up in the list model and launches a coroutine, which asks its dialogs, checks the line
 * again, and then changes the cart or calls the server. A cancel goes: check, PIN, reason, mark
 * the lines, send, unmark, and read the bill again if refused. The selection, the set of lines
 * being cancelled and the ticket m_alive are shared by these flows.
 */
#include "bill_pane_state.h"

#include <algorithm>

#include "api_client.h"
#include "l10n.h"
#include "pos_table_rules.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "services/api/pos_api.h"
#include "text_prompt_dialog_state.h"
#include "line_edit_sheet_state.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "services/launch.h"
#include "utils/fmt.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

QString quoted(const QString &name) { return u'"' + name + u'"'; }

QString savingRefusal() { return t(QStringLiteral("Món đang được lưu. Chờ lưu xong rồi sửa lại.")); }

// Reads one field of a JSON object as trimmed text. A value that is not an object, an absent key
// and a null all give an empty string, so callers test isEmpty() alone; a value that is not a
// string is written as JSON, so the number 12 gives "12".
QString mapText(const Json &map, const char *key)
{
    if (!map.is_object())
        return {};
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return {};
    return (it->is_string() ? qstr(it->get<std::string>()) : qstr(it->dump())).trimmed();
}

} // namespace

BillPaneState::BillPaneState(PosProvider &pos, AuthProvider &session, ApiServicePosApi &api, AppShell &shell,
                             QObject *parent)
    : QObject(parent),
      m_pos(pos),
      m_session(session),
      m_api(api),
      m_shell(shell),
      m_lines(pos, [this](const CartItem *line) {
          // Compares addresses, so a line that a reload replaced counts as unselected until
          // keepSelectionOnCart has put the new object in. The lambda reads m_selection, which is
          // constructed after m_lines: the model must not call it from its constructor.
          return std::any_of(m_selection.cbegin(), m_selection.cend(),
                             [line](const CartItemPtr &s) { return s.get() == line; });
      }),
      m_alive(m_lifetime.begin(this))
{
    connect(&pos, &PosProvider::selectedTableChanged, this, [this] {
        // A selection belongs to the bill it was made on.
        const auto &table = m_pos.selectedTable();
        // The same table was set again, for example with a new state: the header is refreshed and
        // the selection stays.
        if (table && table->id == m_tableId) {
            emit tableChanged();
            return;
        }
        m_tableId = table ? table->id : QString();
        // Skipped when there is nothing to end, so a plain change of table emits no
        // multiCancelChanged.
        if (m_multiCancel || !m_selection.isEmpty())
            endMultiCancel();
        emit tableChanged();
    });
    connect(&pos, &PosProvider::orderChanged, this, &BillPaneState::orderChanged);
    // voucherText and hasVoucher look the order's voucher up in the active list and notify through
    // orderChanged, so a new list has to raise that signal too.
    connect(&pos, &PosProvider::vouchersChanged, this, &BillPaneState::orderChanged);
    // Totals and line flags are raised together because properties mix them: payText notifies with
    // totalsChanged but also depends on hasPendingLines.
    for (auto signal : {&PosProvider::cartReset, &PosProvider::totalsChanged})
        connect(&pos, signal, this, [this] {
            emit linesChanged();
            emit totalsChanged();
        });
    connect(&pos, &PosProvider::cartLineChanged, this, &BillPaneState::linesChanged);
    connect(&pos, &PosProvider::cartLineInserted, this, &BillPaneState::linesChanged);
    connect(&pos, &PosProvider::cartLineRemoved, this, &BillPaneState::linesChanged);
    // A reload gives the saved lines new objects; a line removed leaves.
    connect(&pos, &PosProvider::cartReset, this, &BillPaneState::keepSelectionOnCart);
    connect(&pos, &PosProvider::cartLineRemoved, this, &BillPaneState::keepSelectionOnCart);
    connect(&pos, &PosProvider::previewingDiscountChanged, this, &BillPaneState::totalsChanged);
    connect(&pos, &PosProvider::discountPreviewChanged, this, &BillPaneState::totalsChanged);
    connect(&pos, &PosProvider::submittingChanged, this, &BillPaneState::busyChanged);
    connect(&session, &AuthProvider::changed, this, &BillPaneState::sessionChanged);
    // These four signals cover the properties that return translated text. linesChanged is left
    // out, as the properties bound to it are flags that do not depend on the language.
    onLanguageChanged(this, [this] {
        emit tableChanged();
        emit orderChanged();
        emit multiCancelChanged();
        emit totalsChanged();
    });
    // Starts with the table already open, so the first selectedTableChanged for that same table is
    // not taken for a move to another bill.
    const auto &table = m_pos.selectedTable();
    m_tableId = table ? table->id : QString();
}

BillPaneState::~BillPaneState() = default;

// ---- What the pane shows

bool BillPaneState::hasTable() const { return m_pos.selectedTable().has_value(); }

QString BillPaneState::tableTitle() const
{
    const auto &table = m_pos.selectedTable();
    return table ? t(QStringLiteral("Bàn %1")).arg(table->code) : QString();
}

QString BillPaneState::stateLabel() const
{
    const auto &table = m_pos.selectedTable();
    return table ? PosTables::billHeaderState(*table).label : QString();
}

QColor BillPaneState::stateColor() const
{
    const auto &table = m_pos.selectedTable();
    return table ? PosTables::billHeaderState(*table).color : QColor();
}

bool BillPaneState::calling() const
{
    const auto &table = m_pos.selectedTable();
    return table && PosTables::isCalling(*table);
}

QString BillPaneState::callText() const
{
    const auto &table = m_pos.selectedTable();
    if (!table || !PosTables::isCalling(*table))
        return {};
    // A call without a text of its own gets the general sentence; otherwise the table's code and
    // the call's text are shown.
    if (table->call.isEmpty())
        return t(QStringLiteral("Bàn đang gọi nhân viên"));
    return t(QStringLiteral("Khách bàn %1 đang gọi: %2")).arg(table->code, table->call);
}

QString BillPaneState::billNoText() const
{
    const auto &billNo = m_pos.activeBillNo();
    return billNo && !billNo->isEmpty() ? u'#' + *billNo : QString();
}

bool BillPaneState::retailEnabled() const { return m_session.moduleEnabled(QStringLiteral("retail")); }

bool BillPaneState::hasLines() const { return m_pos.cartCount() > 0; }

bool BillPaneState::hasSavedLines() const
{
    const auto cart = m_pos.cart();
    return std::any_of(cart.cbegin(), cart.cend(), [](const CartItemPtr &l) { return l->persisted(); });
}

bool BillPaneState::hasPendingLines() const
{
    const auto cart = m_pos.cart();
    return std::any_of(cart.cbegin(), cart.cend(),
                       [](const CartItemPtr &l) { return l->status == QLatin1String("pending_confirm"); });
}

QString BillPaneState::multiCancelTip() const
{
    return m_multiCancel ? t(QStringLiteral("Thoát chọn nhiều món để hủy")) : t(QStringLiteral("Chọn nhiều món để hủy"));
}

QString BillPaneState::multiCancelText() const
{
    if (m_selection.isEmpty())
        return t(QStringLiteral("Chọn món để hủy"));
    return t(QStringLiteral("Hủy %1 món đã chọn")).arg(m_selection.size());
}

// Falls back step by step: no customer means no invoice is wanted, then the name, then the
// company, and for a customer with neither a general word.
QString BillPaneState::customerText() const
{
    const auto &customer = m_pos.customer();
    if (!customer)
        return t(QStringLiteral("Khách không xuất hóa đơn"));
    const QString name = mapText(*customer, "name");
    if (!name.isEmpty())
        return name;
    const QString company = mapText(*customer, "company");
    return company.isEmpty() ? t(QStringLiteral("Khách hàng")) : company;
}

// An id that is not among the active vouchers reads as no voucher chosen. hasVoucher makes the
// same lookup, so text and flag agree; change both together.
QString BillPaneState::voucherText() const
{
    const auto &id = m_pos.orderVoucherId();
    if (id) {
        for (const RetailVoucher &v : m_pos.activeVouchers()) {
            if (v.id == *id)
                return v.name;
        }
    }
    return t(QStringLiteral("Chưa chọn CTKM"));
}

bool BillPaneState::hasVoucher() const
{
    const auto &id = m_pos.orderVoucherId();
    if (!id)
        return false;
    const auto &vouchers = m_pos.activeVouchers();
    return std::any_of(vouchers.cbegin(), vouchers.cend(), [&](const RetailVoucher &v) { return v.id == *id; });
}

QString BillPaneState::subtotalText() const { return Fmt::money(m_pos.cartSubtotal()); }

bool BillPaneState::discountVisible() const { return m_pos.displayDiscount() > 0; }

QString BillPaneState::discountLabel() const
{
    const QString label = t(QStringLiteral("Giảm giá"));
    if (!m_pos.isPreviewingDiscount())
        return label;
    return label + QStringLiteral(" (") + t(QStringLiteral("đang tính")) + QStringLiteral("…)");
}

QString BillPaneState::discountText() const { return u'-' + Fmt::money(m_pos.displayDiscount()); }

bool BillPaneState::vatVisible() const { return m_pos.cartVat() > 0; }

QString BillPaneState::vatText() const { return Fmt::money(m_pos.cartVat()); }

QString BillPaneState::totalText() const { return Fmt::money(m_pos.displayTotal()); }

// Two independent reasons: the provider is submitting, or the screen has called
// setOpeningCheckout(true). Both raise busyChanged, the first through submittingChanged.
bool BillPaneState::busy() const { return m_pos.isSubmitting() || m_openingCheckout; }

void BillPaneState::setOpeningCheckout(bool opening)
{
    if (m_openingCheckout == opening)
        return;
    m_openingCheckout = opening;
    emit busyChanged();
}

// Pending lines take precedence over the amount. Otherwise the amount is total less paid, held at
// 0: 250000 with 100000 paid shows 150000, and 250000 with 300000 paid shows 0 rather than a
// negative sum.
QString BillPaneState::payText() const
{
    if (hasPendingLines())
        return t(QStringLiteral("Xác nhận món trước khi thanh toán"));
    // After a partial payment the button names what is left to collect, as the checkout does.
    const double due = std::max(0.0, m_pos.displayTotal() - m_pos.paidTotal());
    return t(QStringLiteral("Thanh toán")) + QStringLiteral(" · ") + Fmt::money(due);
}

// ---- Rules

QString BillPaneState::defaultReason() { return t(QStringLiteral("Nhân viên hủy")); }

bool BillPaneState::isMade(const CartItem &line)
{
    const QString s = line.status.toLower();
    return s == QLatin1String("preparing") || s == QLatin1String("ready") || s == QLatin1String("served");
}

bool BillPaneState::needsAuthorisation(const CartItem &line)
{
    return line.persisted() && line.status.toLower() != QLatin1String("pending_confirm");
}

std::optional<double> BillPaneState::parsePrice(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[.,\\s]"));
    QString digits = text;
    digits.remove(separators);
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

QString BillPaneState::cleanError(const QString &text)
{
    QString out = text;
    const qsizetype at = out.indexOf(QLatin1String("Exception: "));
    // 11 is the length of "Exception: ", colon and blank included. "Exception: Timeout" becomes
    // "Timeout"; callers translate the result, so the translation key is the text without the
    // prefix.
    if (at >= 0)
        out.remove(at, 11);
    return out;
}

// A saved line is never on its way. While a submit runs, each unsaved line counts as being saved.
// Outside a submit the provider is asked about the line, and as it takes the shared pointer, the
// line is first found in the cart by address; one that is not there counts as not being saved.
bool BillPaneState::lineSaving(const CartItem &line) const
{
    if (line.persisted())
        return false;
    if (m_pos.isSubmitting())
        return true;
    // A line of a save whose outcome is not known yet.
    for (const CartItemPtr &held : m_pos.cart()) {
        if (held.get() == &line)
            return m_pos.isLineSaving(held);
    }
    return false;
}

void BillPaneState::toast(const QString &text, bool isError) { m_shell.messenger().toast(text, isError); }

// One line being saved refuses the whole list, so a combo or a selection is not cancelled in part.
// Null entries are skipped.
bool BillPaneState::refuseWhileSaving(const QList<CartItemPtr> &lines)
{
    const bool saving =
        std::any_of(lines.cbegin(), lines.cend(), [this](const CartItemPtr &l) { return l && lineSaving(*l); });
    if (saving)
        toast(savingRefusal());
    return saving;
}

// Lines never saved need no order on the server, so a list made up of them passes even without an
// open bill.
bool BillPaneState::refuseWithoutOrder(const QList<CartItemPtr> &lines, const QString &failedPrefix)
{
    if (m_pos.activeOrderId())
        return false;
    if (std::none_of(lines.cbegin(), lines.cend(), [](const CartItemPtr &l) { return l && l->persisted(); }))
        return false;
    toast(failedPrefix + t(QStringLiteral("Không tìm thấy bill đang mở. Vui lòng chọn lại bàn.")), true);
    return true;
}

// ---- Commands

void BillPaneState::addFnb() { emit addItemsRequested(false, t(QStringLiteral("Thêm món FnB"))); }

void BillPaneState::addRetail()
{
    if (retailEnabled())
        emit addItemsRequested(true, t(QStringLiteral("Thêm retail")));
}

// The row is checked again here, so the request goes out just for a line the list model lets carry
// a voucher.
void BillPaneState::pickLineVoucher(int row)
{
    const CartItemPtr line = m_lines.line(row);
    if (line && BillLineListModel::canCarryVoucher(*line))
        emit lineVoucherRequested(line);
}

void BillPaneState::resolveCall() { launch(resolveStaffCall()); }

void BillPaneState::editLine(int row)
{
    if (const CartItemPtr line = m_lines.line(row))
        launch(editCartItem(line));
}

void BillPaneState::cancelLine(int row)
{
    const CartItemPtr line = m_lines.line(row);
    if (!line)
        return;
    if (line->comboKey)
        launch(cancelComboGroup(line));
    else
        launch(cancelItem(line));
}

// Entering and leaving both start from an empty selection, so nothing picked earlier can be
// cancelled by a later press.
void BillPaneState::toggleMultiCancelMode()
{
    m_multiCancel = !m_multiCancel;
    forgetSelection();
    emit multiCancelChanged();
}

void BillPaneState::toggleSelection(int row)
{
    const CartItemPtr line = m_lines.line(row);
    if (!line)
        return;
    const auto it = std::find(m_selection.begin(), m_selection.end(), line);
    if (it != m_selection.end())
        m_selection.erase(it);
    else
        m_selection.append(line);
    // Names the one line whose mark changed; forgetSelection and keepSelectionOnCart call it
    // without a line because several marks may have changed.
    m_lines.selectionChanged(line.get());
    emit multiCancelChanged();
}

void BillPaneState::confirmMultiCancel() { launch(runMultiCancel()); }

void BillPaneState::forgetSelection()
{
    m_selection.clear();
    m_lines.selectionChanged();
}

// Walks the picks in order, so the order of picking is kept. With A (saved, id 7) and B (unsaved)
// picked, a reload that brings a new object with id 7 and no B leaves just that new object
// selected. An unsaved pick has no server id to be found by, so it stays only while its own object
// is in the cart.
void BillPaneState::keepSelectionOnCart()
{
    if (m_selection.isEmpty())
        return;
    const QList<CartItemPtr> cart = m_pos.cart();
    QList<CartItemPtr> kept;
    for (const CartItemPtr &picked : std::as_const(m_selection)) {
        const auto now = std::find_if(cart.cbegin(), cart.cend(), [&](const CartItemPtr &line) {
            return line == picked || (picked->persisted() && line->id == picked->id);
        });
        // Two picks may lead to the same line after a reload; it is taken once, so selectionCount
        // matches what will be cancelled.
        if (now != cart.cend() && !kept.contains(*now))
            kept.append(*now);
    }
    // This runs after each cart reset or removal, so an unchanged selection returns without a
    // signal.
    if (kept == m_selection)
        return;
    m_selection = kept;
    m_lines.selectionChanged();
    emit multiCancelChanged();
}

void BillPaneState::endMultiCancel()
{
    m_multiCancel = false;
    forgetSelection();
    emit multiCancelChanged();
}

// ---- Flows

QCoro::Task<std::optional<QString>> BillPaneState::askManagerPin(QString message)
{
    auto asked = requestManagerPin(m_shell, message);
    std::optional<QString> pin = co_await asked;
    // A PIN of blanks alone is trimmed to nothing and then treated like a dismissed prompt, so
    // callers have a single case to test and do not send an empty PIN.
    if (pin)
        *pin = pin->trimmed();
    if (pin && pin->isEmpty())
        pin.reset();
    co_return pin;
}

QCoro::Task<QString> BillPaneState::askReason(QString title, QString reason)
{
    auto asked = m_shell.dialogs().ask(TextPromptDialogState::request(title, t(QStringLiteral("Lý do")), reason));
    // No member is used after this wait, so no ticket is held here; the caller must test its own
    // before going on. A typed text is returned as it is, even when it is empty.
    const std::optional<QString> typed = co_await asked;
    // Dismissed: the default reason stays and the cancellation goes on.
    QString out = typed ? *typed : reason;
    co_return out;
}

// Runs the edit sheet for one line and applies its outcome: quantity first, then the one choice
// made (note, price reset or new price). Quantity and price are changed on unsaved lines only; a
// note can go to a saved line too.
QCoro::Task<> BillPaneState::editCartItem(CartItemPtr line)
{
    // The copy lives in the coroutine's frame, not in the pane. After each wait it has to be
    // tested before any member is touched, because the pane may have been destroyed meanwhile.
    const auto ticket = m_alive;
    QList<CartItemPtr> only;
    only.append(line);
    if (refuseWhileSaving(only))
        co_return;
    // Remembered so that a save which both started and finished while the sheet was open is
    // noticed; lineSaving alone would already be false again.
    const bool wasSaved = line->persisted();
    auto asked = m_shell.dialogs().ask(LineEditSheetState::request(*line));
    const std::optional<QVariantMap> outcome = co_await asked;
    if (!ticket || !outcome)
        co_return;
    const int qty = outcome->value(QStringLiteral("qty")).toInt();
    const QString choice = outcome->value(QStringLiteral("choice")).toString();
    if (lineSaving(*line) || line->persisted() != wasSaved) {
        // A save took the line while the sheet was open: the sheet's quantity and price are of a
        // line that is not on the till any more. Only a note still goes, to the saved line.
        if (line->persisted() && qty == line->qty && choice == LineEditSheetState::kNote) {
            co_await applyNote(line);
        } else if (qty != line->qty || !choice.isEmpty()) {
            // Example: a line of 2 was raised to 3 in the sheet while its save finished. The
            // change is dropped with this message. A sheet closed with nothing changed stays
            // silent.
            toast(savingRefusal());
        }
        co_return;
    }
    if (!line->persisted()) {
        // A missing "qty" in the outcome also reads as 0 through toInt() and would remove the
        // line, so the sheet has to fill it in whatever the choice.
        if (qty <= 0) {
            // Whatever was chosen, a line lowered to 0 goes.
            m_pos.removeFromCart(line);
            co_return;
        }
        // Applied before the note or price prompt opens, so the new quantity stays even if that
        // prompt is dismissed.
        if (qty != line->qty)
            m_pos.updateQty(line, qty);
    }
    if (choice == LineEditSheetState::kNote) {
        co_await applyNote(line);
    } else if (choice == LineEditSheetState::kReset) {
        if (!line->persisted())
            m_pos.setLinePrice(line, std::nullopt);
    } else if (choice == LineEditSheetState::kPrice) {
        if (!line->persisted())
            co_await applyPrice(line);
    }
}

// An unsaved line's note is set in the cart and travels with the later save; a saved line's note
// goes to the server, and the bill is read again to show it.
QCoro::Task<> BillPaneState::applyNote(CartItemPtr line)
{
    const auto ticket = m_alive;
    auto asked = m_shell.dialogs().ask(TextPromptDialogState::request(
        t(QStringLiteral("Ghi chú %1")).arg(quoted(line->menuItem.name)), t(QStringLiteral("Ví dụ: ít cay, không hành…")),
        line->note));
    const std::optional<QString> text = co_await asked;
    if (!ticket || !text)
        co_return;
    // Tested again after the dialog, since a save may have begun while it was open and the note
    // would then miss it.
    if (lineSaving(*line)) {
        toast(savingRefusal());
        co_return;
    }
    if (!line->persisted()) {
        m_pos.setLineNote(line, *text);
        co_return;
    }
    try {
        co_await m_api.updateItemNote(line->id, *text);
        // The note is stored by now; if the pane has gone, just the reading of the bill is left
        // out.
        if (!ticket)
            co_return;
        co_await m_pos.reloadActiveOrder();
    } catch (const ApiException &e) {
        if (ticket)
            toast(t(QStringLiteral("Không lưu được ghi chú: ")) + t(cleanError(e.message)), true);
    }
}

// Asks for the PIN, then for the price, and hands both to the cart together. Dismissing either
// prompt leaves the price as it was.
QCoro::Task<> BillPaneState::applyPrice(CartItemPtr line)
{
    const auto ticket = m_alive;
    // Asked for every price change, whatever the user may do.
    // No temporaries in a co_await operand: g++ 12 destroys them twice.
    const QString message = t(QStringLiteral("Chỉnh giá món %1.")).arg(quoted(line->menuItem.name));
    auto askedPin = askManagerPin(message);
    const std::optional<QString> pin = co_await askedPin;
    if (!ticket || !pin)
        co_return;
    const QString label = t(QStringLiteral("Giá niêm yết")) + QStringLiteral(": ") + Fmt::money(line->listedUnitPrice());
    // The field is filled with a rounded whole number because parsePrice drops dots: a price of
    // 45000.5 offered as "45000.5" and confirmed untouched would come back as 450005.
    auto asked = m_shell.dialogs().ask(TextPromptDialogState::request(
        t(QStringLiteral("Giá bán mới mỗi phần")), label, QString::number(std::llround(line->unitPrice())), true));
    const std::optional<QString> text = co_await asked;
    if (!ticket || !text)
        co_return;
    const std::optional<double> price = parsePrice(*text);
    if (!price) {
        toast(t(QStringLiteral("Giá không hợp lệ.")), true);
        co_return;
    }
    // Saved meanwhile, or being saved: a saved line's price is not changed from the till.
    if (line->persisted() || lineSaving(*line)) {
        toast(savingRefusal());
        co_return;
    }
    m_pos.setLinePrice(line, *price, *pin);
}

// Cancels one line. An unsaved line goes straight to the provider; a saved one passes permission,
// PIN and reason as its status needs. If the server then asks for a PIN that was not given, the
// flow goes round once more with the line as read back.
QCoro::Task<> BillPaneState::cancelItem(CartItemPtr line)
{
    const auto ticket = m_alive;
    QList<CartItemPtr> only;
    only.append(line);
    // A cancel already running ends this without a word; a save in progress is reported by
    // refuseWhileSaving.
    if (cancelRuns(only) || refuseWhileSaving(only))
        co_return;
    if (!line->persisted()) {
        // A line never sent only leaves the cart: no question, no message.
        co_await m_pos.cancelCartItem(line);
        co_return;
    }
    QString reason = defaultReason();
    std::optional<QString> pin;
    // Takes the line as a parameter because the second prompt below is worded for the line read
    // back, whose status may have moved on to made.
    const auto pinMessage = [](const CartItem &l) {
        const bool made = isMade(l);
        return (made ? t(QStringLiteral("Xóa món ĐÃ chế biến")) : t(QStringLiteral("Hủy món"))) + u' '
            + quoted(l.menuItem.name) + QStringLiteral(". ")
            + (made ? t(QStringLiteral("Cần PIN người có quyền \"xóa món đã chế biến\"."))
                    : t(QStringLiteral("Cần PIN người có quyền hủy món.")));
    };
    // A saved line still pending confirmation skips this block and is sent without a PIN and with
    // the default reason.
    if (needsAuthorisation(*line)) {
        const bool made = isMade(*line);
        const QString key = made ? QStringLiteral("void.made") : QStringLiteral("void");
        if (!m_session.hasPermission(key)) {
            auto askedPin = askManagerPin(pinMessage(*line));
            pin = co_await askedPin;
            if (!ticket || !pin)
                co_return;
        }
        // A user who may cancel a line the kitchen has not started is not asked why.
        if (made || pin) {
            const QString title = t(QStringLiteral("Lý do hủy món"));
            auto askedReason = askReason(title, reason);
            reason = co_await askedReason;
            if (!ticket)
                co_return;
        }
    }
    // The dialogs gave time for another press on the same line; without this second test two
    // cancels could be sent.
    if (!ticket || cancelRuns(only))
        co_return;
    // Marked before the request is created, because a QCoro task starts running as soon as it is
    // called. The set holds bare addresses; the list given to sendCancel keeps the lines alive
    // until it unmarks them.
    for (const CartItemPtr &l : std::as_const(only))
        m_cancelling.insert(l.get());
    auto request = m_pos.cancelCartItem(line, pin, reason);
    auto sent = sendCancel(only, std::move(request), t(QStringLiteral("Đã hủy món.")), t(QStringLiteral("Không hủy được món: ")));
    const bool pinNeeded = co_await sent;
    // Goes on only when the server wants a PIN and none was sent, so a PIN already given is not
    // asked for again.
    if (!ticket || !pinNeeded || pin)
        co_return;
    // The server asks for a manager's PIN this till did not know it needed (the account's rights
    // changed elsewhere, or the kitchen started the line): ask for it now, for the line as the bill
    // just read back shows it.
    CartItemPtr fresh;
    // sendCancel has read the bill again, which gives saved lines new objects, so the line is
    // looked up by its server id and not by its pointer.
    for (int row = 0; row < m_pos.cartCount(); ++row) {
        if (m_pos.cartLine(row) && m_pos.cartLine(row)->id == line->id)
            fresh = m_pos.cartLine(row);
    }
    // The line is no longer on the bill, so there is nothing left to cancel.
    if (!fresh)
        co_return;
    auto askedPin = askManagerPin(pinMessage(*fresh));
    pin = co_await askedPin;
    if (!ticket || !pin)
        co_return;
    const QString title = t(QStringLiteral("Lý do hủy món"));
    // Offers the reason from the first round, so a text typed there need not be typed again.
    auto askedReason = askReason(title, reason);
    reason = co_await askedReason;
    QList<CartItemPtr> again;
    again.append(fresh);
    if (!ticket || cancelRuns(again) || refuseWhileSaving(again))
        co_return;
    // The first mark belonged to the old object and was removed by sendCancel; the new object
    // needs its own.
    m_cancelling.insert(fresh.get());
    auto resend = m_pos.cancelCartItem(fresh, pin, reason);
    auto resent = sendCancel(again, std::move(resend), t(QStringLiteral("Đã hủy món.")), t(QStringLiteral("Không hủy được món: ")));
    co_await resent;
}

// Looks lines up by address, so a line replaced by a reload counts as not being cancelled. Null
// entries are skipped.
bool BillPaneState::cancelRuns(const QList<CartItemPtr> &lines) const
{
    return std::any_of(lines.cbegin(), lines.cend(), [this](const CartItemPtr &l) { return l && m_cancelling.contains(l.get()); });
}

// Sends a cancellation and says how it went; a refused one leaves the bill as it was.
QCoro::Task<bool> BillPaneState::sendCancel(QList<CartItemPtr> lines, QCoro::Task<> request, QString done, QString failedPrefix)
{
    const auto ticket = m_alive;
    // The handlers only record what happened, since C++ allows no co_await inside a catch block;
    // the reading of the bill follows after them.
    bool refused = false;
    bool pinNeeded = false;
    std::exception_ptr unexpected;
    try {
        co_await std::move(request);
        if (ticket)
            toast(done);
    } catch (const ApiException &e) {
        if (ticket) {
            // Asked for a manager's PIN: the caller asks for it instead of showing a refusal.
            pinNeeded = e.code == QLatin1String("manager_pin_required");
            if (!pinNeeded)
                toast(failedPrefix + t(cleanError(e.message)), true);
            refused = true;
        }
    } catch (const PosBusyError &e) {
        // The till was busy, so this is shown but not counted as refused: the bill is not read
        // again and the result is false.
        if (ticket)
            toast(failedPrefix + QString::fromStdString(e.what()), true);
    } catch (...) {
        // Kept and thrown again further down, so the lines are unmarked first; otherwise they
        // would stay blocked for later cancels.
        unexpected = std::current_exception();
    }
    // Answered: the lines may be pressed again (a refused cancel asks again after the read below).
    if (ticket) {
        for (const CartItemPtr &l : std::as_const(lines))
            m_cancelling.remove(l.get());
    }
    if (unexpected)
        std::rethrow_exception(unexpected);
    // Covers success, a busy till and a pane that has gone, as refused is set only while the
    // ticket holds. The provider is therefore not reached through a destroyed pane below.
    if (!refused)
        co_return false;
    // Refused for a state the till no longer shares (the kitchen started the line, another till
    // cancelled it), or the answer was lost: read the bill again, so the next try asks what the
    // server's state needs.
    try {
        auto reading = m_pos.reloadActiveOrder();
        co_await reading;
    } catch (const std::exception &) {
        // The bill stays as it was; the failure is already shown.
    }
    // The pane may have gone during the read, so only a local is returned and the caller tests its
    // ticket.
    co_return pinNeeded;
}

// Cancels all lines that share the pressed line's combo key, with one PIN and one reason for the
// group.
QCoro::Task<> BillPaneState::cancelComboGroup(CartItemPtr line)
{
    const auto ticket = m_alive;
    if (!line->comboKey)
        co_return;
    const QString comboKey = *line->comboKey;
    QList<CartItemPtr> members;
    for (const auto &group : m_pos.comboItemGroups()) {
        if (group.first == comboKey)
            members = group.second;
    }
    // An empty group stops here; one member being cancelled or saved holds back the whole combo.
    if (members.isEmpty() || cancelRuns(members) || refuseWhileSaving(members))
        co_return;
    auto asked = grantCancel(members,
                             t(QStringLiteral("Xóa combo (có món ĐÃ chế biến). Cần PIN người có quyền \"xóa món đã chế biến\".")),
                             t(QStringLiteral("Hủy combo đã gửi bếp. Cần PIN người có quyền hủy món.")),
                             t(QStringLiteral("Lý do hủy combo")));
    const std::optional<CancelGrant> grant = co_await asked;
    if (!ticket || !grant)
        co_return;
    // Both tests come after the prompts, because another cancel may have started or the order may
    // have closed while they were open.
    if (cancelRuns(members) || refuseWithoutOrder(members, t(QStringLiteral("Không hủy được combo: "))))
        co_return;
    for (const CartItemPtr &l : std::as_const(members))
        m_cancelling.insert(l.get());
    auto request = m_pos.removeCombo(comboKey, grant->pin, grant->reason);
    auto sent = sendCancel(members, std::move(request), t(QStringLiteral("Đã hủy combo.")), t(QStringLiteral("Không hủy được combo: ")));
    co_await sent;
}

// Finds one PIN and one reason for a whole list, judged by its most advanced line: with one line
// pending, one sent and one ready, "void.made" is needed for all. Unlike cancelItem, it asks for a
// reason even when the session has the right. The lines must not be null.
QCoro::Task<std::optional<BillPaneState::CancelGrant>> BillPaneState::grantCancel(QList<CartItemPtr> lines,
                                                                                 QString madeMessage,
                                                                                 QString sentMessage,
                                                                                 QString reasonTitle)
{
    const auto ticket = m_alive;
    CancelGrant grant;
    grant.reason = defaultReason();
    const bool needsAuth =
        std::any_of(lines.cbegin(), lines.cend(), [](const CartItemPtr &l) { return needsAuthorisation(*l); });
    // Unsaved and pending lines alone: the grant carries the default reason and no PIN.
    if (!needsAuth)
        co_return grant;
    const bool made = std::any_of(lines.cbegin(), lines.cend(), [](const CartItemPtr &l) { return isMade(*l); });
    const QString key = made ? QStringLiteral("void.made") : QStringLiteral("void");
    if (!m_session.hasPermission(key)) {
        auto askedPin = askManagerPin(made ? madeMessage : sentMessage);
        grant.pin = co_await askedPin;
        // A dismissed PIN prompt stops the cancellation, while a dismissed reason prompt goes on
        // with the default.
        if (!ticket || !grant.pin)
            co_return std::nullopt;
    }
    auto askedReason = askReason(reasonTitle, grant.reason);
    grant.reason = co_await askedReason;
    if (!ticket)
        co_return std::nullopt;
    co_return grant;
}

QCoro::Task<> BillPaneState::runMultiCancel()
{
    const auto ticket = m_alive;
    if (m_selection.isEmpty())
        co_return;
    // Copied because a cart reset during the prompts may rewrite m_selection; the count shown and
    // the lines sent stay those of the moment of the press.
    const QList<CartItemPtr> lines = m_selection;
    const qsizetype n = lines.size();
    if (cancelRuns(lines) || refuseWhileSaving(lines))
        co_return;
    // Dismissed: the mode and the selection stay as they were.
    auto asked = grantCancel(
        lines,
        t(QStringLiteral("Xóa %1 món (có món ĐÃ chế biến). Cần PIN người có quyền \"xóa món đã chế biến\".")).arg(n),
        t(QStringLiteral("Hủy %1 món đã gửi bếp. Cần PIN người có quyền hủy món.")).arg(n), t(QStringLiteral("Lý do hủy món")));
    const std::optional<CancelGrant> grant = co_await asked;
    if (!ticket || !grant)
        co_return;
    if (cancelRuns(lines))
        co_return;
    // With no order open the picks cannot be cancelled, so the mode ends instead of leaving a
    // selection that would be refused again.
    if (refuseWithoutOrder(lines, t(QStringLiteral("Không hủy được món: ")))) {
        endMultiCancel();
        co_return;
    }
    for (const CartItemPtr &l : std::as_const(lines))
        m_cancelling.insert(l.get());
    auto request = m_pos.cancelCartItems(lines, grant->pin, grant->reason);
    auto sent = sendCancel(lines, std::move(request), t(QStringLiteral("Đã hủy %1 món.")).arg(n), t(QStringLiteral("Không hủy được món: ")));
    co_await sent;
    // Reached after a refusal as well as after success: a new try starts with a new selection on
    // the bill as it then stands.
    if (ticket)
        endMultiCancel();
}

QCoro::Task<> BillPaneState::resolveStaffCall()
{
    const auto ticket = m_alive;
    const auto &table = m_pos.selectedTable();
    if (!table)
        co_return;
    // Copied before the first wait, since the selected table behind the reference may change while
    // the request runs.
    const QString tableId = table->id;
    try {
        co_await m_api.resolveStaffCall(tableId);
        if (!ticket)
            co_return;
        // The floor is loaded before the message so that the call shown in the header follows the
        // server's state.
        co_await m_pos.loadFloor();
        if (ticket)
            toast(t(QStringLiteral("Đã xác nhận xử lý yêu cầu gọi phục vụ")));
    } catch (const ApiException &e) {
        if (ticket)
            toast(t(cleanError(e.message)), true);
    }
}
