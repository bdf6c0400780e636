pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Dialogs

// A date and a time to the minute: the month calendar beside (on a narrow window, above) the hour and
// minute wheels, the chosen value in the header, and "Bây giờ", "Hủy" and "Xong" at the bottom.
DialogFrame {
    id: dialog
    objectName: "dateTimeDialog"
    required property TilloraDateTimeDialogState state

    readonly property bool wide: width > 640

    preferredWidth: wide ? 620 : 380
    dismissOnScrim: true
    onDismissed: state.cancel()

    // The value beside the title, or under it when both do not fit on one line.
    Item {
        id: header
        readonly property bool oneLine: titleRow.implicitWidth + TilloraTheme.spacingM + valueLabel.implicitWidth <= width
        width: parent.width
        height: oneLine ? Math.max(titleRow.implicitHeight, valueLabel.implicitHeight)
                        : titleRow.implicitHeight + TilloraTheme.spacingXs + valueLabel.implicitHeight

        Row {
            id: titleRow
            y: header.oneLine ? (header.height - implicitHeight) / 2 : 0
            spacing: TilloraTheme.spacingS
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "calendar"
                color: TilloraTheme.primary
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.t("Chọn ngày giờ")
                textStyle: TilloraTheme.TitleMedium
                font.weight: Font.Bold
            }
        }
        AppText {
            id: valueLabel
            objectName: "valueText"
            anchors.right: parent.right
            y: header.oneLine ? (header.height - implicitHeight) / 2 : titleRow.implicitHeight + TilloraTheme.spacingXs
            width: Math.min(implicitWidth, header.width)
            horizontalAlignment: Text.AlignRight
            text: dialog.state.valueText
            textStyle: TilloraTheme.TitleSmall
            color: TilloraTheme.primary
            elide: Text.ElideLeft
        }
    }

    Grid {
        id: body
        width: parent.width
        columns: dialog.wide ? 3 : 1
        columnSpacing: TilloraTheme.spacingL
        rowSpacing: TilloraTheme.spacingM
        verticalItemAlignment: Grid.AlignVCenter

        MonthCalendar {
            id: calendar
            state: dialog.state
            width: dialog.wide ? body.width - wheels.width - 1 - 2 * body.columnSpacing : body.width
            // A finger's height per day.
            cellHeight: TilloraTheme.touchTarget
        }

        Rectangle {
            width: dialog.wide ? 1 : body.width
            height: dialog.wide ? calendar.height : 1
            color: TilloraTheme.cardBorder
        }

        Item {
            width: dialog.wide ? wheels.width : body.width
            height: wheels.height
            Column {
                id: wheels
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: TilloraTheme.spacingS

                AppText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: L10n.t("Giờ")
                    textStyle: TilloraTheme.LabelLarge
                    muted: true
                }
                Row {
                    spacing: TilloraTheme.spacingXs
                    TimeWheel {
                        objectName: "hourWheel"
                        count: 24
                        value: dialog.state.hour
                        onMoved: (v) => dialog.state.setHour(v)
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: ":"
                        textStyle: TilloraTheme.HeadlineMedium
                        font.weight: Font.Bold
                    }
                    TimeWheel {
                        objectName: "minuteWheel"
                        count: 60
                        value: dialog.state.minute
                        onMoved: (v) => dialog.state.setMinute(v)
                    }
                }
            }
        }
    }

    Item {
        width: parent.width
        height: Math.max(nowButton.implicitHeight, closeButtons.implicitHeight)

        AppButton {
            id: nowButton
            objectName: "nowButton"
            anchors.left: parent.left
            kind: AppButton.Plain
            iconName: "clock"
            text: L10n.t("Bây giờ")
            onClicked: dialog.state.setToNow()
        }
        Row {
            id: closeButtons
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
}
