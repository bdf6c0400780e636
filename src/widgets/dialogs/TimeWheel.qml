pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A scroll wheel of two-digit entries (00 to count-1) that snaps to whole entries and stops at both
// ends. The chosen entry sits in the tinted middle band, bold in the brand colour. `value` follows
// the owner; turning the wheel (flick, tap, Up/Down) reports `moved(value)`.
FocusScope {
    id: wheel
    property int count: 24
    property int value: 0
    readonly property alias currentIndex: list.currentIndex
    signal moved(int value)

    readonly property real entryHeight: 44

    implicitWidth: 70
    implicitHeight: 132
    activeFocusOnTab: true

    Rectangle {
        anchors.centerIn: parent
        width: parent.width
        height: wheel.entryHeight
        radius: TilloraTheme.buttonRadius
        color: TilloraTheme.primaryContainer
        border.width: wheel.activeFocus ? TilloraTheme.fieldBorderWidth : 0
        border.color: TilloraTheme.fieldBorderFocused
    }

    ListView {
        id: list
        anchors.fill: parent
        focus: true
        clip: true
        model: wheel.count
        currentIndex: wheel.value
        highlightRangeMode: ListView.StrictlyEnforceRange
        preferredHighlightBegin: (height - wheel.entryHeight) / 2
        preferredHighlightEnd: (height + wheel.entryHeight) / 2
        highlightMoveDuration: 120
        snapMode: ListView.SnapToItem
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationWraps: false
        onCurrentIndexChanged: if (currentIndex >= 0 && currentIndex !== wheel.value) wheel.moved(currentIndex)

        delegate: Item {
            id: entry
            required property int index
            readonly property bool chosen: ListView.isCurrentItem
            objectName: wheel.objectName + "_" + index
            width: ListView.view.width
            height: wheel.entryHeight

            AppText {
                anchors.centerIn: parent
                text: (entry.index < 10 ? "0" : "") + entry.index
                textStyle: entry.chosen ? TilloraTheme.TitleLarge : TilloraTheme.TitleMedium
                font.weight: entry.chosen ? Font.Bold : Font.Normal
                color: entry.chosen ? TilloraTheme.primary : TilloraTheme.textMuted
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    wheel.forceActiveFocus()
                    wheel.moved(entry.index)
                }
            }
        }
    }
}
