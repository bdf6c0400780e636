pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SelfOrder

// The guests' welcome: their table, the greeting, the five language tiles and the way on. Choosing
// another language fades the texts out, switches them and fades them in again.
Item {
    id: screen
    objectName: "selfOrderWelcomeScreen"
    required property SelfOrderWelcomeScreenState state

    readonly property var texts: state.texts
    property int pendingIndex: -1
    property real textOpacity

    NumberAnimation {
        id: fadeIn
        target: screen
        property: "textOpacity"
        from: 0
        to: 1
        duration: 300
        easing.type: Easing.OutCubic
        running: true
    }
    NumberAnimation {
        id: fadeOut
        target: screen
        property: "textOpacity"
        to: 0
        duration: 300
        easing.type: Easing.OutCubic
        onFinished: {
            screen.state.selectLanguage(screen.pendingIndex)
            fadeIn.start()
        }
    }

    function pick(index: int) {
        if (index === state.languageIndex || fadeOut.running)
            return
        pendingIndex = index
        fadeIn.stop()
        fadeOut.start()
    }

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.pageBackground
    }

    Flickable {
        id: page
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight + 2 * TilloraTheme.spacingXxl)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: Math.min(page.width - 2 * TilloraTheme.spacingXl, 760)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(TilloraTheme.spacingXxl + 44, (page.contentHeight - implicitHeight) / 2)
            spacing: TilloraTheme.spacingXl

            SelfOrderTablePill {
                objectName: "tablePill"
                anchors.horizontalCenter: parent.horizontalCenter
                name: screen.state.tableName
            }

            Column {
                width: parent.width
                spacing: TilloraTheme.spacingS
                opacity: screen.textOpacity
                AppText {
                    objectName: "welcomeTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screen.texts.welcomeTitle
                    textStyle: TilloraTheme.DisplaySmall
                    font.weight: Font.Bold
                }
                AppText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screen.texts.welcomeSub
                    textStyle: TilloraTheme.TitleMedium
                    muted: true
                }
            }

            Grid {
                id: tiles
                objectName: "languageTiles"
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: TilloraTheme.spacingM
                columns: Math.max(1, Math.min(5, Math.floor((content.width + spacing) / (132 + spacing))))

                Repeater {
                    model: screen.state.languages
                    delegate: SelfOrderLangTile {
                        required property var modelData
                        required property int index
                        objectName: "lang_" + modelData.code
                        flag: modelData.flag
                        label: modelData.label
                        selected: index === screen.state.languageIndex
                        onTapped: screen.pick(index)
                    }
                }
            }

            AppButton {
                objectName: "startButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 420)
                height: 60
                opacity: screen.textOpacity
                text: screen.texts.startBtn
                font.pixelSize: TilloraTheme.sheetTitleSize
                onClicked: screen.state.proceed()
            }
        }
    }

    SelfOrderStaffLogo {
        objectName: "welcomeStaffLogo"
        x: 12
        y: 12
        state: screen.state.staffLogo
    }

    SelfOrderSnackBar {
        objectName: "welcomeMessage"
        bar: screen.state.messageBar
    }
}
