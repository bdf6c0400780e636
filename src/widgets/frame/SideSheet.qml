pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets.Frame

// The frame of a side sheet: a modal panel sliding in from the left edge over the dimmed page, as tall
// as the window and `sheetWidth` wide (480 when not given, infinite for the whole window, never wider
// than the window). A sheet is a dialog of the registry, asked for with shell.dialogs().ask(...):
//
//     SideSheet {
//         id: sheet
//         required property BranchFormState state
//         onDismissed: sheet.state.cancel()
//         SideSheetScaffold { title: ...; actions: [ AppButton { onClicked: sheet.state.confirm() } ] ... }
//     }
//
// A tap on the dimmed page, Escape and the scaffold's close button slide the panel out, then emit
// `dismissed`: the sheet then ends with no result. A scaffold's title row keeps clear of the window
// buttons when the panel reaches under them.
FocusScope {
    id: sheet
    default property alias content: panel.data
    property real sheetWidth: 480
    property real elevation: 16
    property color backgroundColor: TilloraTheme.surface
    readonly property real panelWidth: FrameRules.sideSheetWidth(sheetWidth, width)
    readonly property int duration: TilloraTheme.lowEnd ? 0 : 240
    // How far the panel reaches under the window buttons at the top right.
    readonly property real windowButtonsInset: Math.max(0, panel.x + panelWidth - (width - TilloraTheme.windowButtonsWidth))
    // 0 off the left edge, 1 in place.
    property real shown: 0
    property bool leaving: false
    signal dismissed()

    function dismiss() {
        if (sheet.leaving)
            return
        sheet.leaving = true
        enter.stop()
        if (sheet.duration <= 0) {
            sheet.shown = 0
            sheet.dismissed()
        } else {
            leave.start()
        }
    }

    anchors.fill: parent
    focus: true
    Keys.onEscapePressed: sheet.dismiss()
    Component.onCompleted: {
        forceActiveFocus()
        // The scaffold's close button closes the sheet.
        for (let i = 0; i < panel.children.length; ++i) {
            const child = panel.children[i]
            if (child instanceof SideSheetScaffold) {
                child.closeRequested.connect(sheet.dismiss)
                child.trailingInset = Qt.binding(() => sheet.windowButtonsInset)
            }
        }
        if (sheet.duration <= 0)
            sheet.shown = 1
        else
            enter.start()
    }

    NumberAnimation {
        id: enter
        target: sheet
        property: "shown"
        from: 0
        to: 1
        duration: sheet.duration
        easing.type: Easing.OutCubic
    }
    NumberAnimation {
        id: leave
        target: sheet
        property: "shown"
        to: 0
        duration: sheet.duration
        easing.type: Easing.InCubic
        onFinished: sheet.dismissed()
    }

    Rectangle {
        objectName: "sideSheetBarrier"
        anchors.fill: parent
        color: TilloraTheme.sheetBarrier
        opacity: sheet.shown
        Accessible.role: Accessible.Button
        Accessible.name: L10n.t("Đóng")
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: (wheel) => wheel.accepted = true
            onClicked: sheet.dismiss()
        }
    }

    // The shadow along the panel's right edge.
    Rectangle {
        visible: sheet.elevation > 0
        x: panel.x + panel.width
        width: sheet.elevation
        height: sheet.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: TilloraTheme.sheetShadow }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    Rectangle {
        id: panel
        objectName: "sideSheetPanel"
        x: -(1 - sheet.shown) * (sheet.panelWidth + sheet.elevation)
        width: sheet.panelWidth
        height: sheet.height
        color: sheet.backgroundColor
        // Presses on the panel stay on the panel.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }
    }
}
