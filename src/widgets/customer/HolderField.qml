pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Customer

// A labelled one-line field over a form's TextHolder: typing writes the holder, and the field follows
// the holder when something else writes it. Locked: read-only on a light grey fill. Items put in
// `trailing` sit at the field's end (set `trailingWidth` to keep the text clear of them).
Column {
    id: field
    property TextHolder holder
    property string label
    property string placeholderText
    property bool locked: false
    property bool dense: false
    property real trailingWidth: 0
    property alias trailing: trailingRow.data
    property alias input: input
    property alias validator: input.validator
    property alias maximumLength: input.maximumLength
    property alias inputMethodHints: input.inputMethodHints
    signal accepted()

    spacing: TilloraTheme.spacingXs

    function forceInputFocus() { input.forceActiveFocus() }

    AppText {
        visible: field.label !== ""
        width: field.width
        text: field.label
        textStyle: TilloraTheme.LabelLarge
        muted: true
        elide: Text.ElideRight
    }

    Item {
        width: field.width
        height: input.height

        T.TextField {
            id: input
            width: parent.width
            implicitHeight: field.dense ? TilloraTheme.chipHeight + 2 * TilloraTheme.spacingXs
                                        : Math.max(TilloraTheme.buttonMinHeight, contentHeight + topPadding + bottomPadding)
            leftPadding: TilloraTheme.fieldPaddingH
            rightPadding: TilloraTheme.fieldPaddingH + field.trailingWidth
            topPadding: field.dense ? TilloraTheme.spacingXs : TilloraTheme.fieldPaddingV
            bottomPadding: field.dense ? TilloraTheme.spacingXs : TilloraTheme.fieldPaddingV
            font: TilloraTheme.font(field.dense ? TilloraTheme.BodyMedium : TilloraTheme.BodyLarge)
            // Locked: muted text on a grey ground without an outline, so it reads as not for typing.
            color: field.locked ? TilloraTheme.textMuted : TilloraTheme.text
            selectionColor: TilloraTheme.primary
            selectedTextColor: TilloraTheme.onPrimary
            verticalAlignment: TextInput.AlignVCenter
            selectByMouse: true
            readOnly: field.locked
            text: field.holder ? field.holder.text : ""
            onTextEdited: if (field.holder) field.holder.text = text
            onAccepted: field.accepted()

            background: Rectangle {
                radius: TilloraTheme.fieldRadius
                color: field.locked ? TilloraTheme.pillMutedFill : TilloraTheme.fieldFill
                border.width: field.locked ? 0 : input.activeFocus ? TilloraTheme.fieldBorderWidth + 1 : TilloraTheme.fieldBorderWidth
                border.color: input.activeFocus && !field.locked ? TilloraTheme.fieldBorderFocused : TilloraTheme.fieldBorder
                AppText {
                    x: input.leftPadding
                    width: input.width - input.leftPadding - input.rightPadding
                    anchors.verticalCenter: parent.verticalCenter
                    visible: input.text === "" && input.preeditText === ""
                    text: field.placeholderText
                    textStyle: field.dense ? TilloraTheme.BodyMedium : TilloraTheme.BodyLarge
                    muted: true
                    elide: Text.ElideRight
                }
            }
        }

        Row {
            id: trailingRow
            anchors.right: parent.right
            anchors.rightMargin: TilloraTheme.spacingXs
            anchors.verticalCenter: parent.verticalCenter
            spacing: TilloraTheme.spacingXs
        }
    }
}
