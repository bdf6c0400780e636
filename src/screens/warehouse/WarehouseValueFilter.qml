pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// One value filter of the stock sidebar: "Tất cả" and the values with their counts, in a list at
// most 240 high; "—" when the warehouse has no value.
KvFilterGroup {
    id: filter
    required property WarehouseScreenState state
    property string group
    property var values: []

    AppText {
        visible: filter.values.length === 0
        leftPadding: TilloraTheme.spacingL
        text: "—"
        muted: true
    }
    ListView {
        id: list
        objectName: filter.group + "Options"
        visible: filter.values.length > 0
        width: parent ? parent.width : 0
        height: Math.min(count * 36, 240)
        clip: true
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        model: filter.values
        delegate: KvRadioOption {
            required property var modelData
            required property int index
            objectName: filter.group + "Option_" + index
            width: list.width
            label: modelData.label
            count: modelData.count
            selected: modelData.selected
            onTap: filter.state.chooseFilter(filter.group, modelData.value)
        }
    }
}
