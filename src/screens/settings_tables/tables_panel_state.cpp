/*
 * Runs the tables section: it loads the table list, switches between the plan editor and the
 * grouped list, and starts the flows that add, edit, delete or reposition tables. m_tables holds
 * the last list read and serves both the grouping and the lookups by id. The editor belongs to the
 * plan view and is discarded, unsaved moves included, when the list takes over. Each coroutine
 * takes a ticket from its own slot and tests it after waiting, before it touches the panel again.
 */
#include "tables_panel_state.h"

#include "api_client.h"
#include "l10n.h"
#include "services/api/pos_api.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "table_form_dialog_state.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "utils/json_read.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <algorithm>

using namespace FloorPlanRules;

namespace {
QString tablesPanelFailure(const QString &message)
{
    static const QString prefix = QStringLiteral("Exception: ");
    return message.startsWith(prefix) ? message.mid(prefix.size()) : message;
}
} // namespace

TablesPanelState::TablesPanelState(ApiService &api, AppShell &shell, QObject *parent)
    : SettingsPanelState(parent), m_api(api), m_shell(shell), m_groups(new TableGroupListModel(this))
{
    // Loading is on from construction, so the view does not show an empty list as a result before
    // the first load() has run.
    setLoading(true);
    makeEditor();
    // The title for tables without a zone name is translated during grouping, so a language change
    // groups the stored tables again, with no new request.
    onLanguageChanged(this, [this] { m_groups->replaceAll(byZoneName(m_tables)); });
}

void TablesPanelState::makeEditor()
{
    m_editor = new FloorPlanEditorState(m_api, m_shell, t(QStringLiteral("Thay đổi khu vực.")), this);
    // This makes the next load() start the editor's own reload; switchView() starts it directly
    // and sets the flag itself.
    m_editorLoaded = false;
    connect(m_editor, &FloorPlanEditorState::changed, this, [this] {
        // The current editor is asked, not the sender, so a late signal from a replaced one cannot
        // set the flag from outdated moves.
        setPlanDirty(m_editor && m_editor->hasChanges());
    });
}

QCoro::Task<> TablesPanelState::load()
{
    const auto ticket = begin(m_loadSlot);
    // The plan's editor loads its own document once, when it is first shown.
    if (m_editor && !m_editorLoaded) {
        // Once this is set, later loads refresh only the list and leave the plan, with any moves
        // on it, alone.
        m_editorLoaded = true;
        m_editor->reload();
    }
    setLoading(true);
    clearError();
    Json rows;
    QString failure;
    bool failed = false;
    try {
        auto read = m_api.pos().getTables();
        rows = co_await read;
    } catch (const ApiException &e) {
        failed = true;
        failure = e.message;
    }
    if (!ticket)
        co_return;
    // A failed read leaves m_tables and the groups as they were, so the earlier rows remain behind
    // the error.
    if (failed) {
        setError(tablesPanelFailure(failure));
        setLoading(false);
        co_return;
    }
    m_tables = mapEntries(rows);
    m_groups->replaceAll(byZoneName(m_tables));
    emit tablesChanged();
    setLoading(false);
}

bool TablesPanelState::hasUnsavedWork() const { return m_editor && m_editor->hasChanges(); }

void TablesPanelState::showView(const QString &key)
{
    // Keys other than "plan" and "list" are ignored, as is a request for the view already shown.
    if (key == m_viewKey || (key != QLatin1String("plan") && key != QLatin1String("list")) || !isOpen())
        return;
    // Only leaving the plan can lose moves, so only that direction asks first.
    if (key == QLatin1String("list") && hasUnsavedWork()) {
        launch(showListAfterAsking());
        return;
    }
    switchView(key);
}

QCoro::Task<> TablesPanelState::showListAfterAsking()
{
    const auto ticket = begin(m_viewSlot);
    auto asking = askToDropUnsavedWork(m_shell);
    const bool drop = co_await asking;
    // The view may have changed while the question was open; if the list is already shown, there
    // is nothing left to switch.
    if (!ticket || !drop || m_viewKey == QLatin1String("list"))
        co_return;
    switchView(QStringLiteral("list"));
}

void TablesPanelState::switchView(const QString &key)
{
    m_viewKey = key;
    if (key == QLatin1String("plan")) {
        // A new editor: it reads the plan again, and the save control keeps its old state until then.
        makeEditor();
        // Without this, the next load() would reload the new editor a second time.
        m_editorLoaded = true;
        m_editor->reload();
        emit viewKeyChanged();
        return;
    }
    // Unsaved moves go with the plan (the person agreed); its view goes first.
    FloorPlanEditorState *old = m_editor.data();
    // The pointer is cleared and the change announced while the old editor still exists, so
    // bindings can let go of it before the event loop deletes it.
    m_editor.clear();
    emit viewKeyChanged();
    if (old)
        old->deleteLater();
}

void TablesPanelState::setPlanDirty(bool dirty)
{
    if (m_planDirty == dirty)
        return;
    m_planDirty = dirty;
    emit planDirtyChanged();
}

void TablesPanelState::setSavingPlan(bool saving)
{
    if (m_savingPlan == saving)
        return;
    m_savingPlan = saving;
    emit savingPlanChanged();
}

void TablesPanelState::savePlan()
{
    if (!m_editor || !m_editor->hasChanges() || m_savingPlan || !isOpen())
        return;
    launch(savePlanWithPin());
}

QCoro::Task<> TablesPanelState::savePlanWithPin()
{
    const auto ticket = begin(m_planSlot);
    // Set before the prompt, so savePlan() refuses a second press while the PIN is still being
    // asked for.
    setSavingPlan(true);
    auto asked = requestManagerPin(m_shell, t(QStringLiteral("Lưu sơ đồ bàn.")));
    const std::optional<QString> pin = co_await asked;
    if (!ticket)
        co_return;
    // The editor is picked up only after the prompt, because a switch to the list may have cleared
    // it in the meantime.
    QPointer<FloorPlanEditorState> editor = m_editor;
    if (pin && editor) {
        auto saved = editor->saveChanges(*pin);
        co_await saved;
        if (!ticket)
            co_return;
    }
    // A cancelled prompt or a vanished editor also arrives here, which frees the save control
    // again.
    setSavingPlan(false);
}

// The result is a copy, so it stays valid when a reload replaces m_tables during a dialog.
std::optional<Json> TablesPanelState::tableById(const QString &tableId) const
{
    for (const Json &table : m_tables) {
        if (idText(table, "id") == tableId)
            return table;
    }
    return std::nullopt;
}

void TablesPanelState::addTable()
{
    if (isOpen())
        launch(openForm(std::nullopt));
}

void TablesPanelState::editTable(const QString &tableId)
{
    if (const std::optional<Json> table = tableById(tableId); table && isOpen())
        launch(openForm(table));
}

QCoro::Task<> TablesPanelState::openForm(std::optional<Json> table)
{
    const auto ticket = begin(m_formSlot);
    auto asked = m_shell.dialogs().ask(TableFormDialogState::request(m_api, m_shell, std::move(table)));
    const std::optional<bool> saved = co_await asked;
    // The answer is empty when the form closes without a result, so both its presence and its
    // value are tested.
    if (ticket && saved && *saved)
        reloadTables();
}

void TablesPanelState::reloadTables()
{
    reload();
    // An editor with unsaved moves is not reloaded, so refreshing the list does not disturb work
    // in progress on the plan.
    if (m_editor && !m_editor->hasChanges())
        m_editor->reload();
}

void TablesPanelState::deleteTable(const QString &tableId)
{
    const std::optional<Json> table = tableById(tableId);
    // One deletion runs at a time, and m_deleting covers its PIN prompt and any follow-up check
    // too.
    if (!table || m_deleting || !isOpen())
        return;
    launch(removeTable(*table));
}

QCoro::Task<> TablesPanelState::removeTable(Json table)
{
    const auto ticket = begin(m_deleteSlot);
    m_deleting = true;
    const QString id = idText(table, "id");
    const QString message = QStringLiteral("Xóa bàn \"") + idText(table, "code") + QStringLiteral("\".");
    auto asked = requestManagerPin(m_shell, message);
    const std::optional<QString> pin = co_await asked;
    if (!ticket)
        co_return;
    if (!pin) {
        m_deleting = false;
        co_return;
    }
    QString failure;
    bool unknown = false;
    try {
        auto sent = m_api.settings().deleteTable(id, *pin);
        co_await sent;
    } catch (const ApiException &e) {
        failure = tablesPanelFailure(e.message);
        // Status 0 means that no answer tells whether the deletion took place.
        unknown = e.statusCode == 0;
    }
    if (!ticket)
        co_return;
    if (unknown) {
        // A lost reply: deleted when the list read now lacks the table.
        try {
            auto read = m_api.pos().getTables();
            const Json rows = co_await read;
            if (!ticket)
                co_return;
            const QList<Json> now = mapEntries(rows);
            // An empty failure text leads to the success message below; if the id is still listed,
            // the original failure is shown.
            if (std::none_of(now.cbegin(), now.cend(), [&](const Json &t) { return idText(t, "id") == id; }))
                failure.clear();
        } catch (const ApiException &) {
        }
        // A read that throws skips the ticket test inside the try block, so it is repeated before
        // members are touched.
        if (!ticket)
            co_return;
    }
    // Released before either message, so another deletion can start whatever the outcome was.
    m_deleting = false;
    if (!failure.isEmpty()) {
        m_shell.messenger().toast(failure, true);
        co_return;
    }
    m_shell.messenger().toast(t(QStringLiteral("Đã xóa bàn")), false);
    reloadTables();
}
