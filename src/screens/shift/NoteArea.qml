pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// A two-line text box with its label above, drawn like the theme's text field.
Column {
    id: area
    property alias text: box.text
    property alias placeholderText: box.placeholderText
    property string label
    signal edited(string text)

    spacing: TilloraTheme.spacingXs

    AppText {
        visible: area.label !== ""
        text: area.label
        textStyle: TilloraTheme.LabelLarge
        muted: true
    }
    T.TextArea {
        id: box
        width: area.width
        implicitHeight: Math.max(2 * (font.pixelSize * 1.4) + topPadding + bottomPadding, contentHeight + topPadding + bottomPadding)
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
        onTextChanged: if (activeFocus) area.edited(text)

        background: Rectangle {
            radius: TilloraTheme.fieldRadius
            color: TilloraTheme.fieldFill
            border.width: box.activeFocus ? TilloraTheme.fieldBorderWidth + 1 : TilloraTheme.fieldBorderWidth
            border.color: box.activeFocus ? TilloraTheme.fieldBorderFocused : TilloraTheme.fieldBorder
            AppText {
                x: box.leftPadding
                y: box.topPadding
                width: box.width - box.leftPadding - box.rightPadding
                visible: box.text === "" && box.preeditText === ""
                text: box.placeholderText
                textStyle: TilloraTheme.BodyLarge
                muted: true
                elide: Text.ElideRight
            }
        }
    }
}
