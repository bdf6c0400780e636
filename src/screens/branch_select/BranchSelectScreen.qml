pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.BranchSelect

// Branch selection: the logo, the title and, as the state says, grey tiles while loading, the reason
// of a failed load, the branches as tiles (the saved one marked) or the note that there are none.
// The settings button at the top right opens the server dialog.
ScreenFrame {
    id: screen
    objectName: "branchSelectScreen"
    required property BranchSelectScreenState state
    contentWidth: 720
    showLogo: false

    stripActions: AppIconButton {
        objectName: "serverSettingsButton"
        iconName: "settings"
        iconColor: TilloraTheme.textMuted
        toolTip: L10n.t("Cấu hình Server")
        onClicked: screen.state.configureServer()
    }

    Image {
        objectName: "branchSelectLogo"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(300, parent.width)
        height: width * 136 / 440
        source: TilloraTheme.logo
        sourceSize.width: 600
        // Decoded by the image reader thread.
        asynchronous: true
        fillMode: Image.PreserveAspectFit
    }

    Column {
        width: parent.width
        spacing: TilloraTheme.spacingXs
        AppText {
            objectName: "branchSelectTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: L10n.t("Chọn cơ sở")
            textStyle: TilloraTheme.HeadlineSmall
            font.weight: Font.Bold
            wrapMode: Text.Wrap
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: L10n.t("Chọn cơ sở / chi nhánh để bắt đầu ca làm")
            muted: true
            wrapMode: Text.Wrap
        }
    }

    Item {
        width: 1
        height: TilloraTheme.spacingS
    }

    // The grey tiles and the message are made only while the state shows them (a start that finds its
    // branches makes neither): a repeater of one, as Qt 6.4's Loader cannot make a bound inline component.
    // The column's width through the repeaters: a removed delegate has no parent.
    Repeater {
        id: skeletonSlot
        model: screen.state.body === BranchSelectScreenState.Skeleton ? 1 : 0
        BranchSkeleton {
            objectName: "branchSkeleton"
            readonly property real columnWidth: skeletonSlot.parent ? skeletonSlot.parent.width : 0
            readonly property int perRow: Math.max(1, Math.min(3, Math.floor((columnWidth + spacing) / (tileWidth + spacing))))
            x: (columnWidth - width) / 2
            width: Math.min(columnWidth, perRow * (tileWidth + spacing) - spacing)
        }
    }

    Repeater {
        id: messageSlot
        model: screen.state.body === BranchSelectScreenState.Error || screen.state.body === BranchSelectScreenState.Empty ? 1 : 0
        InlineMessage {
            objectName: "branchesError"
            width: messageSlot.parent ? messageSlot.parent.width : 0
            height: implicitHeight
            error: true
            text: screen.state.body === BranchSelectScreenState.Error ? screen.state.errorText
                                                                      : L10n.t("Chưa tải được danh sách cơ sở.")
            retryable: screen.state.body === BranchSelectScreenState.Error
            retryText: L10n.t("Tải lại")
            onRetry: screen.state.reload()
            actions: AppButton {
                objectName: "changeServerButton"
                kind: AppButton.Outlined
                iconName: "settings"
                text: L10n.t("Đổi địa chỉ Server")
                onClicked: screen.state.configureServer()
            }
        }
    }

    // Centred as a block: as many whole tiles as fit in a row.
    TilloraTileGrid {
        objectName: "branchTiles"
        readonly property int perRow: Math.max(1, Math.min(count, Math.floor((parent.width + spacing) / (tileWidth + spacing))))
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, perRow * (tileWidth + spacing) - spacing)
        visible: screen.state.body === BranchSelectScreenState.Tiles
        enabled: !screen.state.choosing
        tileWidth: 260
        tileHeight: 132
        spacing: 14
        model: screen.state.branches
        delegate: BranchCard {
            required property string branchId
            required property int index
            objectName: "branchTile_" + index
            onClicked: screen.state.choose(branchId)
        }
    }
}
