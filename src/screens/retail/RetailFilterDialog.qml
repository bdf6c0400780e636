pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Retail

// "Lọc & sắp xếp": in stock only, the category, the sort order. Changes stay in the sheet until
// "Áp dụng"; "Hủy" leaves the filters as they were.
DialogFrame {
    id: dialog
    objectName: "retailFilterDialog"
    required property RetailFilterDialogState state

    title: L10n.t("Lọc & sắp xếp")
    preferredWidth: 340
    dismissOnScrim: true
    onDismissed: state.cancel()

    Flickable {
        width: parent.width
        height: Math.min(content.implicitHeight, 460)
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            width: parent.width
            spacing: TilloraTheme.spacingS

            FilterSwitch {
                objectName: "inStockSwitch"
                width: parent.width
                text: L10n.t("Chỉ hiện còn hàng")
                checked: dialog.state.inStockOnly
                onToggled: dialog.state.inStockOnly = checked
            }

            AppText {
                visible: dialog.state.hasCategories
                text: L10n.t("Nhóm hàng")
                textStyle: TilloraTheme.LabelLarge
                muted: true
            }
            CategoryBox {
                objectName: "categoryBox"
                visible: dialog.state.hasCategories
                width: parent.width
                model: dialog.state.categoryLabels
                currentIndex: dialog.state.categoryIndex
                onActivated: (row) => dialog.state.categoryIndex = row
            }

            AppText {
                text: L10n.t("Sắp xếp theo")
                textStyle: TilloraTheme.LabelLarge
                muted: true
            }
            Repeater {
                model: dialog.state.sortLabels
                delegate: Rectangle {
                    id: option
                    required property int index
                    required property string modelData
                    readonly property bool chosen: dialog.state.sortIndex === index
                    objectName: "sortOption_" + index
                    width: content.width
                    height: 40
                    radius: TilloraTheme.fieldRadius
                    color: choose.pressed ? TilloraTheme.pressedTint : "transparent"
                    Rectangle {
                        id: radio
                        x: TilloraTheme.spacingS
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        radius: 10
                        color: "transparent"
                        border.width: 2
                        border.color: option.chosen ? TilloraTheme.primary : TilloraTheme.fieldBorder
                        Rectangle {
                            anchors.centerIn: parent
                            visible: option.chosen
                            width: 10
                            height: 10
                            radius: 5
                            color: TilloraTheme.primary
                        }
                    }
                    AppText {
                        anchors.left: radio.right
                        anchors.leftMargin: TilloraTheme.spacingM
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: option.modelData
                        elide: Text.ElideRight
                    }
                    MouseArea {
                        id: choose
                        anchors.fill: parent
                        onClicked: dialog.state.sortIndex = option.index
                    }
                }
            }
        }
    }

    actions: [
        AppButton {
            objectName: "cancelButton"
            kind: AppButton.Plain
            text: L10n.t("Hủy")
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "applyButton"
            text: L10n.t("Áp dụng")
            onClicked: dialog.state.confirm()
        }
    ]
}
