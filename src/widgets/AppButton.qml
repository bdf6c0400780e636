pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// The theme's button: filled (primary), outlined or text-only; `busy` shows a spinner instead of the
// label and takes no presses; `danger` uses the error colour, `success` the green one; `inverse`
// draws it white for dark grounds.
T.Button {
    id: control

    enum Kind { Filled, Outlined, Plain }
    property int kind: AppButton.Filled
    property string iconName
    property bool busy: false
    property bool danger: false
    property bool success: false
    property bool inverse: false

    readonly property color accent: danger ? TilloraTheme.error : success ? TilloraTheme.success : TilloraTheme.primary
    readonly property color foreground: kind === AppButton.Filled || inverse ? TilloraTheme.onPrimary
                                        : kind === AppButton.Plain ? accent
                                        : (danger ? TilloraTheme.error : TilloraTheme.text)

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(TilloraTheme.buttonMinHeight, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: kind === AppButton.Plain ? TilloraTheme.spacingM : TilloraTheme.spacingXl
    rightPadding: leftPadding
    topPadding: TilloraTheme.spacingS
    bottomPadding: TilloraTheme.spacingS
    enabled: !busy
    opacity: enabled || busy ? 1 : TilloraTheme.disabledOpacity
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true

    // Centred; while busy the label keeps its place, invisible, under the spinner. (No ids inside:
    // contentItem is a deferred property.)
    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight
        Row {
            anchors.centerIn: parent
            spacing: TilloraTheme.spacingS
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.iconName !== ""
                name: control.iconName
                size: 18
                color: control.busy ? "transparent" : control.foreground
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.buttonTextSize
                font.weight: TilloraTheme.buttonTextWeight
                color: control.busy ? "transparent" : control.foreground
                AppSpinner {
                    anchors.centerIn: parent
                    visible: control.busy
                    size: 18
                    color: control.foreground
                }
            }
        }
    }

    background: Rectangle {
        implicitHeight: TilloraTheme.buttonMinHeight
        radius: TilloraTheme.buttonRadius
        color: control.kind === AppButton.Filled ? control.accent : "transparent"
        border.width: control.kind === AppButton.Outlined ? 1 : (control.visualFocus ? 2 : 0)
        border.color: control.kind === AppButton.Outlined && !control.visualFocus
                      ? (control.inverse ? TilloraTheme.onPrimary
                         : control.danger ? TilloraTheme.error : TilloraTheme.outlinedButtonBorder)
                      : TilloraTheme.fieldBorderFocused

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            visible: TilloraTheme.inkSplash || control.down
            color: control.down ? TilloraTheme.pressedTint : TilloraTheme.hoverTint
            opacity: control.down || control.hovered ? 1 : 0
        }
    }
}
