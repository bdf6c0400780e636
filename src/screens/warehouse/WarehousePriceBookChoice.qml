pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// A drop-down of the price book page's sidebar: the hint while nothing is chosen; the first row, an
// empty key, clears the choice.
T.ComboBox {
    id: box
    property var rows: []          // [{key, label}]
    property string chosenKey
    property string hint
    signal chosen(string key)

    model: box.rows
    textRole: "label"
    valueRole: "key"
    currentIndex: box.rows.findIndex(r => r.key === box.chosenKey && r.key !== "")
    displayText: currentIndex < 0 ? box.hint : box.rows[currentIndex].label
    implicitHeight: TilloraTheme.buttonMinHeight
    leftPadding: TilloraTheme.fieldPaddingH
    rightPadding: TilloraTheme.fieldPaddingH + TilloraTheme.iconSize
    font: TilloraTheme.font(TilloraTheme.BodyMedium)
    onActivated: (row) => box.chosen(box.rows[row].key)

    contentItem: AppText {
        text: box.displayText
        muted: box.currentIndex < 0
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
        objectName: box.objectName + "Option_" + index
        width: box.width
        implicitHeight: TilloraTheme.buttonMinHeight
        leftPadding: TilloraTheme.fieldPaddingH
        highlighted: box.highlightedIndex === index
        contentItem: AppText {
            text: option.modelData.label
            muted: option.modelData.key === ""
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            color: option.highlighted ? TilloraTheme.primaryContainer : TilloraTheme.surface
        }
    }
    popup: T.Popup {
        y: box.height
        width: box.width
        implicitHeight: Math.min(contentItem.implicitHeight, 320)
        padding: 1
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: box.popup.visible ? box.delegateModel : null
            currentIndex: box.highlightedIndex
        }
        background: Rectangle {
            color: TilloraTheme.surface
            border.width: 1
            border.color: TilloraTheme.cardBorder
            radius: TilloraTheme.fieldRadius
        }
    }
}
