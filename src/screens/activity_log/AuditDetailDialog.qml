pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.ActivityLog

// One audit entry: the summary as title, then its detail lines and technical stack, or for an encrypted
// entry only "Giải mã chi tiết"; "Đóng".
DialogFrame {
    id: dialog
    objectName: "auditDetailDialog"
    required property AuditDetailDialogState state

    title: dialog.state.title
    preferredWidth: 720
    dismissOnScrim: true
    onDismissed: dialog.state.cancel()

    Rectangle {
        width: parent.width
        height: box.implicitHeight + 2 * TilloraTheme.spacingM
        radius: TilloraTheme.cardRadius
        color: TilloraTheme.fieldFill

        Column {
            id: box
            x: TilloraTheme.spacingM
            y: TilloraTheme.spacingM
            width: parent.width - 2 * TilloraTheme.spacingM
            spacing: TilloraTheme.spacingS

            AppButton {
                objectName: "decryptButton"
                visible: dialog.state.encrypted
                kind: AppButton.Outlined
                iconName: "unlock"
                text: L10n.t("Giải mã chi tiết")
                busy: dialog.state.decrypting
                enabled: !dialog.state.decrypting
                onClicked: dialog.state.decrypt()
            }
            AppText {
                objectName: "emptyDetail"
                visible: dialog.state.emptyText !== ""
                text: dialog.state.emptyText
                muted: true
            }
            Repeater {
                model: dialog.state.lines
                Item {
                    id: line
                    required property var modelData
                    width: box.width
                    height: Math.max(label.implicitHeight, value.implicitHeight)
                    AppText {
                        id: label
                        width: 150
                        text: line.modelData.label
                        muted: true
                        wrapMode: Text.Wrap
                    }
                    TextEdit {
                        id: value
                        anchors.left: label.right
                        anchors.leftMargin: TilloraTheme.spacingS
                        anchors.right: parent.right
                        text: line.modelData.value
                        readOnly: true
                        selectByMouse: true
                        wrapMode: Text.Wrap
                        textFormat: TextEdit.PlainText
                        font: TilloraTheme.font(TilloraTheme.BodyMedium)
                        color: TilloraTheme.text
                    }
                }
            }
            AppText {
                visible: dialog.state.stack !== ""
                text: L10n.t("Ngăn xếp kỹ thuật (debug)")
                font.weight: Font.Bold
            }
            Rectangle {
                visible: dialog.state.stack !== ""
                width: parent.width
                height: stackText.implicitHeight + 2 * TilloraTheme.spacingS
                radius: 6
                color: TilloraTheme.surface
                TextEdit {
                    id: stackText
                    x: TilloraTheme.spacingS
                    y: TilloraTheme.spacingS
                    width: parent.width - 2 * TilloraTheme.spacingS
                    text: dialog.state.stack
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
            objectName: "closeButton"
            text: L10n.t("Đóng")
            onClicked: dialog.state.cancel()
        }
    ]
}
