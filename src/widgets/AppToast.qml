pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A banner: the title in bold white, an optional dimmer line under it, on dark slate (red for an
// error), with an optional white action button.
Rectangle {
    id: toast
    property string title
    property string body
    property bool isError: false
    property string actionLabel
    signal actionTriggered()
    // A press on the banner outside its button.
    signal tapped()
    // Presses outside the button go to what lies under the banner.
    property bool passThrough: false

    readonly property real maxTextWidth: TilloraTheme.toastMaxWidth - 2 * TilloraTheme.spacingXl
                                         - (action.visible ? action.implicitWidth + row.spacing : 0)

    implicitWidth: row.implicitWidth + 2 * TilloraTheme.spacingXl
    implicitHeight: row.implicitHeight + 2 * TilloraTheme.spacingM
    radius: TilloraTheme.toastRadius
    color: isError ? TilloraTheme.errorBright : TilloraTheme.toastBackground

    MouseArea {
        anchors.fill: parent
        enabled: !toast.passThrough
        onClicked: toast.tapped()
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: TilloraTheme.spacingL

        Column {
            id: texts
            anchors.verticalCenter: parent.verticalCenter
            // Measured on unwrapped copies: a wrapped text's own implicit width follows the width given to
            // it, which loops back here while the texts change.
            width: Math.min(Math.max(titleWidth.implicitWidth, bodyText.visible ? bodyWidth.implicitWidth : 0),
                            toast.maxTextWidth)
            spacing: 2
            AppText {
                id: titleText
                objectName: "toastTitle"
                width: texts.width
                text: toast.title
                textStyle: TilloraTheme.TitleSmall
                font.weight: Font.Bold
                color: TilloraTheme.onPrimary
                wrapMode: Text.Wrap
            }
            AppText {
                id: bodyText
                width: texts.width
                visible: toast.body !== ""
                text: toast.body
                textStyle: TilloraTheme.BodySmall
                color: toast.isError ? TilloraTheme.onPrimary : TilloraTheme.toastBodyText
                wrapMode: Text.Wrap
            }
        }
        AppText {
            id: titleWidth
            visible: false
            text: toast.title
            textStyle: TilloraTheme.TitleSmall
            font.weight: Font.Bold
        }
        AppText {
            id: bodyWidth
            visible: false
            text: toast.body
            textStyle: TilloraTheme.BodySmall
        }
        AppButton {
            id: action
            objectName: "toastAction"
            anchors.verticalCenter: parent.verticalCenter
            visible: toast.actionLabel !== ""
            kind: AppButton.Outlined
            inverse: true
            text: toast.actionLabel
            onClicked: toast.actionTriggered()
        }
    }
}
