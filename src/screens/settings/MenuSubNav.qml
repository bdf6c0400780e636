pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings

// The menu panel's sub-navigation: the item list, the picture-book menu and the retail catalogue.
Rectangle {
    id: bar
    required property MenuTabState state

    implicitHeight: flow.implicitHeight + 2 * TilloraTheme.spacingM
    color: TilloraTheme.surface

    Flow {
        id: flow
        x: TilloraTheme.spacingL
        y: TilloraTheme.spacingM
        width: bar.width - 2 * TilloraTheme.spacingL
        spacing: 8
        Repeater {
            model: [
                { key: "items", label: "Thực đơn FnB", glyph: "menu" },
                { key: "book", label: "Menu quyển", glyph: "book" },
                { key: "catalogue", label: "Catalogue bán lẻ", glyph: "store" }
            ]
            delegate: T.AbstractButton {
                id: chip
                required property var modelData
                readonly property bool current: bar.state.subView === modelData.key
                objectName: "menuSubNav_" + modelData.key
                text: L10n.t(modelData.label)
                implicitWidth: content.implicitWidth + 2 * TilloraTheme.spacingL
                implicitHeight: 36
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                onClicked: bar.state.selectSubView(modelData.key)
                background: Rectangle {
                    radius: TilloraTheme.buttonRadius
                    color: chip.current ? TilloraTheme.primaryContainer
                         : chip.down ? TilloraTheme.pressedTint : chip.hovered ? TilloraTheme.hoverTint : TilloraTheme.surface
                    border.width: chip.visualFocus ? 2 : 1
                    border.color: chip.visualFocus ? TilloraTheme.fieldBorderFocused
                                  : chip.current ? TilloraTheme.primary : TilloraTheme.outlinedButtonBorder
                }
                contentItem: Item {}
                Row {
                    id: content
                    anchors.centerIn: parent
                    spacing: 6
                    MenuGlyph {
                        anchors.verticalCenter: parent.verticalCenter
                        name: chip.modelData.glyph
                        size: 18
                        color: chip.current ? TilloraTheme.primary : TilloraTheme.textMuted
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.text
                        textStyle: TilloraTheme.LabelLarge
                        font.weight: chip.current ? Font.Bold : Font.Normal
                        color: chip.current ? TilloraTheme.primary : TilloraTheme.text
                    }
                }
            }
        }
    }
}
