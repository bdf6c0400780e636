pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings
import Tillora.Screens.BookMenus

// The picture-book editor of one kind: a spinner while loading, the failure (or, for the catalogue,
// why there is no SKU to link) with "Thử lại", the kind's empty view with "Tạo quyển mới", or the
// page preview beside (or above, when narrow) the tools: book, page and buttons.
Item {
    id: panel
    objectName: "bookMenuPanel"
    required property BookMenuPanelState state

    readonly property bool wide: width >= 980
    readonly property bool tight: width < 980 || height < 720
    readonly property real around: tight ? 6 : 8
    readonly property real between: tight ? 8 : 10

    SettingsStateView {
        anchors.fill: parent
        loading: panel.state.loading
        error: panel.state.blockingText !== "" ? panel.state.blockingText : null
        onRetry: panel.state.reload()

        Column {
            objectName: "bookMenuEmpty"
            visible: !panel.state.hasBook
            anchors.centerIn: parent
            spacing: TilloraTheme.spacingL
            AppText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: panel.state.kind === "retail" ? L10n.t("Chưa có quyển catalogue nào")
                                                    : L10n.t("Chưa có cấu hình menu quyển")
                muted: true
            }
            AppButton {
                objectName: "bookCreateFirst"
                anchors.horizontalCenter: parent.horizontalCenter
                iconName: "add"
                text: L10n.t("Tạo quyển mới")
                enabled: !panel.state.busy
                onClicked: panel.state.createFirstBook()
            }
        }

        Item {
            objectName: "bookMenuEditor"
            visible: panel.state.hasBook
            anchors.fill: parent
            anchors.margins: panel.around

            readonly property real toolsWidth: Math.max(320, Math.min(390, 0.22 * width))

            BookPagePreview {
                id: preview
                state: panel.state
                width: panel.wide ? parent.width - parent.toolsWidth - panel.between : parent.width
                height: panel.wide ? parent.height : (parent.height - panel.between) * 5 / 9
            }
            BookTools {
                state: panel.state
                x: panel.wide ? preview.width + panel.between : 0
                y: panel.wide ? 0 : preview.height + panel.between
                width: panel.wide ? parent.toolsWidth : parent.width
                height: panel.wide ? parent.height : parent.height - preview.height - panel.between
                gap: panel.between
            }
        }
    }
}
