pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// A labelled drop-down of {key, label} rows showing the row whose key is `current` (nothing when no
// row has it); `chosen(key)` when the user picks one.
Column {
    id: field
    property string label
    property var rows: []
    property string current
    signal chosen(string key)

    spacing: TilloraTheme.spacingXs

    AppText {
        text: field.label
        textStyle: TilloraTheme.LabelLarge
        muted: true
    }
    T.ComboBox {
        id: box
        objectName: field.objectName + "Box"
        width: field.width
        model: field.rows
        textRole: "label"
        valueRole: "key"
        currentIndex: field.rows.findIndex(r => r.key === field.current)
        implicitHeight: TilloraTheme.buttonMinHeight
        leftPadding: TilloraTheme.fieldPaddingH
        rightPadding: TilloraTheme.fieldPaddingH + TilloraTheme.iconSize
        font: TilloraTheme.font(TilloraTheme.BodyLarge)
        onActivated: (row) => field.chosen(field.rows[row].key)

        contentItem: AppText {
            text: box.currentIndex >= 0 ? box.displayText : ""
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
}
