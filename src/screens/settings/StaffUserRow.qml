pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets

// One staff account: avatar, name over "@username", role, state and "Quyền riêng" pills, "Sửa", and
// "Xóa" for every account but the owner's.
Rectangle {
    id: row
    required property string name
    required property string username
    required property string letter
    required property string avatarUrl
    required property string roleLabel
    required property bool active
    required property bool customized
    required property bool deletable
    required property int index
    signal editRequested()
    signal deleteRequested()

    objectName: "staffUserRow_" + index
    implicitHeight: line.implicitHeight + 24
    radius: 10
    color: TilloraTheme.surface
    border.width: 1
    border.color: TilloraTheme.cardBorder

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 10
        StaffAvatar {
            radius: 20
            letter: row.letter
            source: row.avatarUrl
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: row.name
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.panelTitleSize
                font.weight: Font.Black
                color: TilloraTheme.text
                textFormat: Text.PlainText
            }
            Text {
                Layout.fillWidth: true
                text: row.username
                elide: Text.ElideRight
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.bodySmall
                color: TilloraTheme.textMuted
                textFormat: Text.PlainText
            }
        }
        StaffPill {
            objectName: "staffRolePill_" + row.index
            text: row.roleLabel
            tone: TilloraTheme.primary
        }
        StaffPill {
            objectName: "staffStatePill_" + row.index
            text: row.active ? L10n.t("Hoạt động") : L10n.t("Đã khóa")
            tone: row.active ? TilloraTheme.liveGreen : TilloraTheme.textMuted
        }
        StaffPill {
            objectName: "staffCustomPill_" + row.index
            visible: row.customized
            text: L10n.t("Quyền riêng")
            tone: TilloraTheme.statePurple
        }
        AppButton {
            objectName: "staffEdit_" + row.index
            kind: AppButton.Plain
            text: L10n.t("Sửa")
            onClicked: row.editRequested()
        }
        AppButton {
            objectName: "staffDelete_" + row.index
            visible: row.deletable
            kind: AppButton.Plain
            danger: true
            text: L10n.t("Xóa")
            onClicked: row.deleteRequested()
        }
    }
}
