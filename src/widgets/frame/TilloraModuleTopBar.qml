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
// When the bar is narrow, parts give way rather than overlap or show half a word, in this order: the
// title (first its trailing words, then all of it), the module icon, the clock, then the actions from
// the right end, each whole. The brand, the language menu and the update chip always stay; on a phone-
// narrow bar the brand gives up its logo and the branch its spare width, and the language menu shows
// the language's short code.
Rectangle {
    id: bar
    objectName: "moduleTopBar"
    required property TilloraModuleTopBarState state
    property string title
    property string iconName
    // The screen's own buttons (TilloraTopBarButton, TilloraTopBarIconButton, TilloraTopBarCountChip),
    // most important first: those that do not fit are hidden from the end of the list.
    property list<Item> actions

    readonly property bool compact: FrameRules.topBarCompact(width)
    readonly property bool narrow: width < 640
    readonly property real sideMargin: FrameRules.topBarSideMargin(width)
    readonly property real actionGap: 8
    readonly property real clockGap: 12
    // What the actions and the clock may take: the bar less the parts that always stay, the two
    // 8-pixel gaps around the update chip, and a gap after the brand that the title area keeps.
    readonly property real sharedWidth: Math.max(0, width - 2 * sideMargin - brand.implicitWidth
                                                 - TilloraTheme.spacingM
                                                 - languageMenu.implicitWidth - 2 * 8
                                                 - (updateChip.visible ? updateChip.implicitWidth : 0)
                                                 - FrameRules.windowButtonsSpace)
    // The actions placed left to right while they fit: {x, shown} per action, their width, all shown.
    readonly property var actionPlan: {
        const xs = []
        const shown = []
        let end = 0
        let all = true
        for (let i = 0; i < actions.length; ++i) {
            const action = actions[i]
            // A screen's own hidden action takes no room.
            if (!action.visible) {
                xs.push(end)
                shown.push(false)
                continue
            }
            const start = end > 0 ? end + actionGap : 0
            if (all && start + action.implicitWidth <= sharedWidth) {
                xs.push(start)
                shown.push(true)
                end = start + action.implicitWidth
            } else {
                all = false
                xs.push(end)
                shown.push(false)
            }
        }
        return { x: xs, shown: shown, width: end, all: all }
    }
    // The branch column on a narrow bar: what the parts that always stay leave it, within 72..132.
    readonly property real brandColumnWidth: narrow
        ? Math.max(72, Math.min(FrameRules.brandColumnWidth(width),
                                width - 2 * sideMargin - TilloraTheme.spacingM - languageMenu.implicitWidth - 2 * 8
                                - (updateChip.visible ? updateChip.implicitWidth : 0) - FrameRules.windowButtonsSpace))
        : FrameRules.brandColumnWidth(width)
    readonly property bool clockShown: actionPlan.all
                                       && sharedWidth - actionPlan.width >= clockGap + clock.implicitWidth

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
                        visible: !bar.narrow
                        width: logo.status === Image.Ready ? logo.paintedWidth : 44
                        height: 44
                        anchors.verticalCenter: parent.verticalCenter
                        Image {
                            id: logo
                            objectName: "topBarLogo"
                            height: 44
                            fillMode: Image.PreserveAspectFit
                            source: TilloraTheme.logo
                            sourceSize.height: 88
                        }
                    }
                    Item { visible: !bar.narrow; width: 12; height: 1 }
                    Rectangle {
                        visible: !bar.narrow
                        anchors.verticalCenter: parent.verticalCenter
                        width: 1
                        height: 39
                        color: TilloraTheme.cardBorder
                    }
                    Item { visible: !bar.narrow; width: 13; height: 1 }
                    Column {
                        objectName: "topBarBrandColumn"
                        anchors.verticalCenter: parent.verticalCenter
                        width: bar.brandColumnWidth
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
                objectName: "topBarMiddle"
                readonly property real inner: width - 2 * TilloraTheme.spacingM
                Layout.fillWidth: true
                Layout.fillHeight: true
                Row {
                    anchors.centerIn: parent
                    spacing: 9
                    AppIcon {
                        id: moduleIcon
                        objectName: "topBarModuleIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: bar.iconName !== "" && middle.inner >= 22
                        name: bar.iconName
                        size: 22
                        color: TilloraTheme.textMuted
                    }
                    Text {
                        id: titleText
                        objectName: "topBarTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: text !== ""
                        text: FrameRules.topBarTitleThatFits(bar.title, font,
                                                             middle.inner - (moduleIcon.visible ? moduleIcon.width + 9 : 0))
                        font.family: TilloraTheme.fontFamily
                        font.pixelSize: TilloraTheme.topBarTitleSize
                        font.weight: Font.ExtraBold
                        color: TilloraTheme.text
                        maximumLineCount: 1
                        textFormat: Text.PlainText
                    }
                }
            }

            LanguageDropdown {
                id: languageMenu
                Layout.alignment: Qt.AlignVCenter
                Layout.minimumWidth: implicitWidth
                barState: bar.state
                shortForm: bar.narrow
            }
            Item { Layout.minimumWidth: 8; implicitWidth: 8 }
            TilloraTopBarButton {
                id: updateChip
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
            // Each action in a slot of its own, centred on the bar's middle line; a slot that does not
            // fit is emptied of sight and input (not hidden: the action's own `visible` stays the
            // screen's to set).
            Item {
                id: actionArea
                objectName: "topBarActionArea"
                Layout.fillHeight: true
                Layout.minimumWidth: bar.actionPlan.width
                Layout.maximumWidth: bar.actionPlan.width
                implicitWidth: bar.actionPlan.width
                Repeater {
                    model: bar.actions
                    delegate: Item {
                        id: slot
                        required property Item modelData
                        required property int index
                        readonly property bool shown: bar.actionPlan.shown[index] === true
                        objectName: "topBarActionSlot_" + index
                        x: bar.actionPlan.x[index]
                        width: shown ? modelData.implicitWidth : 0
                        height: actionArea.height
                        opacity: shown ? 1 : 0
                        enabled: shown
                        Component.onCompleted: {
                            modelData.parent = slot
                            modelData.y = Qt.binding(() => (slot.height - slot.modelData.height) / 2)
                        }
                    }
                }
            }
            Item {
                visible: bar.clockShown
                Layout.minimumWidth: bar.clockGap
                implicitWidth: bar.clockGap
            }
            Text {
                id: clock
                objectName: "topBarClock"
                visible: bar.clockShown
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
        // The language's short code in place of its name.
        property bool shortForm: false
        readonly property var shortNames: ["VI", "EN", "中文"]

        implicitHeight: TilloraTheme.touchTarget // as high as the update chip
        implicitWidth: shortForm ? 76 : 128
        leftPadding: 12
        rightPadding: 30
        enabled: !barState.languageBusy
        model: barState.languageNames
        currentIndex: barState.languageIndex
        displayText: shortForm ? shortNames[barState.languageIndex] : barState.languageNames[barState.languageIndex]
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
                implicitHeight: TilloraTheme.touchTarget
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
