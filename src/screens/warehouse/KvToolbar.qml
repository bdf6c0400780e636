pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// The band above a list: the filter toggle, the search box (every change reported whole) and the
// page's own actions.
Rectangle {
    id: toolbar
    objectName: "kvToolbar"
    property string hint
    property bool showFilterToggle: true
    property bool filtersVisible: true
    property alias searchText: box.text
    default property alias actions: actionRow.data
    signal searchChanged(string text)

    function focusSearch() { box.forceActiveFocus() }
    signal toggleFilters()

    implicitHeight: 56
    color: TilloraTheme.surface

    Row {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: TilloraTheme.spacingM
        anchors.rightMargin: TilloraTheme.spacingM
        spacing: TilloraTheme.spacingS

        AppIconButton {
            id: filterToggle
            objectName: "kvFilterToggle"
            fingerReach: true
            anchors.verticalCenter: parent.verticalCenter
            visible: toolbar.showFilterToggle
            toolTip: toolbar.filtersVisible ? L10n.t("Ẩn bộ lọc") : L10n.t("Hiện bộ lọc")
            onClicked: toolbar.toggleFilters()
            KvGlyph {
                anchors.centerIn: parent
                name: "filter"
                filled: toolbar.filtersVisible
                color: toolbar.filtersVisible ? TilloraTheme.primary : TilloraTheme.textMuted
            }
        }

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: layout.width - (filterToggle.visible ? filterToggle.width + layout.spacing : 0)
                   - (actionRow.width > 0 ? actionRow.width + layout.spacing : 0)
            height: 40
            radius: TilloraTheme.fieldRadius
            color: TilloraTheme.fieldFill
            AppIcon {
                id: searchIcon
                anchors.left: parent.left
                anchors.leftMargin: TilloraTheme.spacingM
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 18
                color: TilloraTheme.textMuted
            }
            T.TextField {
                id: box
                objectName: "kvToolbarSearch"
                anchors.left: searchIcon.right
                anchors.leftMargin: TilloraTheme.spacingS
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingM
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                verticalAlignment: TextInput.AlignVCenter
                font: TilloraTheme.font(TilloraTheme.BodyMedium)
                color: TilloraTheme.text
                selectByMouse: true
                onTextEdited: toolbar.searchChanged(box.text)
                AppText {
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    visible: box.text === "" && box.preeditText === ""
                    text: toolbar.hint
                    color: TilloraTheme.textFaint
                    elide: Text.ElideRight
                }
            }
        }

        Row {
            id: actionRow
            anchors.verticalCenter: parent.verticalCenter
            spacing: TilloraTheme.spacingS
        }
    }
}
