#pragma once
// Choosing the customer of a sale: the customers the screen already holds first, a server search as
// the cashier types, a sale to an anonymous consumer, and a new customer made on the spot.
//
//     const auto choice = co_await showCustomerPicker(m_shell, m_api, customers, current);
//     if (!ticket || !choice) co_return;          // closed: keep the current customer
//     if (choice->isNoCustomer()) clear(); else set(*choice->customer);
#include "customer_list_model.h"
#include "models/retail_models.h"
#include "ui/dialog_host.h"
#include "utils/debouncer.h"
#include "utils/search.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class ApiService;
class AppShell;

// The picker's answer: a customer, or none for a sale to an anonymous consumer ("NoCustomer").
struct CustomerChoice
{
    std::optional<RetailCustomer> customer;
    bool isNoCustomer() const { return !customer.has_value(); }
    static CustomerChoice noCustomer() { return {}; }
};

class CustomerPickerDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(CustomerListModel *results READ results CONSTANT)
    // The grey line shown instead of an empty list.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyTextChanged)
public:
    static constexpr QLatin1String kKey{"customer/picker"};
    static constexpr std::chrono::milliseconds kSearchDelay{300};

    CustomerPickerDialogState(ApiService &api, AppShell &shell, QList<RetailCustomer> initial,
                              std::optional<RetailCustomer> selected, QObject *parent = nullptr,
                              Debouncer::Clock clock = {}, Debouncer::TimerFactory timers = {});
    ~CustomerPickerDialogState() override;

    static DialogRequest<CustomerChoice> request(ApiService &api, AppShell &shell, QList<RetailCustomer> initial,
                                                 std::optional<RetailCustomer> selected);

    QString query() const { return m_query; }
    // Typing: the query is kept and the server search scheduled (only the last text of a burst runs).
    void setQuery(const QString &query);
    bool searching() const { return m_searching; }
    CustomerListModel *results() const { return m_results; }
    QString emptyText() const;

    // Searches the server for `query` now; an empty query shows the initial customers again.
    QCoro::Task<> runServerSearch(QString query);
    // Enter: searches, then ends with the customer whose code, name, phone, tax code or company is the
    // query, or with the only customer shown.
    Q_INVOKABLE void submit();
    QCoro::Task<> submitNow();
    Q_INVOKABLE void choose(int row);
    Q_INVOKABLE void chooseNoCustomer();
    // "Thêm": the editor; a saved customer ends the picker with it.
    Q_INVOKABLE void create();
    QCoro::Task<> createNow();

signals:
    void queryChanged();
    void searchingChanged();
    void emptyTextChanged();

private:
    bool mounted() const { return !done(); }
    void setSearching(bool searching);
    void show(QList<RetailCustomer> rows);

    ApiService &m_api;
    AppShell &m_shell;
    QList<RetailCustomer> m_initial;
    std::optional<RetailCustomer> m_selected;
    CustomerListModel *m_results;
    QString m_query;
    bool m_searching = false;
    Debouncer m_debouncer;
    SearchRequestGuard m_guard;
};

QCoro::Task<std::optional<CustomerChoice>> showCustomerPicker(AppShell &shell, ApiService &api,
                                                             QList<RetailCustomer> initial,
                                                             std::optional<RetailCustomer> selected);
