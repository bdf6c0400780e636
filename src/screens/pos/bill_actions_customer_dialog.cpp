/*
 * Lists customers for the bill, searches them on the server as the cashier types, and ends with a
 * chosen customer, a newly created one or the choice of none. The rows loaded before opening are
 * kept in m_loaded and come back whenever the query is blank. Typing passes through the debouncer
 * to runSearch(), and each search takes a number from m_guard, so only the newest one may change
 * the rows. stop() cancels both stages when the dialog finishes or is destroyed.
 */
#include "bill_actions_customer_dialog.h"

#include "api_client.h"
#include "bill_actions_new_customer.h"
#include "l10n.h"
#include "services/api/retail_api.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "utils/json_read.h"

#include <chrono>

namespace {

// Trimmed, so a field holding only spaces counts as empty and the next fallback is used.
QString customerMapText(const Json &map, const char *key) { return jsonValueText(at(map, key)).trimmed(); }

} // namespace

// ---- Rows

PosCustomerListModel::PosCustomerListModel(QString currentId, QObject *parent)
    : QAbstractListModel(parent), m_currentId(std::move(currentId))
{
}

int PosCustomerListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: an item has no children, so a valid parent gets 0 rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PosCustomerListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Json &row = m_rows.at(index.row());
    switch (role) {
    case TitleRole:
        return titleOf(row);
    case SubtitleRole:
        return subtitleOf(row);
    case CurrentRole:
        // Without the test for an empty id, a row whose own id reads as empty would be marked as
        // current when the bill has no customer.
        return !m_currentId.isEmpty() && jsonValueText(at(row, "id")) == m_currentId;
    default:
        return {};
    }
}

QHash<int, QByteArray> PosCustomerListModel::roleNames() const
{
    return {{TitleRole, "title"}, {SubtitleRole, "subtitle"}, {CurrentRole, "current"}};
}

void PosCustomerListModel::replaceAll(QList<Json> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QString PosCustomerListModel::titleOf(const Json &customer)
{
    const QString name = customerMapText(customer, "name");
    if (!name.isEmpty())
        return name;
    const QString company = customerMapText(customer, "company");
    return company.isEmpty() ? t(QStringLiteral("Khách hàng")) : company;
}

QString PosCustomerListModel::subtitleOf(const Json &customer)
{
    QStringList parts;
    const QString phone = customerMapText(customer, "phone");
    if (!phone.isEmpty())
        parts << phone;
    const QString taxCode = customerMapText(customer, "tax_code");
    if (!taxCode.isEmpty())
        parts << QStringLiteral("MST ") + taxCode;
    const QString company = customerMapText(customer, "company");
    // titleOf() falls back to the company when there is no name, and the company is then left out
    // here so that it does not appear twice in one row.
    if (!company.isEmpty() && company != titleOf(customer))
        parts << company;
    return parts.isEmpty() ? QStringLiteral("—") : parts.join(QStringLiteral(" · "));
}

// ---- The dialog

PosCustomerDialogState::PosCustomerDialogState(ApiServiceRetailApi &api, AppShell &shell, QList<Json> loaded,
                                               std::optional<Json> current, Timing timing, QObject *parent)
    : DialogState(parent),
      m_api(api),
      m_shell(shell),
      m_loaded(std::move(loaded)),
      m_shown(current ? jsonValueText(at(*current, "id")) : QString()),
      m_debouncer(std::chrono::milliseconds(300), std::chrono::milliseconds(2000), std::move(timing.clock),
                  std::move(timing.timers)),
      m_alive(m_lifetime.begin(this))
{
    m_shown.replaceAll(m_loaded);
    // Whatever is under way when the dialog ends is dropped.
    connect(this, &DialogState::finished, this, [this] { stop(); });
}

// The dialog can be destroyed without finishing. After a normal finish this is the second call, so
// stop() must stay harmless when repeated.
PosCustomerDialogState::~PosCustomerDialogState() { stop(); }

DialogRequest<PosCustomerChoice> PosCustomerDialogState::request(ApiServiceRetailApi &api, AppShell &shell,
                                                                 QList<Json> loaded, std::optional<Json> current)
{
    DialogRequest<PosCustomerChoice> out;
    out.key = kKey;
    // The API and the shell are captured by reference and must outlive the request; the rows and
    // the current customer are copied into it.
    out.makeState = [&api, &shell, loaded, current]() -> DialogState * {
        return new PosCustomerDialogState(api, shell, loaded, current);
    };
    return out;
}

void PosCustomerDialogState::stop()
{
    // Disposing of the debouncer drops text still waiting to be searched, and invalidating the
    // guard makes the reply of a search already sent count as outdated.
    m_debouncer.dispose();
    m_guard.invalidate();
}

void PosCustomerDialogState::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    emit queryChanged();
    // The query is captured by value, so the search runs with the text of this call even if
    // m_query has changed since.
    m_debouncer.call([this, query] { launch(runSearch(query)); });
}

QString PosCustomerDialogState::emptyText() const
{
    return m_searching ? t(QStringLiteral("Đang tìm...")) : t(QStringLiteral("Chưa có khách phù hợp"));
}

void PosCustomerDialogState::setSearching(bool searching)
{
    if (m_searching == searching)
        return;
    m_searching = searching;
    emit searchingChanged();
    // emptyText() depends on the searching flag as well as on the rows, so whatever follows
    // shownChanged has to be told here too.
    emit shownChanged();
}

void PosCustomerDialogState::show(QList<Json> rows)
{
    m_shown.replaceAll(std::move(rows));
    emit shownChanged();
}

QCoro::Task<> PosCustomerDialogState::runSearch(QString text)
{
    const auto alive = m_alive;
    const QString q = text.trimmed();
    if (q.isEmpty()) {
        // No request is needed for a blank query, but one may still be out. Without this its late
        // reply would replace the loaded rows just put back.
        m_guard.invalidate();
        setSearching(false);
        show(m_loaded);
        co_return;
    }
    const int seq = m_guard.next();
    setSearching(true);
    try {
        auto asked = m_api.getCustomers(q);
        const Json reply = co_await asked;
        // If "an" is search 1 and "anh" is search 2, a late reply to 1 stops here. It leaves the
        // searching flag on, because search 2 is still running and will clear it.
        if (!alive || done() || !m_guard.isCurrent(seq))
            co_return;
        QList<Json> rows;
        if (reply.is_array()) {
            for (const Json &row : reply) {
                if (row.is_object())
                    rows.append(row);
            }
        }
        // The rows go in before the flag is cleared, so the "no match" text does not show for a
        // moment ahead of the found rows.
        show(rows);
        setSearching(false);
    } catch (const ApiException &e) {
        if (!alive || done() || !m_guard.isCurrent(seq))
            co_return;
        // The rows of the earlier query are removed, or they would look like matches for the text
        // that failed.
        show({});
        setSearching(false);
        m_snack = t(QStringLiteral("Không tìm được khách hàng")) + QStringLiteral(": ") + e.message;
        emit snackTextChanged();
    }
}

void PosCustomerDialogState::choose(int row)
{
    // A tap may carry a row from before the list was replaced, so the number is checked against
    // the rows held now.
    if (row < 0 || row >= m_shown.rowCount())
        return;
    PosCustomerChoice choice;
    choice.customer = m_shown.rows().at(row);
    finish(QVariant::fromValue(choice));
}

void PosCustomerDialogState::chooseNone()
{
    PosCustomerChoice choice;
    choice.none = true;
    finish(QVariant::fromValue(choice));
}

void PosCustomerDialogState::createCustomer() { launch(askNewCustomer()); }

void PosCustomerDialogState::dismissSnack()
{
    if (m_snack.isEmpty())
        return;
    m_snack.clear();
    emit snackTextChanged();
}

QCoro::Task<> PosCustomerDialogState::askNewCustomer()
{
    const auto alive = m_alive;
    auto asked = m_shell.dialogs().ask(PosNewCustomerDialogState::request(m_api));
    const std::optional<PosCustomerChoice> created = co_await asked;
    // Leaving the new-customer dialog keeps this one open. done() is tested because this dialog
    // may have ended while the other was up, and it must not finish twice.
    if (!alive || done() || !created)
        co_return;
    const PosCustomerChoice choice = *created;
    finish(QVariant::fromValue(choice));
}
