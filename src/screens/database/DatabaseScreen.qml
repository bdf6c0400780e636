pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Database

// The database module: the top bar, the three tab entries (a column at 860 px and wider, else a strip
// on top), the chosen tab's title and description, and the chosen tab's view.
Item {
    id: screen
    objectName: "databaseScreen"
    required property DatabaseScreenState state
    readonly property bool wide: width >= 860

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.pageBackground
    }

    TilloraModuleTopBar {
        id: bar
        width: parent.width
        state: screen.state.topBar
        title: screen.state.title
        iconName: "document"
    }

    Rectangle {
        id: nav
        objectName: screen.wide ? "databaseNavColumn" : "databaseNavStrip"
        anchors.top: bar.bottom
        anchors.left: parent.left
        width: screen.wide ? 230 : parent.width
        height: screen.wide ? parent.height - bar.height : 58
        color: TilloraTheme.surface

        Flickable {
            anchors.fill: parent
            anchors.margins: screen.wide ? TilloraTheme.spacingM : 6
            contentWidth: entries.width
            contentHeight: entries.height
            clip: true
            flickableDirection: screen.wide ? Flickable.VerticalFlick : Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds

            Grid {
                id: entries
                columns: screen.wide ? 1 : 3
                spacing: 8
                Repeater {
                    model: screen.state.navItems
                    delegate: Rectangle {
                        id: entry
                        required property var modelData
                        objectName: "databaseTab_" + modelData.index
                        width: screen.wide ? 230 - 2 * TilloraTheme.spacingM : 178
                        height: 46
                        radius: TilloraTheme.buttonRadius
                        color: modelData.selected ? TilloraTheme.hoverTint : "transparent"
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            x: TilloraTheme.spacingM
                            spacing: TilloraTheme.spacingS
                            AppIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: entry.modelData.icon === "storage" ? "grid"
                                      : entry.modelData.icon === "history" ? "clock" : "document"
                                color: entry.modelData.selected ? TilloraTheme.primary : TilloraTheme.textMuted
                            }
                            AppText {
                                anchors.verticalCenter: parent.verticalCenter
                                width: entry.width - 2 * TilloraTheme.spacingM - TilloraTheme.iconSize - TilloraTheme.spacingS
                                text: entry.modelData.label
                                font.weight: Font.Bold
                                elide: Text.ElideRight
                                color: entry.modelData.selected ? TilloraTheme.primary : TilloraTheme.textMuted
                            }
                        }
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                        TapHandler { onTapped: screen.state.chooseTab(entry.modelData.index) }
                    }
                }
            }
        }
        Rectangle {
            // The divider between the navigation and the content.
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: screen.wide ? 1 : parent.width
            height: screen.wide ? parent.height : 1
            color: TilloraTheme.cardBorder
        }
    }

    Item {
        id: content
        anchors.top: screen.wide ? bar.bottom : nav.bottom
        anchors.left: screen.wide ? nav.right : parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Column {
            id: header
            x: TilloraTheme.spacingL
            y: TilloraTheme.spacingL
            width: parent.width - 2 * TilloraTheme.spacingL
            spacing: TilloraTheme.spacingXs
            AppText {
                objectName: "databaseTabTitle"
                width: parent.width
                text: screen.state.tabTitle
                textStyle: TilloraTheme.TitleLarge
                font.weight: Font.Black
                elide: Text.ElideRight
            }
            AppText {
                width: parent.width
                text: screen.state.tabDescription
                muted: true
                wrapMode: Text.Wrap
            }
        }
        Rectangle {
            id: headerDivider
            anchors.top: header.bottom
            anchors.topMargin: TilloraTheme.spacingM
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }

        Loader {
            id: tabView
            objectName: "databaseTabLoader"
            anchors.top: headerDivider.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom

            property int shownIndex: -1
            property QtObject shownState: null

            // Each tab's view is made with its state, so it never sees the state of the tab left;
            // a change of language alone keeps the view.
            function show() {
                const index = screen.state.tabIndex
                const tabState = index === 0 ? screen.state.databaseTab : index === 2 ? screen.state.documents
                                                                                   : screen.state.activityTab
                if (index === shownIndex && tabState === shownState && status !== Loader.Null)
                    return
                shownIndex = index
                shownState = tabState
                if (index === 0)
                    setSource(Qt.resolvedUrl("DatabaseTab.qml"), { "state": screen.state.databaseTab })
                else if (index === 2)
                    setSource(Qt.resolvedUrl("DocumentsBody.qml"), { "state": screen.state.documents })
                else if (screen.state.activityTab)
                    setSource("qrc:/Tillora/Screens/ActivityLog/AuditLogTab.qml", { "state": screen.state.activityTab })
                else
                    setSource(Qt.resolvedUrl("ActivityTabPlaceholder.qml"))
            }
            Component.onCompleted: show()
            Connections {
                target: screen.state
                function onTabChanged() { tabView.show() }
            }
        }
    }
}
