pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Screens.BranchSelect

// Branch selection: the title, then a spinner, the reason of a failed load with "Tải lại", or the
// branches as tiles with the session's branch marked.
ScreenFrame {
    id: screen
    objectName: "branchSelectScreen"
    required property BranchSelectScreenState state
    contentWidth: 720

    AppText {
        objectName: "branchSelectTitle"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: L10n.t("Chọn cơ sở")
        textStyle: TilloraTheme.HeadlineSmall
    }
    AppText {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: L10n.t("Chọn cơ sở / chi nhánh để bắt đầu ca làm")
        muted: true
    }

    Item {
        width: parent.width
        height: 132
        visible: screen.state.status === LoadStatus.Loading && screen.state.branches.count === 0
        AppSpinner {
            objectName: "branchesSpinner"
            anchors.centerIn: parent
        }
    }

    AppCard {
        objectName: "branchesError"
        width: parent.width
        height: errorColumn.implicitHeight + 2 * padding
        visible: screen.state.status === LoadStatus.Failed
        Column {
            id: errorColumn
            width: parent.width
            spacing: TilloraTheme.spacingM
            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "alert"
                size: 28
                color: TilloraTheme.error
            }
            AppText {
                objectName: "branchesErrorText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: screen.state.errorText
                color: TilloraTheme.error
                wrapMode: Text.Wrap
            }
            AppButton {
                objectName: "reloadButton"
                anchors.horizontalCenter: parent.horizontalCenter
                kind: AppButton.Outlined
                iconName: "refresh"
                text: L10n.t("Tải lại")
                onClicked: screen.state.reload()
            }
        }
    }

    AppText {
        objectName: "branchesEmpty"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        visible: screen.state.status === LoadStatus.Ready && screen.state.branches.count === 0
        text: L10n.t("Chưa tải được danh sách cơ sở.")
        muted: true
    }

    TilloraTileGrid {
        objectName: "branchTiles"
        width: parent.width
        visible: screen.state.status !== LoadStatus.Failed
        tileWidth: 260
        tileHeight: 132
        spacing: 14
        model: screen.state.branches
        delegate: AppCard {
            id: tile
            required property string name
            required property string detail
            required property bool current
            objectName: "branchTile_" + index
            required property int index
            selected: current
            Row {
                width: parent.width
                spacing: TilloraTheme.spacingS
                AppIcon {
                    name: "store"
                    size: 26
                    color: TilloraTheme.primary
                }
                AppIcon {
                    visible: tile.current
                    name: "check"
                    size: 18
                    color: TilloraTheme.primary
                }
            }
            Column {
                y: 40
                width: parent.width
                spacing: TilloraTheme.spacingXs
                AppText {
                    width: parent.width
                    text: tile.name
                    textStyle: TilloraTheme.TitleMedium
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                AppText {
                    width: parent.width
                    text: tile.detail
                    textStyle: TilloraTheme.BodySmall
                    muted: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
}
