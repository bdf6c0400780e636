pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings
import Tillora.Screens.SettingsLoyaltyPromotions

// "Tích điểm": the loyalty programme as cards in one scrolling column, "Lưu" under them.
SettingsPanelScaffold {
    id: page
    objectName: "loyaltySettingsPanel"
    required property LoyaltySettingsPanelState state
    readonly property var form: page.state.form

    title: L10n.t("Tích điểm & CTKM")
    refreshAction: () => page.state.refresh()

    SettingsStateView {
        anchors.fill: parent
        loading: page.state.loading
        error: page.state.failed ? page.state.errorText : null
        onRetry: page.state.reload()

        Flickable {
            id: scroll
            objectName: "loyaltyConfigScroll"
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: column.height + 2 * TilloraTheme.spacingL
            Column {
                id: column
                x: TilloraTheme.spacingL
                y: TilloraTheme.spacingL
                width: Math.min(scroll.width - 2 * TilloraTheme.spacingL, 980)
                spacing: TilloraTheme.spacingM

                LoyaltyConfigCard {
                    width: parent.width
                    title: L10n.t("Kích hoạt")
                    LoyaltyConfigSwitch { width: parent.width; state: page.state; path: "enabled"; text: L10n.t("Bật chương trình tích điểm theo số điện thoại") }
                    LoyaltyConfigSwitch { width: parent.width; state: page.state; path: "phoneRequired"; text: L10n.t("Chỉ tích điểm khi khách có số điện thoại") }
                }

                LoyaltyConfigCard {
                    width: parent.width
                    title: L10n.t("Cách tích điểm tự động")
                    LoyaltyConfigSwitch { width: parent.width; state: page.state; path: "earn.amount.enabled"; text: L10n.t("Tích điểm theo giá trị mua hàng") }
                    Flow {
                        width: parent.width
                        spacing: TilloraTheme.spacingM
                        LoyaltyConfigField { state: page.state; path: "earn.amount.spend"; label: L10n.t("Chi tiêu") }
                        LoyaltyConfigField { state: page.state; path: "earn.amount.points"; label: L10n.t("Điểm") }
                        LoyaltyConfigField { state: page.state; path: "earn.amount.minSpend"; label: L10n.t("Tối thiểu") }
                        PromotionChoiceField {
                            objectName: "loyaltyChoice_rounding"
                            width: 150
                            label: L10n.t("Làm tròn")
                            rows: page.state.roundingChoices
                            current: page.form["earn.amount.rounding"] ?? ""
                            onChosen: (key) => page.state.setField("earn.amount.rounding", key)
                        }
                    }
                    LoyaltyConfigDivider { width: parent.width }
                    LoyaltyConfigSwitch { width: parent.width; state: page.state; path: "earn.order.enabled"; text: L10n.t("Tích điểm theo số lần giao dịch") }
                    Flow {
                        width: parent.width
                        spacing: TilloraTheme.spacingM
                        LoyaltyConfigField { state: page.state; path: "earn.order.points"; label: L10n.t("Điểm / hóa đơn") }
                        LoyaltyConfigField { state: page.state; path: "earn.order.minSpend"; label: L10n.t("Hóa đơn tối thiểu") }
                    }
                    LoyaltyConfigDivider { width: parent.width }
                    LoyaltyConfigSwitch { width: parent.width; state: page.state; path: "earn.birthday.enabled"; text: L10n.t("Nhân điểm trong ngày sinh nhật") }
                    LoyaltyConfigField { state: page.state; path: "earn.birthday.multiplier"; label: L10n.t("Hệ số nhân") }
                }

                LoyaltyConfigCard {
                    width: parent.width
                    title: L10n.t("Đổi điểm & cashback")
                    LoyaltyConfigSwitch { width: parent.width; state: page.state; path: "redeem.enabled"; text: L10n.t("Cho phép đổi điểm thành giảm giá") }
                    Flow {
                        width: parent.width
                        spacing: TilloraTheme.spacingM
                        LoyaltyConfigField { state: page.state; path: "redeem.pointValue"; label: L10n.t("1 điểm = VND") }
                        LoyaltyConfigField { state: page.state; path: "redeem.minPoints"; label: L10n.t("Điểm tối thiểu") }
                        LoyaltyConfigField { state: page.state; path: "redeem.maxPercent"; label: L10n.t("Tối đa % bill") }
                    }
                    LoyaltyConfigDivider { width: parent.width }
                    LoyaltyConfigSwitch { width: parent.width; state: page.state; path: "cashback.enabled"; text: L10n.t("Hoàn tiền / cashback") }
                    Flow {
                        width: parent.width
                        spacing: TilloraTheme.spacingM
                        LoyaltyConfigField { state: page.state; path: "cashback.percent"; label: "% cashback" }
                        LoyaltyConfigField { state: page.state; path: "cashback.minSpend"; label: L10n.t("Chi tiêu tối thiểu") }
                        PromotionChoiceField {
                            objectName: "loyaltyChoice_cashbackAs"
                            width: 150
                            label: L10n.t("Quy đổi")
                            rows: page.state.cashbackChoices
                            current: page.form["cashback.as"] ?? ""
                            onChosen: (key) => page.state.setField("cashback.as", key)
                        }
                    }
                }

                LoyaltyConfigCard {
                    width: parent.width
                    title: L10n.t("Hạng thành viên")
                    Repeater {
                        model: page.state.tiers
                        delegate: Flow {
                            id: tier
                            required property int index
                            required property string name
                            required property string fromPoints
                            required property string earnMultiplier
                            required property string discountPct
                            width: parent ? parent.width : 0
                            spacing: TilloraTheme.spacingM
                            LoyaltyConfigRowField { state: page.state; list: "tiers"; row: tier.index; column: "name"; numeric: false; width: 160; label: L10n.t("Tên hạng"); text: tier.name }
                            LoyaltyConfigRowField { state: page.state; list: "tiers"; row: tier.index; column: "fromPoints"; label: L10n.t("Từ điểm"); text: tier.fromPoints }
                            LoyaltyConfigRowField { state: page.state; list: "tiers"; row: tier.index; column: "earnMultiplier"; label: L10n.t("Nhân điểm"); text: tier.earnMultiplier }
                            LoyaltyConfigRowField { state: page.state; list: "tiers"; row: tier.index; column: "discountPct"; label: L10n.t("% ưu đãi"); text: tier.discountPct }
                            LoyaltyConfigRemove {
                                objectName: "loyaltyRemove_tiers_" + tier.index
                                enabled: page.state.tiers.count > 1
                                onClicked: page.state.removeRow("tiers", tier.index)
                            }
                        }
                    }
                    AppButton {
                        objectName: "loyaltyAdd_tiers"
                        kind: AppButton.Outlined
                        iconName: "add"
                        text: L10n.t("Thêm hạng")
                        onClicked: page.state.addRow("tiers")
                    }
                }

                LoyaltyConfigCard {
                    width: parent.width
                    title: L10n.t("Thưởng theo sản phẩm ưu tiên")
                    Repeater {
                        model: page.state.products
                        delegate: Flow {
                            id: product
                            required property int index
                            required property bool on
                            required property string match
                            required property var matchChoices
                            required property string value
                            required property string multiplier
                            required property string extraPoints
                            width: parent ? parent.width : 0
                            spacing: TilloraTheme.spacingM
                            // Level with the boxes of the fields beside it.
                            Item {
                                width: productSwitch.width
                                height: productField.height
                                StaffSwitch {
                                    id: productSwitch
                                    objectName: "loyaltyRowSwitch_products_" + product.index
                                    anchors.bottom: parent.bottom
                                    checked: product.on
                                    onToggled: page.state.setRowField("products", product.index, "enabled", checked)
                                }
                            }
                            PromotionChoiceField {
                                objectName: "loyaltyRow_products_" + product.index + "_match"
                                width: 150
                                label: "Match"
                                rows: product.matchChoices
                                current: product.match
                                onChosen: (key) => page.state.setRowField("products", product.index, "match", key)
                            }
                            LoyaltyConfigRowField { id: productField; state: page.state; list: "products"; row: product.index; column: "value"; numeric: false; width: 160; label: L10n.t("Giá trị"); text: product.value }
                            LoyaltyConfigRowField { state: page.state; list: "products"; row: product.index; column: "multiplier"; label: L10n.t("Nhân"); text: product.multiplier }
                            LoyaltyConfigRowField { state: page.state; list: "products"; row: product.index; column: "extraPoints"; label: L10n.t("Điểm cộng"); text: product.extraPoints }
                            LoyaltyConfigRemove {
                                objectName: "loyaltyRemove_products_" + product.index
                                onClicked: page.state.removeRow("products", product.index)
                            }
                        }
                    }
                    AppButton {
                        objectName: "loyaltyAdd_products"
                        kind: AppButton.Outlined
                        iconName: "add"
                        text: L10n.t("Thêm sản phẩm / nhóm ưu tiên")
                        onClicked: page.state.addRow("products")
                    }
                }

                LoyaltyConfigCard {
                    width: parent.width
                    title: L10n.t("Điểm hành vi ngoài mua hàng")
                    Repeater {
                        model: page.state.actions
                        delegate: Flow {
                            id: action
                            required property int index
                            required property bool on
                            required property string key
                            required property string label
                            required property string points
                            width: parent ? parent.width : 0
                            spacing: TilloraTheme.spacingM
                            // Level with the boxes of the fields beside it.
                            Item {
                                width: actionSwitch.width
                                height: actionField.height
                                StaffSwitch {
                                    id: actionSwitch
                                    objectName: "loyaltyRowSwitch_actions_" + action.index
                                    anchors.bottom: parent.bottom
                                    checked: action.on
                                    onToggled: page.state.setRowField("actions", action.index, "enabled", checked)
                                }
                            }
                            LoyaltyConfigRowField { id: actionField; state: page.state; list: "actions"; row: action.index; column: "key"; numeric: false; label: L10n.t("Mã"); text: action.key }
                            LoyaltyConfigRowField { state: page.state; list: "actions"; row: action.index; column: "label"; numeric: false; width: 220; label: L10n.t("Tên hành vi"); text: action.label }
                            LoyaltyConfigRowField { state: page.state; list: "actions"; row: action.index; column: "points"; label: L10n.t("Điểm"); text: action.points }
                            LoyaltyConfigRemove {
                                objectName: "loyaltyRemove_actions_" + action.index
                                onClicked: page.state.removeRow("actions", action.index)
                            }
                        }
                    }
                    AppButton {
                        objectName: "loyaltyAdd_actions"
                        kind: AppButton.Outlined
                        iconName: "add"
                        text: L10n.t("Thêm hành vi")
                        onClicked: page.state.addRow("actions")
                    }
                }

                Item {
                    width: parent.width
                    height: saveButton.height
                    AppButton {
                        id: saveButton
                        objectName: "loyaltySave"
                        anchors.right: parent.right
                        iconName: "check"
                        text: L10n.t("Lưu")
                        busy: page.state.saving
                        onClicked: page.state.save()
                    }
                }
            }
        }
    }
}
