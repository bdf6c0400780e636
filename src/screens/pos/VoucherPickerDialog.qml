pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Pos

// The promotion of the bill or of one line: "Không áp dụng CTKM", then the running promotions. The
// chosen one has a teal tint. ×, Escape or a tap outside change nothing.
DialogFrame {
    id: dialog
    objectName: "voucherPickerDialog"
    required property PosVoucherPickerDialogState state

    readonly property real maxListHeight: Math.max(TilloraTheme.buttonMinHeight * 2,
        Math.min(560, height - TilloraTheme.spacingXxl) - 2 * TilloraTheme.spacingXl - header.height
        - divider.height - TilloraTheme.buttonMinHeight - 3 * TilloraTheme.spacingM)

    preferredWidth: 480
    dismissOnScrim: true
    onDismissed: state.cancel()

    component PickRow: Rectangle {
        id: pickRow
        property string iconName
        property string name
        property string detail
        property bool current: false
        signal picked()
        width: parent ? parent.width : 0
        implicitHeight: Math.max(TilloraTheme.buttonMinHeight, rowText.implicitHeight + 2 * TilloraTheme.spacingS)
        radius: TilloraTheme.buttonRadius
        color: pickRow.current ? Qt.alpha(TilloraTheme.stateTeal, 0.12)
               : rowTap.pressed ? TilloraTheme.pressedTint
               : rowTap.containsMouse ? TilloraTheme.hoverTint : "transparent"
        border.width: pickRow.current ? 1 : 0
        border.color: TilloraTheme.stateTeal
        AppIcon {
            id: rowIcon
            x: TilloraTheme.spacingM
            anchors.verticalCenter: parent.verticalCenter
            name: pickRow.iconName
            color: pickRow.current ? TilloraTheme.stateTeal : TilloraTheme.textMuted
        }
        Column {
            id: rowText
            anchors.left: rowIcon.right
            anchors.leftMargin: TilloraTheme.spacingM
            anchors.right: parent.right
            anchors.rightMargin: TilloraTheme.spacingM
            anchors.verticalCenter: parent.verticalCenter
            AppText {
                width: parent.width
                text: pickRow.name
                textStyle: TilloraTheme.BodyLarge
                font.weight: Font.Bold
                color: pickRow.current ? TilloraTheme.stateTeal : TilloraTheme.text
                elide: Text.ElideRight
            }
            AppText {
                width: parent.width
                visible: pickRow.detail !== ""
                text: pickRow.detail
                muted: true
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        MouseArea {
            id: rowTap
            anchors.fill: parent
            hoverEnabled: true
            onClicked: pickRow.picked()
        }
    }

    Item {
        id: header
        width: parent.width
        height: Math.max(titleText.implicitHeight, closeButton.implicitHeight)
        AppText {
            id: titleText
            anchors.left: parent.left
            anchors.right: closeButton.left
            anchors.rightMargin: TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            text: dialog.state.title
            textStyle: TilloraTheme.TitleMedium
            font.weight: Font.Bold
            wrapMode: Text.Wrap
        }
        AppIconButton {
            id: closeButton
            objectName: "closeButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            onClicked: dialog.state.cancel()
        }
    }

    Rectangle {
        id: divider
        width: parent.width
        height: 1
        color: TilloraTheme.cardBorder
    }

    AppText {
        objectName: "noVoucherText"
        width: parent.width
        visible: !dialog.state.hasOptions
        topPadding: TilloraTheme.spacingL
        bottomPadding: TilloraTheme.spacingL
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: L10n.t("Chưa có CTKM nào đang chạy áp được ở đây.")
        muted: true
    }

    PickRow {
        objectName: "noVoucherRow"
        visible: dialog.state.hasOptions
        width: parent.width
        iconName: "close"
        name: L10n.t("Không áp dụng CTKM")
        current: dialog.state.noneCurrent
        onPicked: dialog.state.chooseNone()
    }

    ListView {
        id: list
        objectName: "voucherList"
        visible: dialog.state.hasOptions
        width: parent.width
        height: Math.min(contentHeight, dialog.maxListHeight)
        clip: true
        spacing: TilloraTheme.spacingXs
        boundsBehavior: Flickable.StopAtBounds
        model: dialog.state.options
        delegate: PickRow {
            required property int index
            required property var modelData
            objectName: "voucher_" + index
            width: list.width
            iconName: "ticket"
            name: modelData.name
            detail: modelData.schedule
            current: modelData.current
            onPicked: dialog.state.choose(index)
        }
    }
}
