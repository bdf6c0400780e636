pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets

// "Quyền mặc định vai trò": one card per role with its permission count, "Xem"/"Sửa", and for the
// store's own roles a delete button; "Thêm vai trò" creates one.
Rectangle {
    id: card
    objectName: "roleDefaultsCard"
    property var roles: []
    signal editRole(string key)
    signal createRole()
    signal deleteRole(string key, string label)

    implicitHeight: column.implicitHeight + 28
    radius: 14
    color: TilloraTheme.surface
    border.width: 1
    border.color: TilloraTheme.cardBorder

    Column {
        id: column
        x: 14
        y: 14
        width: card.width - 28
        spacing: 10
        RowLayout {
            width: parent.width
            Text {
                Layout.fillWidth: true
                text: L10n.t("Quyền mặc định vai trò")
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.panelTitleSize
                font.weight: Font.Black
                color: TilloraTheme.text
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            AppButton {
                objectName: "roleAdd"
                kind: AppButton.Outlined
                iconName: "add"
                text: L10n.t("Thêm vai trò")
                onClicked: card.createRole()
            }
        }
        Text {
            width: parent.width
            text: L10n.t("Nhân viên mới sẽ nhận quyền theo vai trò, sau đó có thể chỉnh riêng từng người. Vai trò tùy chỉnh có thể xóa.")
            wrapMode: Text.Wrap
            font.family: TilloraTheme.fontFamily
            font.pixelSize: TilloraTheme.bodySmall
            color: TilloraTheme.textMuted
            textFormat: Text.PlainText
        }
        Flow {
            width: parent.width
            spacing: 10
            Repeater {
                model: card.roles
                delegate: Rectangle {
                    id: roleCard
                    required property var modelData
                    required property int index
                    objectName: "roleCard_" + modelData.key
                    width: 220
                    height: roleColumn.implicitHeight + 24
                    radius: 10
                    color: TilloraTheme.pageBackground
                    border.width: 1
                    border.color: TilloraTheme.cardBorder
                    RowLayout {
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 4
                        ColumnLayout {
                            id: roleColumn
                            Layout.fillWidth: true
                            spacing: 4
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 6
                                Text {
                                    Layout.fillWidth: true
                                    text: roleCard.modelData.label
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.family: TilloraTheme.fontFamily
                                    font.pixelSize: TilloraTheme.bodyMedium
                                    font.weight: Font.Black
                                    color: TilloraTheme.text
                                    textFormat: Text.PlainText
                                }
                                StaffPill {
                                    objectName: "roleCustomPill_" + roleCard.modelData.key
                                    visible: roleCard.modelData.custom
                                    text: L10n.t("Tùy chỉnh")
                                }
                            }
                            Text {
                                objectName: "roleSummary_" + roleCard.modelData.key
                                text: roleCard.modelData.summary
                                font.family: TilloraTheme.fontFamily
                                font.pixelSize: TilloraTheme.bodySmall
                                color: TilloraTheme.textMuted
                                textFormat: Text.PlainText
                            }
                        }
                        AppButton {
                            objectName: "roleEdit_" + roleCard.modelData.key
                            kind: AppButton.Plain
                            text: roleCard.modelData.actionText
                            onClicked: card.editRole(roleCard.modelData.key)
                        }
                        AppIconButton {
                            objectName: "roleDelete_" + roleCard.modelData.key
                            visible: roleCard.modelData.custom
                            iconName: "close"
                            iconColor: TilloraTheme.errorBright
                            toolTip: L10n.t("Xóa vai trò")
                            onClicked: card.deleteRole(roleCard.modelData.key, roleCard.modelData.label)
                        }
                    }
                }
            }
        }
    }
}
