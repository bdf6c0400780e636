pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// A labelled input of two lines or more that takes line breaks, styled like AppTextField.
Column {
    id: field
    property alias text: area.text
    property alias placeholderText: area.placeholderText
    property string label
    property int lines: 2

    spacing: TilloraTheme.spacingXs

    AppText {
        visible: field.label !== ""
        text: field.label
        textStyle: TilloraTheme.LabelLarge
        muted: true
    }
    T.TextArea {
        id: area
        width: field.width
        implicitHeight: Math.max(contentHeight, field.lines * TilloraTheme.bodyLarge * 1.35) + topPadding + bottomPadding
        leftPadding: TilloraTheme.fieldPaddingH
        rightPadding: TilloraTheme.fieldPaddingH
        topPadding: TilloraTheme.fieldPaddingV
        bottomPadding: TilloraTheme.fieldPaddingV
        font: TilloraTheme.font(TilloraTheme.BodyLarge)
        color: TilloraTheme.text
        selectionColor: TilloraTheme.primary
        selectedTextColor: TilloraTheme.onPrimary
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        background: Rectangle {
            radius: TilloraTheme.fieldRadius
            color: TilloraTheme.fieldFill
            border.width: area.activeFocus ? TilloraTheme.fieldBorderWidth + 1 : TilloraTheme.fieldBorderWidth
            border.color: area.activeFocus ? TilloraTheme.fieldBorderFocused : TilloraTheme.fieldBorder
            AppText {
                x: area.leftPadding
                y: area.topPadding
                width: area.width - area.leftPadding - area.rightPadding
                visible: area.text === "" && !area.activeFocus
                text: area.placeholderText
                textStyle: TilloraTheme.BodyLarge
                color: TilloraTheme.textFaint
                elide: Text.ElideRight
            }
        }
    }
}
