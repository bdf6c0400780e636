pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings

// One warehouse of the list: its kind's icon, the name, the kind and code, the channel badges and the
// "Bật" / "Tắt" pill; the selected one framed in the accent colour.
Rectangle {
    id: tile
    required property int index
    required property string warehouseId
    required property string name
    required property bool kitchen
    required property string subtitle
    required property var badges
    required property bool active
    required property bool selected
    signal tapped()

    objectName: "warehouseTile_" + tile.warehouseId
    implicitHeight: body.implicitHeight + 2 * TilloraTheme.spacingM
    radius: TilloraTheme.cardRadius
    color: tile.selected ? TilloraTheme.primaryContainer : TilloraTheme.cardColor
    border.width: tile.selected ? 2 : 1
    border.color: tile.selected ? TilloraTheme.primary : TilloraTheme.cardBorder

    Row {
        id: body
        x: TilloraTheme.spacingM
        y: TilloraTheme.spacingM
        width: tile.width - 2 * TilloraTheme.spacingM
        spacing: TilloraTheme.spacingM
        AppIcon {
            name: tile.kitchen ? "kitchen" : "store"
            size: TilloraTheme.iconSize
            color: tile.selected ? TilloraTheme.primary : TilloraTheme.textMuted
        }
        Column {
            width: body.width - TilloraTheme.iconSize - pill.width - 2 * body.spacing
            spacing: TilloraTheme.spacingXs
            AppText {
                width: parent.width
                text: tile.name
                textStyle: tile.selected ? TilloraTheme.TitleSmall : TilloraTheme.BodyLarge
                elide: Text.ElideRight
            }
            AppText {
                width: parent.width
                text: tile.subtitle
                muted: true
                textStyle: TilloraTheme.BodySmall
                elide: Text.ElideRight
            }
            Flow {
                width: parent.width
                spacing: TilloraTheme.spacingXs
                AppText {
                    objectName: "warehouseNoChannel"
                    visible: tile.badges.length === 0
                    text: L10n.t("Chưa nối kênh bán hàng")
                    muted: true
                    textStyle: TilloraTheme.LabelSmall
                }
                Repeater {
                    model: tile.badges
                    delegate: StaffPill {
                        required property string modelData
                        text: modelData
                        tone: TilloraTheme.stateAmber
                    }
                }
            }
        }
        StaffPill {
            id: pill
            objectName: "warehouseActive_" + tile.warehouseId
            text: tile.active ? L10n.t("Bật") : L10n.t("Tắt")
            tone: tile.active ? TilloraTheme.success : TilloraTheme.textMuted
        }
    }
    TapHandler {
        onTapped: tile.tapped()
    }
}
