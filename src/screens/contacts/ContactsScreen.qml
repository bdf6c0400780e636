pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Contacts

// The contacts module: the top bar, then the first load's spinner, its error with a retry, or the
// filters (a sidebar from 1100 px, else a sheet behind the filter button) beside the table of chosen
// columns, the selected partner's detail under its row.
Item {
    id: screen
    objectName: "contactsScreen"
    required property ContactsScreenState state
    readonly property bool wide: width >= 1100
    property bool filtersOpen: false
    property bool chooserOpen: false

    Timer {
        interval: 0
        running: true
        onTriggered: screen.state.start()
    }

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.pageBackground
    }

    TilloraModuleTopBar {
        id: bar
        width: parent.width
        state: screen.state.topBar
        title: L10n.t("Khách hàng")
        iconName: "person"
    }

    ListBody {
        id: body
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        name: "contacts"
        view: screen.state.bodyView
        errorText: screen.state.errorMessage
        onRetry: screen.state.reload()

        Item {
            anchors.fill: parent

            Flickable {
                id: sidebar
                objectName: "contactsSidebar"
                visible: screen.wide
                width: screen.wide ? 290 : 0
                height: parent.height
                clip: true
                contentHeight: sideFilters.height + 2 * TilloraTheme.spacingL
                ContactsFilters {
                    id: sideFilters
                    x: TilloraTheme.spacingL
                    y: TilloraTheme.spacingL
                    width: sidebar.width - 2 * TilloraTheme.spacingL
                    state: screen.state
                }
            }
            Rectangle {
                id: divider
                visible: screen.wide
                x: sidebar.width
                width: screen.wide ? 1 : 0
                height: parent.height
                color: TilloraTheme.cardBorder
            }

            Item {
                id: main
                x: divider.x + divider.width
                width: parent.width - x
                height: parent.height

                Flow {
                    id: toolbar
                    x: TilloraTheme.spacingL
                    y: TilloraTheme.spacingM
                    width: main.width - 2 * TilloraTheme.spacingL
                    spacing: TilloraTheme.spacingS

                    AppIconButton {
                        objectName: "filterButton"
                        visible: !screen.wide
                        iconName: "settings"
                        fingerReach: true
                        toolTip: L10n.t("Bộ lọc")
                        onClicked: screen.filtersOpen = true
                    }
                    AppText {
                        height: search.height
                        verticalAlignment: Text.AlignVCenter
                        text: L10n.t("Khách hàng")
                        textStyle: TilloraTheme.TitleMedium
                        font.weight: Font.Bold
                    }
                    AppTextField {
                        id: search
                        objectName: "contactsSearch"
                        width: Math.min(420, toolbar.width - 360)
                        iconName: "search"
                        placeholderText: L10n.t("Theo mã, tên, số điện thoại")
                        text: screen.state.query
                        onTextChanged: screen.state.setQuery(text)
                        onAccepted: screen.state.submitQuery()
                    }
                    AppButton {
                        objectName: "addPartnerButton"
                        visible: screen.state.canCreate
                        kind: AppButton.Outlined
                        iconName: "add"
                        text: L10n.t("Khách hàng")
                        onClicked: screen.state.addPartner()
                    }
                    AppIconButton {
                        objectName: "columnsButton"
                        iconName: "grid"
                        fingerReach: true
                        toolTip: L10n.t("Cột hiển thị")
                        onClicked: {
                            screen.state.openColumnChooser()
                            screen.chooserOpen = true
                        }
                    }
                    Item {
                        width: TilloraTheme.iconButtonSize
                        height: TilloraTheme.iconButtonSize
                        AppIconButton {
                            objectName: "reloadButton"
                            anchors.fill: parent
                            visible: !screen.state.loading
                            iconName: "refresh"
                            fingerReach: true
                            toolTip: L10n.t("Tải lại")
                            onClicked: screen.state.reload()
                        }
                        AppSpinner {
                            anchors.centerIn: parent
                            visible: screen.state.loading
                            size: TilloraTheme.iconSize
                        }
                    }
                }

                AppText {
                    objectName: "contactsEmpty"
                    anchors.centerIn: table
                    visible: screen.state.rows.count === 0
                    text: L10n.t("Chưa có khách hàng phù hợp")
                    muted: true
                }

                Item {
                    id: tableHeader
                    anchors.top: toolbar.bottom
                    anchors.topMargin: TilloraTheme.spacingM
                    width: main.width
                    height: 42
                    visible: table.visible
                    clip: true
                    Rectangle {
                        x: -table.contentX + table.originX
                        width: table.rowWidth
                        height: 42
                        color: TilloraTheme.primaryContainer
                        Row {
                            anchors.fill: parent
                            Repeater {
                                model: screen.state.columns
                                delegate: AppText {
                                    required property var modelData
                                    width: modelData.width
                                    height: 42
                                    leftPadding: TilloraTheme.spacingS
                                    rightPadding: TilloraTheme.spacingS
                                    verticalAlignment: Text.AlignVCenter
                                    horizontalAlignment: modelData.right ? Text.AlignRight : Text.AlignLeft
                                    text: modelData.label
                                    font.weight: Font.Bold
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                }

                ListView {
                    id: table
                    objectName: "contactsTable"
                    anchors.top: tableHeader.bottom
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    visible: screen.state.rows.count > 0
                    clip: true
                    flickableDirection: Flickable.HorizontalAndVerticalFlick
                    contentWidth: Math.max(1180, screen.state.tableWidth)
                    readonly property real rowWidth: screen.state.tableWidth
                    model: screen.state.rows
                    onDragEnded: {
                        if (verticalOvershoot < -72)
                            screen.state.reload()
                    }

                    delegate: Column {
                        id: row
                        required property string partnerId
                        required property var cells
                        required property bool selected
                        width: table.rowWidth

                        Rectangle {
                            objectName: "contactRow_" + row.partnerId
                            width: table.rowWidth
                            height: 44
                            color: row.selected ? TilloraTheme.primaryContainer : TilloraTheme.surface
                            Row {
                                anchors.fill: parent
                                Repeater {
                                    model: row.cells
                                    delegate: AppText {
                                        required property string modelData
                                        required property int index
                                        readonly property var column: screen.state.columns[index] ?? ({ width: 100, right: false })
                                        width: column.width
                                        height: 44
                                        leftPadding: TilloraTheme.spacingS
                                        rightPadding: TilloraTheme.spacingS
                                        verticalAlignment: Text.AlignVCenter
                                        horizontalAlignment: column.right ? Text.AlignRight : Text.AlignLeft
                                        color: row.selected ? TilloraTheme.stateTeal : TilloraTheme.text
                                        text: modelData
                                        maximumLineCount: 1
                                        elide: Text.ElideRight
                                    }
                                }
                            }
                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: 1
                                color: TilloraTheme.cardBorder
                            }
                            TapHandler {
                                onTapped: screen.state.tapRow(row.partnerId)
                                onDoubleTapped: screen.state.editPartner(row.partnerId)
                            }
                        }
                        // Held in the view while the table slides sideways: its tabs and "Sửa" stay in sight.
                        ContactDetail {
                            x: table.contentX - table.originX
                            width: table.width
                            visible: row.selected
                            height: visible ? implicitHeight : 0
                            state: screen.state
                        }
                    }
                }
            }
        }

        // The narrow layout's filters: a sheet from the left over the dimmed page.
        Rectangle {
            anchors.fill: parent
            visible: screen.filtersOpen && !screen.wide
            color: TilloraTheme.sheetBarrier
            MouseArea {
                anchors.fill: parent
                onClicked: screen.filtersOpen = false
            }
        }
        Rectangle {
            objectName: "filterSheet"
            visible: screen.filtersOpen && !screen.wide
            width: Math.min(320, parent.width)
            height: parent.height
            color: TilloraTheme.surface
            MouseArea { anchors.fill: parent } // taps on the sheet stay on it
            SideSheetScaffold {
                title: L10n.t("Bộ lọc")
                onCloseRequested: screen.filtersOpen = false
                ContactsFilters {
                    width: 320 - 2 * TilloraTheme.spacingL
                    state: screen.state
                }
            }
        }

        ContactsColumnChooser {
            objectName: "columnChooser"
            anchors.fill: parent
            visible: screen.chooserOpen
            state: screen.state
            onClosed: screen.chooserOpen = false
        }
    }
}
