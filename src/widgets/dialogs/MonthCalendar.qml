pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Dialogs

// A date dialog's month: arrows to turn the month, the weekdays from Monday, and the days; a chosen
// day is a filled circle, the days inside a range are tinted. A tap on a day chooses it. The days
// share the height given, unless `cellHeight` is given (the calendar then takes its own height).
Column {
    id: calendar
    required property MonthCalendarState state

    readonly property real cellWidth: width / 7
    property real cellHeight: (height - nav.height - weekdays.height - spacing * 2) / 6

    spacing: TilloraTheme.spacingXs

    Item {
        id: nav
        width: parent.width
        height: TilloraTheme.iconButtonSize

        AppIconButton {
            objectName: "previousMonthButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            iconName: "back"
            enabled: calendar.state.canShowPreviousMonth
            onClicked: calendar.state.showPreviousMonth()
        }
        AppText {
            objectName: "monthTitle"
            anchors.centerIn: parent
            text: calendar.state.monthTitle
            textStyle: TilloraTheme.TitleSmall
        }
        AppIconButton {
            objectName: "nextMonthButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            iconName: "forward"
            enabled: calendar.state.canShowNextMonth
            onClicked: calendar.state.showNextMonth()
        }
    }

    Row {
        id: weekdays
        Repeater {
            model: calendar.state.weekdayNames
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
            model: calendar.state.days
            Item {
                id: cell
                required property var modelData
                readonly property bool inMonth: modelData.day > 0
                objectName: inMonth ? "day_" + modelData.day : ""
                width: calendar.cellWidth
                height: calendar.cellHeight
                enabled: modelData.enabled

                Rectangle {
                    anchors.fill: parent
                    anchors.topMargin: 2
                    anchors.bottomMargin: 2
                    visible: cell.modelData.inside
                    color: TilloraTheme.primaryContainer
                }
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
                    onClicked: calendar.state.chooseDay(cell.modelData.year, cell.modelData.month, cell.modelData.day)
                }
            }
        }
    }
}
