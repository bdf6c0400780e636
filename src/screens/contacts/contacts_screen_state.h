#pragma once
// The contacts module: the partners of one type (customers, suppliers, both, staff or all) with the
// server's counts per type, an active/inactive status, a search sent to the server (220 ms after the
// last key) and ranked again here, ranges of total spent and points, a table of chosen columns (at
// least 3), and the selected partner's detail under its row. The newest load wins; a reply that
// arrives after a newer load started, or after the screen closed, changes nothing.
#include "ui/load_status.h"
#include "ui/map_rows_model.h"
#include "ui/request_slot.h"
#include "utils/json.h"
#include "utils/search.h"
#include "widgets/frame/tillora_module_top_bar_state.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ApiService;
class AppShell;
class Debouncer;
struct PartnerWrites;

class ContactsScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // "loading" (nothing loaded yet), "error" (the first load failed) or "content".
    Q_PROPERTY(QString bodyView READ bodyView NOTIFY bodyViewChanged)
    // "Không tải được danh bạ (reason)".
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorTextChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString partnerType READ partnerType NOTIFY filtersChanged)
    Q_PROPERTY(QString statusFilter READ statusFilter NOTIFY filtersChanged)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    // {key, label, selected}: the type chips with the server's counts, and the status chips.
    Q_PROPERTY(QVariantList typeChips READ typeChips NOTIFY filtersChanged)
    Q_PROPERTY(QVariantList statusChips READ statusChips NOTIFY filtersChanged)
    Q_PROPERTY(QString spentFrom READ spentFrom NOTIFY rangesChanged)
    Q_PROPERTY(QString spentTo READ spentTo NOTIFY rangesChanged)
    Q_PROPERTY(QString pointsFrom READ pointsFrom NOTIFY rangesChanged)
    Q_PROPERTY(QString pointsTo READ pointsTo NOTIFY rangesChanged)
    // The shown columns, in table order: {key, label, width, right}.
    Q_PROPERTY(QVariantList columns READ columns NOTIFY columnsChanged)
    Q_PROPERTY(int tableWidth READ tableWidth NOTIFY columnsChanged)
    // The column chooser's working set: {key, label, checked}, every column.
    Q_PROPERTY(QVariantList chooserColumns READ chooserColumns NOTIFY chooserChanged)
    // Rows: partnerId, cells (texts in column order), selected.
    Q_PROPERTY(MapRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectionChanged)
    Q_PROPERTY(QString detailTab READ detailTab NOTIFY selectionChanged)
    // {key, label}, the five tabs.
    Q_PROPERTY(QVariantList detailTabs READ detailTabs NOTIFY textsChanged)
    // The selected partner, display-ready (see detailOf); empty when none is selected.
    Q_PROPERTY(QVariantMap detail READ detail NOTIFY selectionChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY permissionsChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY permissionsChanged)
    Q_PROPERTY(TilloraModuleTopBarState *topBar READ topBar CONSTANT)
public:
    // `startType`: the type the list starts on ("customer" when empty or unknown).
    ContactsScreenState(ApiService &api, AppShell &shell, QString startType = {},
                        TilloraModuleTopBarState *topBar = nullptr, QObject *parent = nullptr);
    ~ContactsScreenState() override;

    LoadStatus::Value status() const { return m_status; }
    QString errorText() const { return m_error; }
    QString errorMessage() const;
    QString bodyView() const;
    bool loading() const { return m_loading; }
    QString partnerType() const { return m_type; }
    QString statusFilter() const { return m_statusFilter; }
    QString query() const { return m_query; }
    QVariantList typeChips() const;
    QVariantList statusChips() const;
    QString spentFrom() const { return m_spentFrom; }
    QString spentTo() const { return m_spentTo; }
    QString pointsFrom() const { return m_pointsFrom; }
    QString pointsTo() const { return m_pointsTo; }
    QVariantList columns() const;
    int tableWidth() const;
    QVariantList chooserColumns() const;
    MapRowsModel *rows() { return &m_rows; }
    QString selectedId() const { return m_selectedId; }
    QString detailTab() const { return m_detailTab; }
    QVariantList detailTabs() const;
    QVariantMap detail() const;
    bool canCreate() const { return permitted(QStringLiteral("contacts.create")); }
    bool canEdit() const { return permitted(QStringLiteral("contacts.edit")); }
    TilloraModuleTopBarState *topBar() const { return m_topBar; }
    // The partners as the last applied reply sent them, and what the filter shows of them (tests).
    const QList<Json> &partners() const { return m_partners; }
    const QList<Json> &shown() const { return m_shown; }
    QStringList shownColumnKeys() const { return m_columns; }

    // Unset: every permission is held.
    void setPermissionCheck(std::function<bool(const QString &)> check);
    // Replaces the search's debouncer (tests: a clock of their own).
    void setSearchDebouncer(std::unique_ptr<Debouncer> debouncer);

    Q_INVOKABLE void start();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void chooseType(const QString &key);
    Q_INVOKABLE void chooseStatus(const QString &key);
    // Every edit of the search field; the load follows the pause.
    Q_INVOKABLE void setQuery(const QString &text);
    // Enter in the search field: loads at once.
    Q_INVOKABLE void submitQuery();
    // "spentFrom", "spentTo", "pointsFrom" or "pointsTo"; filters at once, without the server.
    Q_INVOKABLE void setRange(const QString &which, const QString &text);
    // A tap selects the row, a tap on the selected row clears it; both start at the "info" tab.
    Q_INVOKABLE void tapRow(const QString &id);
    Q_INVOKABLE void chooseDetailTab(const QString &key);
    Q_INVOKABLE void openColumnChooser();
    // Unticking keeps at least 3 columns.
    Q_INVOKABLE void toggleChooserColumn(const QString &key);
    Q_INVOKABLE void applyColumns();
    // The toolbar's add button; a double tap or the detail's "Sửa" for a partner.
    Q_INVOKABLE void addPartner();
    Q_INVOKABLE void editPartner(const QString &id);

    QCoro::Task<> load();

signals:
    void statusChanged();
    void errorTextChanged();
    void bodyViewChanged();
    void loadingChanged();
    void filtersChanged();
    void queryChanged();
    void rangesChanged();
    void columnsChanged();
    void chooserChanged();
    void selectionChanged();
    void textsChanged();
    void permissionsChanged();
    // A load ended, applied or dropped.
    void loadFinished();
    // The partner form closed, whatever its result.
    void formClosed();

private:
    bool permitted(const QString &key) const { return !m_permitted || m_permitted(key); }
    QCoro::Task<> openForm(std::optional<Json> partner);
    void refilter();
    void notifyBody();
    const Json *selectedPartner() const;

    ApiService &m_api;
    AppShell &m_shell;
    TilloraModuleTopBarState *m_topBar = nullptr;
    MapRowsModel m_rows;
    QList<Json> m_partners;
    QList<Json> m_shown;
    Json m_counts = Json::object();
    LoadStatus::Value m_status = LoadStatus::Idle;
    QString m_error;
    bool m_loading = true;
    bool m_loaded = false;
    bool m_started = false;
    bool m_formOpen = false;
    // The partner form's request key, kept across forms: a write whose reply was lost is settled before
    // the next form opens.
    std::shared_ptr<PartnerWrites> m_partnerWrites;
    QString m_type;
    QString m_statusFilter = QStringLiteral("active");
    QString m_query;
    QString m_spentFrom, m_spentTo, m_pointsFrom, m_pointsTo;
    QStringList m_columns;
    QStringList m_chooser;
    QString m_selectedId;
    QString m_detailTab = QStringLiteral("info");
    QString m_shownBody;
    std::function<bool(const QString &)> m_permitted;
    std::unique_ptr<Debouncer> m_debouncer;
    SearchRequestGuard m_guard;
    RequestSlot m_formSlot;
};
