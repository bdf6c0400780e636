pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Online

// Choosing a store SKU for a listing: the search field has the focus and narrows the lines as staff
// type; a tap on a line chooses its SKU, a tap outside or Escape chooses nothing. A failed read shows
// its error with a retry in place of the lines.
DialogFrame {
    id: dialog
    objectName: "onlineSkuPicker"
    required property OnlineSkuPickerDialogState state

    readonly property real maxListHeight: Math.max(TilloraTheme.buttonMinHeight * 2,
        height * 0.8 - 2 * TilloraTheme.spacingXl - searchField.height - 2 * TilloraTheme.spacingM - 1)

    preferredWidth: 480
    dismissOnScrim: true
    onDismissed: state.cancel()

    AppTextField {
        id: searchField
        objectName: "onlineSkuPickerSearch"
        width: parent.width
        iconName: "search"
        placeholderText: L10n.t("Tìm sản phẩm trong kho")
        onTextChanged: dialog.state.query = text
        Component.onCompleted: forceInputFocus()
    }

    Rectangle {
        width: parent.width
        height: 1
        color: TilloraTheme.cardBorder
    }

    Item {
        width: parent.width
        height: 80
        visible: dialog.state.bodyView === "loading"
        AppSpinner {
            anchors.centerIn: parent
            size: 30
        }
    }
    InlineMessage {
        objectName: "onlineSkuPickerError"
        width: parent.width
        visible: dialog.state.bodyView === "error"
        text: dialog.state.errorText
        error: true
        retryable: true
        onRetry: dialog.state.retry()
    }
    AppText {
        objectName: "onlineSkuPickerNone"
        width: parent.width
        visible: dialog.state.bodyView === "empty"
        topPadding: TilloraTheme.spacingL
        bottomPadding: TilloraTheme.spacingL
        horizontalAlignment: Text.AlignHCenter
        text: L10n.t("Không tìm thấy mặt hàng")
        muted: true
    }

    Item {
        width: parent.width
        height: list.height
        visible: dialog.state.bodyView === "list"

        ListView {
            id: list
            objectName: "onlineSkuPickerList"
            width: parent.width
            height: Math.min(contentHeight, dialog.maxListHeight)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: dialog.state.results

            delegate: Rectangle {
                id: line
                required property int index
                required property string name
                required property string subtitle
                required property string priceText
                required property string image

                objectName: "onlineSkuPick_" + index
                width: ListView.view.width
                height: 56
                radius: TilloraTheme.buttonRadius
                color: tap.pressed ? TilloraTheme.pressedTint : tap.containsMouse ? TilloraTheme.hoverTint : "transparent"

                OnlineLinksThumb {
                    id: thumb
                    x: TilloraTheme.spacingS
                    anchors.verticalCenter: parent.verticalCenter
                    side: 40
                    source: line.image
                }
                Column {
                    anchors.left: thumb.right
                    anchors.leftMargin: TilloraTheme.spacingM
                    anchors.right: price.left
                    anchors.rightMargin: TilloraTheme.spacingM
                    anchors.verticalCenter: parent.verticalCenter
                    AppText {
                        width: parent.width
                        text: line.name
                        elide: Text.ElideRight
                    }
                    AppText {
                        width: parent.width
                        text: line.subtitle
                        muted: true
                        font.pixelSize: TilloraTheme.captionTextSize
                        elide: Text.ElideRight
                    }
                }
                AppText {
                    id: price
                    anchors.right: parent.right
                    anchors.rightMargin: TilloraTheme.spacingS
                    anchors.verticalCenter: parent.verticalCenter
                    text: line.priceText
                    font.weight: Font.DemiBold
                }
                MouseArea {
                    id: tap
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: dialog.state.choose(line.index)
                }
            }
        }
        ScrollHint {
            flickable: list
            visible: scrolls
        }
    }
}
