pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Settings
import Tillora.Screens.SettingsBranches

// "Màn hình phụ": this workstation's switch and the seconds per image, how the second window is used,
// and the advertisement images with "Thêm ảnh"; "Lưu" in the header.
SettingsPanelScaffold {
    id: panel
    objectName: "customerDisplayPanel"
    required property CustomerDisplaySettingsPanelState state

    title: L10n.t("Màn hình phụ")
    refreshAction: () => panel.state.reload()
    // "Lưu" stays in sight in the header however long the image list grows.
    actions: [
        AppButton {
            objectName: "customerDisplaySave"
            iconName: "check"
            text: L10n.t("Lưu")
            busy: panel.state.saving
            enabled: panel.state.canSave
            onClicked: panel.state.save()
        }
    ]

    SettingsStateView {
        anchors.fill: parent
        loading: panel.state.loading
        error: panel.state.failed ? panel.state.errorText : null
        onRetry: panel.state.reload()

        Flickable {
            id: scroller
            objectName: "customerDisplayScroll"
            anchors.fill: parent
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
                    title: L10n.t("Kích hoạt")
                    StaffSwitch {
                        objectName: "customerDisplayEnabled"
                        text: L10n.t("Bật màn hình phụ (màn hình hướng về khách)")
                        checked: panel.state.displayEnabled
                        onToggled: panel.state.setDisplayEnabled(checked)
                    }
                    AppText {
                        textStyle: TilloraTheme.BodySmall
                        muted: true
                        wrapMode: Text.Wrap
                        text: L10n.t("Màn hình thứ hai quay về phía khách hàng: chiếu quảng cáo khi quầy rảnh, hiện chi tiết đơn hàng khi nhân viên đang lên món / quét hàng, và hiện mã QR chuyển khoản khi thanh toán. Dùng chung cho cả nhà hàng và bán lẻ.")
                    }
                    Item {
                        height: secondsRow.implicitHeight
                        RowLayout {
                            id: secondsRow
                            spacing: TilloraTheme.spacingM
                            AppText {
                                text: L10n.t("Thời gian mỗi ảnh:")
                                textStyle: TilloraTheme.BodyMedium
                            }
                            StaffChoiceBox {
                                id: secondsBox
                                objectName: "customerDisplaySeconds"
                                implicitWidth: 120
                                rows: panel.state.secondsChoices
                                onChosen: (key) => panel.state.chooseSeconds(Number(key))
                                // Follows the held seconds after a choice and after a reload alike.
                                Binding {
                                    target: secondsBox
                                    property: "currentIndex"
                                    value: panel.state.secondsIndex
                                    restoreMode: Binding.RestoreNone
                                }
                            }
                        }
                    }
                }

                Panel {
                    width: parent.width
                    title: L10n.t("Cách sử dụng")
                    DisplayGuideLine { text: L10n.t("Khi bật, màn hình phụ tự mở sang màn hình thứ hai và phủ kín toàn màn hình.") }
                    DisplayGuideLine { text: L10n.t("Muốn dời vị trí: rê chuột lên sát mép trên của màn hình phụ, một thanh công cụ mờ sẽ hiện ra — giữ chuột vào thanh này rồi kéo cửa sổ tới nơi mong muốn.") }
                    DisplayGuideLine { text: L10n.t("Muốn phóng to hoặc thu nhỏ: nhấp đúp chuột vào thanh công cụ đó để chuyển qua lại giữa chế độ toàn màn hình và chế độ cửa sổ.") }
                    DisplayGuideLine { text: L10n.t("Bình thường thanh công cụ này ẩn hoàn toàn, khách hàng không nhìn thấy.") }
                }

                Panel {
                    width: parent.width
                    title: L10n.t("Ảnh quảng cáo")
                    trailing: [
                        AppText {
                            objectName: "customerDisplayCount"
                            text: panel.state.imageCountText
                            textStyle: TilloraTheme.BodySmall
                            muted: true
                        }
                    ]
                    AppText {
                        textStyle: TilloraTheme.BodySmall
                        muted: true
                        wrapMode: Text.Wrap
                        text: L10n.t("1 ảnh → hiển thị cố định. Nhiều ảnh → chạy luân phiên theo thời gian đã chọn.")
                    }
                    AppText {
                        objectName: "customerDisplayNoImages"
                        visible: panel.state.images.length === 0
                        wrapMode: Text.Wrap
                        text: L10n.t("Chưa có ảnh — màn hình phụ sẽ hiện logo khi rảnh.")
                    }
                    Flow {
                        objectName: "customerDisplayThumbs"
                        visible: panel.state.images.length > 0
                        spacing: 10
                        Repeater {
                            model: panel.state.images
                            delegate: DisplayThumb {
                                required property var modelData
                                required property int index
                                objectName: "customerDisplayThumb_" + index
                                video: modelData.video
                                source: modelData.source
                                onRemoveRequested: panel.state.removeImage(index)
                            }
                        }
                    }
                    Item {
                        height: addButton.implicitHeight
                        AppButton {
                            id: addButton
                            objectName: "customerDisplayAdd"
                            kind: AppButton.Outlined
                            iconName: "add"
                            text: L10n.t("Thêm ảnh")
                            busy: panel.state.uploading
                            enabled: !panel.state.uploading
                            onClicked: panel.state.addImage()
                        }
                    }
                }
            }
        }
    }
}
