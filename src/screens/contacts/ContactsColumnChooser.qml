pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Contacts

// "Cột hiển thị": one box per column over a working copy; "Áp dụng" shows the ticked ones, "Hủy"
// changes nothing. At least three stay ticked.
Rectangle {
    id: chooser
    required property ContactsScreenState state
    signal closed()
    color: TilloraTheme.scrim

    MouseArea {
        anchors.fill: parent
        onClicked: chooser.closed()
    }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(560, chooser.width - 2 * TilloraTheme.spacingL)
        height: Math.min(content.implicitHeight + 2 * TilloraTheme.spacingL, chooser.height - 2 * TilloraTheme.spacingL)
        radius: TilloraTheme.dialogRadius
        color: TilloraTheme.surface
        MouseArea { anchors.fill: parent } // taps on the card stay on it

        Column {
            id: content
            x: TilloraTheme.spacingL
            y: TilloraTheme.spacingL
            width: parent.width - 2 * TilloraTheme.spacingL
            spacing: TilloraTheme.spacingM
            AppText { text: L10n.t("Cột hiển thị"); textStyle: TilloraTheme.TitleMedium; font.weight: Font.Bold }
            Flow {
                width: parent.width
                Repeater {
                    model: chooser.state.chooserColumns
                    delegate: Row {
                        id: box
                        required property var modelData
                        objectName: "columnBox_" + modelData.key
                        width: content.width / 2
                        height: 36
                        spacing: TilloraTheme.spacingS
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 18
                            height: 18
                            radius: 4
                            color: box.modelData.checked ? TilloraTheme.primary : "transparent"
                            border.width: 2
                            border.color: box.modelData.checked ? TilloraTheme.primary : TilloraTheme.textFaint
                            AppIcon { anchors.centerIn: parent; visible: box.modelData.checked; name: "check"; size: 14; color: TilloraTheme.onPrimary }
                        }
                        AppText { anchors.verticalCenter: parent.verticalCenter; text: box.modelData.label }
                        TapHandler {
                            gesturePolicy: TapHandler.ReleaseWithinBounds
                            onTapped: chooser.state.toggleChooserColumn(box.modelData.key)
                        }
                    }
                }
            }
            Row {
                anchors.right: parent.right
                spacing: TilloraTheme.spacingS
                AppButton {
                    objectName: "columnsCancel"
                    kind: AppButton.Plain
                    text: L10n.t("Hủy")
                    onClicked: chooser.closed()
                }
                AppButton {
                    objectName: "columnsApply"
                    text: L10n.t("Áp dụng")
                    onClicked: {
                        chooser.state.applyColumns()
                        chooser.closed()
                    }
                }
            }
        }
    }
}
