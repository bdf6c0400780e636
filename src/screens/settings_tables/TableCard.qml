pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings

// A table in the list: "Bàn <code>", its seats, and "Sửa" / "Xóa". The code and the seats are written
// as the tills print them.
Rectangle {
    id: card
    objectName: "tableCard_" + table.code
    required property var table
    signal editRequested()
    signal deleteRequested()

    width: 150
    height: column.implicitHeight + 2 * TilloraTheme.spacingM
    radius: 10
    color: TilloraTheme.surface
    border.width: 1
    border.color: TilloraTheme.cardBorder

    Column {
        id: column
        x: TilloraTheme.spacingM
        y: TilloraTheme.spacingM
        width: card.width - 2 * TilloraTheme.spacingM
        spacing: 4
        Row {
            width: parent.width
            spacing: 6
            SettingsIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "table"
                size: 18
                color: TilloraTheme.primary
            }
            AppText {
                width: parent.width - 24
                anchors.verticalCenter: parent.verticalCenter
                text: "Bàn " + card.table.code
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
        }
        AppText {
            text: card.table.storedSeatsText
            textStyle: TilloraTheme.BodySmall
            muted: true
        }
        Row {
            spacing: 0
            AppButton {
                objectName: "tableEdit_" + card.table.code
                kind: AppButton.Plain
                text: L10n.t("Sửa")
                onClicked: card.editRequested()
            }
            AppButton {
                objectName: "tableDelete_" + card.table.code
                kind: AppButton.Plain
                danger: true
                text: L10n.t("Xóa")
                onClicked: card.deleteRequested()
            }
        }
    }
}
