/*
 * Loads the catalogue settings and the device list, and keeps the book editor alive only while the
 * first tab is shown. Tab changes go through setTab, which makes or drops the editor; selectTab
 * puts a question in front of it when edits would be lost. Each coroutine takes a ticket from its
 * own slot and tests it after every wait, so a reply that comes too late changes nothing. A rename
 * ends in a new load, which also replaces the editor.
 */
#include "catalogue_panel_state.h"

#include "api_client.h"
#include "book_menu_dialog_states.h"
#include "l10n.h"
#include "models/book_menu_document.h"
#include "services/api/catalogue_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"

namespace {

// Takes one leading "Exception: " off a message, so "Exception: Timeout" is shown as "Timeout";
// the same words further inside the text stay.
QString catalogueShown(const QString &message)
{
    static const QString prefix = QStringLiteral("Exception: ");
    return message.startsWith(prefix) ? message.mid(prefix.size()) : message;
}

} // namespace

CataloguePanelState::CataloguePanelState(ApiService &api, AppShell &shell, QObject *parent)
    : SettingsPanelState(parent), m_api(api), m_shell(shell)
{
    // Loading is on from the start, which also keeps setTab from making an editor before the first
    // load has finished.
    setLoading(true);
}

CataloguePanelState::~CataloguePanelState() { dropBookPanel(); }

QVariantList CataloguePanelState::devices() const
{
    QVariantList out;
    for (const Json &d : m_devices)
        out.append(QVariantMap{{QStringLiteral("deviceId"), BookMenu::textAt(d, "device_id")},
                               {QStringLiteral("name"), BookMenu::textAt(d, "name")}});
    return out;
}

QString CataloguePanelState::devicesTitle() const
{
    return t(QStringLiteral("Thiết bị catalogue")) + QStringLiteral(" (") + QString::number(m_devices.size()) + QLatin1Char(')');
}

void CataloguePanelState::selectTab(int index)
{
    // Other indexes are ignored; the -1 that load() uses is set on the field directly and never
    // comes through here.
    if (index != 0 && index != 1)
        return;
    // Choosing the tab already shown never asks, as nothing would be lost.
    if (index != m_tab && m_bookPanel && m_bookPanel->hasUnsavedEdits()) {
        launch(askLeaveBooks(index));
        return;
    }
    setTab(index);
}

QCoro::Task<> CataloguePanelState::askLeaveBooks(int index)
{
    const auto ticket = begin(m_leaveSlot);
    const bool drop = co_await SettingsPanelState::askToDropUnsavedWork(m_shell);
    if (ticket && drop)
        setTab(index);
}

void CataloguePanelState::setTab(int index)
{
    // The comparison is made before the field is overwritten, and the field is set before the
    // signal, so listeners read the new tab.
    const bool changed = index != m_tab;
    m_tab = index;
    if (changed)
        emit currentTabChanged();
    // The editor is made when its tab is shown, so it loads again; edits not saved go with it.
    if (m_tab == 0 && !m_bookPanel && isOpen() && !loading() && !failed()) {
        m_bookPanel = new BookMenuPanelState(m_api, m_shell, QStringLiteral("retail"), {}, this);
        m_bookPanel->reload();
        emit bookPanelChanged();
    } else if (m_tab != 0 && m_bookPanel) {
        dropBookPanel();
        emit bookPanelChanged();
    }
}

void CataloguePanelState::dropBookPanel()
{
    if (!m_bookPanel)
        return;
    // The member is cleared before close(), so whatever runs during the closing already finds no
    // editor here.
    BookMenuPanelState *panel = m_bookPanel;
    m_bookPanel = nullptr;
    panel->close();
    // The view may still hold it until it rebuilds.
    panel->deleteLater();
}

void CataloguePanelState::closed()
{
    if (m_bookPanel) {
        dropBookPanel();
        emit bookPanelChanged();
    }
}

// No signal is emitted: greetingLoaded comes only from load(), so typing does not write the text
// back into the field.
void CataloguePanelState::editGreeting(const QString &text) { m_greeting = text; }

void CataloguePanelState::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

void CataloguePanelState::toast(const QString &text, bool error) { m_shell.messenger().toast(text, error); }

QCoro::Task<> CataloguePanelState::load()
{
    const auto ticket = begin(m_loadSlot);
    // The old editor goes before the first request, with any edits in it; setTab(0) at the end
    // makes a fresh one.
    if (m_bookPanel) {
        dropBookPanel();
        emit bookPanelChanged();
    }
    setLoading(true);
    clearError();
    Json settings;
    Json devices;
    // Both replies are held in locals until the second has arrived, so a failure of either leaves
    // the earlier devices and greeting untouched.
    try {
        auto reading = m_api.catalogue().getCatalogueSettings();
        settings = co_await reading;
        if (!ticket)
            co_return;
        auto listing = m_api.catalogue().getCatalogueDevices();
        devices = co_await listing;
        if (!ticket)
            co_return;
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        setLoading(false);
        setError(catalogueShown(e.message));
        co_return;
    }
    QList<Json> rows;
    for (const Json &d : devices) {
        if (d.is_object())
            rows.append(d);
    }
    m_devices = rows;
    m_greeting = BookMenu::textAt(settings, "welcomeText");
    emit devicesChanged();
    emit greetingLoaded();
    // Loading must be off before setTab(0), which makes no editor while it is on. The -1 makes the
    // first tab count as a change, so currentTabChanged is emitted even if that tab was already
    // shown.
    setLoading(false);
    m_tab = -1;
    setTab(0);
}

// A second press during a save is ignored. Only the copy sent is trimmed; m_greeting keeps the
// text as typed.
void CataloguePanelState::saveGreeting()
{
    if (!m_saving)
        launch(runSave(m_greeting.trimmed()));
}

QCoro::Task<> CataloguePanelState::runSave(QString greeting)
{
    const auto ticket = begin(m_saveSlot);
    Json body = Json::object();
    body["welcomeText"] = sstr(greeting);
    setSaving(true);
    try {
        auto sending = m_api.catalogue().saveCatalogueSettings(body);
        co_await sending;
        if (!ticket)
            co_return;
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        setSaving(false);
        toast(catalogueShown(e.message), true);
        co_return;
    }
    setSaving(false);
    toast(t(QStringLiteral("Đã lưu cấu hình catalogue")));
}

void CataloguePanelState::renameDevice(const QString &deviceId)
{
    QString name;
    for (const Json &d : m_devices) {
        if (BookMenu::textAt(d, "device_id") == deviceId) {
            name = BookMenu::textAt(d, "name");
            break;
        }
    }
    launch(runRename(deviceId, name));
}

// The texts are taken by value because the coroutine outlives the caller's variables while the
// dialog and the request are waited for.
QCoro::Task<> CataloguePanelState::runRename(QString deviceId, QString name)
{
    const auto ticket = begin(m_renameSlot);
    auto asking = m_shell.dialogs().ask(CatalogueDeviceNameDialogState::request(name));
    const std::optional<QString> typed = co_await asking;
    // No value means the dialog gave no name, and nothing is sent.
    if (!ticket || !typed)
        co_return;
    try {
        auto sending = m_api.catalogue().renameCatalogueDevice(deviceId, *typed);
        co_await sending;
        if (!ticket)
            co_return;
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        toast(catalogueShown(e.message), true);
        co_return;
    }
    // load() takes its ticket from another slot, so this one still holds afterwards. It also
    // handles its own ApiException, so the success message appears even if the new reading fails:
    // the rename itself has landed.
    auto reloading = load();
    co_await reloading;
    if (!ticket)
        co_return;
    toast(t(QStringLiteral("Đã đổi tên thiết bị")));
}
