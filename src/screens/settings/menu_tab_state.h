#pragma once
// The "menu" section of the settings: the menu items with a search and a category filter, switches
// that change an item in place (dine-in, takeaway, sold out, hidden), deleting with a manager's PIN,
// the production stations and menu categories dialogs, and the way to the item form and to the
// picture-book and catalogue editors. It shows the server's state as of its last load and reloads
// after every change the server confirmed; only the newest load applies its replies or its failure.
#include "menu_item_list_model.h"
#include "models/management_models.h"
#include "settings_panel_state.h"
#include "utils/json.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

class ApiService;
class AppShell;

// What the item form is opened with: the item (none for a new one) and what it offers to choose.
struct MenuItemFormArgs {
    // The item to edit as the server sent it (null for a new one). The form reads every field from this
    // copy, so keys a parsed item drops (an option's mode, availability, sale price) go back as they came.
    Json stored;
    QList<AdminCategory> categories;
    QList<AdminMenuItem> items;
    QList<IngredientRef> ingredients;
    QList<Json> stations;
    QString serverUrl;
    // Called when a save lands after the form was closed while it ran, so the list still reloads.
    std::function<void()> onSaved;
};

namespace MenuItemForms {
// Opens the item form and completes with true after a save (anything else: nothing changed). The form
// registers it; until one does, the panel offers no "Thêm món" and "Sửa".
using Opener = std::function<QCoro::Task<bool>(ApiService &api, AppShell &shell, MenuItemFormArgs args)>;
void setOpener(Opener opener);
const Opener &opener();
} // namespace MenuItemForms

namespace MenuSubPanels {
// The editors of the sub-views "book" and "catalogue", registered by their own module; a sub-view
// without one names what it will hold. Each is made when its sub-view is chosen, loads then and is
// closed when another one is chosen.
struct Entry {
    QUrl view;
    std::function<SettingsPanelState *(ApiService &api, AppShell &shell)> makeState;
    // Whether the editor holds work not saved yet; leaving it then asks first.
    std::function<bool(SettingsPanelState *panel)> unsavedWork = {};
};
void set(const QString &subView, Entry entry);
const Entry *find(const QString &subView);
} // namespace MenuSubPanels

class MenuTabState : public SettingsPanelState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings navigator")
    // A load has succeeded: the list and the tools show, and a failed reload keeps them.
    Q_PROPERTY(bool hasData READ hasData NOTIFY hasDataChanged)
    // "items", "book" or "catalogue".
    Q_PROPERTY(QString subView READ subView NOTIFY subViewChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    // A category id; "" for every category.
    Q_PROPERTY(QString categoryFilter READ categoryFilter NOTIFY categoryFilterChanged)
    // [{value, label}]: first {"", "Tất cả nhóm"} (a source text), then the categories in the server's
    // order, labelled with their icon and name.
    Q_PROPERTY(QVariantList categoryOptions READ categoryOptions NOTIFY categoryOptionsChanged)
    Q_PROPERTY(MenuItemListModel *items READ items CONSTANT)
    Q_PROPERTY(bool formAvailable READ formAvailable CONSTANT)
    // The editor of the current sub-view other than "items", and its view; none without one.
    Q_PROPERTY(SettingsPanelState *subPanel READ subPanel NOTIFY subPanelChanged)
    Q_PROPERTY(QUrl subPanelView READ subPanelView NOTIFY subPanelChanged)
public:
    MenuTabState(ApiService &api, AppShell &shell, QObject *parent = nullptr);

    bool hasData() const { return m_data.has_value(); }
    QString subView() const { return m_subView; }
    QString searchText() const { return m_search; }
    QString categoryFilter() const { return m_categoryFilter.value_or(QString()); }
    QVariantList categoryOptions() const;
    MenuItemListModel *items() { return &m_items; }
    bool formAvailable() const { return bool(MenuItemForms::opener()); }
    SettingsPanelState *subPanel() const { return m_subPanel; }
    QUrl subPanelView() const { return m_subPanel ? m_subPanelView : QUrl(); }

    const std::optional<MenuManageData> &data() const { return m_data; }
    const QList<IngredientRef> &ingredients() const { return m_ingredients; }
    const QList<Json> &stations() const { return m_stations; }
    bool isBusy(const QString &itemId) const { return m_busy.contains(itemId); }

    // A chip of the sub-navigation; the current one changes nothing. Leaving an editor with work not
    // saved asks first.
    Q_INVOKABLE void selectSubView(const QString &key);
    Q_INVOKABLE void setSearchText(const QString &text);
    // "" for every category.
    Q_INVOKABLE void setCategoryFilter(const QString &categoryId);

    // The item form for this item, or for a new one with "".
    Q_INVOKABLE void openForm(const QString &itemId = {});
    Q_INVOKABLE void openStations();
    Q_INVOKABLE void openCategories();

    // A row's switches: each sends the opposite of the loaded state and reloads; a second one on an
    // item whose action is in flight is ignored.
    Q_INVOKABLE void toggleDineIn(const QString &itemId);
    Q_INVOKABLE void toggleTakeaway(const QString &itemId);
    Q_INVOKABLE void toggleAvailability(const QString &itemId);
    Q_INVOKABLE void toggleHidden(const QString &itemId);
    // After a manager's PIN; the row leaves the list once the server confirmed.
    Q_INVOKABLE void deleteItem(const QString &itemId);

signals:
    void hasDataChanged();
    void subViewChanged();
    void searchTextChanged();
    void categoryFilterChanged();
    void categoryOptionsChanged();
    void subPanelChanged();

protected:
    QCoro::Task<> load() override;
    void closed() override;

private:
    enum class Switch { DineIn, Takeaway, Availability, Hidden };
    QCoro::Task<> runSwitch(AdminMenuItem item, Switch which);
    QCoro::Task<> doDelete(AdminMenuItem item);
    QCoro::Task<> doOpenForm(MenuItemFormArgs args);
    QCoro::Task<> doOpenStations();
    QCoro::Task<> doOpenCategories();
    QCoro::Task<> askLeaveSubView(QString key);
    void switchSubView(const QString &key);
    std::optional<AdminMenuItem> findItem(const QString &itemId) const;
    void setBusy(const QString &itemId, bool busy);
    void rebuildList();
    void replaceSubPanel();

    ApiService &m_api;
    AppShell &m_shell;
    RequestSlot m_loadSlot;
    std::optional<MenuManageData> m_data;
    QHash<QString, Json> m_storedItems; // by id, as the server sent them
    QList<IngredientRef> m_ingredients;
    QList<Json> m_stations;
    QString m_search;
    std::optional<QString> m_categoryFilter;
    QString m_subView = QStringLiteral("items");
    QSet<QString> m_busy;
    MenuItemListModel m_items;
    QPointer<SettingsPanelState> m_subPanel;
    QUrl m_subPanelView;
    RequestSlot m_leaveSlot;
};
