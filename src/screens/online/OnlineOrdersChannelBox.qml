pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// The channel drop-down of the order list: {value, label} rows.
T.ComboBox {
    id: box
    property var rows: []
    // The value of the chosen row.
    property string current
    signal chosen(int row)

    model: box.rows
    // A new list (the language changed) starts the box over at its first row: the chosen one is
    // shown again.
    onModelChanged: box.currentIndex = Math.max(0, box.indexOfValue(box.current))
    textRole: "label"
    valueRole: "value"
    implicitWidth: 200
    implicitHeight: TilloraTheme.buttonMinHeight
    leftPadding: TilloraTheme.fieldPaddingH
    rightPadding: TilloraTheme.fieldPaddingH + TilloraTheme.iconSize
    font: TilloraTheme.font(TilloraTheme.BodyLarge)
    onActivated: (row) => box.chosen(row)

    contentItem: AppText {
        text: box.displayText
        textStyle: TilloraTheme.BodyLarge
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: AppIcon {
        x: box.width - width - TilloraTheme.spacingS
        anchors.verticalCenter: parent.verticalCenter
        name: "dropDown"
        size: 16
        color: TilloraTheme.textMuted
    }
    background: Rectangle {
        radius: TilloraTheme.fieldRadius
        color: TilloraTheme.fieldFill
        border.width: TilloraTheme.fieldBorderWidth
        border.color: box.activeFocus || box.popup.visible ? TilloraTheme.fieldBorderFocused : TilloraTheme.fieldBorder
    }
    delegate: T.ItemDelegate {
        id: option
        required property int index
        required property var modelData
        objectName: "onlineOrdersChannel_" + index
        width: box.width
        implicitHeight: TilloraTheme.buttonMinHeight
        leftPadding: TilloraTheme.fieldPaddingH
        rightPadding: TilloraTheme.fieldPaddingH
        highlighted: box.highlightedIndex === index
        contentItem: AppText {
            text: option.modelData.label
            textStyle: TilloraTheme.BodyLarge
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            color: option.highlighted ? TilloraTheme.primaryContainer : TilloraTheme.surface
        }
    }
    popup: T.Popup {
        y: box.height + TilloraTheme.spacingXs
        width: box.width
        implicitHeight: Math.min(contentItem.implicitHeight + 2, 320)
        padding: 1
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: box.popup.visible ? box.delegateModel : null
            currentIndex: box.highlightedIndex
        }
        background: Rectangle {
            radius: TilloraTheme.fieldRadius
            color: TilloraTheme.surface
            border.width: TilloraTheme.cardBorderWidth
            border.color: TilloraTheme.cardBorder
        }
    }
}
