pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings

// One branch: the store icon, name and code, the address, the three module pills, open or closed, and
// "Sửa".
Rectangle {
    id: row
    required property int index
    required property string title
    required property string address
    required property bool fnb
    required property bool retail
    required property bool kds
    required property bool open
    signal editRequested()

    objectName: "branchRow_" + index
    implicitHeight: layout.implicitHeight + 2 * TilloraTheme.spacingM
    radius: 10
    color: TilloraTheme.surface
    border.width: 1
    border.color: TilloraTheme.cardBorder

    RowLayout {
        id: layout
        x: TilloraTheme.spacingL
        y: TilloraTheme.spacingM
        width: row.width - 2 * TilloraTheme.spacingL
        spacing: TilloraTheme.spacingM

        AppIcon {
            Layout.alignment: Qt.AlignVCenter
            name: "store"
            color: TilloraTheme.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                objectName: "branchTitle"
                Layout.fillWidth: true
                text: row.title
                elide: Text.ElideRight
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.bodyLarge
                font.weight: Font.Bold
                color: TilloraTheme.text
                textFormat: Text.PlainText
            }
            Text {
                objectName: "branchAddress"
                Layout.fillWidth: true
                visible: row.address !== ""
                text: row.address
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.bodySmall
                color: TilloraTheme.textMuted
                textFormat: Text.PlainText
            }
            Flow {
                Layout.fillWidth: true
                spacing: 6
                BranchModulePill { objectName: "branchPillFnb"; text: "F&B"; on: row.fnb }
                BranchModulePill { objectName: "branchPillRetail"; text: "Retail"; on: row.retail }
                BranchModulePill { objectName: "branchPillKds"; text: "KDS"; on: row.kds }
            }
        }
        StaffPill {
            objectName: "branchOpenPill"
            Layout.alignment: Qt.AlignVCenter
            text: row.open ? L10n.t("Đang mở") : L10n.t("Đã đóng")
            tone: row.open ? TilloraTheme.liveGreen : TilloraTheme.textMuted
        }
        AppButton {
            objectName: "branchEdit"
            Layout.alignment: Qt.AlignVCenter
            kind: AppButton.Plain
            text: L10n.t("Sửa")
            onClicked: row.editRequested()
        }
    }
}
