pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Dialogs
import Tillora.Screens.Settings
import Tillora.Screens.BookMenus

// The buttons of the page shown: one row each (a tap selects it), then the selected button's fields:
// what it opens, its internal label, colour, position and angle, and whether guests see it. The fields
// take the button's values when another button is selected or it moves by a tap, not while typed in.
AppCard {
    id: card
    objectName: "hotspotCard"
    required property BookMenuPanelState state
    padding: TilloraTheme.spacingM

    function loadFields() {
        labelField.text = card.state.selectedField("label")
        colorField.text = card.state.selectedField("color")
        xField.text = card.state.selectedField("x")
        yField.text = card.state.selectedField("y")
        angleField.text = card.state.selectedField("angle")
        xField.errorText = ""
        yField.errorText = ""
        angleField.errorText = ""
    }
    Connections {
        target: card.state
        function onSelectedFieldsChanged() { card.loadFields() }
    }

    Item {
        id: header
        width: parent.width
        height: TilloraTheme.iconButtonSize
        AppText {
            anchors.left: parent.left
            anchors.right: headerButtons.left
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("Chấm tương tác")
            textStyle: TilloraTheme.TitleSmall
            elide: Text.ElideRight
        }
        Row {
            id: headerButtons
            anchors.right: parent.right
            AppIconButton {
                objectName: "hotspotAdd"
                iconName: "add"
                toolTip: L10n.t("Thêm nút")
                enabled: card.state.canAddHotspot && !card.state.busy
                onClicked: card.state.addHotspot()
            }
            AppIconButton {
                objectName: "hotspotDelete"
                iconName: "close"
                iconColor: TilloraTheme.error
                toolTip: L10n.t("Xóa")
                enabled: card.state.hasSelection && !card.state.busy
                onClicked: card.state.deleteHotspot()
            }
        }
    }

    Flickable {
        id: scroller
        anchors.top: header.bottom
        anchors.topMargin: TilloraTheme.spacingS
        anchors.bottom: parent.bottom
        width: parent.width
        contentWidth: width
        contentHeight: body.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: body
            width: scroller.width
            spacing: TilloraTheme.spacingS

            Repeater {
                objectName: "hotspotRows"
                model: card.state.hotspots
                delegate: AppButton {
                    id: row
                    required property string hotspotId
                    required property string rowText
                    required property bool selected
                    objectName: "hotspotRow_" + hotspotId
                    width: body.width
                    kind: AppButton.Outlined
                    text: row.rowText
                    contentItem: AppText {
                        text: row.rowText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        verticalAlignment: Text.AlignVCenter
                        color: row.selected ? TilloraTheme.primary : TilloraTheme.text
                    }
                    background: Rectangle {
                        radius: TilloraTheme.buttonRadius
                        color: row.selected ? TilloraTheme.primaryContainer : TilloraTheme.surface
                        border.width: 1
                        border.color: row.selected ? TilloraTheme.primary : TilloraTheme.outlinedButtonBorder
                    }
                    onClicked: card.state.selectHotspot(row.hotspotId)
                }
            }
            AppText {
                objectName: "hotspotNone"
                visible: card.state.hotspots.count === 0
                width: body.width
                text: L10n.t("Trang này chưa có nút. Bấm \"Thêm nút\" hoặc bấm lên ảnh để tạo nhanh.")
                muted: true
                wrapMode: Text.Wrap
            }
            Rectangle {
                width: body.width
                height: 1
                color: TilloraTheme.cardBorder
            }
            AppText {
                visible: !card.state.hasSelection
                width: body.width
                text: L10n.t("Chọn một nút để chỉnh món, vị trí và màu.")
                muted: true
                wrapMode: Text.Wrap
            }
            Column {
                objectName: "hotspotEditor"
                visible: card.state.hasSelection
                width: body.width
                spacing: TilloraTheme.spacingS
                enabled: !card.state.busy

                AppText {
                    text: L10n.t("Món được mở khi bấm")
                    textStyle: TilloraTheme.LabelLarge
                    muted: true
                }
                SearchPickField {
                    objectName: "hotspotLink"
                    width: parent.width
                    state: card.state.linkField
                }
                AppTextField {
                    id: labelField
                    objectName: "hotspotLabel"
                    width: parent.width
                    label: L10n.t("Nhãn nội bộ")
                    onTextChanged: if (labelField.input.activeFocus) card.state.setHotspotLabel(labelField.text)
                }
                AppTextField {
                    id: colorField
                    objectName: "hotspotColor"
                    width: parent.width
                    label: L10n.t("Màu nút")
                    onTextChanged: if (colorField.input.activeFocus) card.state.setHotspotColor(colorField.text)
                }
                Row {
                    width: parent.width
                    spacing: TilloraTheme.spacingS
                    readonly property real fieldWidth: (width - 2 * spacing) / 3
                    AppTextField {
                        id: xField
                        objectName: "hotspotX"
                        width: parent.fieldWidth
                        label: "X %"
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        onTextChanged: if (xField.input.activeFocus) xField.errorText = card.state.setHotspotNumber("x", xField.text)
                    }
                    AppTextField {
                        id: yField
                        objectName: "hotspotY"
                        width: parent.fieldWidth
                        label: "Y %"
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        onTextChanged: if (yField.input.activeFocus) yField.errorText = card.state.setHotspotNumber("y", yField.text)
                    }
                    AppTextField {
                        id: angleField
                        objectName: "hotspotAngle"
                        width: parent.fieldWidth
                        label: L10n.t("Góc")
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        onTextChanged: if (angleField.input.activeFocus) angleField.errorText = card.state.setHotspotNumber("angle", angleField.text)
                    }
                }
                StaffSwitch {
                    objectName: "hotspotShown"
                    width: parent.width
                    text: L10n.t("Hiện nút trên tablet/iPad")
                    checked: card.state.selectedShown
                    onClicked: {
                        const on = checked
                        checked = Qt.binding(() => card.state.selectedShown)
                        card.state.setHotspotShown(on)
                    }
                }
            }
        }
    }
    Component.onCompleted: card.loadFields()
}
