pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings

// The production stations: each with its code, a rename button and an on/off switch; a field and
// "Thêm" below add one. "Đóng" tells the panel whether anything changed; a click beside it, nothing.
DialogFrame {
    id: dialog
    objectName: "menuStationsDialog"
    required property MenuStationsDialogState state

    title: L10n.t("Trạm chế biến")
    preferredWidth: 520 + 2 * TilloraTheme.spacingXl
    dismissOnScrim: true
    onDismissed: state.cancel()

    Column {
        width: parent.width
        spacing: TilloraTheme.spacingM

        ListView {
            id: stationList
            objectName: "menuStationList"
            width: parent.width
            height: Math.max(0, Math.min(contentHeight, 430 - addRow.height - TilloraTheme.spacingM))
            clip: true
            model: dialog.state.stations
            delegate: Item {
                id: entry
                required property var modelData
                required property int index
                objectName: "menuStation_" + modelData.id
                width: ListView.view.width
                height: 56
                AppIcon {
                    x: TilloraTheme.spacingS
                    anchors.verticalCenter: parent.verticalCenter
                    name: "kitchen"
                    color: entry.modelData.active ? TilloraTheme.primary : TilloraTheme.textFaint
                }
                Column {
                    x: 40 + TilloraTheme.spacingS
                    width: tools.x - x - TilloraTheme.spacingS
                    anchors.verticalCenter: parent.verticalCenter
                    AppText {
                        width: parent.width
                        text: entry.modelData.name
                        elide: Text.ElideRight
                    }
                    AppText {
                        width: parent.width
                        text: entry.modelData.code
                        muted: true
                        textStyle: TilloraTheme.BodySmall
                        font.family: TilloraTheme.monoFontFamily
                        elide: Text.ElideRight
                    }
                }
                Row {
                    id: tools
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    AppIconButton {
                        objectName: "menuStationRename"
                        iconName: "edit"
                        toolTip: L10n.t("Đổi tên")
                        onClicked: dialog.state.rename(entry.modelData.id)
                    }
                    MenuMiniSwitch {
                        objectName: "menuStationActive"
                        anchors.verticalCenter: parent.verticalCenter
                        value: entry.modelData.active
                        onToggled: dialog.state.toggle(entry.modelData.id)
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: TilloraTheme.cardBorder
                    visible: entry.index < stationList.count - 1
                }
            }
        }
        Row {
            id: addRow
            width: parent.width
            spacing: TilloraTheme.spacingS
            AppTextField {
                id: nameField
                objectName: "menuStationNewName"
                width: parent.width - addButton.width - parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                placeholderText: L10n.t("Tên trạm mới")
                onTextChanged: dialog.state.editNewName(text)
                onAccepted: dialog.state.add()
                Connections {
                    target: dialog.state
                    function onNewNameChanged() {
                        if (nameField.text !== dialog.state.newName)
                            nameField.text = dialog.state.newName
                    }
                }
            }
            AppButton {
                id: addButton
                objectName: "menuStationAdd"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "add"
                text: L10n.t("Thêm")
                enabled: !dialog.state.adding
                onClicked: dialog.state.add()
            }
        }
    }

    actions: [
        AppButton {
            objectName: "menuStationsClose"
            kind: AppButton.Plain
            text: L10n.t("Đóng")
            onClicked: dialog.state.close()
        }
    ]
}
