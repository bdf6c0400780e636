pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings

// A free table as the selling floor shows it: the table icon, "Bàn <code>", its seats, its zone in a
// grey pill and the green "Trống".
Rectangle {
    id: card
    objectName: "tablePreview"
    property string codeText
    property string seatsText
    property string zoneText

    width: 180
    height: column.implicitHeight + 2 * TilloraTheme.spacingL
    radius: 14
    color: TilloraTheme.surface
    border.width: 1.5
    border.color: TilloraTheme.success

    Column {
        id: column
        anchors.centerIn: parent
        width: card.width - 2 * TilloraTheme.spacingL
        spacing: 6
        SettingsIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "table"
            size: 36
            color: TilloraTheme.primary
        }
        AppText {
            objectName: "tablePreviewCode"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: card.codeText
            textStyle: TilloraTheme.TitleMedium
            font.weight: Font.Bold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        AppText {
            objectName: "tablePreviewSeats"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: card.seatsText
            muted: true
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: card.zoneText !== ""
            width: Math.min(zoneLabel.implicitWidth + 16, column.width)
            height: zoneLabel.implicitHeight + 6
            radius: height / 2
            color: TilloraTheme.pillMutedFill
            AppText {
                id: zoneLabel
                objectName: "tablePreviewZone"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, column.width - 16)
                text: card.zoneText
                textStyle: TilloraTheme.LabelSmall
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: freeLabel.implicitWidth + 16
            height: freeLabel.implicitHeight + 6
            radius: height / 2
            color: TilloraTheme.success
            AppText {
                id: freeLabel
                anchors.centerIn: parent
                text: L10n.t("Trống")
                textStyle: TilloraTheme.LabelSmall
                font.weight: Font.Bold
                color: TilloraTheme.onPrimary
            }
        }
    }
}
