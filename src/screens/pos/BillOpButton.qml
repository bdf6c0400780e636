pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// A tile of the bill's operations, a finger high: a purple icon and a one-line label, centred; with
// `iconOnly` a square tile whose label is its tooltip.
T.AbstractButton {
    id: control
    property string iconName
    property bool iconOnly: false

    implicitHeight: TilloraTheme.touchTarget
    implicitWidth: iconOnly ? TilloraTheme.touchTarget : 120
    Accessible.name: text
    Controls.ToolTip.visible: iconOnly && hovered
    Controls.ToolTip.text: text
    Controls.ToolTip.delay: 400
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    // Narrower than a label with its icon needs (a bill pane at 1024): the label alone, on two lines.
    readonly property bool tight: !iconOnly && width < 150

    // No ids inside: contentItem is a deferred property.
    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: TilloraTheme.spacingS
            width: Math.min(implicitWidth, control.width - 2 * TilloraTheme.spacingS)
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: !control.tight
                name: control.iconName
                size: control.iconOnly ? 20 : 17
                color: TilloraTheme.statePurple
            }
            AppText {
                visible: !control.iconOnly
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, control.tight ? control.width - 2 * TilloraTheme.spacingS
                                                             : control.width - 17 - 3 * TilloraTheme.spacingS)
                text: control.text
                textStyle: control.tight ? TilloraTheme.LabelMedium : TilloraTheme.LabelLarge
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                wrapMode: control.tight ? Text.Wrap : Text.NoWrap
                maximumLineCount: control.tight ? 2 : 1
                lineHeight: control.tight ? 0.9 : 1
                // On one line a long label (English) gets a little smaller before it is cut.
                fontSizeMode: control.tight ? Text.FixedSize : Text.HorizontalFit
                minimumPixelSize: 12
                elide: Text.ElideRight
            }
        }
    }
    background: Rectangle {
        radius: TilloraTheme.buttonRadius
        color: control.down ? TilloraTheme.pressedTint : control.hovered ? TilloraTheme.hoverTint : TilloraTheme.fieldFill
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? TilloraTheme.fieldBorderFocused : TilloraTheme.cardBorder
    }
}
