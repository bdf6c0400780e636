#pragma once
// The expenses module: the money the branch paid out over a range of business days (from the first
// of this month to today at first), by source and category, with the range's total and a bar per
// category; a row opens its detail, and from there the form; rows are deleted after a confirmation,
// from the version the row was read at and under a key kept until the delete's outcome is known;
// the drawer reimbursement dialog of the shift opens from the top bar. The newest load wins.
#include "ui/load_status.h"
#include "ui/map_rows_model.h"
#include "ui/request_slot.h"
#include "utils/json.h"
#include "widgets/frame/tillora_module_top_bar_state.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ApiService;
class AppShell;
class PosProvider;
class RequestKey;
struct ExpensePendingWrites;

class ExpensesScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // "loading" (nothing loaded yet), "error" (the first load failed) or "content".
    Q_PROPERTY(QString bodyView READ bodyView NOTIFY bodyViewChanged)
    // "Không tải được chi phí (reason)".
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorTextChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    // {key, label, selected}.
    Q_PROPERTY(QVariantList sourceChips READ sourceChips NOTIFY filtersChanged)
    // {key, label}: "Tất cả danh mục" first, then the categories.
    Q_PROPERTY(QVariantList categoryOptions READ categoryOptions NOTIFY categoriesChanged)
    Q_PROPERTY(int categoryIndex READ categoryIndex NOTIFY filtersChanged)
    Q_PROPERTY(QString fromText READ fromText NOTIFY filtersChanged)
    Q_PROPERTY(QString toText READ toText NOTIFY filtersChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY summaryChanged)
    // {label, value, maximum, valueText}, in the server's order.
    Q_PROPERTY(QVariantList categoryBars READ categoryBars NOTIFY summaryChanged)
    // Rows: expenseId, title, drawer, badge, subtitle, amountText.
    Q_PROPERTY(MapRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(TilloraModuleTopBarState *topBar READ topBar CONSTANT)
public:
    using Clock = std::function<QDateTime()>;

    // `now`: the store's wall clock unless a test gives its own. `pos`: for the reimbursement dialog
    // (none in tests that do not open it).
    ExpensesScreenState(ApiService &api, AppShell &shell, PosProvider *pos = nullptr, TilloraModuleTopBarState *topBar = nullptr,
                        Clock now = {}, QObject *parent = nullptr);
    ~ExpensesScreenState() override;

    LoadStatus::Value status() const { return m_status; }
    QString errorText() const { return m_error; }
    QString errorMessage() const;
    QString bodyView() const;
    bool loading() const { return m_loading; }
    QString title() const;
    QVariantList sourceChips() const;
    QVariantList categoryOptions() const;
    int categoryIndex() const;
    QString fromText() const;
    QString toText() const;
    QString totalText() const;
    QVariantList categoryBars() const;
    MapRowsModel *rows() { return &m_rows; }
    TilloraModuleTopBarState *topBar() const { return m_topBar; }

    // For tests: the range, the filters and what the last load gave.
    QDate from() const { return m_from; }
    QDate to() const { return m_to; }
    QString sourceFilter() const { return m_source; }
    QString categoryFilter() const { return m_category; }
    const QList<Json> &expenses() const { return m_expenses; }
    const Json &categories() const { return *m_categories; }
    // The forms' writes not settled yet, shared with every form this screen opens.
    const std::shared_ptr<ExpensePendingWrites> &pendingWrites() const { return m_pendingWrites; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void chooseSource(const QString &key);
    // An index of categoryOptions (0: all).
    Q_INVOKABLE void chooseCategory(int index);
    Q_INVOKABLE void pickFrom();
    Q_INVOKABLE void pickTo();
    // Sets a day of the range and reloads (the pickers end here).
    void setRangeDay(bool start, QDate day);
    Q_INVOKABLE void openDetail(int row);
    Q_INVOKABLE void addExpense();
    Q_INVOKABLE void askDelete(int row);
    Q_INVOKABLE void openReimbursement();

    QCoro::Task<> load();
    QCoro::Task<> loadCategories();
    QCoro::Task<> openForm(std::optional<Json> expense);
    QCoro::Task<> openDetailOf(Json expense);
    QCoro::Task<> deleteExpense(Json expense);

signals:
    void statusChanged();
    void errorTextChanged();
    void bodyViewChanged();
    void loadingChanged();
    void textsChanged();
    void filtersChanged();
    void categoriesChanged();
    void summaryChanged();
    // A list load ended, applied or dropped.
    void loadFinished();
    // A delete ended, either way.
    void deleteFinished();

private:
    QCoro::Task<> pickDay(bool start);
    QCoro::Task<> reimburse();
    void refill();
    void notifyBody();
    const Json *expenseAt(int row) const;

    ApiService &m_api;
    AppShell &m_shell;
    PosProvider *m_pos = nullptr;
    TilloraModuleTopBarState *m_topBar = nullptr;
    Clock m_now;
    std::shared_ptr<ExpensePendingWrites> m_pendingWrites;
    MapRowsModel m_rows;
    QList<Json> m_expenses;
    Json m_summary = Json::object();
    // Shared with the form, which appends the categories it creates.
    std::shared_ptr<Json> m_categories = std::make_shared<Json>(Json::array());
    QString m_source;
    QString m_category;
    QDate m_from;
    QDate m_to;
    LoadStatus::Value m_status = LoadStatus::Idle;
    QString m_error;
    bool m_loading = true;
    bool m_loaded = false;
    bool m_started = false;
    QString m_shownBody;
    QSet<QString> m_deleting;
    // Per expense: the key of a delete until its outcome is known.
    QHash<QString, std::shared_ptr<RequestKey>> m_deleteKeys;
    RequestSlot m_loadSlot, m_categorySlot, m_dateSlot, m_formSlot, m_reimburseSlot;
};
