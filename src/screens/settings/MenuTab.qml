pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings

// The "menu" section: until the menu has loaded a spinner or the failure with "Thử lại"; then the
// sub-navigation and, for the items, the toolbar (search, category filter, categories, stations,
// new item) above the list of items. A failed reload keeps the list and shows nothing.
Item {
    id: panel
    objectName: "menuTab"
    required property MenuTabState state

    SettingsStateView {
        anchors.fill: parent
        loading: panel.state.loading && !panel.state.hasData
        error: panel.state.failed && !panel.state.hasData
               ? L10n.t("Không tải được thực đơn (%1)").arg(panel.state.errorText) : null
        onRetry: panel.state.reload()

        Item {
            anchors.fill: parent

            MenuSubNav {
                id: subNav
                objectName: "menuSubNav"
                width: parent.width
                state: panel.state
            }
            Rectangle {
                id: subNavDivider
                anchors.top: subNav.bottom
                width: parent.width
                height: 1
                color: TilloraTheme.cardBorder
            }

            // The picture-book and catalogue editors, from the module that registers them.
            Item {
                objectName: "menuOtherView"
                visible: panel.state.subView !== "items"
                anchors.top: subNavDivider.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                Loader {
                    id: subPanelLoader
                    objectName: "menuSubPanel"
                    anchors.fill: parent
                    Component.onCompleted: subPanelLoader.reloadSubPanel()
                    function reloadSubPanel() {
                        if (panel.state.subPanel !== null)
                            setSource(panel.state.subPanelView, {"state": panel.state.subPanel})
                        else
                            source = ""
                    }
                    Connections {
                        target: panel.state
                        function onSubPanelChanged() { subPanelLoader.reloadSubPanel() }
                    }
                }
                AppText {
                    visible: panel.state.subPanel === null
                    anchors.centerIn: parent
                    width: Math.min(460, parent.width - 2 * TilloraTheme.spacingXl)
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    muted: true
                    text: L10n.t("Phần cài đặt này sẽ được port native từ bản web hiện tại bằng cùng API backend.")
                }
            }

            Item {
                id: itemsView
                objectName: "menuItemsView"
                visible: panel.state.subView === "items"
                anchors.top: subNavDivider.bottom
                anchors.bottom: parent.bottom
                width: parent.width

                Flow {
                    id: toolbar
                    objectName: "menuToolbar"
                    x: TilloraTheme.spacingL
                    y: TilloraTheme.spacingM
                    width: parent.width - 2 * TilloraTheme.spacingL
                    spacing: TilloraTheme.spacingS

                    AppTextField {
                        id: search
                        objectName: "menuSearch"
                        width: Math.min(320, toolbar.width)
                        iconName: "search"
                        placeholderText: L10n.t("Tìm món...")
                        onTextChanged: panel.state.setSearchText(text)
                        Component.onCompleted: text = panel.state.searchText
                    }
                    MenuCategoryBox {
                        id: categoryBox
                        objectName: "menuCategoryFilter"
                        model: panel.state.categoryOptions
                        currentIndex: Math.max(0, indexOfValue(panel.state.categoryFilter))
                        onActivated: (index) => panel.state.setCategoryFilter(valueAt(index))
                    }
                    AppButton {
                        objectName: "menuOpenCategories"
                        kind: AppButton.Outlined
                        iconName: "grid"
                        text: L10n.t("Danh mục")
                        onClicked: panel.state.openCategories()
                    }
                    AppButton {
                        objectName: "menuOpenStations"
                        kind: AppButton.Outlined
                        iconName: "kitchen"
                        text: L10n.t("Trạm chế biến")
                        onClicked: panel.state.openStations()
                    }
                    AppButton {
                        objectName: "menuAddItem"
                        iconName: "add"
                        text: L10n.t("Thêm món")
                        enabled: panel.state.formAvailable
                        onClicked: panel.state.openForm("")
                    }
                }
                Rectangle {
                    id: toolbarDivider
                    y: toolbar.y + toolbar.height + TilloraTheme.spacingM
                    width: parent.width
                    height: 1
                    color: TilloraTheme.cardBorder
                }

                ListView {
                    id: list
                    objectName: "menuItemList"
                    anchors.top: toolbarDivider.bottom
                    anchors.bottom: parent.bottom
                    width: parent.width
                    visible: count > 0
                    clip: true
                    topMargin: 16
                    bottomMargin: 16
                    leftMargin: 16
                    rightMargin: 16
                    spacing: 8
                    model: panel.state.items
                    // Pulled down past the top and let go: load again.
                    onDragEnded: if (contentY < -topMargin - 64) panel.state.reload()
                    delegate: MenuItemRow {
                        width: ListView.view.width - 32
                        state: panel.state
                    }
                }
                AppText {
                    objectName: "menuEmpty"
                    visible: list.count === 0
                    anchors.centerIn: list
                    text: L10n.t("Không có món nào")
                    muted: true
                }
            }
        }
    }
}
