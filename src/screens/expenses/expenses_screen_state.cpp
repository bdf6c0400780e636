/*
 * Loads the expenses of a range of days under a source and a category filter, and turns the reply
 * into rows, a total and category bars. A filter change stores its value and launches load(),
 * which reads the filters at its start and replaces rows and summary together if its ticket still
 * holds. The category list and the unsettled writes sit behind shared pointers also handed to the
 * form, so what a form leaves there is seen here once it closes. Deletes take no ticket: they are
 * tracked by expense id, in m_deleting while running and in m_deleteKeys while a key is held.
 */
#include "expenses_screen_state.h"

#include "api_client.h"
#include "expense_detail_dialog_state.h"
#include "expense_form_dialog_state.h"
#include "expenses_rules.h"
#include "l10n.h"
#include "screens/shift/cash_reimbursement_dialog_state.h"
#include "services/api/expenses_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "services/save_guard.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "utils/business_date_time.h"
#include "utils/fmt.h"
#include "utils/json_read.h"
#include "widgets/confirm_dialog_state.h"
#include "widgets/dialogs/tillora_date_time_dialog_state.h"

#include <QPointer>

#include <algorithm>

using namespace ExpensesRules;

namespace {

// The empty key means no source filter. chooseSource() accepts these same three keys, so an entry
// added here must be let through there as well. Labels stay untranslated, and sourceChips()
// translates them at each read.
const QList<std::pair<QString, QString>> kExpenseSources = {{QString(), QStringLiteral("Tất cả")},
                                                            {QStringLiteral("drawer"), QStringLiteral("Tiền két")},
                                                            {QStringLiteral("direct"), QStringLiteral("Chi trực tiếp")}};

// One form serves both the request and the range texts on screen; changing it for display would
// change what the server receives.
QString expensesYmd(QDate day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

// Nothing is requested here: the constructor sets the range and the first body, and start() sends
// the first loads.
ExpensesScreenState::ExpensesScreenState(ApiService &api, AppShell &shell, PosProvider *pos,
                                         TilloraModuleTopBarState *topBar, Clock now, QObject *parent)
    : QObject(parent),
      m_api(api),
      m_shell(shell),
      m_pos(pos),
      m_topBar(topBar),
      m_now(now ? std::move(now) : Clock([] { return BusinessDateTime::now(); })),
      m_pendingWrites(std::make_shared<ExpensePendingWrites>()),
      m_rows({QByteArrayLiteral("expenseId"), QByteArrayLiteral("title"), QByteArrayLiteral("drawer"),
              QByteArrayLiteral("badge"), QByteArrayLiteral("subtitle"), QByteArrayLiteral("amountText")})
{
    // The parent link makes the screen the owner of the bar, which is deleted with it.
    if (m_topBar)
        m_topBar->setParent(this);
    // The range is business days: the first of this month to today, on the store's clock.
    const QDate today = m_now().date();
    // On 17 March the range is 1 to 17 March; on the first of a month both ends are the same day.
    m_from = QDate(today.year(), today.month(), 1);
    m_to = today;
    // Seeds the value notifyBody() compares with, so its first signal marks a real change.
    m_shownBody = bodyView();
    // Most texts are translated when QML reads them, so a signal is enough; the rows hold titles
    // and badges already translated and must be rebuilt by refill().
    onLanguageChanged(this, [this] {
        emit textsChanged();
        emit filtersChanged();
        emit categoriesChanged();
        emit summaryChanged();
        emit errorTextChanged();
        refill();
    });
}

ExpensesScreenState::~ExpensesScreenState() = default;

QString ExpensesScreenState::title() const { return t(QStringLiteral("Chi phí")); }

QString ExpensesScreenState::errorMessage() const
{
    return m_error.isEmpty() ? QString() : t(QStringLiteral("Không tải được chi phí (%1)")).arg(m_error);
}

// m_loaded is not reset once a load has succeeded, so a later failure leaves the content on
// screen. A retry after a failed first load gives "loading" again, although m_error keeps the old
// reason until a load succeeds.
QString ExpensesScreenState::bodyView() const
{
    if (m_loaded)
        return QStringLiteral("content");
    if (!m_loading && !m_error.isEmpty())
        return QStringLiteral("error");
    return QStringLiteral("loading");
}

// bodyView() is derived from three fields that change at different moments. Call this after
// changing them; it signals when the outcome differs from the last one announced.
void ExpensesScreenState::notifyBody()
{
    const QString now = bodyView();
    if (now == m_shownBody)
        return;
    m_shownBody = now;
    emit bodyViewChanged();
}

QVariantList ExpensesScreenState::sourceChips() const
{
    QVariantList out;
    for (const auto &[key, label] : kExpenseSources)
        out.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), t(label)},
                               {QStringLiteral("selected"), key == m_source}});
    return out;
}

// The "all" entry takes index 0, so category i of the list is option i + 1; categoryIndex() and
// chooseCategory() rely on that shift.
QVariantList ExpensesScreenState::categoryOptions() const
{
    QVariantList out{QVariantMap{{QStringLiteral("key"), QString()}, {QStringLiteral("label"), t(QStringLiteral("Tất cả danh mục"))}}};
    for (const Json &c : *m_categories)
        out.append(QVariantMap{{QStringLiteral("key"), text(c, "id")}, {QStringLiteral("label"), text(c, "name")}});
    return out;
}

int ExpensesScreenState::categoryIndex() const
{
    if (m_category.isEmpty())
        return 0;
    int i = 1;
    for (const Json &c : *m_categories) {
        if (text(c, "id") == m_category)
            return i;
        ++i;
    }
    // The chosen id is not in the current list, for example after a refresh dropped it. The filter
    // itself stays set and is still sent.
    return -1;
}

QString ExpensesScreenState::fromText() const { return t(QStringLiteral("Từ %1")).arg(expensesYmd(m_from)); }

QString ExpensesScreenState::toText() const { return t(QStringLiteral("Đến %1")).arg(expensesYmd(m_to)); }

QString ExpensesScreenState::totalText() const { return Fmt::money(number(at(m_summary, "total"))); }

QVariantList ExpensesScreenState::categoryBars() const
{
    const Json &list = at(m_summary, "categories");
    if (!list.is_array())
        return {};
    // Starting at 1 keeps the maximum above zero: with amounts 0 and 0 a bar is 0 of 1, not 0 of
    // 0. With 300000 and 150000 both bars get maximum 300000, and the second fills half of it.
    double maximum = 1;
    for (const Json &c : list) {
        if (c.is_object())
            maximum = std::max(maximum, number(at(c, "amount")));
    }
    QVariantList out;
    for (const Json &c : list) {
        if (!c.is_object())
            continue;
        const double amount = number(at(c, "amount"));
        out.append(QVariantMap{{QStringLiteral("label"), text(c, "name")}, {QStringLiteral("value"), amount},
                               {QStringLiteral("maximum"), maximum}, {QStringLiteral("valueText"), Fmt::money(amount)}});
    }
    return out;
}

// Rows follow the order of m_expenses one to one, because the row number QML sends back is used by
// expenseAt() as an index into that list. Sorting or skipping here would open or delete the wrong
// expense.
void ExpensesScreenState::refill()
{
    QList<QVariantMap> rows;
    rows.reserve(m_expenses.size());
    for (const Json &e : m_expenses) {
        const QString category = text(e, "category_name");
        // A source other than "drawer", an absent one included, gets the direct badge.
        const bool drawer = text(e, "source") == u"drawer";
        rows.append(QVariantMap{
            {QStringLiteral("expenseId"), text(e, "id")},
            {QStringLiteral("title"), category.isEmpty() ? t(QStringLiteral("— Khác")) : category},
            {QStringLiteral("drawer"), drawer},
            {QStringLiteral("badge"), drawer ? t(QStringLiteral("Tiền két")) : t(QStringLiteral("Trực tiếp"))},
            {QStringLiteral("subtitle"), secondLine(e)},
            {QStringLiteral("amountText"), Fmt::money(number(at(e, "amount")))},
        });
    }
    m_rows.replaceAll(std::move(rows));
}

// The pointer is good until the next load clears m_expenses. Callers therefore pass the expense by
// value into their coroutine and do not keep the pointer across a wait.
const Json *ExpensesScreenState::expenseAt(int row) const
{
    if (row < 0 || row >= m_expenses.size())
        return nullptr;
    return &m_expenses.at(row);
}

// Works once; later calls return at the flag, and reload() is the way to read the list again. The
// two loads need no order, since a row carries its own category name.
void ExpensesScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    launch(loadCategories());
    launch(load());
}

void ExpensesScreenState::reload() { launch(load()); }

void ExpensesScreenState::chooseSource(const QString &key)
{
    // An unknown key is dropped before it can reach the request. Choosing the current key again
    // still reloads.
    if (key != u"" && key != u"drawer" && key != u"direct")
        return;
    m_source = key;
    emit filtersChanged();
    launch(load());
}

void ExpensesScreenState::chooseCategory(int index)
{
    const Json &list = *m_categories;
    // The bound is the list size itself because of the "all" entry: with 3 categories, 3 is the
    // last valid index and reads list.at(2), while 4 and -1 are ignored.
    if (index < 0 || index > int(list.size()))
        return;
    m_category = index == 0 ? QString() : text(list.at(index - 1), "id");
    emit filtersChanged();
    launch(load());
}

void ExpensesScreenState::pickFrom() { launch(pickDay(true)); }

void ExpensesScreenState::pickTo() { launch(pickDay(false)); }

QCoro::Task<> ExpensesScreenState::pickDay(bool start)
{
    // Both ends of the range share this slot, so starting a second pick makes the answer of the
    // first one void.
    const auto ticket = m_dateSlot.begin(this);
    const QDate current = start ? m_from : m_to;
    // Midnight exists on every date in UTC, while a local zone may skip it at a clock change; the
    // day comes back as it was given.
    auto picking = pickTilloraDateTime(m_shell, QDateTime(current, QTime(0, 0), Qt::UTC), [this] { return m_now(); });
    const std::optional<QDateTime> picked = co_await picking;
    if (!ticket || !picked)
        co_return;
    setRangeDay(start, picked->date());
}

void ExpensesScreenState::setRangeDay(bool start, QDate day)
{
    if (!day.isValid())
        return;
    // The two ends are not compared: a range that ends before it starts is sent as chosen.
    (start ? m_from : m_to) = day;
    emit filtersChanged();
    launch(load());
}

// Loads may overlap. Each takes a ticket, and one whose ticket has lapsed leaves without touching
// the state, so a slow old reply cannot overwrite the rows of a newer filter.
QCoro::Task<> ExpensesScreenState::load()
{
    const auto ticket = m_loadSlot.begin(this);
    // m_loading is true from construction and stays true when one load overtakes another, so the
    // signal is sent here only when a finished load is followed by a new one.
    if (!m_loading) {
        m_loading = true;
        emit loadingChanged();
    }
    m_status = LoadStatus::Loading;
    emit statusChanged();
    notifyBody();
    ExpensesFilter filter;
    filter.from = expensesYmd(m_from);
    filter.to = expensesYmd(m_to);
    filter.source = m_source;
    filter.categoryId = m_category;
    Json reply;
    std::optional<QString> failure;
    try {
        auto reading = m_api.expenses().getExpenses(filter);
        reply = co_await reading;
    } catch (const ApiException &e) {
        // Kept in a local, because the screen may be gone at this point; members are written after
        // the ticket check.
        failure = failureText(e.message);
    }
    if (!ticket) {
        // A newer load took over (its own end reports), or the screen closed.
        co_return;
    }
    m_loading = false;
    if (failure) {
        // The rows of an earlier load stay.
        m_error = *failure;
        m_status = LoadStatus::Failed;
    } else {
        m_expenses.clear();
        const Json &list = at(reply, "expenses");
        if (list.is_array()) {
            for (const Json &e : list) {
                // Entries that are not objects are left out, so the rows and the detail dialog get
                // objects to read from.
                if (e.is_object())
                    m_expenses.append(e);
            }
        }
        const Json &summary = at(reply, "summary");
        m_summary = summary.is_object() ? summary : Json::object();
        m_loaded = true;
        m_error.clear();
        m_status = LoadStatus::Ready;
        // Must follow the filling of m_expenses, which it reads.
        refill();
        emit summaryChanged();
    }
    emit loadingChanged();
    emit statusChanged();
    emit errorTextChanged();
    notifyBody();
    // Sent for a load that kept its ticket, whether it failed or not; an overtaken load returned
    // earlier without it.
    emit loadFinished();
}

QCoro::Task<> ExpensesScreenState::loadCategories()
{
    const auto ticket = m_categorySlot.begin(this);
    Json reply;
    try {
        auto reading = m_api.expenses().getExpenseCategories();
        reply = co_await reading;
    } catch (const ApiException &) {
        // Silent: the filter and the form keep the list they had.
        co_return;
    }
    if (!ticket)
        co_return;
    // Built aside and put in place in one step. A reply that is not an array ends as an empty
    // list, unlike a failed request, which keeps the old one.
    Json fresh = Json::array();
    if (reply.is_array()) {
        for (const Json &c : reply) {
            if (c.is_object())
                fresh.push_back(c);
        }
    }
    // The same list object: a form open meanwhile keeps appending to it.
    *m_categories = std::move(fresh);
    emit categoriesChanged();
    // categoryIndex is announced by this signal, and the chosen category may sit at another
    // position in the new list.
    emit filtersChanged();
}

void ExpensesScreenState::openDetail(int row)
{
    if (const Json *e = expenseAt(row))
        launch(openDetailOf(*e));
}

QCoro::Task<> ExpensesScreenState::openDetailOf(Json expense)
{
    const auto ticket = m_formSlot.begin(this);
    // The key is kept per expense outside the dialog, so opening the same detail again hands over
    // the same key. The reference is used before the first wait only.
    std::shared_ptr<RequestKey> &printKey = m_pendingWrites->printKeys[text(expense, "id")];
    if (!printKey)
        printKey = std::make_shared<RequestKey>(QStringLiteral("expense_print_"));
    auto asked = m_shell.dialogs().ask(ExpenseDetailDialogState::request(m_api, m_shell, expense, printKey));
    const std::optional<QString> result = co_await asked;
    if (!ticket)
        co_return;
    // openForm() begins a new ticket on this same slot, which ends the one held here; nothing
    // after this call may depend on it.
    if (result && *result == u"edit")
        co_await openForm(std::move(expense));
}

void ExpensesScreenState::addExpense() { launch(openForm(std::nullopt)); }

// With no expense the form opens for a new one. The form gets the shared list and the pending
// writes themselves, not copies.
QCoro::Task<> ExpensesScreenState::openForm(std::optional<Json> expense)
{
    const auto ticket = m_formSlot.begin(this);
    auto asked = m_shell.dialogs().ask(
        ExpenseFormDialogState::request(m_api, m_shell, std::move(expense), m_categories, m_pendingWrites));
    const std::optional<bool> saved = co_await asked;
    if (!ticket)
        co_return;
    // A category the form created is in the shared list whatever the result.
    emit categoriesChanged();
    emit filtersChanged();
    if (saved && *saved) {
        launch(loadCategories());
        // The unsettled saves are common to the forms of this screen, so one left by an earlier
        // form also causes this reload when a later form is cancelled.
        co_await load();
    } else if (!m_pendingWrites->saves.isEmpty()) {
        // A save whose outcome is not known: the list shows what the server holds now.
        co_await load();
    }
}

void ExpensesScreenState::askDelete(int row)
{
    if (const Json *e = expenseAt(row))
        launch(deleteExpense(*e));
}

QCoro::Task<> ExpensesScreenState::deleteExpense(Json expense)
{
    const QString id = text(expense, "id");
    // One delete of a row at a time: a second press while it is asked or sent does nothing.
    if (id.isEmpty() || m_deleting.contains(id))
        co_return;
    // A guard on the screen instead of a slot ticket: deletes of different rows may run side by
    // side, and a newer one must not void an older one.
    const QPointer<ExpensesScreenState> self(this);
    m_deleting.insert(id);
    auto asked = m_shell.dialogs().ask(ConfirmDialogState::request(
        t(QStringLiteral("Xóa chi phí")), t(QStringLiteral("Xóa khoản chi %1?")).arg(Fmt::money(number(at(expense, "amount")))),
        t(QStringLiteral("Xóa")), t(QStringLiteral("Hủy")), true));
    const std::optional<bool> sure = co_await asked;
    if (!self)
        co_return;
    if (!sure || !*sure) {
        // Frees the row, or its delete would do nothing from now on.
        m_deleting.remove(id);
        emit deleteFinished();
        co_return;
    }
    // The delete goes from the version the row was read at; a press after a lost reply repeats that
    // very request first (the server answers as it did), so nothing is asked to go twice.
    std::shared_ptr<RequestKey> &held = m_deleteKeys[id];
    if (!held)
        held = std::make_shared<RequestKey>(QStringLiteral("expense_delete_"));
    // A copy, not the reference: another delete may insert into the hash during the wait, and a
    // rehash would leave the reference dangling.
    const std::shared_ptr<RequestKey> key = held;
    ApiService *api = &m_api;
    const Json version = at(expense, "version");
    const KeyedWrite::Sender send = [api, id](Json body, QString k) -> QCoro::Task<Json> {
        // The inner lambda captures nothing and gets its values as parameters, which live in the
        // coroutine's frame. Captures would live in the lambda object, a temporary that is gone
        // when the coroutine resumes.
        return [](ApiService *a, QString i, Json b, QString kk) -> QCoro::Task<Json> {
            // The version comes from the body handed in, not from the row, so a repeated request
            // carries the version of the body being repeated.
            auto deleting = a->expenses().deleteExpense(std::move(i), at(b, "version"), std::move(kk));
            co_await deleting;
            co_return Json::object();
        }(api, id, std::move(body), std::move(k));
    };
    std::optional<QString> failure;
    bool readBack = true; // after a lost reply or another person's save the list shows the server's rows
    try {
        auto deleting = key->write(KeyedWrite{Json{{"version", version}}, send}, nullptr);
        co_await deleting;
    } catch (const ApiException &e) {
        if (outcomeUnknown(e)) {
            failure = t(QStringLiteral("Chưa rõ khoản chi đã được xóa chưa; danh sách đã tải lại theo máy chủ."));
        } else if (isStaleSave(e)) {
            failure = t(QStringLiteral("Khoản chi vừa được người khác sửa; danh sách đã tải lại, xem lại rồi xóa."));
        } else {
            // Any other failure shows its own reason and leaves the list unread.
            failure = failureText(e.message);
            readBack = false;
        }
    }
    if (!key->inDoubt())
        m_deleteKeys.remove(id);
    if (!self)
        co_return;
    m_deleting.remove(id);
    if (failure)
        m_shell.messenger().toast(*failure, true);
    // Also the path of success: the row is not removed locally but disappears with the reload. The
    // reload is not awaited, so deleteFinished does not mean the list is fresh.
    if (readBack)
        launch(load());
    emit deleteFinished();
}

void ExpensesScreenState::openReimbursement() { launch(reimburse()); }

QCoro::Task<> ExpensesScreenState::reimburse()
{
    // Without a provider there is no dialog to open, and the press does nothing.
    if (!m_pos)
        co_return;
    const auto ticket = m_reimburseSlot.begin(this);
    auto asked = m_shell.dialogs().ask(CashReimbursementDialogState::request(*m_pos, m_shell, true));
    const std::optional<bool> done = co_await asked;
    if (!ticket)
        co_return;
    if (done && *done)
        co_await load();
}
