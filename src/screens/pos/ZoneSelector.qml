pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// The floor's zone selector: "Tất cả", then the zones; entries are {value, label}.
T.ComboBox {
    id: control
    property var options: []
    signal chosen(string value)

    model: control.options
    textRole: "label"
    valueRole: "value"
    implicitWidth: Math.max(160, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: TilloraTheme.touchTarget
    leftPadding: TilloraTheme.spacingM
    rightPadding: TilloraTheme.spacingM + 20
    font: TilloraTheme.font(TilloraTheme.LabelLarge)
    onActivated: (index) => control.chosen(control.valueAt(index))

    contentItem: AppText {
        text: control.displayText
        textStyle: TilloraTheme.LabelLarge
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: AppIcon {
        x: control.width - width - TilloraTheme.spacingS
        anchors.verticalCenter: control.verticalCenter
        name: "collapse"
        size: 16
        rotation: 180
        color: TilloraTheme.textMuted
    }
    background: Rectangle {
        radius: TilloraTheme.buttonRadius
        color: TilloraTheme.fieldFill
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? TilloraTheme.fieldBorderFocused : TilloraTheme.outlinedButtonBorder
    }
    delegate: T.ItemDelegate {
        id: entry
        required property int index
        required property var modelData
        objectName: "zoneOption_" + index
        width: ListView.view ? ListView.view.width : implicitWidth
        implicitHeight: TilloraTheme.touchTarget
        leftPadding: TilloraTheme.spacingM
        highlighted: control.highlightedIndex === index
        contentItem: AppText {
            text: entry.modelData.label
            textStyle: TilloraTheme.BodyMedium
            color: control.currentIndex === entry.index ? TilloraTheme.primary : TilloraTheme.text
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            color: entry.highlighted || entry.down ? TilloraTheme.hoverTint : "transparent"
        }
    }
    popup: T.Popup {
        y: control.height + 4
        width: Math.max(control.width, 200)
        implicitHeight: Math.min(contentItem.implicitHeight + 2 * padding, 360)
        padding: 4
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
        }
        background: Rectangle {
            radius: TilloraTheme.buttonRadius
            color: TilloraTheme.surface
            border.width: 1
            border.color: TilloraTheme.cardBorder
        }
    }
}
