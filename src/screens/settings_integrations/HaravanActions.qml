pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SettingsIntegrations

// The Haravan channel's actions: sync now, and the history of sync sessions.
Flow {
    id: actions
    required property HaravanActionsState state
    spacing: TilloraTheme.spacingS

    AppButton {
        objectName: "haravanSyncNow"
        iconName: "refresh"
        text: actions.state.syncing ? L10n.t("Đang đồng bộ...") : L10n.t("Đồng bộ ngay")
        busy: actions.state.syncing
        enabled: !actions.state.syncing
        onClicked: actions.state.syncNow()
    }
    AppButton {
        objectName: "haravanSessions"
        kind: AppButton.Outlined
        iconName: "clock"
        text: L10n.t("Xem các phiên đồng bộ")
        onClicked: actions.state.showSessions()
    }
}
