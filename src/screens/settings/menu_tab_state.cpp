/*
 * Keeps the last loaded menu, ingredients and stations, and derives the visible rows from them,
 * the search text, the category filter and the set of busy items. load() fills the data and
 * rebuildList() turns it into rows; a changed search, filter or language only rebuilds. Actions
 * run as coroutines that await the server or a dialog and touch the panel afterwards only while
 * their ticket holds. Two static registries let other modules supply the item form and the editors
 * of the sub-views, which this panel makes, owns and closes.
 */
#include "menu_tab_state.h"

#include "api_client.h"
#include "l10n.h"
#include "menu_categories_dialog_state.h"
#include "menu_stations_dialog_state.h"
#include "menu_tab_rules.h"
#include "services/api/management_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "utils/json_read.h"
#include "utils/settings_value_utils.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QHash>

#include <algorithm>

#include <exception>

namespace MenuItemForms {
namespace {
// A function-local static is built on first use, so a setOpener() call made during the static
// initialisation of another source file already finds it constructed.
Opener &formOpenerSlot()
{
    static Opener opener;
    return opener;
}
} // namespace
void setOpener(Opener opener) { formOpenerSlot() = std::move(opener); }
const Opener &opener() { return formOpenerSlot(); }
} // namespace MenuItemForms

namespace MenuSubPanels {
namespace {
// Built on first use for the same reason as the opener: entries may be registered before main()
// runs.
QHash<QString, Entry> &menuSubPanelTable()
{
    static QHash<QString, Entry> table;
    return table;
}
} // namespace
// A second entry for the same sub-view replaces the first.
void set(const QString &subView, Entry entry) { menuSubPanelTable().insert(subView, std::move(entry)); }
const Entry *find(const QString &subView)
{
    const auto it = menuSubPanelTable().constFind(subView);
    // The pointer leads into the table, and a later set() may move the entries, so use it at once
    // rather than keep it.
    return it == menuSubPanelTable().cend() ? nullptr : &*it;
}
} // namespace MenuSubPanels

namespace {

// The server archived rather than deleted (bills refer to the item).
bool menuTabArchived(const Json &reply)
{
    const Json &archived = at(reply, "archived");
    if (archived.is_boolean())
        return archived.get<bool>();
    // Unlike stationActive(), anything unclear counts as no here, and the toast then says the item
    // was deleted.
    return archived.is_number() && archived.get<double>() == 1;
}

} // namespace

MenuTabState::MenuTabState(ApiService &api, AppShell &shell, QObject *parent)
    : SettingsPanelState(parent), m_api(api), m_shell(shell)
{
    // Rows show the station and category names and the update time in the current language.
    connect(L10n::instance(), &L10n::localeChanged, this, [this] { rebuildList(); });
}

QVariantList MenuTabState::categoryOptions() const
{
    // This entry is there before the first load too, so the filter can always show its "no filter"
    // choice.
    QVariantList out{QVariantMap{{QStringLiteral("value"), QString()}, {QStringLiteral("label"), QStringLiteral("Tất cả nhóm")}}};
    if (m_data) {
        for (const AdminCategory &c : m_data->categories)
            out.append(QVariantMap{{QStringLiteral("value"), c.id}, {QStringLiteral("label"), MenuTabRules::categoryLabel(c)}});
    }
    return out;
}

void MenuTabState::selectSubView(const QString &key)
{
    static const QStringList keys{QStringLiteral("items"), QStringLiteral("book"), QStringLiteral("catalogue")};
    if (key == m_subView || !keys.contains(key))
        return;
    // Looked up by the sub-view being left, since its editor holds the work. An entry without an
    // unsavedWork function is left without a question.
    const MenuSubPanels::Entry *entry = MenuSubPanels::find(m_subView);
    if (m_subPanel && entry && entry->unsavedWork && entry->unsavedWork(m_subPanel)) {
        launch(askLeaveSubView(key));
        return;
    }
    switchSubView(key);
}

QCoro::Task<> MenuTabState::askLeaveSubView(QString key)
{
    // The slot is a member, as for loads: a newer question takes over from an older one, so only
    // the newest answer can switch the sub-view.
    const auto ticket = begin(m_leaveSlot);
    const bool drop = co_await SettingsPanelState::askToDropUnsavedWork(m_shell);
    if (ticket && drop)
        switchSubView(key);
}

void MenuTabState::switchSubView(const QString &key)
{
    if (key == m_subView)
        return;
    // Changed before replaceSubPanel(), which finds the new editor by m_subView.
    m_subView = key;
    emit subViewChanged();
    replaceSubPanel();
}

void MenuTabState::replaceSubPanel()
{
    if (m_subPanel) {
        SettingsPanelState *old = m_subPanel;
        // Cleared before close(), so whatever reads subPanel() while the old editor closes gets
        // none rather than one on its way out.
        m_subPanel = nullptr;
        old->close();
        // The view lets go of it when it rebuilds.
        old->deleteLater();
    }
    // A closed panel gets no new editor, and neither does a sub-view without an entry, such as
    // "items" when none is registered for it. In both cases the signal below still tells the view
    // that the old one is gone.
    const MenuSubPanels::Entry *entry = isOpen() ? MenuSubPanels::find(m_subView) : nullptr;
    if (entry && entry->makeState) {
        m_subPanelView = entry->view;
        m_subPanel = entry->makeState(m_api, m_shell);
        // makeState returns a bare pointer; the parent ties the editor's life to this panel. Its
        // first load starts before subPanelChanged() shows it to the view.
        m_subPanel->setParent(this);
        m_subPanel->reload();
    }
    emit subPanelChanged();
}

void MenuTabState::closed()
{
    // Relies on isOpen() being false by now: replaceSubPanel() then only takes the editor down,
    // while on an open panel it would make a new one.
    if (m_subPanel)
        replaceSubPanel();
}

void MenuTabState::setSearchText(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    emit searchTextChanged();
    rebuildList();
}

void MenuTabState::setCategoryFilter(const QString &categoryId)
{
    // The "" of the first option means no filter at all, not a filter for items with an empty
    // category id.
    const std::optional<QString> next = categoryId.isEmpty() ? std::nullopt : std::optional<QString>(categoryId);
    if (next == m_categoryFilter)
        return;
    m_categoryFilter = next;
    emit categoryFilterChanged();
    rebuildList();
}

QCoro::Task<> MenuTabState::load()
{
    // The slot is shared by all loads. Once a newer one begins, an older one still waiting fails
    // its ticket check and leaves the loading mark, the error and the data alone.
    const auto ticket = begin(m_loadSlot);
    setLoading(true);
    clearError();
    // The three reads run together; each is awaited, so none is left running unowned.
    ApiServiceManagementApi &management = m_api.management();
    auto menuCall = management.getMenuManage();
    auto ingredientsCall = management.getIngredients();
    auto stationsCall = management.getProductionStations();
    Json replies[3];
    std::optional<QString> failure;
    std::exception_ptr fault;
    // Sorts an error instead of letting it end load(), so the remaining calls are still awaited.
    // The first ApiException gives the message to show and the first error of another kind is kept
    // to be thrown on; later ones are dropped.
    auto note = [&failure, &fault](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const ApiException &e) {
            if (!failure)
                failure = e.message;
        } catch (...) {
            if (!fault)
                fault = error;
        }
    };
    try {
        replies[0] = co_await menuCall;
    } catch (...) {
        note(std::current_exception());
    }
    try {
        replies[1] = co_await ingredientsCall;
    } catch (...) {
        note(std::current_exception());
    }
    try {
        replies[2] = co_await stationsCall;
    } catch (...) {
        note(std::current_exception());
    }
    if (!ticket)
        co_return;
    setLoading(false);
    // A server failure goes before any other error: if both happened, its message is shown and the
    // other is not thrown. Nothing has been stored up to here, so the earlier data stays on
    // screen.
    if (failure) {
        setError(MenuTabRules::shownFailure(*failure));
        co_return;
    }
    if (fault)
        std::rethrow_exception(fault);
    // Read before m_data is assigned, so hasDataChanged() goes out for the first successful load
    // only.
    const bool hadData = m_data.has_value();
    m_data = MenuManageData::fromJson(replies[0]);
    m_storedItems.clear();
    // The raw rows are kept beside the parsed items because openForm() hands the raw one to the
    // form. If an id occurs twice, the last row stays.
    for (const Json &row : at(replies[0], "items")) {
        if (row.is_object())
            m_storedItems.insert(asText(at(row, "id")), row);
    }
    QList<IngredientRef> ingredients;
    for (const Json &row : replies[1]) {
        if (row.is_object())
            ingredients.append(IngredientRef::fromJson(row));
    }
    m_ingredients = ingredients;
    QList<Json> stations;
    for (const Json &row : replies[2]) {
        if (row.is_object())
            stations.append(row);
    }
    m_stations = stations;
    if (!hadData)
        emit hasDataChanged();
    emit categoryOptionsChanged();
    // The category filtered by is gone (deleted meanwhile): all categories again, and say so.
    if (m_categoryFilter
        && std::none_of(m_data->categories.cbegin(), m_data->categories.cend(),
                        [this](const AdminCategory &c) { return c.id == *m_categoryFilter; })) {
        // Dropped before the rebuild below; otherwise the list would stay filtered by a category
        // that the options no longer offer.
        m_categoryFilter.reset();
        emit categoryFilterChanged();
        m_shell.messenger().toast(t(QStringLiteral("Nhóm đang lọc không còn nữa; đang hiện tất cả nhóm")));
    }
    rebuildList();
}

// Returns a copy because the callers pass it into coroutines, and a load may replace m_data while
// those wait.
std::optional<AdminMenuItem> MenuTabState::findItem(const QString &itemId) const
{
    if (m_data) {
        for (const AdminMenuItem &item : m_data->items) {
            if (item.id == itemId)
                return item;
        }
    }
    return std::nullopt;
}

void MenuTabState::toggleDineIn(const QString &itemId)
{
    if (const auto item = findItem(itemId))
        launch(runSwitch(*item, Switch::DineIn));
}

void MenuTabState::toggleTakeaway(const QString &itemId)
{
    if (const auto item = findItem(itemId))
        launch(runSwitch(*item, Switch::Takeaway));
}

void MenuTabState::toggleAvailability(const QString &itemId)
{
    if (const auto item = findItem(itemId))
        launch(runSwitch(*item, Switch::Availability));
}

void MenuTabState::toggleHidden(const QString &itemId)
{
    if (const auto item = findItem(itemId))
        launch(runSwitch(*item, Switch::Hidden));
}

QCoro::Task<> MenuTabState::runSwitch(AdminMenuItem item, Switch which)
{
    // The busy mark is set before the first wait, so a second press finds it.
    if (m_busy.contains(item.id) || !isOpen())
        co_return;
    // A local slot, so switches on different items run side by side. It is the busy set, not the
    // ticket, that allows one at a time for an item.
    RequestSlot mine;
    const auto ticket = begin(mine);
    setBusy(item.id, true);
    ApiServiceManagementApi &management = m_api.management();
    try {
        QString done;
        if (which == Switch::DineIn) {
            // The second argument is the dine-in channel and the third the takeaway one;
            // std::nullopt stands for the channel this switch does not touch.
            auto call = management.setMenuChannels(item.id, !item.availableDineIn, std::nullopt);
            co_await call;
        } else if (which == Switch::Takeaway) {
            auto call = management.setMenuChannels(item.id, std::nullopt, !item.availableTakeaway);
            co_await call;
        } else if (which == Switch::Availability) {
            auto call = management.setMenuAvailability(item.id, !item.available);
            co_await call;
            // The item is the copy from before the press, so available being true means the dish
            // has just been switched off.
            done = item.available ? QStringLiteral("Đã tắt món") : QStringLiteral("Đã bật món");
        } else {
            auto call = management.setMenuHidden(item.id, !item.hidden);
            co_await call;
            done = item.hidden ? QStringLiteral("Đã hiện món") : QStringLiteral("Đã ẩn món");
        }
        if (!ticket)
            co_return;
        // The server took it: the row shows it now, whatever becomes of the reload.
        if (m_data) {
            // Found again by id, because a load may have replaced the rows during the wait. The
            // new value comes from the copy, not from flipping the row: if hidden was false and a
            // load already brought true, !item.hidden still gives true, where a flip would go back
            // to false.
            for (AdminMenuItem &row : m_data->items) {
                if (row.id != item.id)
                    continue;
                if (which == Switch::DineIn)
                    row.availableDineIn = !item.availableDineIn;
                else if (which == Switch::Takeaway)
                    row.availableTakeaway = !item.availableTakeaway;
                else if (which == Switch::Availability)
                    row.available = !item.available;
                else
                    row.hidden = !item.hidden;
            }
            rebuildList();
        }
        // The two channel switches leave the text empty, so they succeed without a toast.
        if (!done.isEmpty())
            m_shell.messenger().toast(t(done));
        // Awaited here rather than started with reload(), so the item stays busy until the fresh
        // data is in and the outcome can be read from errorText().
        auto reload = load();
        co_await reload;
        if (!ticket)
            co_return;
        // A failed reload keeps the list; here it is said, as the switch's own outcome.
        if (!errorText().isEmpty())
            m_shell.messenger().toast(errorText(), true);
    } catch (const ApiException &e) {
        if (ticket)
            m_shell.messenger().toast(MenuTabRules::shownFailure(e.message), true);
    }
    // Runs after a success and after an ApiException, so a refused switch can be pressed again.
    if (ticket)
        setBusy(item.id, false);
}

void MenuTabState::deleteItem(const QString &itemId)
{
    if (const auto item = findItem(itemId))
        launch(doDelete(*item));
}

QCoro::Task<> MenuTabState::doDelete(AdminMenuItem item)
{
    RequestSlot mine;
    const auto ticket = begin(mine);
    const QString message =
        t(QStringLiteral("Xóa món ăn \"%1\". Cần PIN Manager hoặc Admin.")).arg(item.name);
    auto asked = requestManagerPin(m_shell, message);
    const std::optional<QString> pin = co_await asked;
    // Without a PIN the prompt was not completed, and nothing has been sent yet.
    if (!ticket || !pin)
        co_return;
    try {
        auto call = m_api.management().deleteMenuItem(item.id, *pin);
        const Json reply = co_await call;
        if (!ticket)
            co_return;
        m_shell.messenger().toast(menuTabArchived(reply) ? t(QStringLiteral("Đã lưu trữ món (đã có order)"))
                                                         : t(QStringLiteral("Đã xóa món")));
        if (m_data) {
            // The item is taken out of the loaded data and the rows are rebuilt without another
            // load. This holds for an archived item as well as a deleted one.
            m_data->items.removeIf([&item](const AdminMenuItem &m) { return m.id == item.id; });
            rebuildList();
        }
    } catch (const ApiException &e) {
        if (ticket)
            m_shell.messenger().toast(MenuTabRules::shownFailure(e.message), true);
    }
}

void MenuTabState::openForm(const QString &itemId)
{
    // formAvailable() also protects doOpenForm(), as calling an empty std::function throws
    // std::bad_function_call.
    if (!m_data || !formAvailable() || !isOpen())
        return;
    MenuItemFormArgs args;
    if (!itemId.isEmpty()) {
        // An id that is not stored gives a null Json, which the check below turns away. Passed on,
        // it would open the form for a new item instead.
        args.stored = m_storedItems.value(itemId);
        if (!args.stored.is_object())
            return;
    }
    args.categories = m_data->categories;
    args.items = m_data->items;
    args.ingredients = m_ingredients;
    args.stations = m_stations;
    args.serverUrl = m_api.baseUrl();
    // The form may call this after the panel is gone, so it holds a QPointer, which turns null
    // when the panel is destroyed, instead of a plain this.
    args.onSaved = [self = QPointer<MenuTabState>(this)] {
        if (self && self->isOpen())
            self->reload();
    };
    launch(doOpenForm(std::move(args)));
}

QCoro::Task<> MenuTabState::doOpenForm(MenuItemFormArgs args)
{
    RequestSlot mine;
    const auto ticket = begin(mine);
    // A save that lands after the form was closed reloads through onSaved.
    auto shown = MenuItemForms::opener()(m_api, m_shell, std::move(args));
    const bool saved = co_await shown;
    if (ticket && saved)
        reload();
}

void MenuTabState::openStations()
{
    // Needs no loaded menu, unlike openCategories(): before the first load the dialog simply
    // starts with an empty list.
    if (isOpen())
        launch(doOpenStations());
}

QCoro::Task<> MenuTabState::doOpenStations()
{
    RequestSlot mine;
    const auto ticket = begin(mine);
    auto asked = m_shell.dialogs().ask(MenuStationsDialogState::request(m_api.management(), m_shell, m_stations));
    const std::optional<bool> changed = co_await asked;
    // No value and false both mean there is nothing to fetch. The dialog worked on its own copy of
    // the list, so after true the panel sees the changes only through this reload.
    if (ticket && changed && *changed)
        reload();
}

void MenuTabState::openCategories()
{
    // doOpenCategories() reads the categories straight from m_data, so it must not start before a
    // load has succeeded.
    if (m_data && isOpen())
        launch(doOpenCategories());
}

QCoro::Task<> MenuTabState::doOpenCategories()
{
    RequestSlot mine;
    const auto ticket = begin(mine);
    auto asked =
        m_shell.dialogs().ask(MenuCategoriesDialogState::request(m_api.management(), m_shell, m_data->categories));
    const std::optional<bool> changed = co_await asked;
    if (ticket && changed && *changed)
        reload();
}

void MenuTabState::setBusy(const QString &itemId, bool busy)
{
    if (busy)
        m_busy.insert(itemId);
    else
        m_busy.remove(itemId);
    // The model's mark covers only the rows now shown. The set above is what lasts: rebuildList()
    // makes new rows and takes their mark from it, so typing a search during a request does not
    // free the item.
    m_items.setBusy(itemId, busy);
}

void MenuTabState::rebuildList()
{
    if (!m_data) {
        // Without loaded data the list is emptied, whatever the search and the filter say.
        m_items.replaceAll({});
        return;
    }
    const QString serverUrl = m_api.baseUrl();
    QList<MenuItemRow> rows;
    for (const AdminMenuItem &item : MenuTabRules::listedItems(m_data->items, m_categoryFilter, m_search)) {
        MenuItemRow row;
        row.item = item;
        row.categoryName = MenuTabRules::categoryName(m_data->categories, item.categoryId);
        // An item whose station is not in the loaded list shows the station's code instead of a
        // name.
        row.stationName = MenuTabRules::stationName(m_stations, item.station);
        row.imageUrl = MenuTabRules::imageAddress(item.image, serverUrl);
        row.busy = m_busy.contains(item.id);
        rows.append(row);
    }
    // Every rebuild swaps the whole list, so the names, addresses and busy marks in the rows all
    // come from the same moment.
    m_items.replaceAll(std::move(rows));
}
