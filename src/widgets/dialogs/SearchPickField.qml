pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Dialogs

// A dense field showing the chosen entry on one line, with a drop-down arrow; a tap (or Space/Enter
// while focused) opens the searchable list.
T.AbstractButton {
    id: field
    objectName: "searchPickField"
    required property SearchPickFieldState state

    implicitWidth: 240
    implicitHeight: TilloraTheme.buttonMinHeight
    leftPadding: TilloraTheme.fieldPaddingH
    rightPadding: TilloraTheme.spacingS
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    onClicked: if (field.state) field.state.open()
    Keys.onReturnPressed: if (field.state) field.state.open()
    Keys.onEnterPressed: if (field.state) field.state.open()

    // No ids inside: contentItem is a deferred property.
    contentItem: Item {
        AppText {
            objectName: "searchPickLabel"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.rightMargin: TilloraTheme.iconSize + TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            text: field.state ? field.state.label : ""
            textStyle: TilloraTheme.BodyLarge
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        // The hint while nothing is chosen.
        AppText {
            objectName: "searchPickHint"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.rightMargin: TilloraTheme.iconSize + TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            visible: !field.state || field.state.label === ""
            text: field.state ? field.state.hint : ""
            textStyle: TilloraTheme.BodyLarge
            color: TilloraTheme.textFaint
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        AppIcon {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            name: "dropDown"
            color: TilloraTheme.textMuted
        }
    }

    background: Rectangle {
        radius: TilloraTheme.fieldRadius
        color: field.down ? TilloraTheme.pressedTint : TilloraTheme.fieldFill
        border.width: field.visualFocus ? TilloraTheme.fieldBorderWidth + 1 : TilloraTheme.fieldBorderWidth
        border.color: field.visualFocus ? TilloraTheme.fieldBorderFocused : TilloraTheme.fieldBorder
    }
}
