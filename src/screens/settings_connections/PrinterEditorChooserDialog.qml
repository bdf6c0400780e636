pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SettingsConnections

// "Máy in đang kết nối (n)": one row per OS printer an agent reports, its name in bold over its
// computer and state (red when offline). A tap chooses it; the close button or a tap outside: nothing.
DialogFrame {
    id: dialog
    objectName: "printerChooserDialog"
    required property PrinterEditorChooserDialogState state

    preferredWidth: 420
    dismissOnScrim: true
    onDismissed: state.cancel()

    Item {
        id: header
        width: parent.width
        height: Math.max(titleText.implicitHeight, closeButton.implicitHeight)
        AppText {
            id: titleText
            anchors.left: parent.left
            anchors.right: closeButton.left
            anchors.rightMargin: TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            text: dialog.state.title
            textStyle: TilloraTheme.TitleMedium
            font.weight: Font.Bold
            elide: Text.ElideRight
        }
        AppIconButton {
            id: closeButton
            objectName: "closeButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            onClicked: dialog.state.cancel()
        }
    }

    ListView {
        objectName: "printerChoices"
        width: parent.width
        height: Math.min(contentHeight, 420)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: dialog.state.rows
        delegate: Rectangle {
            id: choice
            required property int index
            required property var modelData
            objectName: "printerChoice_" + index
            width: ListView.view.width
            height: lines.implicitHeight + 2 * TilloraTheme.spacingS
            radius: TilloraTheme.buttonRadius
            color: tap.pressed ? TilloraTheme.pressedTint : tap.containsMouse ? TilloraTheme.hoverTint : "transparent"
            Column {
                id: lines
                x: TilloraTheme.spacingM
                width: parent.width - 2 * TilloraTheme.spacingM
                anchors.verticalCenter: parent.verticalCenter
                AppText {
                    width: parent.width
                    text: choice.modelData.name
                    textStyle: TilloraTheme.BodyLarge
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                AppText {
                    width: parent.width
                    text: choice.modelData.detail
                    textStyle: TilloraTheme.BodySmall
                    color: choice.modelData.offline ? TilloraTheme.stateRed : TilloraTheme.textMuted
                    elide: Text.ElideRight
                }
            }
            MouseArea {
                id: tap
                anchors.fill: parent
                hoverEnabled: true
                onClicked: dialog.state.choose(choice.index)
            }
        }
    }
}
