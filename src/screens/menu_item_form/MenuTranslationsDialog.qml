pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.MenuItemForm

// "Bản dịch món": a name and a description per kiosk language; "Tự dịch ô trống" asks the server to
// fill the empty ones. "Lưu bản dịch" hands the texts to the form; "Hủy" and a click beside keep its own.
DialogFrame {
    id: dialog
    objectName: "menuTranslationsDialog"
    required property MenuTranslationsDialogState state

    title: L10n.t("Bản dịch món")
    preferredWidth: 640
    dismissOnScrim: true
    onDismissed: state.cancel()

    Column {
        id: languages
        width: parent.width
        spacing: TilloraTheme.spacingL
        Repeater {
            model: dialog.state.fields
            delegate: Column {
                id: language
                required property var modelData
                objectName: "menuTranslation_" + modelData.code
                width: languages.width
                spacing: TilloraTheme.spacingS
                AppText {
                    text: language.modelData.flag + " " + (language.modelData.code === "vi"
                                                           ? L10n.t(language.modelData.label) : language.modelData.label)
                    font.weight: Font.Bold
                }
                AppTextField {
                    objectName: "menuTranslationName"
                    width: parent.width
                    label: L10n.t("Tên món")
                    text: language.modelData.name
                    onTextChanged: dialog.state.setName(language.modelData.code, text)
                }
                MenuFormArea {
                    objectName: "menuTranslationDescription"
                    width: parent.width
                    lines: 1
                    label: L10n.t("Mô tả")
                    text: language.modelData.description
                    onTextChanged: dialog.state.setDescription(language.modelData.code, text)
                }
            }
        }
    }

    actions: [
        AppButton {
            objectName: "menuTranslationsCancel"
            kind: AppButton.Plain
            enabled: !dialog.state.translating
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "menuTranslationsAuto"
            kind: AppButton.Outlined
            iconName: "refresh"
            busy: dialog.state.translating
            text: L10n.t("Tự dịch ô trống")
            onClicked: dialog.state.autoTranslate()
        },
        AppButton {
            objectName: "menuTranslationsSave"
            enabled: !dialog.state.translating
            text: L10n.t("Lưu bản dịch")
            onClicked: dialog.state.confirm()
        }
    ]
}
