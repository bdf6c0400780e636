pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.ActivityLog

// One system-log entry: level, source and title; the message, the field table, the extra data and the
// stack trace; "Copy JSON", "Đánh dấu đã xử lý" (or the "ĐÃ XỬ LÝ" badge) and "Đóng".
DialogFrame {
    id: dialog
    objectName: "systemLogDetailDialog"
    required property SystemLogDetailDialogState state

    preferredWidth: 720
    dismissOnScrim: true
    onDismissed: dialog.state.cancel()

    Flow {
        width: parent.width
        spacing: TilloraTheme.spacingXs
        LogBadge { text: dialog.state.levelText; tone: dialog.state.levelColor; filled: dialog.state.levelFilled }
        LogBadge { text: dialog.state.sourceText; tone: TilloraTheme.textMuted }
        AppText {
            objectName: "systemTitle"
            width: Math.min(implicitWidth, parent.width)
            text: dialog.state.title
            textStyle: TilloraTheme.TitleMedium
            font.weight: Font.Bold
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }
    }
    TextEdit {
        width: parent.width
        visible: dialog.state.message !== ""
        text: dialog.state.message
        readOnly: true
        selectByMouse: true
        wrapMode: Text.Wrap
        textFormat: TextEdit.PlainText
        font: TilloraTheme.font(TilloraTheme.BodyLarge)
        color: TilloraTheme.text
    }
    Column {
        id: fields
        objectName: "systemFields"
        width: parent.width
        spacing: 2
        Repeater {
            model: dialog.state.lines
            Item {
                id: line
                required property var modelData
                width: fields.width
                height: Math.max(label.implicitHeight, value.implicitHeight) + 2
                AppText {
                    id: label
                    width: 150
                    text: line.modelData.label
                    muted: true
                }
                TextEdit {
                    id: value
                    anchors.left: label.right
                    anchors.leftMargin: TilloraTheme.spacingS
                    anchors.right: parent.right
                    text: line.modelData.value
                    readOnly: true
                    selectByMouse: true
                    wrapMode: Text.WrapAnywhere
                    textFormat: TextEdit.PlainText
                    font: TilloraTheme.font(TilloraTheme.BodyMedium)
                    color: TilloraTheme.text
                }
            }
        }
    }
    Repeater {
        model: [
            { heading: L10n.t("Dữ liệu bổ sung (extra_json)"), body: dialog.state.extraJson },
            { heading: "Stack trace", body: dialog.state.stack }
        ]
        Column {
            id: mono
            required property var modelData
            width: fields.width
            spacing: TilloraTheme.spacingXs
            visible: mono.modelData.body !== ""
            AppText { text: mono.modelData.heading; font.weight: Font.Bold }
            Rectangle {
                width: parent.width
                height: monoText.implicitHeight + 2 * TilloraTheme.spacingS
                radius: 6
                color: TilloraTheme.fieldFill
                TextEdit {
                    id: monoText
                    x: TilloraTheme.spacingS
                    y: TilloraTheme.spacingS
                    width: parent.width - 2 * TilloraTheme.spacingS
                    text: mono.modelData.body
                    readOnly: true
                    selectByMouse: true
                    wrapMode: Text.WrapAnywhere
                    textFormat: TextEdit.PlainText
                    font: TilloraTheme.monoFont(12)
                    color: TilloraTheme.text
                }
            }
        }
    }

    actions: [
        AppButton {
            objectName: "copyJsonButton"
            kind: AppButton.Plain
            text: "Copy JSON"
            onClicked: dialog.state.copyJson()
        },
        LogBadge {
            objectName: "dialogResolvedBadge"
            text: dialog.state.resolved ? L10n.t("ĐÃ XỬ LÝ") : ""
            tone: dialog.state.resolvedColor
        },
        AppButton {
            objectName: "resolveButton"
            visible: !dialog.state.resolved
            kind: AppButton.Outlined
            iconName: "check"
            text: L10n.t("Đánh dấu đã xử lý")
            busy: dialog.state.busy
            enabled: !dialog.state.busy
            onClicked: dialog.state.markResolved()
        },
        AppButton {
            objectName: "closeButton"
            text: L10n.t("Đóng")
            onClicked: dialog.state.close()
        }
    ]
}
