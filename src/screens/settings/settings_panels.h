#pragma once
// The panels of the settings sections, by section key. A panel registers itself in its own source
// file (the module is linked whole); a section without one shows a panel that names it.
//
//     const SettingsPanelRegistration staffPanel({
//         .section = QStringLiteral("users"),
//         .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/Settings/UsersPanel.qml")),
//         .makeState = [](const SettingsPanelContext &c) -> SettingsPanelState * { return new UsersPanelState(c.api); },
//     });
#include <QHash>
#include <QString>
#include <QUrl>

#include <functional>

class ApiService;
class AppShell;
class CustomerDisplayController;
class LocalStore;
class SettingsPanelState;
class SocketService;

// What a panel is made with: the server, and the shell for its dialogs and messages; the shared
// customer display and the preferences where the screen has them (null otherwise).
struct SettingsPanelContext {
    ApiService &api;
    AppShell &shell;
    CustomerDisplayController *customerDisplay = nullptr;
    LocalStore *store = nullptr;
    // The real-time connection, whose sound and routing configuration a panel may have re-read; may be null.
    SocketService *socket = nullptr;
};

struct SettingsPanelEntry {
    QString section{};
    // Its view takes the state as `required property <Its>State state`.
    QUrl view{};
    std::function<SettingsPanelState *(const SettingsPanelContext &context)> makeState{};
};

using SettingsPanelTable = QHash<QString, SettingsPanelEntry>;

namespace SettingsPanels {
// A second panel for a section already taken is refused (logged).
void add(SettingsPanelEntry entry);
const SettingsPanelTable &registered();
// The view of a section without a panel of its own.
QUrl placeholderView();
} // namespace SettingsPanels

struct SettingsPanelRegistration {
    explicit SettingsPanelRegistration(SettingsPanelEntry entry) { SettingsPanels::add(std::move(entry)); }
};
