pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SelfOrder

// The printed menu, page by page: drag anywhere (or press an arrow) to turn a page in perspective while
// its neighbour fades in beneath; "n / N" says where the guest is. The round buttons on the dishes,
// each labelled with the dish's name and price, add one each (a dish with a choice to make opens its
// detail); the floating button opens the cart.
Item {
    id: view
    objectName: "bookOrderView"
    required property SelfOrderMenuScreenState state
    readonly property SelfOrderBookState book: state.book

    Binding {
        target: view.book
        property: "viewWidth"
        value: view.width
    }
    Binding {
        target: view.book
        property: "viewHeight"
        value: view.height
    }

    component PagePicture: Rectangle {
        property string source
        radius: 12
        color: TilloraTheme.surface
        clip: true
        Image {
            anchors.fill: parent
            anchors.margins: 2
            source: parent.source
            fillMode: Image.PreserveAspectFit
            asynchronous: true
        }
    }

    Item {
        id: box
        objectName: "bookPageBox"
        width: view.book.pageWidth
        height: view.book.pageHeight
        x: (view.width - width) / 2
        y: (view.height - height) / 2

        PagePicture {
            objectName: "bookNeighbourPage"
            anchors.fill: parent
            visible: view.book.neighbourIndex >= 0
            opacity: view.book.neighbourOpacity
            source: view.book.neighbourSource
        }
        PagePicture {
            objectName: "bookCurrentPage"
            anchors.fill: parent
            source: view.book.currentSource
            transform: Matrix4x4 { matrix: view.book.pageTransform }
        }
    }

    // The page turns from a pan anywhere on the view.
    DragHandler {
        id: drag
        objectName: "bookDrag"
        target: null
        yAxis.enabled: false
        property real lastX: 0
        onActiveChanged: {
            if (active) {
                lastX = 0
                view.book.startDrag(centroid.pressPosition.x)
            } else {
                view.book.endDrag()
            }
        }
        onTranslationChanged: {
            if (!active)
                return
            const dx = translation.x - lastX
            lastX = translation.x
            view.book.updateDrag(dx)
        }
    }

    // The buttons stay flat while the page turns.
    Repeater {
        model: view.book.hotspots
        delegate: T.AbstractButton {
            id: hotspot
            required property var modelData
            required property int index
            objectName: "bookHotspot_" + index
            x: box.x + modelData.x - 22
            y: box.y + modelData.y - 22
            width: 44
            height: 44
            onClicked: view.state.addItemById(modelData.itemId)
            background: Rectangle {
                radius: width / 2
                color: TilloraTheme.stateTeal
                opacity: hotspot.down ? 1 : 0.88
            }
            contentItem: Item {
                AppIcon {
                    anchors.centerIn: parent
                    name: "cart"
                    size: 20
                    color: TilloraTheme.onPrimary
                }
            }
            // The dish under the button: its name and price on a pill below it.
            Rectangle {
                objectName: "bookHotspotLabel_" + hotspot.index
                visible: hotspot.modelData.name !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.bottom
                anchors.topMargin: 4
                width: Math.min(labelText.implicitWidth + 16, 180)
                height: labelText.implicitHeight + 8
                radius: height / 2
                color: TilloraTheme.surface
                opacity: 0.94
                AppText {
                    id: labelText
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, 164)
                    elide: Text.ElideRight
                    text: hotspot.modelData.name + " · " + hotspot.modelData.priceText
                    textStyle: TilloraTheme.LabelSmall
                    font.weight: Font.Bold
                }
            }
        }
    }

    // Where the guest is in the book, with arrows that turn one page.
    Row {
        objectName: "bookPager"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 18
        spacing: TilloraTheme.spacingS
        visible: view.book.pageCount > 1
        component PagerButton: T.AbstractButton {
            id: pagerButton
            property string iconName
            implicitWidth: 48
            implicitHeight: 48
            opacity: enabled ? 1 : 0.4
            background: Rectangle {
                radius: width / 2
                color: TilloraTheme.surface
                border.width: 1
                border.color: TilloraTheme.cardBorder
            }
            contentItem: Item {
                AppIcon {
                    anchors.centerIn: parent
                    name: pagerButton.iconName
                    size: 22
                    color: TilloraTheme.text
                }
            }
        }
        PagerButton {
            objectName: "bookPageBack"
            iconName: "back"
            enabled: view.book.canTurnBack
            onClicked: view.book.turnBy(-1)
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: pageLabel.implicitWidth + 20
            height: 36
            radius: 18
            color: TilloraTheme.surface
            AppText {
                id: pageLabel
                objectName: "bookPageText"
                anchors.centerIn: parent
                text: view.book.pageText
                textStyle: TilloraTheme.TitleSmall
                font.weight: Font.Bold
            }
        }
        PagerButton {
            objectName: "bookPageForward"
            iconName: "forward"
            enabled: view.book.canTurnForward
            onClicked: view.book.turnBy(1)
        }
    }

    T.AbstractButton {
        id: cartButton
        objectName: "bookCartButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 18
        implicitHeight: 56
        implicitWidth: cartRow.implicitWidth + 2 * TilloraTheme.spacingL
        onClicked: view.state.openCartSheet()
        background: Rectangle {
            radius: height / 2
            color: TilloraTheme.stateTeal
        }
        Item {
            anchors.fill: parent
            Row {
                id: cartRow
                anchors.centerIn: parent
                spacing: TilloraTheme.spacingM
                Item {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 28
                    height: 28
                    AppIcon {
                        anchors.centerIn: parent
                        name: "cart"
                        size: 24
                        color: TilloraTheme.onPrimary
                    }
                    Rectangle {
                        objectName: "bookCartBadge"
                        visible: view.state.cartCount > 0
                        x: parent.width - width / 2
                        y: -height / 3
                        width: Math.max(20, badgeText.implicitWidth + 8)
                        height: 20
                        radius: 10
                        color: TilloraTheme.error
                        AppText {
                            id: badgeText
                            anchors.centerIn: parent
                            text: view.state.cartCount
                            textStyle: TilloraTheme.LabelSmall
                            font.weight: Font.Bold
                            color: TilloraTheme.onPrimary
                        }
                    }
                }
                AppText {
                    objectName: "bookCartText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: view.state.cartButtonText
                    textStyle: TilloraTheme.TitleSmall
                    font.weight: Font.Bold
                    color: TilloraTheme.onPrimary
                }
            }
        }
    }
}
