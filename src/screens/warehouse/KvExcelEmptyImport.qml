pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// The middle of a document form without lines: its title, the template link, the button that starts
// the form's import and a hint to add lines one by one.
Item {
    id: view
    objectName: "kvExcelEmptyImport"
    required property KvExcelEmptyImportState state
    property string title
    signal pick()

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(view.width, 440)
        spacing: TilloraTheme.spacingM

        AppText {
            width: parent.width
            text: view.title
            textStyle: TilloraTheme.TitleMedium
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            AppText {
                text: "(" + L10n.t("Tải về file mẫu") + ": "
                muted: true
            }
            AppText {
                objectName: "kvExcelTemplateLink"
                text: "Excel file"
                color: TilloraTheme.primary
                font.underline: true
                opacity: view.state.savingTemplate ? 0.5 : 1
                TapHandler {
                    cursorShape: Qt.PointingHandCursor
                    onTapped: view.state.saveTemplate()
                }
            }
            AppText {
                text: ")"
                muted: true
            }
        }
        AppButton {
            objectName: "kvExcelPick"
            anchors.horizontalCenter: parent.horizontalCenter
            iconName: "document"
            text: L10n.t("Chọn file dữ liệu")
            onClicked: view.pick()
        }
        AppText {
            width: parent.width
            text: L10n.t("Hoặc tìm hàng hóa phía trên để thêm từng dòng")
            muted: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
