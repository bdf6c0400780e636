pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// A multi-line input in the field style: three lines high at least, growing to `maxLines`, then
// scrolling. `edited(text)` reports each change; the owner may answer with `replaceText`.
Rectangle {
    id: box
    property alias text: area.text
    property alias placeholderText: area.placeholderText
    property alias input: area
    property int minLines: 3
    property int maxLines: 6
    signal edited(string text)

    function forceInputFocus() { area.forceActiveFocus() }
    // Puts `kept` in place of what the user just made, the caret where the edit left it.
    function replaceText(kept) {
        const caret = area.cursorPosition - (area.length - kept.length)
        area.text = kept
        area.cursorPosition = Math.max(0, Math.min(caret, area.length))
    }

    readonly property real padding: TilloraTheme.fieldPaddingV
    implicitHeight: Math.min(Math.max(area.implicitHeight, minLines * metrics.height + 2 * padding),
                             maxLines * metrics.height + 2 * padding)
    radius: TilloraTheme.fieldRadius
    color: TilloraTheme.fieldFill
    border.width: area.activeFocus ? TilloraTheme.fieldBorderWidth + 1 : TilloraTheme.fieldBorderWidth
    border.color: area.activeFocus ? TilloraTheme.fieldBorderFocused : TilloraTheme.fieldBorder

    FontMetrics {
        id: metrics
        font: TilloraTheme.font(TilloraTheme.BodyLarge)
    }

    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: area.implicitHeight

        T.TextArea.flickable: T.TextArea {
            id: area
            leftPadding: TilloraTheme.fieldPaddingH
            rightPadding: TilloraTheme.fieldPaddingH
            topPadding: box.padding
            bottomPadding: box.padding
            font: TilloraTheme.font(TilloraTheme.BodyLarge)
            color: TilloraTheme.text
            selectionColor: TilloraTheme.primary
            selectedTextColor: TilloraTheme.onPrimary
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            onTextChanged: box.edited(text)

            // The template draws no placeholder of its own.
            AppText {
                x: area.leftPadding
                y: area.topPadding
                width: area.width - area.leftPadding - area.rightPadding
                visible: area.length === 0 && area.preeditText === ""
                text: area.placeholderText
                textStyle: TilloraTheme.BodyLarge
                muted: true
                elide: Text.ElideRight
            }
        }
    }
}
