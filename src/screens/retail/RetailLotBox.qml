pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// "Lot / HSD": "FEFO tự động" first, then one entry per lot of the line's product.
T.ComboBox {
    id: box
    // Entries {"id", "text", "short"}: the closed box shows the chosen lot's short text (its number
    // and expiry), the list the whole one.
    property var options: []
    signal lotChosen(string lotId)

    model: options
    textRole: "text"
    // Drawn as high as the line's other controls; the press takes the finger's 44 around it.
    implicitHeight: TilloraTheme.touchTarget
    topInset: (TilloraTheme.touchTarget - 28) / 2
    bottomInset: topInset
    leftPadding: TilloraTheme.spacingXs + 2
    rightPadding: TilloraTheme.spacingXs + 16
    font: TilloraTheme.font(TilloraTheme.LabelMedium)
    onActivated: index => box.lotChosen(box.options[index].id)

    contentItem: AppText {
        text: box.currentIndex >= 0 && box.currentIndex < box.options.length
              ? (box.options[box.currentIndex].short ?? box.options[box.currentIndex].text ?? "") : box.displayText
        textStyle: TilloraTheme.LabelMedium
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: AppIcon {
        x: box.width - width - TilloraTheme.spacingXs
        anchors.verticalCenter: parent.verticalCenter
        name: "expand"
        size: 14
        color: TilloraTheme.textMuted
    }
    background: Rectangle {
        objectName: "lotBoxFrame"
        radius: TilloraTheme.fieldRadius
        color: TilloraTheme.surface
        border.width: 1
        border.color: box.popup.visible ? TilloraTheme.fieldBorderFocused : TilloraTheme.fieldBorder
    }
    delegate: T.ItemDelegate {
        id: option
        required property int index
        required property var modelData
        objectName: "lotOption_" + index
        width: box.width
        implicitHeight: TilloraTheme.touchTarget
        leftPadding: TilloraTheme.spacingS
        rightPadding: TilloraTheme.spacingS
        highlighted: box.highlightedIndex === index
        contentItem: AppText {
            text: option.modelData.text
            textStyle: TilloraTheme.LabelMedium
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            color: option.highlighted ? TilloraTheme.primaryContainer : TilloraTheme.surface
        }
    }
    popup: T.Popup {
        y: box.height - box.bottomInset + 2
        width: box.width
        implicitHeight: Math.min(contentItem.implicitHeight + 2, 260)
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
