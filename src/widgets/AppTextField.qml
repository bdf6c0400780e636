pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// The theme's input: a label above a filled box with a rounded outline that turns the brand colour
// while focused, and an optional error line under it.
Column {
    id: field
    property alias text: input.text
    property alias placeholderText: input.placeholderText
    property alias echoMode: input.echoMode
    property alias validator: input.validator
    property alias maximumLength: input.maximumLength
    property alias inputMethodHints: input.inputMethodHints
    property alias input: input
    property string label
    property string errorText
    property string iconName
    signal accepted()

    spacing: TilloraTheme.spacingXs

    function forceInputFocus() { input.forceActiveFocus() }

    AppText {
        visible: field.label !== ""
        text: field.label
        textStyle: TilloraTheme.LabelLarge
        muted: true
    }

    T.TextField {
        id: input
        width: field.width
        implicitHeight: Math.max(TilloraTheme.buttonMinHeight, contentHeight + topPadding + bottomPadding)
        leftPadding: TilloraTheme.fieldPaddingH + (field.iconName !== "" ? TilloraTheme.iconSize + TilloraTheme.spacingS : 0)
        rightPadding: TilloraTheme.fieldPaddingH
        topPadding: TilloraTheme.fieldPaddingV
        bottomPadding: TilloraTheme.fieldPaddingV
        font: TilloraTheme.font(TilloraTheme.BodyLarge)
        color: TilloraTheme.text
        selectionColor: TilloraTheme.primary
        selectedTextColor: TilloraTheme.onPrimary
        verticalAlignment: TextInput.AlignVCenter
        selectByMouse: true
        onAccepted: field.accepted()

        background: Rectangle {
            radius: TilloraTheme.fieldRadius
            color: TilloraTheme.fieldFill
            border.width: input.activeFocus ? TilloraTheme.fieldBorderWidth + 1 : TilloraTheme.fieldBorderWidth
            border.color: field.errorText !== "" ? TilloraTheme.error
                          : input.activeFocus ? TilloraTheme.fieldBorderFocused : TilloraTheme.fieldBorder
            // The template draws no placeholder of its own.
            AppText {
                x: input.leftPadding
                width: input.width - input.leftPadding - input.rightPadding
                anchors.verticalCenter: parent.verticalCenter
                visible: input.text === "" && input.preeditText === ""
                text: input.placeholderText
                textStyle: TilloraTheme.BodyLarge
                muted: true
                elide: Text.ElideRight
            }
            AppIcon {
                visible: field.iconName !== ""
                anchors.verticalCenter: parent.verticalCenter
                x: TilloraTheme.fieldPaddingH
                name: field.iconName
                color: TilloraTheme.textMuted
            }
        }
    }

    AppText {
        visible: field.errorText !== ""
        width: field.width
        text: field.errorText
        textStyle: TilloraTheme.BodySmall
        color: TilloraTheme.error
        wrapMode: Text.Wrap
    }
}
