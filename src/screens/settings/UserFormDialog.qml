pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Settings

// The account sheet: the avatar card, name, sign-in name, PIN, role and language, the sign-in switch
// and the permission checklist; "Hủy" and "Tạo"/"Lưu" below.
SideSheet {
    id: sheet
    objectName: "userFormSheet"
    required property UserFormDialogState state

    sheetWidth: TilloraTheme.dialogWidth(width, 720)
    onDismissed: sheet.state.cancel()

    SideSheetScaffold {
        title: sheet.state.title
        actions: [
            AppButton {
                objectName: "userFormCancel"
                kind: AppButton.Plain
                text: L10n.t("Hủy")
                onClicked: sheet.dismiss()
            },
            AppButton {
                objectName: "userFormSave"
                text: sheet.state.primaryText
                busy: sheet.state.saving
                enabled: !sheet.state.saving
                onClicked: sheet.state.confirm()
            }
        ]

        Rectangle {
            objectName: "avatarCard"
            height: avatarRow.implicitHeight + 24
            radius: 10
            color: TilloraTheme.pageBackground
            border.width: 1
            border.color: TilloraTheme.cardBorder
            RowLayout {
                id: avatarRow
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 12
                StaffAvatar {
                    radius: 30
                    letter: sheet.state.avatarLetter
                    source: sheet.state.avatarUrl
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        text: L10n.t("Ảnh đại diện")
                        font.family: TilloraTheme.fontFamily
                        font.pixelSize: TilloraTheme.denseTextSize
                        font.weight: Font.Black
                        color: TilloraTheme.text
                        textFormat: Text.PlainText
                    }
                    Text {
                        objectName: "avatarState"
                        Layout.fillWidth: true
                        text: sheet.state.avatarStateText
                        elide: Text.ElideRight
                        font.family: TilloraTheme.fontFamily
                        font.pixelSize: TilloraTheme.bodySmall
                        color: TilloraTheme.textMuted
                        textFormat: Text.PlainText
                    }
                }
                AppButton {
                    objectName: "avatarPick"
                    kind: AppButton.Plain
                    iconName: sheet.state.uploading ? "" : "attach"
                    busy: sheet.state.uploading
                    enabled: !sheet.state.uploading
                    text: sheet.state.uploading ? L10n.t("Đang tải") : L10n.t("Chọn ảnh")
                    onClicked: sheet.state.pickAvatar()
                }
                AppIconButton {
                    objectName: "avatarRemove"
                    visible: sheet.state.avatar !== ""
                    enabled: !sheet.state.uploading
                    iconName: "close"
                    toolTip: L10n.t("Xóa ảnh")
                    onClicked: sheet.state.removeAvatar()
                }
            }
        }

        Flow {
            spacing: 12
            StaffField {
                label: L10n.t("Họ tên")
                AppTextField {
                    objectName: "userFormName"
                    width: parent.width
                    text: sheet.state.name
                    onTextChanged: sheet.state.setName(text)
                }
            }
            StaffField {
                label: L10n.t("Tên đăng nhập")
                AppTextField {
                    objectName: "userFormUsername"
                    width: parent.width
                    text: sheet.state.username
                    enabled: sheet.state.usernameEditable
                    opacity: enabled ? 1 : 0.6
                    onTextChanged: sheet.state.setUsername(text)
                }
            }
            StaffField {
                label: sheet.state.pinLabel
                AppTextField {
                    objectName: "userFormPin"
                    width: parent.width
                    echoMode: TextInput.Password
                    input.passwordCharacter: "•"
                    maximumLength: 4
                    inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                    validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
                    onTextChanged: sheet.state.editPin(text)
                }
            }
            StaffField {
                label: L10n.t("Vai trò")
                StaffChoiceBox {
                    objectName: "userFormRole"
                    width: parent.width
                    rows: sheet.state.roleChoices
                    currentIndex: sheet.state.roleIndex
                    enabled: !sheet.state.roleLocked
                    onChosen: (key) => sheet.state.chooseRole(key)
                }
            }
            StaffField {
                label: L10n.t("Ngôn ngữ")
                StaffChoiceBox {
                    objectName: "userFormLanguage"
                    width: parent.width
                    rows: sheet.state.languageChoices
                    currentIndex: sheet.state.langIndex
                    onChosen: (key) => sheet.state.chooseLanguage(key)
                }
            }
        }

        Column {
            spacing: 2
            StaffSwitch {
                objectName: "userFormActive"
                text: L10n.t("Cho phép đăng nhập")
                checked: sheet.state.active
                enabled: !sheet.state.isOwner
                onToggled: sheet.state.setActive(checked)
            }
            AppText {
                objectName: "userFormActiveNote"
                width: parent.width
                visible: sheet.state.activeUnknown
                muted: true
                wrapMode: Text.Wrap
                text: L10n.t("Trạng thái đăng nhập đang lưu không rõ; nếu không đổi, hệ thống giữ nguyên.")
            }
        }

        PermissionEditor {
            state: sheet.state.editor
        }
    }
}
