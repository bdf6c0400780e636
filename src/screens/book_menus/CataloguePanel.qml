pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Settings
import Tillora.Screens.BookMenus

// The retail catalogue's settings: the tab "Quyển catalogue" (the catalogue books' editor, made anew
// each time the tab is shown) and the tab "Màn khách & thiết bị" (the customer screen's greeting and
// the catalogue devices with their names).
Item {
    id: panel
    objectName: "cataloguePanel"
    required property CataloguePanelState state

    SettingsStateView {
        anchors.fill: parent
        loading: panel.state.loading
        error: panel.state.failed ? L10n.t("Không tải được cấu hình (%1)").arg(panel.state.errorText) : null
        onRetry: panel.state.reload()

        SegmentedTabs {
            id: tabs
            objectName: "catalogueTabs"
            x: TilloraTheme.spacingL
            y: TilloraTheme.spacingS
            labels: [L10n.t("Quyển catalogue"), L10n.t("Màn khách & thiết bị")]
            selectedIndex: panel.state.currentTab
            onIndexTapped: (index) => panel.state.selectTab(index)
        }
        Rectangle {
            id: tabsDivider
            y: tabs.y + tabs.height + TilloraTheme.spacingS
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }

        Loader {
            id: bookLoader
            objectName: "catalogueBookTab"
            anchors.top: tabsDivider.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            visible: panel.state.currentTab === 0
            Component.onCompleted: bookLoader.showBook()
            function showBook() {
                if (panel.state.bookPanel !== null)
                    setSource(Qt.resolvedUrl("BookMenuPanel.qml"), {"state": panel.state.bookPanel})
                else
                    source = ""
            }
            Connections {
                target: panel.state
                function onBookPanelChanged() { bookLoader.showBook() }
            }
        }

        Flickable {
            id: screenTab
            objectName: "catalogueScreenTab"
            visible: panel.state.currentTab === 1
            anchors.top: tabsDivider.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            contentWidth: width
            contentHeight: cards.height + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: cards
                x: 16
                y: 16
                width: screenTab.width - 32
                spacing: 14

                Panel {
                    objectName: "catalogueScreenCard"
                    width: parent.width
                    title: L10n.t("Màn hình khách")

                    AppText {
                        text: L10n.t("Khách bấm Thanh toán thì tab bên POS chuyển ĐỎ. Màn khách KHÔNG tự tạo đơn và không thu tiền — nhân viên vẫn xác nhận và thu như bình thường.")
                        muted: true
                        wrapMode: Text.Wrap
                    }
                    AppTextField {
                        id: greetingField
                        objectName: "catalogueGreeting"
                        label: L10n.t("Lời chào trên màn khách")
                        onTextChanged: panel.state.editGreeting(text)
                        Component.onCompleted: text = panel.state.greeting
                        Connections {
                            target: panel.state
                            function onGreetingLoaded() { greetingField.text = panel.state.greeting }
                        }
                    }
                    CatalogueHint {
                        iconName: "grid"
                        text: L10n.t("Hình thức thanh toán và ảnh mã QR: Cài đặt → Liên kết.")
                    }
                    CatalogueHint {
                        iconName: "lock"
                        text: L10n.t("Mật khẩu thoát màn khách: Cài đặt → Thiết bị khách (dùng chung với iPad khách).")
                    }
                    Item {
                        implicitHeight: saveButton.height
                        AppButton {
                            id: saveButton
                            objectName: "catalogueSave"
                            anchors.right: parent.right
                            text: L10n.t("Lưu cấu hình")
                            enabled: !panel.state.saving
                            busy: panel.state.saving
                            onClicked: panel.state.saveGreeting()
                        }
                    }
                }

                Panel {
                    objectName: "catalogueDevicesCard"
                    width: parent.width
                    title: panel.state.devicesTitle

                    AppText {
                        text: L10n.t("Mỗi máy mở màn khách sẽ tự xuất hiện ở đây. Đặt tên theo vị trí đặt máy — tên đó thay cho \"Hóa đơn 01\" trên POS để thu ngân biết khách đang đứng ở đâu.")
                        muted: true
                        wrapMode: Text.Wrap
                    }
                    AppText {
                        objectName: "catalogueNoDevice"
                        visible: panel.state.devices.length === 0
                        horizontalAlignment: Text.AlignHCenter
                        text: L10n.t("Chưa có máy nào mở màn khách")
                        muted: true
                    }
                    Repeater {
                        model: panel.state.devices
                        delegate: Item {
                            id: device
                            required property var modelData
                            required property int index
                            objectName: "catalogueDevice_" + index
                            implicitHeight: Math.max(TilloraTheme.buttonMinHeight, names.implicitHeight)
                            AppIcon {
                                id: tabletIcon
                                anchors.verticalCenter: parent.verticalCenter
                                name: "phone"
                                color: TilloraTheme.textMuted
                            }
                            Column {
                                id: names
                                anchors.left: tabletIcon.right
                                anchors.leftMargin: TilloraTheme.spacingM
                                anchors.right: renameButton.left
                                anchors.rightMargin: TilloraTheme.spacingM
                                anchors.verticalCenter: parent.verticalCenter
                                AppText {
                                    width: parent.width
                                    text: device.modelData.name
                                    font.weight: Font.Bold
                                    elide: Text.ElideRight
                                }
                                AppText {
                                    width: parent.width
                                    text: device.modelData.deviceId
                                    textStyle: TilloraTheme.BodySmall
                                    muted: true
                                    elide: Text.ElideRight
                                }
                            }
                            AppButton {
                                id: renameButton
                                objectName: "catalogueRename_" + device.index
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                kind: AppButton.Plain
                                text: L10n.t("Đổi tên")
                                onClicked: panel.state.renameDevice(device.modelData.deviceId)
                            }
                        }
                    }
                }
            }
        }
    }
}
