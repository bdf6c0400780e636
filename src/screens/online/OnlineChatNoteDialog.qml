pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Online

// The staff note of a conversation: four lines, filled with the note kept.
DialogFrame {
    id: dialog
    objectName: "chatNoteDialog"
    required property OnlineChatNoteDialogState state

    title: L10n.t("Ghi chú hội thoại")
    preferredWidth: 480
    dismissOnScrim: true
    onDismissed: state.cancel()

    // Four lines high; a longer note scrolls.
    Rectangle {
        width: parent.width
        height: 4 * metrics.height + 2 * TilloraTheme.fieldPaddingV
        radius: TilloraTheme.fieldRadius
        color: TilloraTheme.fieldFill
        border.width: noteField.activeFocus ? TilloraTheme.fieldBorderWidth + 1 : TilloraTheme.fieldBorderWidth
        border.color: noteField.activeFocus ? TilloraTheme.fieldBorderFocused : TilloraTheme.fieldBorder

        FontMetrics {
            id: metrics
            font: TilloraTheme.font(TilloraTheme.BodyLarge)
        }
        Flickable {
            id: flick
            anchors.fill: parent
            anchors.margins: TilloraTheme.fieldPaddingV
            clip: true
            contentWidth: width
            contentHeight: noteField.implicitHeight
            boundsBehavior: Flickable.StopAtBounds

            T.TextArea {
                id: noteField
                objectName: "chatNoteField"
                width: flick.width
                leftPadding: TilloraTheme.fieldPaddingH - TilloraTheme.fieldPaddingV
                rightPadding: leftPadding
                font: TilloraTheme.font(TilloraTheme.BodyLarge)
                color: TilloraTheme.text
                selectionColor: TilloraTheme.primary
                selectedTextColor: TilloraTheme.onPrimary
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                onTextChanged: {
                    if (length > dialog.state.maxLength)
                        remove(dialog.state.maxLength, length)
                    dialog.state.editNote(text)
                }
                onCursorRectangleChanged: {
                    if (cursorRectangle.y < flick.contentY)
                        flick.contentY = cursorRectangle.y
                    else if (cursorRectangle.y + cursorRectangle.height > flick.contentY + flick.height)
                        flick.contentY = cursorRectangle.y + cursorRectangle.height - flick.height
                }
                Component.onCompleted: {
                    text = dialog.state.note
                    cursorPosition = length
                    forceActiveFocus()
                }
            }
        }
        ScrollHint {
            flickable: flick
            fadeColor: TilloraTheme.fieldFill
        }
    }

    actions: [
        AppButton {
            objectName: "closeButton"
            kind: AppButton.Plain
            text: L10n.t("Đóng")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "saveButton"
            text: L10n.t("Lưu")
            onClicked: dialog.state.confirm()
        }
    ]
}
