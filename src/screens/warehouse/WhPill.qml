pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// One warehouse of the warehouse bar: its name in bold, filled in the accent colour when chosen.
T.AbstractButton {
    id: pill
    property string name
    property bool selected: false

    implicitHeight: 34
    implicitWidth: implicitContentWidth + 2 * TilloraTheme.spacingL
    background: Rectangle {
        radius: height / 2
        color: pill.selected ? WarehouseLook.accent : WarehouseLook.pillIdle
    }
    contentItem: AppText {
        text: pill.name
        font.weight: Font.Bold
        color: pill.selected ? TilloraTheme.onPrimary : TilloraTheme.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
