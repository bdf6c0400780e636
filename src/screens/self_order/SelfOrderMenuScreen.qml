pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SelfOrder

// The guests' menu page: the title bar with the staff logo, the table, the staff call and the
// language's flag; then either the menu (categories, favourites, the grid, the item detail over it)
// beside the cart column, or, held upright with a picture book published, the book with the cart as
// a sheet from the bottom.
Item {
    id: screen
    objectName: "selfOrderMenuScreen"
    required property SelfOrderMenuScreenState state

    readonly property var texts: state.texts
    // On the desktop the window's shape says how the device is held.
    readonly property bool upright: Window.window ? Window.window.height > Window.window.width : height > width

    Binding {
        target: screen.state
        property: "portrait"
        value: screen.upright
    }

    // The listener, the refresh and the menu load once the first frame is up.
    Timer {
        interval: 0
        running: true
        onTriggered: screen.state.start()
    }

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.pageBackground
    }

    Rectangle {
        id: titleBar
        width: parent.width
        height: 68
        color: TilloraTheme.cardColor
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: TilloraTheme.spacingM
            SelfOrderStaffLogo {
                objectName: "menuStaffLogo"
                anchors.verticalCenter: parent.verticalCenter
                state: screen.state.staffLogo
            }
            AppText {
                objectName: "menuTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: screen.texts.menuTitle
                textStyle: TilloraTheme.TitleLarge
                font.weight: Font.Bold
            }
            SelfOrderTablePill {
                anchors.verticalCenter: parent.verticalCenter
                name: screen.state.tableName
            }
        }
        Row {
            anchors.right: parent.right
            // Clear of the window's own buttons in the corner.
            anchors.rightMargin: 12 + TilloraTheme.windowButtonsWidth
            anchors.verticalCenter: parent.verticalCenter
            spacing: TilloraTheme.spacingM
            AppButton {
                objectName: "callStaffButton"
                anchors.verticalCenter: parent.verticalCenter
                kind: AppButton.Plain
                iconName: "bell"
                text: screen.texts.callStaff
                onClicked: screen.state.callStaff()
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: screen.state.flag
                font.pixelSize: TilloraTheme.headlineMedium
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
    }

    Item {
        id: body
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        AppSpinner {
            objectName: "menuLoading"
            anchors.centerIn: parent
            size: 36
            color: TilloraTheme.stateTeal
            visible: screen.state.loading
        }

        SelfOrderBookOrderView {
            anchors.fill: parent
            visible: screen.state.bookMode
            state: screen.state
        }

        Item {
            id: list
            anchors.fill: parent
            visible: !screen.state.loading && !screen.state.bookMode
            Item {
                id: menuSide
                width: Math.round((list.width - 1) * 0.7)
                height: list.height

                ListView {
                    id: chips
                    objectName: "categoryChips"
                    x: TilloraTheme.spacingL
                    y: TilloraTheme.spacingM
                    width: parent.width - 2 * TilloraTheme.spacingL
                    height: 44
                    orientation: ListView.Horizontal
                    spacing: TilloraTheme.spacingS
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: screen.state.categories
                    delegate: T.AbstractButton {
                        id: chip
                        required property var modelData
                        required property int index
                        objectName: "categoryChip_" + index
                        height: 44
                        width: chipText.implicitWidth + 2 * TilloraTheme.spacingL
                        onClicked: screen.state.selectCategory(modelData.key)
                        background: Rectangle {
                            radius: height / 2
                            color: chip.modelData.selected ? TilloraTheme.stateTeal : TilloraTheme.cardColor
                            border.width: 1
                            border.color: chip.modelData.selected ? TilloraTheme.stateTeal : TilloraTheme.cardBorder
                        }
                        AppText {
                            id: chipText
                            anchors.centerIn: parent
                            text: chip.modelData.label
                            textStyle: TilloraTheme.TitleSmall
                            font.weight: Font.DemiBold
                            color: chip.modelData.selected ? TilloraTheme.onPrimary : TilloraTheme.text
                        }
                    }
                }

                Rectangle {
                    id: errorBanner
                    objectName: "menuError"
                    anchors.top: chips.bottom
                    anchors.topMargin: visible ? TilloraTheme.spacingS : 0
                    x: TilloraTheme.spacingL
                    width: parent.width - 2 * TilloraTheme.spacingL
                    visible: screen.state.errorText !== ""
                    height: visible ? errorLabel.implicitHeight + 2 * TilloraTheme.spacingM : 0
                    radius: 8
                    color: TilloraTheme.errorContainer
                    AppText {
                        id: errorLabel
                        anchors.centerIn: parent
                        width: parent.width - 2 * TilloraTheme.spacingM
                        text: screen.state.errorText
                        color: TilloraTheme.error
                        wrapMode: Text.Wrap
                    }
                }

                Column {
                    id: favourites
                    objectName: "favoritesStrip"
                    anchors.top: errorBanner.bottom
                    anchors.topMargin: TilloraTheme.spacingM
                    x: TilloraTheme.spacingL
                    width: parent.width - 2 * TilloraTheme.spacingL
                    visible: screen.state.favoritesShown
                    height: visible ? implicitHeight : 0
                    spacing: TilloraTheme.spacingS
                    AppText {
                        text: screen.texts.favoritesHint
                        textStyle: TilloraTheme.TitleSmall
                        font.weight: Font.DemiBold
                    }
                    ListView {
                        width: parent.width
                        height: 76
                        orientation: ListView.Horizontal
                        spacing: TilloraTheme.spacingS
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: screen.state.favorites
                        delegate: SelfOrderMenuCard {
                            required property int index
                            required property string itemId
                            required name
                            required priceText
                            required imageUrl
                            required emoji
                            objectName: "favCard_" + index
                            compact: true
                            width: 240
                            height: 76
                            onClicked: screen.state.showFavorite(index)
                        }
                    }
                }

                Item {
                    id: gridArea
                    anchors.top: favourites.bottom
                    anchors.topMargin: TilloraTheme.spacingM
                    anchors.bottom: parent.bottom
                    x: TilloraTheme.spacingL
                    width: parent.width - 2 * TilloraTheme.spacingL

                    GridView {
                        id: grid
                        objectName: "menuGrid"
                        anchors.fill: parent
                        readonly property int columns: Math.max(1, Math.ceil((width + 12) / (190 + 12)))
                        cellWidth: Math.floor(width / columns)
                        cellHeight: Math.round((cellWidth - 12) / 0.78) + 12
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: screen.state.menu
                        delegate: SelfOrderMenuCard {
                            required property int index
                            required property string itemId
                            required name
                            required priceText
                            required imageUrl
                            required emoji
                            objectName: "menuCard_" + index
                            width: grid.cellWidth - 12
                            height: grid.cellHeight - 12
                            onClicked: screen.state.showMenuItem(index)
                        }
                    }
                    AppText {
                        objectName: "menuEmpty"
                        anchors.centerIn: parent
                        visible: grid.count === 0
                        text: "—"
                        font.pixelSize: TilloraTheme.displayMedium
                        muted: true
                    }

                    SelfOrderItemDetailPanel {
                        visible: screen.state.detailOpen
                        x: 16 - TilloraTheme.spacingL
                        width: Math.min(Math.max(gridArea.width * 0.72, 420), Math.min(760, gridArea.width - 24))
                        height: gridArea.height
                        state: screen.state
                    }
                }
            }

            Rectangle {
                id: divider
                x: menuSide.width
                width: 1
                height: list.height
                color: TilloraTheme.cardBorder
            }

            Rectangle {
                x: divider.x + 1
                width: list.width - x
                height: list.height
                color: TilloraTheme.cardColor
                SelfOrderCartPanel {
                    objectName: "cartColumn"
                    anchors.fill: parent
                    anchors.margins: TilloraTheme.spacingL
                    state: screen.state
                }
            }
        }
        // A dish of the book with a choice to make: its detail over the book.
        SelfOrderItemDetailPanel {
            objectName: "bookDetailPanel"
            visible: screen.state.bookMode && screen.state.detailOpen
            anchors.horizontalCenter: parent.horizontalCenter
            y: 12
            width: Math.min(parent.width - 24, 760)
            // Clear of the message bar at the bottom, so that a greeting never covers its button.
            height: parent.height - 24 - 84
            state: screen.state
        }
    }

    // The cart over the picture book: 62 % of the height, from the bottom.
    Item {
        anchors.fill: parent
        visible: screen.state.cartSheetOpen
        Item {
            anchors.fill: parent
            Rectangle {
                anchors.fill: parent
                color: TilloraTheme.scrim
                MouseArea {
                    anchors.fill: parent
                    onClicked: screen.state.closeCartSheet()
                }
            }
            Rectangle {
                objectName: "cartSheet"
                anchors.bottom: parent.bottom
                width: parent.width
                height: Math.round(parent.height * 0.62)
                radius: 20
                color: TilloraTheme.cardColor
                // Square bottom corners.
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 20
                    color: parent.color
                }
                MouseArea {
                    anchors.fill: parent
                }
                SelfOrderCartPanel {
                    anchors.fill: parent
                    anchors.margins: TilloraTheme.spacingL
                    sheet: true
                    prefix: "sheet_"
                    state: screen.state
                }
            }
        }
    }

    SelfOrderSnackBar {
        objectName: "menuMessage"
        bar: screen.state.messageBar
    }
}
