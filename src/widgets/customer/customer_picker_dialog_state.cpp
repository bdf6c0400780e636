/*
 * Runs the choice of a sale's customer, from the list it is given to the answer it finishes with.
 * Typing schedules a server search through the debouncer, while Enter searches at once and then
 * tries to settle on one of the rows shown. A non-blank search takes a number from m_guard, and
 * its reply is shown if that number is still current and the dialog is open. A chosen row, a new
 * customer and the sale without a customer all end in finish() with a CustomerChoice.
 */
#include "customer_picker_dialog_state.h"

#include "customer_edit_dialog_state.h"
#include "l10n.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/app_shell.h"

#include <QPointer>

CustomerPickerDialogState::CustomerPickerDialogState(ApiService &api, AppShell &shell, QList<RetailCustomer> initial,
                                                     std::optional<RetailCustomer> selected, QObject *parent,
                                                     Debouncer::Clock clock, Debouncer::TimerFactory timers)
    : DialogState(parent),
      m_api(api),
      m_shell(shell),
      m_initial(std::move(initial)),
      m_selected(std::move(selected)),
      m_results(new CustomerListModel(this)),
      m_debouncer(kSearchDelay, std::chrono::milliseconds(2000), std::move(clock), std::move(timers))
{
    // The selected customer serves just to mark a row by its id; it is not added to the list when
    // the list lacks it.
    m_results->setSelectedId(m_selected ? std::optional<QString>(m_selected->id) : std::nullopt);
    m_results->replaceAll(m_initial);
    connect(m_results, &CustomerListModel::countChanged, this, &CustomerPickerDialogState::emptyTextChanged);
    // Closed: a pending search is not run and a late reply is not shown.
    connect(this, &DialogState::finished, this, [this] {
        m_debouncer.dispose();
        m_guard.invalidate();
    });
}

CustomerPickerDialogState::~CustomerPickerDialogState()
{
    // Covers a state destroyed before it finished; after a finish this is a second dispose().
    m_debouncer.dispose();
}

DialogRequest<CustomerChoice> CustomerPickerDialogState::request(ApiService &api, AppShell &shell,
                                                                 QList<RetailCustomer> initial,
                                                                 std::optional<RetailCustomer> selected)
{
    DialogRequest<CustomerChoice> out;
    out.key = kKey;
    ApiService *apiRef = &api;
    AppShell *shellRef = &shell;
    // The list and the selection are captured by value, so the request does not depend on the
    // caller's copies. The api and the shell are held by pointer and must outlive it.
    out.makeState = [apiRef, shellRef, initial, selected]() -> DialogState * {
        return new CustomerPickerDialogState(*apiRef, *shellRef, initial, selected);
    };
    return out;
}

QString CustomerPickerDialogState::emptyText() const
{
    // A running search wins over the query text, so "not found" is not shown before the reply. A
    // query of spaces counts as no query.
    if (m_searching)
        return t(QStringLiteral("Đang tìm..."));
    if (!m_query.trimmed().isEmpty())
        return t(QStringLiteral("Không tìm thấy khách hàng phù hợp"));
    return t(QStringLiteral("Chưa có khách hàng"));
}

void CustomerPickerDialogState::setSearching(bool searching)
{
    if (searching == m_searching)
        return;
    m_searching = searching;
    emit searchingChanged();
    emit emptyTextChanged();
}

void CustomerPickerDialogState::show(QList<RetailCustomer> rows)
{
    m_results->replaceAll(std::move(rows));
}

void CustomerPickerDialogState::setQuery(const QString &query)
{
    if (query != m_query) {
        m_query = query;
        emit queryChanged();
        emit emptyTextChanged();
    }
    const QPointer<CustomerPickerDialogState> self(this);
    // Scheduled even when the text is unchanged. The callback can fire after the picker is gone,
    // hence the QPointer, and it searches the text captured by this call.
    m_debouncer.call([self, query] {
        if (self)
            launch(self->runServerSearch(query));
    });
}

QCoro::Task<> CustomerPickerDialogState::runServerSearch(QString query)
{
    const QPointer<CustomerPickerDialogState> self(this);
    const QString q = query.trimmed();
    if (q.isEmpty()) {
        // Makes the reply of a search still running stale, so it cannot replace the initial list.
        // That search then returns without lowering the searching flag, which is why it is lowered
        // here.
        m_guard.invalidate();
        if (mounted()) {
            show(m_initial);
            setSearching(false);
        }
        co_return;
    }
    // If "an" is still being searched when "anh" starts, "anh" takes the newer number. A late
    // reply for "an" then fails isCurrent() and leaves the rows and the searching flag to "anh".
    const int seq = m_guard.next();
    if (mounted())
        setSearching(true);
    Json reply;
    try {
        auto reading = m_api.retail().getCustomers(q);
        reply = co_await reading;
    } catch (const ApiException &e) {
        if (!self || !self->mounted() || !self->m_guard.isCurrent(seq))
            co_return;
        // The rows are cleared on failure, so those of an earlier query do not stand under the new
        // one.
        show({});
        setSearching(false);
        m_shell.messenger().toast(t(QStringLiteral("Không tìm được khách hàng")) + QStringLiteral(": ") + e.message,
                                  true);
        co_return;
    }
    if (!self || !mounted() || !m_guard.isCurrent(seq))
        co_return;
    QList<RetailCustomer> rows;
    // A reply that is not an array ends as an empty list, and entries that are not objects are
    // skipped.
    if (reply.is_array()) {
        for (const Json &entry : reply) {
            if (entry.is_object())
                rows.append(RetailCustomer::fromJson(entry));
        }
    }
    show(std::move(rows));
    setSearching(false);
}

void CustomerPickerDialogState::submit()
{
    launch(submitNow());
}

QCoro::Task<> CustomerPickerDialogState::submitNow()
{
    const QPointer<CustomerPickerDialogState> self(this);
    // Copied before the wait, so the match below uses the text that was submitted even if typing
    // goes on meanwhile.
    const QString query = m_query;
    auto searching = runServerSearch(query);
    co_await searching;
    if (!self || !mounted())
        co_return;
    const auto candidate = searchSubmitCandidate(m_results->rows(), query.trimmed(), [](const RetailCustomer &c) {
        return QStringList{c.code, c.title(), c.phone, c.taxCode, c.company};
    });
    // Without a candidate the picker stays open on the rows shown.
    if (candidate)
        finish(QVariant::fromValue(CustomerChoice{*candidate}));
}

void CustomerPickerDialogState::choose(int row)
{
    // QList::at() needs a valid index, so a row such as -1 is ignored.
    if (row < 0 || row >= m_results->count())
        return;
    finish(QVariant::fromValue(CustomerChoice{m_results->at(row)}));
}

void CustomerPickerDialogState::chooseNoCustomer()
{
    finish(QVariant::fromValue(CustomerChoice::noCustomer()));
}

void CustomerPickerDialogState::create()
{
    launch(createNow());
}

QCoro::Task<> CustomerPickerDialogState::createNow()
{
    const QPointer<CustomerPickerDialogState> self(this);
    auto asking = m_shell.dialogs().ask(CustomerEditDialogState::request(m_api, m_shell));
    const std::optional<RetailCustomer> created = co_await asking;
    // An empty result means the editor closed without a saved customer; the picker then stays as
    // it was.
    if (!self || !mounted() || !created)
        co_return;
    finish(QVariant::fromValue(CustomerChoice{*created}));
}

// Two levels of empty differ here: no choice means the picker was closed, while a choice without a
// customer is the answer given by chooseNoCustomer().
QCoro::Task<std::optional<CustomerChoice>> showCustomerPicker(AppShell &shell, ApiService &api,
                                                             QList<RetailCustomer> initial,
                                                             std::optional<RetailCustomer> selected)
{
    auto request = CustomerPickerDialogState::request(api, shell, std::move(initial), std::move(selected));
    auto asking = shell.dialogs().ask(std::move(request));
    std::optional<CustomerChoice> choice = co_await asking;
    co_return choice;
}
