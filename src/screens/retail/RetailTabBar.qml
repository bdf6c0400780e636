pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Retail

// The sale tabs: one chip per tab (its icon, title and customer, the number of lines, a red dot when
// another device has it open, a close mark), then "Thêm hóa đơn". The current chip is filled in the
// accent colour; a tab whose payment was asked for is red.
Rectangle {
    id: bar
    objectName: "retailTabBar"
    required property RetailScreenState state

    implicitHeight: 52
    color: TilloraTheme.surface

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: TilloraTheme.cardBorder
    }

    Flickable {
        id: strip
        x: TilloraTheme.spacingS
        width: Math.min(chips.implicitWidth, bar.width - addButton.width - 3 * TilloraTheme.spacingS)
        height: bar.height
        contentWidth: chips.implicitWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: chips
            anchors.verticalCenter: parent.verticalCenter
            spacing: TilloraTheme.spacingS
            Repeater {
                model: bar.state.tabChips
                delegate: Rectangle {
                    id: chip
                    required property int index
                    required property var modelData
                    readonly property bool current: modelData.current
                    readonly property bool payRequested: modelData.payRequested
                    readonly property bool filled: current || payRequested
                    readonly property color ink: filled ? TilloraTheme.onPrimary : TilloraTheme.text
                    objectName: "retailTab_" + index
                    height: TilloraTheme.touchTarget
                    // The close mark's own finger-sized area ends the chip: no padding after it.
                    width: chipRow.implicitWidth + TilloraTheme.spacingS
                    radius: 10
                    color: payRequested ? TilloraTheme.error : current ? TilloraTheme.primary : TilloraTheme.surface
                    border.width: payRequested ? 2 : 1
                    border.color: payRequested ? TilloraTheme.errorBright : current ? TilloraTheme.primary : TilloraTheme.cardBorder
                    MouseArea {
                        anchors.fill: parent
                        onClicked: bar.state.openTab(chip.modelData.slot)
                    }
                    Row {
                        id: chipRow
                        x: TilloraTheme.spacingS
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: TilloraTheme.spacingXs
                        AppIcon {
                            objectName: "retailTabIcon_" + chip.index
                            anchors.verticalCenter: parent.verticalCenter
                            name: chip.modelData.fromCatalogue ? "tablet" : "receipt"
                            size: 16
                            color: chip.ink
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            AppText {
                                objectName: "retailTabTitle_" + chip.index
                                text: chip.modelData.title
                                textStyle: TilloraTheme.LabelLarge
                                font.weight: Font.DemiBold
                                color: chip.ink
                            }
                            AppText {
                                visible: text !== ""
                                width: Math.min(implicitWidth, 140)
                                text: chip.modelData.subtitle
                                textStyle: TilloraTheme.LabelSmall
                                color: chip.ink
                                opacity: 0.8
                                elide: Text.ElideRight
                            }
                        }
                        // The number of lines: light on a filled chip, grey otherwise.
                        Rectangle {
                            objectName: "retailTabCount_" + chip.index
                            visible: chip.modelData.count > 0
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.max(20, countText.implicitWidth + 10)
                            height: 20
                            radius: 10
                            color: chip.filled ? Qt.alpha(TilloraTheme.onPrimary, 0.25) : TilloraTheme.pillMutedFill
                            AppText {
                                id: countText
                                anchors.centerIn: parent
                                text: chip.modelData.count
                                textStyle: TilloraTheme.LabelSmall
                                font.weight: Font.Bold
                                color: chip.filled ? TilloraTheme.onPrimary : TilloraTheme.textMuted
                            }
                        }
                        Rectangle {
                            objectName: "retailTabOtherDevice_" + chip.index
                            visible: chip.modelData.otherDevice
                            anchors.verticalCenter: parent.verticalCenter
                            width: 8
                            height: 8
                            radius: 4
                            color: TilloraTheme.errorBright
                            border.width: chip.filled ? 1 : 0
                            border.color: TilloraTheme.onPrimary
                            MouseArea {
                                id: dotHover
                                anchors.fill: parent
                                anchors.margins: -4
                                hoverEnabled: true
                                acceptedButtons: Qt.NoButton
                            }
                            T.ToolTip {
                                parent: dotHover
                                visible: dotHover.containsMouse
                                delay: 300
                                y: -height - 4
                                padding: 6
                                contentItem: AppText {
                                    text: L10n.t("Có thiết bị khác đang mở giỏ này")
                                    textStyle: TilloraTheme.BodySmall
                                    color: TilloraTheme.toastBodyText
                                }
                                background: Rectangle {
                                    radius: 4
                                    color: TilloraTheme.toastBackground
                                }
                            }
                        }
                        AppIconButton {
                            objectName: "retailTabClose_" + chip.index
                            anchors.verticalCenter: parent.verticalCenter
                            width: TilloraTheme.touchTarget
                            height: TilloraTheme.touchTarget
                            iconName: "close"
                            iconColor: chip.ink
                            onClicked: bar.state.closeTab(chip.modelData.slot)
                        }
                    }
                }
            }
        }
    }

    AppIconButton {
        id: addButton
        objectName: "retailAddTab"
        fingerReach: true
        anchors.left: strip.right
        anchors.leftMargin: TilloraTheme.spacingS
        anchors.verticalCenter: parent.verticalCenter
        iconName: "add"
        iconColor: TilloraTheme.primary
        toolTip: L10n.t("Thêm hóa đơn")
        onClicked: bar.state.addTab()
    }
}
