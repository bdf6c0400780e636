pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Launcher

// The launcher: the update banner across the top while an update is offered; then the logo, the branch
// with "Đăng xuất", and the modules as tiles under their group titles (blank tiles while the first
// catalogue loads, the reason with "Tải lại" when a load failed).
Item {
    id: screen
    objectName: "launcherScreen"
    required property LauncherScreenState state

    readonly property bool showSkeleton: state.status === LoadStatus.Loading && !state.hasCatalogue
    readonly property bool showError: !showSkeleton && state.errorText !== ""
    readonly property bool showGroups: !showSkeleton && !showError && state.hasCatalogue
    // On a 768-high terminal a smaller logo and lower tiles keep the selling modules in sight.
    readonly property bool lowWindow: height < 900
    readonly property real tileWidth: lowWindow ? 220 : 260
    readonly property real tileHeight: lowWindow ? 150 : 240

    UpdateBanner {
        id: banner
        objectName: "updateBanner"
        z: 1
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: visible ? implicitHeight : 0
        visible: offer.offered
        offer: screen.state.update
    }

    ScreenFrame {
        anchors.top: banner.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: 1160
        showLogo: false

        Image {
            objectName: "launcherLogo"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(screen.lowWindow ? 220 : 390, parent.width)
            source: TilloraTheme.logo
            fillMode: Image.PreserveAspectFit
            sourceSize.width: 780
        }

        Row {
            id: branchRow
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: TilloraTheme.spacingM
            AppText {
                id: branchLabel
                anchors.verticalCenter: parent.verticalCenter
                // On a narrow window the chip's icon says it: the label gives way first.
                visible: implicitWidth + branchChip.implicitWidth + signOutButton.implicitWidth
                         + 2 * branchRow.spacing <= branchRow.parent.width
                text: L10n.t("CHI NHÁNH")
                textStyle: TilloraTheme.LabelLarge
                muted: true
            }
            AppChip {
                id: branchChip
                objectName: "branchChip"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "store"
                tone: AppChip.Accent
                text: screen.state.branchName
            }
            AppButton {
                id: signOutButton
                objectName: "signOutButton"
                anchors.verticalCenter: parent.verticalCenter
                kind: AppButton.Outlined
                iconName: "logout"
                busy: screen.state.signingOut
                text: L10n.t("Đăng xuất")
                onClicked: screen.state.signOut()
            }
        }

        Item {
            width: parent.width
            height: TilloraTheme.spacingS
        }

        TilloraTileGrid {
            objectName: "skeletonTiles"
            width: parent.width
            visible: screen.showSkeleton
            tileWidth: screen.tileWidth
            tileHeight: screen.tileHeight
            spacing: 16
            model: screen.showSkeleton ? 8 : 0
            delegate: AppCard {}
        }

        AppCard {
            objectName: "catalogueError"
            width: parent.width
            height: errorMessage.implicitHeight + 2 * padding
            visible: screen.showError
            InlineMessage {
                id: errorMessage
                objectName: "catalogueErrorText"
                width: parent.width
                height: implicitHeight
                text: screen.state.errorText
                error: true
                retryable: true
                onRetry: screen.state.reload()
            }
        }

        Repeater {
            model: screen.showGroups ? screen.state.groups : null
            delegate: Column {
                id: group
                required property string key
                required property string title
                required property var tiles
                objectName: "group_" + key
                width: parent ? parent.width : 0
                spacing: TilloraTheme.spacingM
                topPadding: TilloraTheme.spacingS

                AppText {
                    objectName: "groupTitle_" + group.key
                    text: group.title
                    textStyle: TilloraTheme.TitleSmall
                    font.weight: Font.Bold
                    font.letterSpacing: 1
                    muted: true
                }
                TilloraTileGrid {
                    width: parent.width
                    tileWidth: screen.tileWidth
                    tileHeight: screen.tileHeight
                    spacing: 16
                    model: group.tiles
                    delegate: ModuleTile {
                        required property var modelData
                        objectName: "tile_" + modelData.key
                        icon: modelData.icon
                        label: modelData.label
                        onClicked: screen.state.openModule(modelData.key)
                    }
                }
            }
        }
    }
}
