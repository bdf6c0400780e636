pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings
import Tillora.Screens.SettingsNotifications

// One sound event: its label and sound, "Nghe thử", the sound drop-down and the event's switch.
// The drop-down works while the row is active; the switch while the master switch is on; the test
// button whenever there is a sound.
Item {
    id: row
    required property int index
    required property string eventKey
    required property string label
    required property string soundLine
    required property int soundIndex
    required property bool switchedOn
    required property bool active
    required property bool canTest
    property NotificationSettingsPanelState panelState

    implicitHeight: Math.max(TilloraTheme.buttonMinHeight + 12, texts.implicitHeight + 16)

    Rectangle {
        visible: row.index > 0
        width: parent.width
        height: 1
        color: TilloraTheme.cardBorder
    }
    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: testButton.left
        anchors.rightMargin: TilloraTheme.spacingS
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        AppText {
            width: parent.width
            text: row.label
            textStyle: TilloraTheme.TitleSmall
            font.weight: Font.Bold
            elide: Text.ElideRight
        }
        AppText {
            objectName: "notifyEventSound_" + row.eventKey
            width: parent.width
            text: row.soundLine
            textStyle: TilloraTheme.BodySmall
            muted: true
            elide: Text.ElideRight
        }
    }
    AppIconButton {
        id: testButton
        objectName: "notifyEventTest_" + row.eventKey
        anchors.right: soundBox.left
        anchors.rightMargin: TilloraTheme.spacingS
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        toolTip: L10n.t("Nghe thử")
        enabled: row.canTest
        onClicked: row.panelState.playTest(row.eventKey)
        contentItem: Item {
            NotifyGlyph {
                anchors.centerIn: parent
                name: "play"
                color: TilloraTheme.primary
            }
        }
    }
    StaffChoiceBox {
        id: soundBox
        objectName: "notifyEventSoundBox_" + row.eventKey
        anchors.right: eventSwitch.left
        anchors.rightMargin: TilloraTheme.spacingM
        anchors.verticalCenter: parent.verticalCenter
        width: 180
        rows: row.panelState ? row.panelState.soundChoices : []
        currentIndex: row.soundIndex
        enabled: row.active
        onChosen: (key) => row.panelState.chooseSound(row.eventKey, key)
    }
    StaffSwitch {
        id: eventSwitch
        objectName: "notifyEventSwitch_" + row.eventKey
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checkable: false
        checked: row.switchedOn
        enabled: row.panelState ? row.panelState.masterEnabled : false
        onClicked: row.panelState.setEventEnabled(row.eventKey, !row.switchedOn)
    }
}
