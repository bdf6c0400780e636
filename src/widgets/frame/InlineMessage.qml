pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A centred message (red when `error`, grey otherwise) and, when `retryable`, an outlined "Thử lại"
// button below it that emits `retry`:
//     InlineMessage { text: root.state.errorText; error: true; retryable: true; onRetry: root.state.reload() }
// `retryText` names the retry for the screen ("Tải lại"); `actions` are further buttons on the same row,
// before the retry.
Item {
    id: message
    property string text
    property bool error: false
    property bool retryable: false
    property string retryText: L10n.t("Thử lại")
    property list<Item> actions
    signal retry()

    // The text's one-line width (at most 560), measured apart from the wrapped text.
    implicitWidth: Math.max(Math.min(560, Math.ceil(oneLine.advanceWidth) + 2), buttons.visible ? buttons.implicitRowWidth : 0)
    implicitHeight: label.height + (buttons.visible ? TilloraTheme.spacingM + buttons.height : 0)

    TextMetrics {
        id: oneLine
        font: label.font
        text: message.text
    }
    Text {
        id: label
        objectName: "inlineMessageText"
        width: message.width
        y: (message.height - message.implicitHeight) / 2
        text: message.text
        font.family: TilloraTheme.fontFamily
        font.pixelSize: TilloraTheme.bodyMedium
        // The darker red: readable on the light cards and pages the message stands on.
        color: message.error ? TilloraTheme.error : TilloraTheme.textMuted
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
    // Wraps to a second line when the buttons are wider than the message.
    Flow {
        id: buttons
        x: Math.max(0, (message.width - width) / 2)
        y: label.y + label.height + TilloraTheme.spacingM
        width: Math.min(message.width, implicitRowWidth)
        spacing: TilloraTheme.spacingS
        visible: message.retryable || message.actions.length > 0
        readonly property real implicitRowWidth: {
            let sum = 0
            let shown = 0
            for (let i = 0; i < children.length; ++i) {
                if (children[i].visible) {
                    sum += children[i].implicitWidth
                    shown++
                }
            }
            return sum + Math.max(0, shown - 1) * spacing
        }

        AppButton {
            id: retryButton
            objectName: "inlineMessageRetry"
            visible: message.retryable
            kind: AppButton.Outlined
            iconName: "refresh"
            text: message.retryText
            onClicked: message.retry()
        }
    }
    Component.onCompleted: {
        for (let i = 0; i < actions.length; ++i)
            actions[i].parent = buttons
        // Positioners follow the order of the children: the retry moves to the end.
        if (actions.length > 0) {
            retryButton.parent = message
            retryButton.parent = buttons
        }
    }
}
