pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One unmatched transfer: a radio mark, the amount (green with "đúng số tiền" when it is exactly the
// amount due), the bank and time at the right, the transfer text below on one line.
Rectangle {
    id: row
    required property string amountText
    required property bool exact
    required property string provider
    required property string timeText
    required property string content
    required property bool chosen
    signal tapped()

    implicitHeight: body.implicitHeight + 2 * TilloraTheme.spacingM
    radius: TilloraTheme.cardRadius
    color: row.chosen ? TilloraTheme.primaryContainer : TilloraTheme.surface
    border.width: row.chosen ? 2 : TilloraTheme.cardBorderWidth
    border.color: row.chosen ? TilloraTheme.primary : TilloraTheme.cardBorder

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: row.tapped()
    }

    Column {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: TilloraTheme.spacingM
        spacing: TilloraTheme.spacingXs

        Item {
            width: parent.width
            height: Math.max(mark.height, amount.implicitHeight)
            Rectangle {
                id: mark
                anchors.verticalCenter: parent.verticalCenter
                width: TilloraTheme.iconSize * 0.8
                height: width
                radius: width / 2
                color: "transparent"
                border.width: 2
                border.color: row.chosen ? TilloraTheme.primary : TilloraTheme.textMuted
                Rectangle {
                    anchors.centerIn: parent
                    visible: row.chosen
                    width: parent.width / 2
                    height: width
                    radius: width / 2
                    color: TilloraTheme.primary
                }
            }
            Row {
                anchors.left: mark.right
                anchors.leftMargin: TilloraTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                spacing: TilloraTheme.spacingS
                AppText {
                    id: amount
                    text: row.amountText
                    textStyle: TilloraTheme.TitleMedium
                    color: row.exact ? TilloraTheme.success : TilloraTheme.text
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.exact
                    text: L10n.t("đúng số tiền")
                    textStyle: TilloraTheme.LabelMedium
                    color: TilloraTheme.success
                }
            }
            AppText {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: row.provider + " · " + row.timeText
                textStyle: TilloraTheme.BodySmall
                muted: true
            }
        }
        AppText {
            width: parent.width
            visible: row.content !== ""
            text: row.content
            textStyle: TilloraTheme.BodySmall
            muted: true
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}
