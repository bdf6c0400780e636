#pragma once
// The customer dialog of the bill: the store's customers as first loaded, a search that asks the
// server 300 ms after the last keystroke (at most 2 s after the first), "Bán cho người tiêu dùng"
// for a bill without a customer, and "Khách mới", which saves a new customer and chooses it.
//
// Only the newest search's reply is shown; clearing the field drops the searches under way and shows
// the loaded customers again without a request. Once the dialog ends nothing it started is applied.
#include "ui/dialog_host.h"
#include "ui/request_slot.h"
#include "utils/debouncer.h"
#include "utils/json.h"
#include "utils/search.h"

#include <QAbstractListModel>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class ApiServiceRetailApi;
class AppShell;

// The dialog's answer: a customer, or the bill without one (`none`).
struct PosCustomerChoice
{
    bool none = false;
    Json customer;
};
Q_DECLARE_METATYPE(PosCustomerChoice)

// The shown customers, one row each.
class PosCustomerListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the customer dialog")
public:
    enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole, CurrentRole };

    explicit PosCustomerListModel(QString currentId, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void replaceAll(QList<Json> rows);
    const QList<Json> &rows() const { return m_rows; }

    // "name", else "company", else "Khách hàng".
    static QString titleOf(const Json &customer);
    // "phone", "MST " + "tax_code" and a "company" unlike the title, joined by " · "; "—" for none.
    static QString subtitleOf(const Json &customer);

private:
    QString m_currentId;
    QList<Json> m_rows;
};

class PosCustomerDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // A search is under way: the ring at the field's end.
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(PosCustomerListModel *customers READ customers CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY shownChanged)
    // "Đang tìm..." or "Chưa có khách phù hợp" for an empty list.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY shownChanged)
    // The snack bar of a failed search; "" when none.
    Q_PROPERTY(QString snackText READ snackText NOTIFY snackTextChanged)
public:
    static constexpr QLatin1String kKey{"pos/customer-dialog"};

    struct Timing
    {
        Debouncer::Clock clock;
        Debouncer::TimerFactory timers;
    };

    PosCustomerDialogState(ApiServiceRetailApi &api, AppShell &shell, QList<Json> loaded,
                           std::optional<Json> current, Timing timing = {}, QObject *parent = nullptr);
    ~PosCustomerDialogState() override;

    static DialogRequest<PosCustomerChoice> request(ApiServiceRetailApi &api, AppShell &shell, QList<Json> loaded,
                                                    std::optional<Json> current);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    bool searching() const { return m_searching; }
    PosCustomerListModel *customers() { return &m_shown; }
    bool empty() const { return m_shown.rowCount() == 0; }
    QString emptyText() const;
    QString snackText() const { return m_snack; }

    // A row or its "Sửa": that customer.
    Q_INVOKABLE void choose(int row);
    // "Bán cho người tiêu dùng".
    Q_INVOKABLE void chooseNone();
    // "Khách mới": the new customer's dialog; a saved one is chosen at once.
    Q_INVOKABLE void createCustomer();
    Q_INVOKABLE void dismissSnack();

    // The debounced search's body, for tests: the text trimmed, blank shows the loaded customers.
    QCoro::Task<> runSearch(QString text);

signals:
    void queryChanged();
    void searchingChanged();
    void shownChanged();
    void snackTextChanged();

private:
    void setSearching(bool searching);
    void show(QList<Json> rows);
    void stop();
    QCoro::Task<> askNewCustomer();

    ApiServiceRetailApi &m_api;
    AppShell &m_shell;
    QList<Json> m_loaded;
    PosCustomerListModel m_shown;
    Debouncer m_debouncer;
    SearchRequestGuard m_guard;
    QString m_query;
    bool m_searching = false;
    QString m_snack;
    RequestSlot m_lifetime;
    RequestSlot::Ticket m_alive;
};
