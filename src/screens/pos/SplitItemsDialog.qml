pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Pos

// The lines a guest pays apart: tick them; the split is offered while some but not all are ticked.
DialogFrame {
    id: dialog
    objectName: "splitItemsDialog"
    required property SplitItemsDialogState state

    readonly property real maxListHeight: Math.max(TilloraTheme.buttonMinHeight * 2,
        Math.min(620, height - TilloraTheme.spacingXxl) - 2 * TilloraTheme.spacingXl
        - 3 * TilloraTheme.spacingL - hint.implicitHeight - 2 * TilloraTheme.buttonMinHeight)

    title: state.title
    preferredWidth: 620
    dismissOnScrim: true
    onDismissed: state.cancel()

    AppText {
        id: hint
        width: parent.width
        text: L10n.t("Chọn các dòng khách muốn thanh toán riêng.")
        muted: true
        wrapMode: Text.Wrap
    }

    ListView {
        id: list
        objectName: "splitLines"
        width: parent.width
        height: Math.min(contentHeight, dialog.maxListHeight)
        clip: true
        spacing: TilloraTheme.spacingXs
        boundsBehavior: Flickable.StopAtBounds
        model: dialog.state.rows
        delegate: Rectangle {
            id: row
            required property int index
            required property var modelData
            readonly property bool ticked: dialog.state.ticked.indexOf(modelData.id) >= 0
            objectName: "line_" + index
            width: ListView.view.width
            height: Math.max(TilloraTheme.buttonMinHeight, texts.implicitHeight + 2 * TilloraTheme.spacingS)
            radius: TilloraTheme.buttonRadius
            color: row.ticked ? Qt.alpha(TilloraTheme.stateTeal, 0.10)
                   : rowTap.containsMouse ? TilloraTheme.hoverTint : "transparent"
            Rectangle {
                id: box
                x: TilloraTheme.spacingM
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                radius: 4
                color: row.ticked ? TilloraTheme.stateTeal : TilloraTheme.surface
                border.width: row.ticked ? 0 : TilloraTheme.fieldBorderWidth
                border.color: TilloraTheme.fieldBorder
                AppIcon {
                    anchors.centerIn: parent
                    visible: row.ticked
                    name: "check"
                    size: 16
                    color: TilloraTheme.onPrimary
                }
            }
            Column {
                id: texts
                anchors.left: box.right
                anchors.leftMargin: TilloraTheme.spacingM
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingM
                anchors.verticalCenter: parent.verticalCenter
                AppText {
                    width: parent.width
                    text: row.modelData.label
                    textStyle: TilloraTheme.BodyLarge
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
                AppText {
                    width: parent.width
                    text: row.modelData.amount
                    muted: true
                }
            }
            MouseArea {
                id: rowTap
                anchors.fill: parent
                hoverEnabled: true
                onClicked: dialog.state.toggle(row.index)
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
            objectName: "splitButton"
            text: L10n.t("Tách và thanh toán riêng")
            enabled: dialog.state.canSplit
            onClicked: dialog.state.confirm()
        }
    ]
}
