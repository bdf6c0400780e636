pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One print job: its type, its printer and time, the status pill and "In lại".
Item {
    id: row
    required property string jobId
    required property string title
    required property string subtitle
    required property string statusLabel
    required property string statusTone
    required property bool canReprint
    signal reprintPressed(string jobId)

    readonly property color toneColor: row.statusTone === "green" ? TilloraTheme.success
                                       : row.statusTone === "red" ? TilloraTheme.errorBright
                                       : row.statusTone === "accent" ? TilloraTheme.stateTeal
                                       : row.statusTone === "grey" ? TilloraTheme.stateSlate : TilloraTheme.stateAmber

    implicitHeight: Math.max(texts.implicitHeight, reprintButton.height) + 2 * TilloraTheme.spacingS

    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: pill.left
        anchors.rightMargin: TilloraTheme.spacingM
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        AppText {
            objectName: "jobTitle_" + row.jobId
            width: parent.width
            text: row.title
            font.weight: Font.Bold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        AppText {
            objectName: "jobSubtitle_" + row.jobId
            width: parent.width
            text: row.subtitle
            textStyle: TilloraTheme.BodySmall
            muted: true
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    Rectangle {
        id: pill
        anchors.right: reprintButton.visible ? reprintButton.left : parent.right
        anchors.rightMargin: reprintButton.visible ? TilloraTheme.spacingS : 0
        anchors.verticalCenter: parent.verticalCenter
        width: pillText.implicitWidth + 2 * TilloraTheme.spacingS
        height: pillText.implicitHeight + 6
        radius: height / 2
        color: Qt.alpha(row.toneColor, 0.13)
        AppText {
            id: pillText
            objectName: "jobStatus_" + row.jobId
            anchors.centerIn: parent
            text: row.statusLabel
            textStyle: TilloraTheme.LabelSmall
            font.weight: Font.Black
            color: row.toneColor
        }
    }
    AppButton {
        id: reprintButton
        objectName: "jobReprint_" + row.jobId
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        kind: AppButton.Plain
        visible: row.canReprint
        text: L10n.t("In lại")
        onClicked: row.reprintPressed(row.jobId)
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: TilloraTheme.cardBorder
    }
}
