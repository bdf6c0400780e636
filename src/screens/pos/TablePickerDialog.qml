pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Pos

// The table to move or merge the bill to, by code; a row or its "Chọn" picks it, "Đóng" leaves.
DialogFrame {
    id: dialog
    objectName: "tablePickerDialog"
    required property TablePickerDialogState state

    readonly property real maxListHeight: Math.max(TilloraTheme.buttonMinHeight * 2,
        Math.min(620, height - TilloraTheme.spacingXxl) - 2 * TilloraTheme.spacingXl
        - 3 * TilloraTheme.spacingL - 2 * TilloraTheme.buttonMinHeight)

    title: state.title
    preferredWidth: 520
    dismissOnScrim: true
    onDismissed: state.cancel()

    AppText {
        objectName: "noTableText"
        width: parent.width
        visible: dialog.state.rows.length === 0
        topPadding: TilloraTheme.spacingXl
        bottomPadding: TilloraTheme.spacingXl
        horizontalAlignment: Text.AlignHCenter
        text: L10n.t("Không có bàn phù hợp")
        muted: true
    }

    ListView {
        id: list
        objectName: "tableList"
        visible: dialog.state.rows.length > 0
        width: parent.width
        height: Math.min(contentHeight, dialog.maxListHeight)
        clip: true
        spacing: TilloraTheme.spacingS
        boundsBehavior: Flickable.StopAtBounds
        model: dialog.state.rows
        delegate: Rectangle {
            id: row
            required property int index
            required property var modelData
            objectName: "table_" + index
            width: ListView.view.width
            height: Math.max(TilloraTheme.buttonMinHeight + TilloraTheme.spacingM,
                             texts.implicitHeight + 2 * TilloraTheme.spacingS)
            radius: TilloraTheme.buttonRadius
            color: rowTap.pressed ? TilloraTheme.pressedTint : rowTap.containsMouse ? TilloraTheme.hoverTint
                                                                                  : TilloraTheme.fieldFill
            MouseArea {
                id: rowTap
                anchors.fill: parent
                hoverEnabled: true
                onClicked: dialog.state.choose(row.index)
            }
            Column {
                id: texts
                anchors.left: parent.left
                anchors.leftMargin: TilloraTheme.spacingM
                anchors.right: pick.left
                anchors.rightMargin: TilloraTheme.spacingM
                anchors.verticalCenter: parent.verticalCenter
                AppText {
                    width: parent.width
                    text: row.modelData.title
                    textStyle: TilloraTheme.BodyLarge
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                }
                AppText {
                    width: parent.width
                    text: row.modelData.detail
                    muted: true
                    elide: Text.ElideRight
                }
            }
            AppButton {
                id: pick
                objectName: "chooseButton"
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                kind: AppButton.Outlined
                text: L10n.t("Chọn")
                onClicked: dialog.state.choose(row.index)
            }
        }
    }

    actions: [
        AppButton {
            objectName: "closeButton"
            kind: AppButton.Plain
            text: L10n.t("Đóng")
            onClicked: dialog.state.cancel()
        }
    ]
}
