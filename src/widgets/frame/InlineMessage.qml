pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A centred message (red when `error`, grey otherwise) and, when `retryable`, an outlined "Thử lại"
// button below it that emits `retry`:
//     InlineMessage { text: root.state.errorText; error: true; retryable: true; onRetry: root.state.reload() }
Item {
    id: message
    property string text
    property bool error: false
    property bool retryable: false
    signal retry()

    // The text's one-line width (at most 560), measured apart from the wrapped text.
    implicitWidth: Math.max(Math.min(560, Math.ceil(oneLine.advanceWidth) + 2), retryable ? retryButton.implicitWidth : 0)
    implicitHeight: label.height + (retryable ? TilloraTheme.spacingM + retryButton.height : 0)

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
        color: message.error ? TilloraTheme.errorBright : TilloraTheme.textMuted
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
    AppButton {
        id: retryButton
        objectName: "inlineMessageRetry"
        x: (message.width - width) / 2
        y: label.y + label.height + TilloraTheme.spacingM
        visible: message.retryable
        kind: AppButton.Outlined
        iconName: "refresh"
        text: L10n.t("Thử lại")
        onClicked: message.retry()
    }
}
