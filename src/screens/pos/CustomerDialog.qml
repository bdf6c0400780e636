pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Pos

// The bill's customer: the saved customers, a server search as the cashier types, a bill without a
// customer, or a new customer. The current customer has a teal border.
DialogFrame {
    id: dialog
    objectName: "customerDialog"
    required property PosCustomerDialogState state

    readonly property real maxListHeight: Math.max(TilloraTheme.buttonMinHeight * 2,
        Math.min(560, height - TilloraTheme.spacingXxl) - 2 * TilloraTheme.spacingXl - header.height
        - tools.height - (snack.visible ? snack.height + TilloraTheme.spacingM : 0)
        - TilloraTheme.buttonMinHeight - 4 * TilloraTheme.spacingM)

    preferredWidth: 720
    dismissOnScrim: true
    onDismissed: state.cancel()

    Column {
        id: header
        width: parent.width
        spacing: TilloraTheme.spacingXs
        AppText {
            width: parent.width
            text: L10n.t("Khách hàng")
            textStyle: TilloraTheme.TitleLarge
        }
        AppText {
            width: parent.width
            text: L10n.t("Chọn khách đã lưu hoặc tạo mới. Khách có ưu đãi sẽ tự áp giảm giá vào đơn.")
            muted: true
            wrapMode: Text.Wrap
        }
    }

    Flow {
        id: tools
        width: parent.width
        spacing: TilloraTheme.spacingS
        Item {
            width: Math.max(220, tools.width - noneButton.width - newButton.width - 2 * tools.spacing)
            height: searchField.height
            AppTextField {
                id: searchField
                objectName: "customerSearch"
                width: parent.width
                iconName: "search"
                placeholderText: L10n.t("Tìm theo tên / SĐT / MST")
                onTextChanged: dialog.state.query = text
                Component.onCompleted: forceInputFocus()
            }
            AppSpinner {
                objectName: "searchRing"
                visible: dialog.state.searching
                size: 18
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingM
                anchors.verticalCenter: searchField.bottom
                anchors.verticalCenterOffset: -searchField.input.height / 2 - TilloraTheme.spacingXs
            }
        }
        AppButton {
            id: noneButton
            objectName: "noCustomerButton"
            kind: AppButton.Outlined
            text: L10n.t("Bán cho người tiêu dùng")
            onClicked: dialog.state.chooseNone()
        }
        AppButton {
            id: newButton
            objectName: "newCustomerButton"
            iconName: "add"
            text: L10n.t("Khách mới")
            onClicked: dialog.state.createCustomer()
        }
    }

    AppText {
        objectName: "customerEmptyText"
        width: parent.width
        visible: dialog.state.empty
        topPadding: TilloraTheme.spacingXl
        bottomPadding: TilloraTheme.spacingXl
        horizontalAlignment: Text.AlignHCenter
        text: dialog.state.emptyText
        muted: true
    }

    ListView {
        id: list
        objectName: "customerList"
        visible: !dialog.state.empty
        width: parent.width
        height: Math.min(contentHeight, dialog.maxListHeight)
        clip: true
        spacing: TilloraTheme.spacingXs
        boundsBehavior: Flickable.StopAtBounds
        model: dialog.state.customers
        delegate: Rectangle {
            id: row
            required property int index
            required property string title
            required property string subtitle
            required property bool current
            objectName: "customer_" + index
            width: ListView.view.width
            height: Math.max(TilloraTheme.buttonMinHeight + TilloraTheme.spacingS,
                             texts.implicitHeight + 2 * TilloraTheme.spacingS)
            radius: TilloraTheme.buttonRadius
            color: row.current ? Qt.alpha(TilloraTheme.stateTeal, 0.10)
                   : rowTap.containsMouse ? TilloraTheme.hoverTint : TilloraTheme.fieldFill
            border.width: row.current ? 1 : 0
            border.color: TilloraTheme.stateTeal
            MouseArea {
                id: rowTap
                anchors.fill: parent
                hoverEnabled: true
                onClicked: dialog.state.choose(row.index)
            }
            AppIcon {
                id: personIcon
                x: TilloraTheme.spacingM
                anchors.verticalCenter: parent.verticalCenter
                name: "person"
                color: row.current ? TilloraTheme.stateTeal : TilloraTheme.textMuted
            }
            Column {
                id: texts
                anchors.left: personIcon.right
                anchors.leftMargin: TilloraTheme.spacingM
                anchors.right: edit.left
                anchors.rightMargin: TilloraTheme.spacingM
                anchors.verticalCenter: parent.verticalCenter
                AppText {
                    width: parent.width
                    text: row.title
                    textStyle: TilloraTheme.BodyLarge
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                AppText {
                    width: parent.width
                    text: row.subtitle
                    muted: true
                    elide: Text.ElideRight
                }
            }
            AppButton {
                id: edit
                objectName: "editButton"
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                kind: AppButton.Outlined
                text: L10n.t("Sửa")
                onClicked: dialog.state.choose(row.index)
            }
        }
    }

    // A failed search; a tap puts it away.
    InlineMessage {
        id: snack
        objectName: "customerSnack"
        visible: dialog.state.snackText !== ""
        width: parent.width
        height: implicitHeight
        text: dialog.state.snackText
        error: true
        TapHandler {
            onTapped: dialog.state.dismissSnack()
        }
    }

    actions: [
        AppButton {
            objectName: "closeButton"
            kind: AppButton.Outlined
            text: L10n.t("Đóng")
            onClicked: dialog.state.cancel()
        }
    ]
}
