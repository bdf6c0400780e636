pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.MenuItemForm

// "Ảnh món": the 86 px thumbnail (decoded at 172, the previous picture kept while the next loads, the
// emoji when there is none or it cannot be loaded), the address input, "Chọn ảnh" and "Bỏ ảnh".
Column {
    id: editor
    required property MenuItemFormState state
    spacing: TilloraTheme.spacingXs

    AppText {
        text: L10n.t("Ảnh món")
        textStyle: TilloraTheme.LabelLarge
        muted: true
    }
    RowLayout {
        width: parent.width
        spacing: TilloraTheme.spacingM
        Rectangle {
            objectName: "menuImageThumb"
            Layout.alignment: Qt.AlignTop
            implicitWidth: 86
            implicitHeight: 86
            radius: 10
            color: TilloraTheme.trackFill
            clip: true
            MenuKeptPicture {
                id: picture
                anchors.fill: parent
                source: editor.state.imageUrl
                decodeWidth: 172
            }
            Text {
                objectName: "menuImageEmoji"
                anchors.centerIn: parent
                visible: picture.failed
                text: editor.state.emoji.trim()
                font.pixelSize: TilloraTheme.headlineMedium
                textFormat: Text.PlainText
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: TilloraTheme.spacingS
            AppTextField {
                objectName: "menuImageAddress"
                Layout.fillWidth: true
                text: editor.state.image
                placeholderText: L10n.t("/uploads/menu/... hoặc https://...")
                onTextChanged: editor.state.setImage(text)
            }
            Row {
                spacing: TilloraTheme.spacingS
                AppButton {
                    objectName: "menuImagePick"
                    kind: AppButton.Outlined
                    iconName: editor.state.uploading ? "hourglass" : "attach"
                    enabled: !editor.state.uploading
                    text: editor.state.uploading ? L10n.t("Đang tải") : L10n.t("Chọn ảnh")
                    onClicked: editor.state.pickImage()
                }
                AppButton {
                    objectName: "menuImageRemove"
                    kind: AppButton.Plain
                    enabled: !editor.state.uploading
                    text: L10n.t("Bỏ ảnh")
                    onClicked: editor.state.removeImage()
                }
            }
        }
    }
}
