pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SelfOrder

// One line of the guest's cart: name, options, amount and note at the left, the quantity at the
// right, then its combo components with their notes.
Item {
    id: row
    required property int index
    required property string name
    required property string modsText
    required property string amountText
    required property string note
    required property int qty
    required property var components
    property string prefix

    signal quantityPicked(int qty)
    signal noteTapped()
    signal childNoteTapped(int child)

    implicitHeight: column.implicitHeight + 2 * TilloraTheme.spacingS

    Column {
        id: column
        y: TilloraTheme.spacingS
        width: parent.width
        spacing: TilloraTheme.spacingXs

        Item {
            width: parent.width
            height: Math.max(left.implicitHeight, 44)
            Column {
                id: left
                width: parent.width - stepper.width - TilloraTheme.spacingS
                spacing: 2
                AppText {
                    width: parent.width
                    text: row.name
                    textStyle: TilloraTheme.TitleSmall
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                }
                AppText {
                    width: parent.width
                    visible: row.modsText !== ""
                    text: row.modsText
                    textStyle: TilloraTheme.BodySmall
                    muted: true
                    wrapMode: Text.Wrap
                }
                AppText {
                    text: row.amountText
                    textStyle: TilloraTheme.BodyMedium
                    font.weight: Font.DemiBold
                    color: TilloraTheme.stateTeal
                }
                Item {
                    objectName: row.prefix + "cartNote_" + row.index
                    width: parent.width
                    height: Math.max(noteRow.implicitHeight, 28)
                    Row {
                        id: noteRow
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: TilloraTheme.spacingXs
                        AppIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "edit"
                            size: 14
                            color: TilloraTheme.textMuted
                        }
                        AppText {
                            objectName: row.prefix + "cartNoteText_" + row.index
                            width: left.width - 20
                            text: row.note !== "" ? row.note : L10n.t("Thêm ghi chú")
                            textStyle: TilloraTheme.BodySmall
                            font.italic: row.note === ""
                            muted: row.note === ""
                            elide: Text.ElideRight
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: row.noteTapped()
                    }
                }
            }
            Row {
                id: stepper
                anchors.right: parent.right
                anchors.top: parent.top
                spacing: TilloraTheme.spacingXs
                SelfOrderQtyButton {
                    objectName: row.prefix + "cartMinus_" + row.index
                    iconName: "minus"
                    onClicked: row.quantityPicked(row.qty - 1)
                }
                AppText {
                    objectName: row.prefix + "cartQty_" + row.index
                    anchors.verticalCenter: parent.verticalCenter
                    width: 28
                    horizontalAlignment: Text.AlignHCenter
                    text: row.qty
                    textStyle: TilloraTheme.TitleSmall
                    font.weight: Font.Bold
                }
                SelfOrderQtyButton {
                    objectName: row.prefix + "cartPlus_" + row.index
                    iconName: "add"
                    onClicked: row.quantityPicked(row.qty + 1)
                }
            }
        }

        Repeater {
            model: row.components
            delegate: Item {
                id: child
                required property var modelData
                required property int index
                x: TilloraTheme.spacingL
                width: column.width - x
                height: childColumn.implicitHeight
                Column {
                    id: childColumn
                    width: parent.width
                    AppText {
                        width: parent.width
                        text: "↳ " + child.modelData.text
                        textStyle: TilloraTheme.BodyMedium
                    }
                    AppText {
                        objectName: row.prefix + "comboNote_" + row.index + "_" + child.index
                        width: parent.width
                        height: Math.max(implicitHeight, 28)
                        verticalAlignment: Text.AlignVCenter
                        text: child.modelData.note !== "" ? child.modelData.note : L10n.t("Thêm ghi chú")
                        textStyle: TilloraTheme.BodySmall
                        font.italic: child.modelData.note === ""
                        muted: child.modelData.note === ""
                        MouseArea {
                            anchors.fill: parent
                            onClicked: row.childNoteTapped(child.index)
                        }
                    }
                }
            }
        }
    }
}
