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

    // A finger's target around the drawn pill.
    implicitHeight: TilloraTheme.touchTarget
    implicitWidth: Math.max(TilloraTheme.touchTarget, implicitContentWidth + 2 * TilloraTheme.spacingL)
    background: Rectangle {
        y: (pill.height - height) / 2
        height: 34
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
