pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame

// The top bar of a module screen, left to right: the brand (logo, branch, live badge; a tap goes back
// to the launcher), the module's icon and title centred in the free width, the language menu, the
// update chip, the screen's `actions`, the clock, and the corner the window buttons take. It is also
// the window's caption: a drag moves the window, a double tap maximises or restores it.
Rectangle {
    id: bar
    objectName: "moduleTopBar"
    required property TilloraModuleTopBarState state
    property string title
    property string iconName
    // The screen's own buttons (TilloraTopBarButton, TilloraTopBarIconButton, TilloraTopBarCountChip).
    property alias actions: actionRow.data

    readonly property bool compact: FrameRules.topBarCompact(width)

    implicitHeight: FrameRules.topBarHeight
    color: TilloraTheme.surface

    Component.onCompleted: bar.state.checkForUpdate()

    component LiveDot: Item {
        id: dot
        property color color
        implicitWidth: 6
        implicitHeight: 6
        Rectangle {
            anchors.centerIn: parent
            width: 12
            height: 12
            radius: 6
            color: dot.color
            opacity: 0.28
        }
        Rectangle {
            anchors.fill: parent
            radius: 3
            color: dot.color
        }
    }

    DragToMoveArea {
        anchors.fill: parent

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: FrameRules.topBarSideMargin(bar.width)
            anchors.rightMargin: FrameRules.topBarSideMargin(bar.width)
            spacing: 0

            // The brand: one tap target.
            Item {
                id: brand
                objectName: "topBarBrand"
                Layout.alignment: Qt.AlignVCenter
                Layout.minimumWidth: implicitWidth
                implicitWidth: brandRow.implicitWidth
                implicitHeight: brandRow.implicitHeight

                Row {
                    id: brandRow
                    spacing: 0
                    Item {
                        // The logo, or its empty place when it cannot be loaded.
                        width: logo.status === Image.Ready ? logo.paintedWidth : 44
                        height: 44
                        anchors.verticalCenter: parent.verticalCenter
                        Image {
                            id: logo
                            objectName: "topBarLogo"
                            height: 44
                            fillMode: Image.PreserveAspectFit
                            source: "qrc:/assets/brand/TilloraLogo.png"
                            sourceSize.height: 88
                        }
                    }
                    Item { width: 12; height: 1 }
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 1
                        height: 39
                        color: TilloraTheme.cardBorder
                    }
                    Item { width: 13; height: 1 }
                    Column {
                        objectName: "topBarBrandColumn"
                        anchors.verticalCenter: parent.verticalCenter
                        width: FrameRules.brandColumnWidth(bar.width)
                        spacing: 3
                        Text {
                            objectName: "topBarBranch"
                            width: parent.width
                            text: bar.state.branchLabel
                            font.family: TilloraTheme.fontFamily
                            font.pixelSize: TilloraTheme.denseTextSize
                            font.weight: Font.Bold
                            color: TilloraTheme.text
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            textFormat: Text.PlainText
                        }
                        Row {
                            spacing: 6
                            LiveDot {
                                anchors.verticalCenter: parent.verticalCenter
                                color: bar.state.live ? TilloraTheme.liveGreen : TilloraTheme.errorBright
                            }
                            Text {
                                objectName: "topBarLive"
                                text: bar.state.liveText
                                font.family: TilloraTheme.fontFamily
                                font.pixelSize: TilloraTheme.captionTextSize
                                font.weight: Font.Bold
                                // The darker green: the badge's light green is too faint for text on white.
                                color: bar.state.live ? TilloraTheme.activeGreenText : TilloraTheme.errorBright
                                textFormat: Text.PlainText
                            }
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: bar.state.tapBrand()
                }
            }

            // The module's icon and title, centred in what the other parts leave.
            Item {
                id: middle
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: TilloraTheme.spacingM
                Layout.rightMargin: TilloraTheme.spacingM
                Row {
                    anchors.centerIn: parent
                    spacing: 9
                    AppIcon {
                        id: moduleIcon
                        anchors.verticalCenter: parent.verticalCenter
                        // Not without room for some of the title beside it.
                        visible: bar.iconName !== "" && middle.width >= 22 + 9 + 48
                        name: bar.iconName
                        size: 22
                        color: TilloraTheme.textMuted
                    }
                    Text {
                        objectName: "topBarTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, Math.max(0, middle.width - (moduleIcon.visible ? moduleIcon.width + 9 : 0)))
                        text: bar.title
                        font.family: TilloraTheme.fontFamily
                        font.pixelSize: TilloraTheme.topBarTitleSize
                        font.weight: Font.ExtraBold
                        color: TilloraTheme.text
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        textFormat: Text.PlainText
                    }
                }
            }

            LanguageDropdown {
                Layout.alignment: Qt.AlignVCenter
                Layout.minimumWidth: implicitWidth
                barState: bar.state
            }
            Item { Layout.minimumWidth: 8; implicitWidth: 8 }
            TilloraTopBarButton {
                objectName: "updateChip"
                Layout.alignment: Qt.AlignVCenter
                Layout.minimumWidth: implicitWidth
                visible: bar.state.updateOffered
                active: true
                text: bar.state.updateLabel
                iconName: bar.state.updateIcon
                toolTip: bar.state.updateToolTip
                onClicked: bar.state.installUpdate()
            }
            Item { Layout.minimumWidth: 8; implicitWidth: 8 }
            // Centred on the bar's middle line, whatever their heights. When the bar is too narrow for
            // them, they are cut at their right end rather than run under the window buttons.
            Item {
                objectName: "topBarActionArea"
                Layout.alignment: Qt.AlignVCenter
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.maximumWidth: actionRow.implicitWidth
                implicitWidth: actionRow.implicitWidth
                clip: actionRow.implicitWidth > width
                RowLayout {
                    id: actionRow
                    objectName: "topBarActions"
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                }
            }
            Item { Layout.minimumWidth: 12; implicitWidth: 12 }
            Text {
                objectName: "topBarClock"
                Layout.alignment: Qt.AlignVCenter
                Layout.minimumWidth: implicitWidth
                text: bar.state.clockText
                font.family: TilloraTheme.monoFontFamily
                font.pixelSize: TilloraTheme.denseTextSize
                color: TilloraTheme.textMuted
                textFormat: Text.PlainText
            }
            Item {
                Layout.minimumWidth: FrameRules.windowButtonsSpace
                implicitWidth: FrameRules.windowButtonsSpace
            }
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: TilloraTheme.cardBorder
    }

    // The language menu: Vietnamese, English, Chinese, each in its own language. While a change is
    // saved it shows a spinner and takes no choice.
    component LanguageDropdown: T.ComboBox {
        id: menu
        objectName: "languageMenu"
        required property TilloraModuleTopBarState barState

        implicitHeight: 34
        implicitWidth: 128
        leftPadding: 12
        rightPadding: 30
        enabled: !barState.languageBusy
        model: barState.languageNames
        currentIndex: barState.languageIndex
        displayText: barState.languageNames[barState.languageIndex]
        onActivated: (index) => {
            // The menu stores nothing: it shows the session's language, changed or not.
            menu.currentIndex = Qt.binding(() => menu.barState.languageIndex)
            menu.barState.chooseLanguage(index)
        }

        contentItem: Text {
            text: menu.displayText
            font.family: TilloraTheme.fontFamily
            font.pixelSize: TilloraTheme.denseTextSize
            font.weight: Font.DemiBold
            color: TilloraTheme.text
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        indicator: Item {
            x: menu.width - width - 10
            y: (menu.height - height) / 2
            width: 16
            height: 16
            AppIcon {
                anchors.centerIn: parent
                visible: !menu.barState.languageBusy
                name: "expand"
                size: 16
                color: TilloraTheme.textMuted
            }
            AppSpinner {
                objectName: "languageSpinner"
                anchors.centerIn: parent
                visible: menu.barState.languageBusy
                size: 14
            }
        }
        background: Rectangle {
            radius: TilloraTheme.buttonRadius
            color: TilloraTheme.fieldFill
            border.width: menu.visualFocus ? 2 : 1
            border.color: menu.visualFocus ? TilloraTheme.fieldBorderFocused : TilloraTheme.outlinedButtonBorder
        }
        delegate: Component {
            T.ItemDelegate {
                id: choice
                required property int index
                required property string modelData
                objectName: "languageChoice_" + index
                width: ListView.view ? ListView.view.width : implicitWidth
                implicitHeight: 34
                leftPadding: 10
                text: modelData
                highlighted: menu.highlightedIndex === index
                contentItem: Text {
                    text: choice.text
                    font.family: TilloraTheme.fontFamily
                    font.pixelSize: TilloraTheme.denseTextSize
                    font.weight: choice.index === menu.currentIndex ? Font.Bold : Font.Normal
                    color: choice.index === menu.currentIndex ? TilloraTheme.primary : TilloraTheme.text
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.PlainText
                }
                background: Rectangle {
                    radius: 6
                    color: choice.highlighted || choice.hovered ? TilloraTheme.hoverTint : "transparent"
                }
            }
        }
        popup: T.Popup {
            y: menu.height + 4
            width: Math.max(menu.width, 150)
            implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
            padding: 4
            contentItem: ListView {
                clip: true
                implicitHeight: contentHeight
                model: menu.delegateModel
                currentIndex: menu.highlightedIndex
            }
            background: Rectangle {
                radius: TilloraTheme.buttonRadius
                color: TilloraTheme.surface
                border.width: 1
                border.color: TilloraTheme.cardBorder
            }
        }
    }
}
