pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// An outlined one-line button showing a picker's choice, with the picker's label above it.
Column {
    id: field
    property string label
    property string text
    property string iconName: "expand"
    signal pressed()

    spacing: 4
    AppText {
        text: field.label
        textStyle: TilloraTheme.BodySmall
        font.weight: Font.Bold
    }
    Rectangle {
        objectName: field.objectName + "Button"
        width: field.width
        height: TilloraTheme.buttonMinHeight
        radius: TilloraTheme.fieldRadius
        color: TilloraTheme.surface
        border.width: 1
        border.color: TilloraTheme.outlinedButtonBorder
        AppText {
            anchors.left: parent.left
            anchors.right: icon.left
            anchors.leftMargin: TilloraTheme.fieldPaddingH
            anchors.rightMargin: TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            text: field.text
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        AppIcon {
            id: icon
            anchors.right: parent.right
            anchors.rightMargin: TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            name: field.iconName
            size: 16
            color: TilloraTheme.textMuted
        }
        TapHandler { onTapped: field.pressed() }
    }
}
