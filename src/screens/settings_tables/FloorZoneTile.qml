pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// A zone in the editor's rail: its name, tinted and in the accent colour when chosen; a zone (not
// "Tất cả") ends with a small close button that asks to delete it.
T.AbstractButton {
    id: tile
    property string label
    property bool current: false
    property bool deletable: false
    signal deleteRequested()

    implicitHeight: TilloraTheme.buttonMinHeight + 4
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    background: Rectangle {
        x: TilloraTheme.spacingS
        width: tile.width - 2 * TilloraTheme.spacingS
        height: tile.height
        radius: TilloraTheme.buttonRadius
        color: tile.current ? TilloraTheme.primaryContainer
             : tile.down ? TilloraTheme.pressedTint : tile.hovered ? TilloraTheme.hoverTint : "transparent"
        border.width: tile.visualFocus ? 2 : 0
        border.color: TilloraTheme.fieldBorderFocused
    }
    contentItem: Item {}

    AppText {
        x: TilloraTheme.spacingS + TilloraTheme.spacingM
        width: tile.width - x - (closeButton.visible ? closeButton.width + TilloraTheme.spacingS : TilloraTheme.spacingM)
        anchors.verticalCenter: parent.verticalCenter
        text: tile.label
        font.weight: tile.current ? Font.Bold : Font.Normal
        color: tile.current ? TilloraTheme.primary : TilloraTheme.text
        elide: Text.ElideRight
    }
    AppIconButton {
        id: closeButton
        objectName: tile.objectName + "_delete"
        visible: tile.deletable
        anchors.right: parent.right
        anchors.rightMargin: TilloraTheme.spacingS
        anchors.verticalCenter: parent.verticalCenter
        iconName: "close"
        iconColor: TilloraTheme.textMuted
        toolTip: L10n.t("Xóa khu vực")
        onClicked: tile.deleteRequested()
    }
}
