pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.PrintTemplates

// "Danh sách dữ liệu (token)": the kind's tokens group by group, and "Đóng".
DialogFrame {
    id: dialog
    objectName: "tokenListDialog"
    required property TokenListDialogState state

    title: L10n.t("Danh sách dữ liệu (token)")
    preferredWidth: 420
    dismissOnScrim: true
    onDismissed: state.cancel()

    Column {
        id: tokenGroups
        width: parent.width
        spacing: TilloraTheme.spacingM

        AppText {
            width: parent.width
            text: L10n.t("Gõ token vào nội dung; khi in sẽ thay bằng dữ liệu thật. VD {items} = danh sách món.")
            textStyle: TilloraTheme.BodySmall
            muted: true
            wrapMode: Text.Wrap
        }
        Repeater {
            model: dialog.state.groups
            delegate: Column {
                id: group
                required property var modelData
                width: tokenGroups.width
                spacing: TilloraTheme.spacingXs
                AppText {
                    text: L10n.t(group.modelData.title)
                    textStyle: TilloraTheme.LabelLarge
                    font.weight: Font.Bold
                }
                AppText {
                    objectName: "tokenLine"
                    width: parent.width
                    text: group.modelData.line
                    font.family: TilloraTheme.monoFontFamily
                    textStyle: TilloraTheme.BodySmall
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    actions: [
        AppButton {
            objectName: "tokenListClose"
            text: L10n.t("Đóng")
            onClicked: dialog.state.confirm()
        }
    ]
}
