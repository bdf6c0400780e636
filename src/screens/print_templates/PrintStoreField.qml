pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// A store text of the bill: its label over a box as tall as its text and at least `lines` lines high
// (the address and the thank-you line take two). A one-line field takes no line break.
Column {
    id: field
    property alias text: area.text
    property string label
    property int lines: 1
    signal edited(string text)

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
        implicitHeight: Math.max(contentHeight, field.lines * metrics.height) + topPadding + bottomPadding
        leftPadding: TilloraTheme.fieldPaddingH
        rightPadding: TilloraTheme.fieldPaddingH
        topPadding: TilloraTheme.fieldPaddingV
        bottomPadding: TilloraTheme.fieldPaddingV
        wrapMode: TextEdit.Wrap
        font: TilloraTheme.font(TilloraTheme.BodyLarge)
        color: TilloraTheme.text
        selectionColor: TilloraTheme.primary
        selectedTextColor: TilloraTheme.onPrimary
        selectByMouse: true
        onTextChanged: field.edited(text)
        Keys.onReturnPressed: (event) => { event.accepted = field.lines <= 1 }
        Keys.onEnterPressed: (event) => { event.accepted = field.lines <= 1 }

        FontMetrics {
            id: metrics
            font: area.font
        }
        background: Rectangle {
            radius: TilloraTheme.fieldRadius
            color: TilloraTheme.fieldFill
            border.width: area.activeFocus ? TilloraTheme.fieldBorderWidth + 1 : TilloraTheme.fieldBorderWidth
            border.color: area.activeFocus ? TilloraTheme.fieldBorderFocused : TilloraTheme.fieldBorder
        }
    }
}
