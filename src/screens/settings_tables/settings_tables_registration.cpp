// The tables section's panel and its dialogs. Screenshots: `scripts/shot settings:tables OUT.png`
// (the section, plan view, all zones), `settings/floor-plan[:z-san]` (the editor on a zone's canvas),
// `settings/table-form[:edit]`, `settings/zone-name`.
#include "floor_plan_editor_state.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "screens/settings/settings_panels.h"
#include "table_form_dialog_state.h"
#include "tables_panel_state.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"
#include "zone_name_dialog_state.h"

namespace {

// This object is built during static initialization, while the panel state is made only when the
// lambda is called, with the services of that context. The state gets no parent here, so its
// lifetime is up to the caller.
const SettingsPanelRegistration tablesPanelRegistration({
    .section = QStringLiteral("tables"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SettingsTables/TablesPanel.qml")),
    .makeState = [](const SettingsPanelContext &c) -> SettingsPanelState * { return new TablesPanelState(c.api, c.shell); },
});

// The manager of Sala, keeping the language the shot asks for.
QCoro::Task<> signInTablesShot(ShotContext &shot)
{
    AuthProvider &session = shot.screen().session();
    auto loaded = session.loaded();
    co_await loaded;
    // The language is read before the login and set again after it, so the shot keeps it even if
    // signing in switches to another one.
    const QString language = L10n::locale();
    auto signedIn = session.login(QStringLiteral("quanly.hoa"), QStringLiteral("8642"), QStringLiteral("sala"));
    co_await signedIn;
    L10n::setLocale(language);
    // The variant doubles as the zone id: "z-san" opens that zone, and a shot without a variant
    // opens "z-trong". The editor's makeState below reads it back under the same key.
    shot.args.insert(QStringLiteral("zone"), shot.variant.isEmpty() ? QStringLiteral("z-trong") : shot.variant);
}

const ScreenRegistration floorPlanRegistration({
    .key = QStringLiteral("settings/floor-plan"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SettingsTables/FloorPlanEditor.qml")),
    .kind = ViewKind::Component,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        auto *editor = new FloorPlanEditorState(context.api(), context.shell(), t(QStringLiteral("Thay đổi khu vực.")));
        // Without a "zone" argument this passes an empty string. The zone is chosen before the
        // reload starts.
        editor->selectZone(args.value(QStringLiteral("zone")).toString());
        editor->reload();
        return editor;
    },
    .shotVariants = {QStringLiteral("z-san"), QStringLiteral("z-lau")},
    .prepareShot = signInTablesShot,
});

// The key is the constant that TableFormDialogState::request() also uses, so a request and this
// view meet under one name.
const ScreenRegistration tableFormRegistration({
    .key = QString(TableFormDialogState::kKey),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SettingsTables/TableFormDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        std::optional<Json> table;
        // Any variant other than "edit" leaves the table empty, which opens the form for a new
        // table.
        if (args.value(QStringLiteral("variant")).toString() == QLatin1String("edit"))
            table = Json::parse(R"({"id": "t-a3", "code": "A3", "zone": "Trong nhà", "seats": 6})");
        return new TableFormDialogState(context.api(), context.shell(), table);
    },
    .shotVariants = {QStringLiteral("edit")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        // makeState receives only the context and the arguments, so the variant has to travel in
        // the arguments.
        shot.args.insert(QStringLiteral("variant"), shot.variant);
        // With nothing to await, this statement is what makes the lambda a coroutine.
        co_return;
    },
});

// The dialog state needs neither services nor arguments, so both lambda parameters stay unnamed.
const ScreenRegistration zoneNameRegistration({
    .key = QString(ZoneNameDialogState::kKey),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/SettingsTables/ZoneNameDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &, const QVariantMap &) -> QObject * { return new ZoneNameDialogState; },
});

} // namespace
