pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Dialogs

// One date: the chosen day in the header, one month calendar whose chosen day is a filled circle, and
// "Hủy" and "Xong".
DialogFrame {
    id: dialog
    objectName: "dateDialog"
    required property TilloraDateDialogState state

    preferredWidth: 360
    dismissOnScrim: true
    onDismissed: state.cancel()

    Row {
        spacing: TilloraTheme.spacingS
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "calendar"
            color: TilloraTheme.primary
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("Chọn ngày")
            textStyle: TilloraTheme.TitleMedium
            font.weight: Font.Bold
        }
    }
    AppText {
        objectName: "dateText"
        width: parent.width
        text: dialog.state.dateText
        textStyle: TilloraTheme.TitleSmall
        color: TilloraTheme.primary
    }

    Column {
        id: calendar
        width: parent.width
        spacing: TilloraTheme.spacingXs
        readonly property real cellWidth: width / 7
        readonly property real cellHeight: 40

        Item {
            width: parent.width
            height: TilloraTheme.iconButtonSize
            AppIconButton {
                objectName: "previousMonthButton"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                iconName: "back"
                enabled: dialog.state.canShowPreviousMonth
                onClicked: dialog.state.showPreviousMonth()
            }
            AppText {
                objectName: "monthTitle"
                anchors.centerIn: parent
                text: dialog.state.monthTitle
                textStyle: TilloraTheme.TitleSmall
            }
            AppIconButton {
                objectName: "nextMonthButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                iconName: "forward"
                enabled: dialog.state.canShowNextMonth
                onClicked: dialog.state.showNextMonth()
            }
        }
        Row {
            Repeater {
                model: dialog.state.weekdayNames
                AppText {
                    required property string modelData
                    width: calendar.cellWidth
                    horizontalAlignment: Text.AlignHCenter
                    text: modelData
                    textStyle: TilloraTheme.LabelMedium
                    muted: true
                }
            }
        }
        Grid {
            columns: 7
            Repeater {
                model: dialog.state.days
                Item {
                    id: cell
                    required property var modelData
                    readonly property bool inMonth: modelData.day > 0
                    objectName: inMonth ? "day_" + modelData.day : ""
                    width: calendar.cellWidth
                    height: calendar.cellHeight
                    enabled: modelData.enabled

                    Rectangle {
                        anchors.centerIn: parent
                        width: Math.min(parent.width, parent.height) - TilloraTheme.spacingXs
                        height: width
                        radius: width / 2
                        visible: cell.inMonth
                        color: cell.modelData.selected ? TilloraTheme.primary
                               : dayTap.pressed ? TilloraTheme.pressedTint
                               : dayTap.containsMouse ? TilloraTheme.hoverTint : "transparent"
                    }
                    AppText {
                        anchors.centerIn: parent
                        visible: cell.inMonth
                        text: cell.modelData.day
                        textStyle: TilloraTheme.BodyMedium
                        color: cell.modelData.selected ? TilloraTheme.onPrimary : TilloraTheme.text
                        font.weight: cell.modelData.selected ? Font.Bold : Font.Normal
                        opacity: cell.enabled ? 1 : TilloraTheme.disabledOpacity
                    }
                    MouseArea {
                        id: dayTap
                        anchors.fill: parent
                        enabled: cell.inMonth && cell.enabled
                        hoverEnabled: true
                        onClicked: dialog.state.chooseDay(cell.modelData.year, cell.modelData.month, cell.modelData.day)
                    }
                }
            }
        }
    }

    Row {
        anchors.right: parent.right
        spacing: TilloraTheme.spacingS
        AppButton {
            objectName: "cancelButton"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        }
        AppButton {
            objectName: "doneButton"
            text: L10n.t("Xong")
            onClicked: dialog.state.confirm()
        }
    }
}
