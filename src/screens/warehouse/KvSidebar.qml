pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// The filter column of a list page: "Bộ lọc", a "Xóa lọc" button while a filter is set (and the page
// can clear), then the page's filter groups, scrolling.
Rectangle {
    id: sidebar
    objectName: "kvSidebar"
    property bool hasFilter: false
    // The page handles clear(); without it no clear button is offered.
    property bool clearable: false
    default property alias groups: groupColumn.data
    signal clear()

    implicitWidth: 240
    color: TilloraTheme.surface

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: TilloraTheme.cardBorder
    }

    Item {
        id: head
        width: parent.width - 1
        height: 48
        AppText {
            anchors.left: parent.left
            anchors.leftMargin: TilloraTheme.spacingL
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("Bộ lọc")
            textStyle: TilloraTheme.TitleSmall
            font.weight: Font.Bold
        }
        T.AbstractButton {
            objectName: "kvSidebarClear"
            visible: sidebar.hasFilter && sidebar.clearable
            anchors.right: parent.right
            anchors.rightMargin: TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: TilloraTheme.spacingS
            rightPadding: TilloraTheme.spacingS
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            implicitHeight: 36
            contentItem: AppText {
                text: L10n.t("Xóa lọc")
                textStyle: TilloraTheme.LabelLarge
                color: TilloraTheme.errorBright
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: sidebar.clear()
        }
    }
    Rectangle {
        id: divider
        anchors.top: head.bottom
        width: parent.width - 1
        height: 1
        color: TilloraTheme.cardBorder
    }
    Flickable {
        id: scroller
        objectName: "kvSidebarList"
        anchors.top: divider.bottom
        anchors.bottom: parent.bottom
        width: parent.width - 1
        contentHeight: groupColumn.implicitHeight + TilloraTheme.spacingS
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: groupColumn
            width: scroller.width
            topPadding: TilloraTheme.spacingXs
        }
    }
    ScrollHint { flickable: scroller }
}
