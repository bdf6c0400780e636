pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Screens.MenuPicker

// Fills one combo: the progress line, a search, the offered products with their − / + steps, the
// number of combos and the price; "Hủy" and "Thêm vào giỏ" (or "Lưu" when editing).
DialogFrame {
    id: dialog
    objectName: "comboPickerDialog"
    required property ComboPickerDialogState state

    preferredWidth: 380 + 2 * TilloraTheme.spacingXl
    dismissOnScrim: true
    onDismissed: state.cancel()

    Row {
        spacing: TilloraTheme.spacingS
        width: parent.width
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "gift"
            color: TilloraTheme.primary
        }
        AppText {
            width: parent.width - 32
            anchors.verticalCenter: parent.verticalCenter
            text: dialog.state.title
            textStyle: TilloraTheme.TitleLarge
            wrapMode: Text.Wrap
        }
    }
    AppText {
        objectName: "comboProgress"
        width: parent.width
        text: dialog.state.progressText
        textStyle: TilloraTheme.BodyMedium
        color: dialog.state.complete ? TilloraTheme.primary : TilloraTheme.textMuted
        wrapMode: Text.Wrap
    }

    AppTextField {
        objectName: "comboSearch"
        width: parent.width
        iconName: "search"
        placeholderText: dialog.state.searchHint
        text: dialog.state.search
        onTextChanged: dialog.state.search = text
    }

    ListView {
        id: list
        objectName: "comboSkuList"
        width: parent.width
        height: Math.min(contentHeight, 300)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: dialog.state.rows
        delegate: Item {
            id: skuRow
            required property int index
            required property string name
            required property string detail
            required property string image
            required property int qty
            required property bool canAdd
            required property bool canRemove
            width: list.width
            height: Math.max(52, info.implicitHeight + TilloraTheme.spacingS * 2)

            Rectangle {
                id: thumb
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: 34
                height: 34
                radius: 6
                color: TilloraTheme.fieldFill
                clip: true
                AppIcon {
                    anchors.centerIn: parent
                    visible: picture.status !== Image.Ready
                    name: "image-off"
                    size: 16
                    color: TilloraTheme.textFaint
                }
                Image {
                    id: picture
                    anchors.fill: parent
                    source: skuRow.image
                    sourceSize.width: 68
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    visible: status === Image.Ready
                }
            }
            Column {
                id: info
                anchors.left: thumb.right
                anchors.leftMargin: TilloraTheme.spacingS
                anchors.right: steps.left
                anchors.rightMargin: TilloraTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                AppText {
                    width: parent.width
                    text: skuRow.name
                    textStyle: TilloraTheme.BodyMedium
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                AppText {
                    width: parent.width
                    text: skuRow.detail
                    textStyle: TilloraTheme.BodySmall
                    muted: true
                    elide: Text.ElideRight
                }
            }
            Row {
                id: steps
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: TilloraTheme.spacingXs
                StepButton {
                    objectName: "comboMinus_" + skuRow.index
                    iconName: "minus"
                    enabled: skuRow.canRemove
                    onClicked: dialog.state.bump(skuRow.index, -1)
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 26
                    horizontalAlignment: Text.AlignHCenter
                    text: skuRow.qty
                    textStyle: TilloraTheme.TitleSmall
                }
                StepButton {
                    objectName: "comboPlus_" + skuRow.index
                    iconName: "add"
                    enabled: skuRow.canAdd
                    onClicked: dialog.state.bump(skuRow.index, 1)
                }
            }
        }
    }

    Rectangle {
        width: parent.width
        height: 1
        color: TilloraTheme.cardBorder
    }

    Item {
        width: parent.width
        height: countSteps.height
        AppText {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: dialog.state.countLabel
            textStyle: TilloraTheme.BodyLarge
        }
        Row {
            id: countSteps
            anchors.right: parent.right
            spacing: TilloraTheme.spacingXs
            StepButton {
                objectName: "comboCountMinus"
                iconName: "minus"
                enabled: dialog.state.canDecreaseCount
                onClicked: dialog.state.decreaseCount()
            }
            AppText {
                objectName: "comboCount"
                anchors.verticalCenter: parent.verticalCenter
                width: 26
                horizontalAlignment: Text.AlignHCenter
                text: dialog.state.count
                textStyle: TilloraTheme.TitleSmall
            }
            StepButton {
                objectName: "comboCountPlus"
                iconName: "add"
                onClicked: dialog.state.increaseCount()
            }
        }
    }

    Rectangle {
        width: parent.width
        height: priceRow.implicitHeight + 2 * TilloraTheme.spacingM
        radius: TilloraTheme.fieldRadius
        color: TilloraTheme.fieldFill
        Item {
            id: priceRow
            anchors.fill: parent
            anchors.margins: TilloraTheme.spacingM
            implicitHeight: total.implicitHeight
            AppText {
                anchors.left: parent.left
                anchors.right: total.left
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.state.unitText
                textStyle: TilloraTheme.BodyMedium
                elide: Text.ElideRight
            }
            AppText {
                id: total
                objectName: "comboTotal"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.state.totalText
                textStyle: TilloraTheme.TitleMedium
                font.weight: Font.Bold
                color: TilloraTheme.primary
            }
        }
    }

    actions: [
        AppButton {
            objectName: "comboCancel"
            kind: AppButton.Plain
            text: dialog.state.cancelLabel
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "comboConfirm"
            text: dialog.state.confirmLabel
            enabled: dialog.state.canConfirm
            onClicked: dialog.state.confirm()
        }
    ]
}
