pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.LoginGate

// Staff sign-in: a card with the logo, the title, the branch with "Đổi cơ sở", the search, the staff
// (grey tiles while the first list loads, a message when there is nobody to show) and the
// administrator sign-in. On a window whose shorter side is under 600 the staff form a grid of 2 or 3
// columns.
ScreenFrame {
    id: screen
    objectName: "loginGateScreen"
    required property LoginGateScreenState state
    contentWidth: 560
    showLogo: false

    readonly property bool compact: Math.min(width, height) < 600
    // What the card leaves the staff when it fills the window's height: the page's margins, the card's
    // padding and every other part of the card with the gaps between them.
    readonly property real minStaffHeight: 130
    readonly property real staffRoom: {
        let others = 0
        let shown = 0
        for (let i = 0; i < column.children.length; ++i) {
            const item = column.children[i]
            if (item === staffBox || !item.visible)
                continue
            others += item.height
            shown += 1
        }
        return height - TilloraTheme.chromeStripHeight - 2 * TilloraTheme.spacingXl - 2 * card.padding
               - others - shown * column.spacing
    }

    AppCard {
        id: card
        width: parent.width
        height: column.implicitHeight + 2 * padding
        padding: screen.compact ? TilloraTheme.spacingL : TilloraTheme.spacingXl

        Column {
            id: column
            width: parent.width
            spacing: TilloraTheme.spacingL

            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 78
                height: width * 136 / 440
                source: TilloraTheme.logo
                sourceSize.width: 156
                fillMode: Image.PreserveAspectFit
            }
            AppText {
                objectName: "loginGateTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: L10n.t("Đăng nhập nhân viên")
                textStyle: TilloraTheme.HeadlineSmall
                font.weight: Font.Bold
            }

            // The branch, and the way back to branch selection.
            Rectangle {
                width: parent.width
                height: TilloraTheme.buttonMinHeight + TilloraTheme.spacingS
                radius: TilloraTheme.fieldRadius
                color: TilloraTheme.primaryContainer
                AppIcon {
                    id: shop
                    x: TilloraTheme.spacingM
                    anchors.verticalCenter: parent.verticalCenter
                    name: "store"
                    color: TilloraTheme.primary
                }
                AppText {
                    objectName: "branchName"
                    anchors.left: shop.right
                    anchors.leftMargin: TilloraTheme.spacingS
                    anchors.right: changeBranch.left
                    anchors.rightMargin: TilloraTheme.spacingS
                    anchors.verticalCenter: parent.verticalCenter
                    text: screen.state.branchName
                    textStyle: TilloraTheme.TitleSmall
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                AppButton {
                    id: changeBranch
                    objectName: "changeBranchButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    kind: AppButton.Plain
                    text: L10n.t("Đổi cơ sở")
                    enabled: !screen.state.signingIn
                    onClicked: screen.state.changeBranch()
                }
            }

            AppTextField {
                objectName: "staffSearchField"
                width: parent.width
                visible: screen.state.searchVisible
                iconName: "search"
                placeholderText: L10n.t("Tìm nhân viên theo tên hoặc tài khoản...")
                text: screen.state.searchText
                onTextChanged: screen.state.searchText = text
            }

            InlineMessage {
                objectName: "staffError"
                width: parent.width
                height: implicitHeight
                visible: screen.state.area === LoginGateScreenState.Error
                text: screen.state.errorText
                error: true
            }
            InlineHint {
                objectName: "noStaffHint"
                width: parent.width
                visible: screen.state.area === LoginGateScreenState.NoStaff
                text: L10n.t("Chưa có nhân viên để hiển thị.")
                secondLine: L10n.t("Dùng \"%1\" bên dưới.").arg(L10n.t("Đăng nhập quản trị viên"))
            }
            InlineHint {
                objectName: "noMatchHint"
                width: parent.width
                visible: screen.state.area === LoginGateScreenState.NoMatch
                text: L10n.t("Không tìm thấy nhân viên phù hợp.")
            }

            // The staff scroll inside the card, so the administrator sign-in under them stays in sight.
            Item {
                id: staffBox
                width: parent.width
                height: Math.min(staffColumn.implicitHeight, Math.max(screen.minStaffHeight, screen.staffRoom))
                visible: staffColumn.implicitHeight > 0

                Flickable {
                    id: staffArea
                    objectName: "staffArea"
                    anchors.fill: parent
                    contentWidth: width
                    contentHeight: staffColumn.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    interactive: contentHeight > height + 1
                    clip: true

                    Column {
                        id: staffColumn
                        width: staffArea.width
                        // Grey tiles while the first list loads.
                        TilloraTileGrid {
                            objectName: "staffSkeleton"
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: wide.fittedWidth
                            visible: screen.state.area === LoginGateScreenState.Skeleton
                            tileWidth: 150
                            tileHeight: 122
                            spacing: 12
                            model: 8
                            delegate: Rectangle {
                                radius: TilloraTheme.cardRadius
                                color: TilloraTheme.cardBorder
                            }
                        }

                        // Wide windows: tiles 150 x 122, centred as a block.
                        TilloraTileGrid {
                            id: wide
                            objectName: "staffTiles"
                            readonly property int perRow: Math.max(1, Math.floor((staffColumn.width + spacing) / (tileWidth + spacing)))
                            readonly property real fittedWidth: Math.min(staffColumn.width, perRow * (tileWidth + spacing) - spacing)
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: fittedWidth
                            visible: !screen.compact && screen.state.area === LoginGateScreenState.Grid
                            enabled: !screen.state.signingIn
                            opacity: enabled ? 1 : 0.5
                            tileWidth: 150
                            tileHeight: 122
                            spacing: 12
                            model: screen.compact ? null : screen.state.staff
                            delegate: StaffTile {
                                required property int index
                                objectName: "staffTile_" + index
                                onClicked: screen.state.openPin(index)
                            }
                        }

                        // Small windows: 3 columns (2 when narrower than 430), tiles 1.22 times as wide as high.
                        Grid {
                            id: narrow
                            objectName: "staffGrid"
                            readonly property real tileWidth: (width - (columns - 1) * columnSpacing) / columns
                            width: parent.width
                            visible: screen.compact && screen.state.area === LoginGateScreenState.Grid
                            enabled: !screen.state.signingIn
                            opacity: enabled ? 1 : 0.5
                            columns: width >= 430 ? 3 : 2
                            columnSpacing: 10
                            rowSpacing: 10
                            Repeater {
                                model: screen.compact ? screen.state.staff : null
                                delegate: StaffTile {
                                    required property int index
                                    objectName: "staffTile_" + index
                                    width: narrow.tileWidth
                                    height: narrow.tileWidth / 1.22
                                    onClicked: screen.state.openPin(index)
                                }
                            }
                        }
                    }
                }
                ScrollHint { flickable: staffArea }
            }

            Rectangle {
                width: parent.width
                height: 1
                color: TilloraTheme.cardBorder
            }
            AppButton {
                objectName: "adminLoginButton"
                anchors.horizontalCenter: parent.horizontalCenter
                kind: AppButton.Plain
                iconName: "shield"
                text: L10n.t("Đăng nhập quản trị viên")
                enabled: !screen.state.signingIn
                onClicked: screen.state.openAdminLogin()
            }
        }
    }
}
