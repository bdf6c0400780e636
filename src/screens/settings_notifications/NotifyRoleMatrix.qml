pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SettingsNotifications

// Which roles receive each category: the category column takes the rest of the width, each role
// column is 62 wide; thin lines between the rows.
Column {
    id: matrix
    property NotificationSettingsPanelState panelState
    readonly property int roleWidth: 62
    readonly property var columns: panelState ? panelState.roleColumns : []
    readonly property real labelWidth: Math.max(0, width - columns.length * roleWidth)

    Row {
        height: 32
        AppText {
            width: matrix.labelWidth
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            text: L10n.t("Loại thông báo")
            textStyle: TilloraTheme.LabelSmall
            font.weight: Font.Black
            muted: true
            elide: Text.ElideRight
        }
        Repeater {
            model: matrix.columns
            delegate: AppText {
                required property var modelData
                width: matrix.roleWidth
                height: parent.height
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: modelData.label
                textStyle: TilloraTheme.LabelSmall
                font.weight: Font.Black
                muted: true
                elide: Text.ElideRight
            }
        }
    }
    Repeater {
        model: matrix.panelState ? matrix.panelState.matrix : null
        delegate: Item {
            id: line
            required property string categoryKey
            required property string label
            required property var ticks
            width: matrix.width
            height: TilloraTheme.buttonMinHeight + 8
            Rectangle {
                width: parent.width
                height: 1
                color: TilloraTheme.cardBorder
            }
            AppText {
                width: matrix.labelWidth
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                text: line.label
                textStyle: TilloraTheme.BodyMedium
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            Row {
                x: matrix.labelWidth
                height: parent.height
                Repeater {
                    model: matrix.columns
                    delegate: Item {
                        id: cell
                        required property var modelData
                        required property int index
                        width: matrix.roleWidth
                        height: parent.height
                        NotifyTick {
                            objectName: "notifyRoute_" + line.categoryKey + "_" + cell.modelData.key
                            anchors.centerIn: parent
                            checked: line.ticks[cell.index] === true
                            onClicked: matrix.panelState.toggleRole(line.categoryKey, cell.modelData.key, !checked)
                        }
                    }
                }
            }
        }
    }
}
