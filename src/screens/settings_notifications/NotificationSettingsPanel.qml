pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Settings
import Tillora.Screens.SettingsNotifications

// "Cấu hình thông báo": the sounds, then the routing by role and by staff member, above a bar that
// holds "Lưu thay đổi". Nothing is written before that press.
SettingsPanelScaffold {
    id: panel
    objectName: "notificationSettingsPanel"
    required property NotificationSettingsPanelState state

    title: L10n.t("Cấu hình thông báo")
    refreshAction: () => panel.state.reload()

    SettingsStateView {
        anchors.fill: parent
        loading: panel.state.loading
        error: panel.state.failed ? panel.state.errorText : null
        onRetry: panel.state.reload()

        Flickable {
            id: scroller
            objectName: "notificationSettingsList"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: saveBar.top
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: content.height + 36

            Column {
                id: content
                x: 18
                y: 18
                width: scroller.width - 36
                spacing: TilloraTheme.spacingL

                Panel {
                    width: parent.width
                    title: L10n.t("Thông báo đơn hàng & sự kiện")
                    Item {
                        implicitHeight: Math.max(TilloraTheme.buttonMinHeight, masterTexts.implicitHeight)
                        Column {
                            id: masterTexts
                            anchors.left: parent.left
                            anchors.right: masterSwitch.left
                            anchors.rightMargin: TilloraTheme.spacingM
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            AppText {
                                width: parent.width
                                text: L10n.t("Bật âm thanh thông báo")
                                textStyle: TilloraTheme.TitleSmall
                                font.weight: Font.Bold
                                wrapMode: Text.Wrap
                            }
                            AppText {
                                width: parent.width
                                text: L10n.t("Phát âm khi có order mới, gọi nhân viên, thanh toán…")
                                textStyle: TilloraTheme.BodySmall
                                muted: true
                                wrapMode: Text.Wrap
                            }
                        }
                        StaffSwitch {
                            id: masterSwitch
                            objectName: "notifyMasterSwitch"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            checkable: false
                            checked: panel.state.masterEnabled
                            onClicked: panel.state.setMasterEnabled(!panel.state.masterEnabled)
                        }
                    }
                    Rectangle {
                        height: 1
                        color: TilloraTheme.cardBorder
                    }
                    Item {
                        implicitHeight: TilloraTheme.buttonMinHeight
                        NotifyGlyph {
                            id: speaker
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            name: "volume"
                            color: TilloraTheme.textMuted
                        }
                        NotifySlider {
                            objectName: "notifyVolume"
                            anchors.left: speaker.right
                            anchors.leftMargin: TilloraTheme.spacingM
                            anchors.right: volumeText.left
                            anchors.rightMargin: TilloraTheme.spacingM
                            anchors.verticalCenter: parent.verticalCenter
                            enabled: panel.state.masterEnabled
                            value: panel.state.volume
                            onMoved: panel.state.setVolume(value)
                        }
                        AppText {
                            id: volumeText
                            objectName: "notifyVolumeText"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: 48
                            horizontalAlignment: Text.AlignRight
                            text: panel.state.volumeText
                            textStyle: TilloraTheme.TitleSmall
                            font.weight: Font.Bold
                        }
                    }
                }

                Panel {
                    width: parent.width
                    title: L10n.t("Âm riêng cho từng sự kiện")
                    Column {
                        Repeater {
                            model: panel.state.events
                            delegate: NotifyEventRow {
                                width: parent ? parent.width : 0
                                panelState: panel.state
                            }
                        }
                    }
                }

                Rectangle {
                    objectName: "notifyRoutingIntro"
                    width: parent.width
                    height: intro.implicitHeight + 2 * TilloraTheme.spacingM
                    radius: TilloraTheme.cardRadius
                    color: Qt.rgba(TilloraTheme.primary.r, TilloraTheme.primary.g, TilloraTheme.primary.b, 0.05)
                    border.width: 1
                    border.color: Qt.rgba(TilloraTheme.primary.r, TilloraTheme.primary.g, TilloraTheme.primary.b, 0.2)
                    AppText {
                        id: intro
                        x: TilloraTheme.spacingM
                        y: TilloraTheme.spacingM
                        width: parent.width - 2 * TilloraTheme.spacingM
                        text: L10n.t("Chọn vai trò / nhân viên sẽ nhận từng loại thông báo. Vì mỗi thiết bị đăng nhập bằng một vai trò, cấu hình theo vai trò cũng chính là theo thiết bị. Có thể ghi đè riêng cho từng nhân viên bên dưới.")
                        textStyle: TilloraTheme.BodyMedium
                        wrapMode: Text.Wrap
                    }
                }

                Panel {
                    width: parent.width
                    title: L10n.t("Định tuyến theo vai trò")
                    NotifyRoleMatrix {
                        panelState: panel.state
                    }
                }

                Panel {
                    width: parent.width
                    title: L10n.t("Ghi đè theo nhân viên")
                    trailing: AppText {
                        objectName: "notifyOverrideCount"
                        text: panel.state.overrideCountText
                        textStyle: TilloraTheme.BodySmall
                        muted: true
                    }
                    AppTextField {
                        objectName: "notifyStaffSearch"
                        iconName: "search"
                        placeholderText: L10n.t("Tìm nhân viên...")
                        text: panel.state.searchText
                        onTextChanged: panel.state.setSearchText(text)
                    }
                    AppText {
                        objectName: "notifyNoStaff"
                        visible: panel.state.staff.count === 0
                        topPadding: TilloraTheme.spacingL
                        bottomPadding: TilloraTheme.spacingL
                        horizontalAlignment: Text.AlignHCenter
                        text: L10n.t("Không có nhân viên phù hợp.")
                        muted: true
                    }
                    Column {
                        spacing: TilloraTheme.spacingS
                        Repeater {
                            model: panel.state.staff
                            delegate: NotifyUserTile {
                                width: parent ? parent.width : 0
                                panelState: panel.state
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            id: saveBar
            objectName: "notifySaveBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: saveButton.height + 2 * TilloraTheme.spacingM
            color: TilloraTheme.surface
            Rectangle {
                width: parent.width
                height: 1
                color: TilloraTheme.cardBorder
            }
            AppButton {
                id: saveButton
                objectName: "notifySave"
                anchors.right: parent.right
                anchors.rightMargin: 18
                anchors.verticalCenter: parent.verticalCenter
                // The page's main action: a full finger's height.
                height: Math.max(44, implicitHeight)
                iconName: "check"
                text: L10n.t("Lưu thay đổi")
                busy: panel.state.saving
                onClicked: panel.state.save()
            }
        }
    }
}
