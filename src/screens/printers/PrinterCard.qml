pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One printer: its tag and name, its address, then the status dot and text and "In thử" (only when
// it is ready).
Rectangle {
    id: card
    required property string printerId
    required property string title
    required property string tag
    required property string target
    required property string tone
    required property string statusText
    required property bool ready
    signal testPressed(string printerId)

    readonly property color toneColor: card.tone === "ok" ? TilloraTheme.success
                                       : card.tone === "warn" ? TilloraTheme.stateAmber : TilloraTheme.errorBright
    readonly property color toneText: card.tone === "ok" ? TilloraTheme.activeGreenText
                                      : card.tone === "warn" ? TilloraTheme.amberText : TilloraTheme.errorBright

    width: 220
    implicitHeight: column.implicitHeight + 2 * TilloraTheme.spacingM
    radius: TilloraTheme.cardRadius
    color: TilloraTheme.cardColor
    border.width: TilloraTheme.cardBorderWidth
    border.color: TilloraTheme.cardBorder

    Column {
        id: column
        x: TilloraTheme.spacingM
        y: TilloraTheme.spacingM
        width: card.width - 2 * TilloraTheme.spacingM
        spacing: TilloraTheme.spacingS

        Row {
            width: parent.width
            spacing: TilloraTheme.spacingS
            AppText {
                id: tagText
                objectName: "printerTag_" + card.printerId
                anchors.verticalCenter: parent.verticalCenter
                text: card.tag
                textStyle: TilloraTheme.LabelSmall
                font.weight: Font.Black
                font.capitalization: Font.AllUppercase
                muted: true
            }
            AppText {
                objectName: "printerTitle_" + card.printerId
                width: parent.width - tagText.width - parent.spacing
                text: card.title
                textStyle: TilloraTheme.TitleSmall
                font.weight: Font.Bold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        AppText {
            objectName: "printerTarget_" + card.printerId
            width: parent.width
            text: card.target
            font.family: TilloraTheme.monoFontFamily
            textStyle: TilloraTheme.BodySmall
            muted: true
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Item {
            width: parent.width
            height: Math.max(statusRow.height, testButton.height)
            Row {
                id: statusRow
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - testButton.width - TilloraTheme.spacingS
                spacing: 6
                Rectangle {
                    objectName: "printerDot_" + card.printerId
                    anchors.verticalCenter: parent.verticalCenter
                    width: 10
                    height: 10
                    radius: 5
                    color: card.toneColor
                }
                AppText {
                    objectName: "printerStatus_" + card.printerId
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 16
                    text: card.statusText
                    textStyle: TilloraTheme.BodySmall
                    color: card.toneText
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                }
            }
            AppButton {
                id: testButton
                objectName: "printerTest_" + card.printerId
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                kind: AppButton.Outlined
                text: L10n.t("In thử")
                enabled: card.ready
                onClicked: card.testPressed(card.printerId)
            }
        }
    }
}
