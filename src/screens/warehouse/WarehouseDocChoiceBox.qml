pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// A warehouse drop-down of the document form's top strip: its label above, the warehouse whose id
// is `current` shown, `chosen(id)` when another is picked.
Column {
    id: field
    property string label
    property var rows: []
    property string current
    signal chosen(string id)
    spacing: 2
    opacity: enabled ? 1 : TilloraTheme.disabledOpacity

    AppText {
        text: field.label
        textStyle: TilloraTheme.LabelSmall
        muted: true
    }
    T.ComboBox {
        id: box
        objectName: field.objectName + "Box"
        width: field.width
        implicitHeight: 36
        model: field.rows
        textRole: "name"
        valueRole: "id"
        currentIndex: field.rows.findIndex(r => r.id === field.current)
        leftPadding: TilloraTheme.fieldPaddingH
        rightPadding: TilloraTheme.fieldPaddingH + 16
        onActivated: row => field.chosen(field.rows[row].id)
        contentItem: AppText {
            text: box.currentIndex >= 0 ? box.displayText : ""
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
            border.color: box.popup.visible ? TilloraTheme.fieldBorderFocused : TilloraTheme.fieldBorder
        }
        delegate: T.ItemDelegate {
            id: option
            required property int index
            required property var modelData
            objectName: field.objectName + "Option_" + index
            width: box.width
            implicitHeight: 40
            leftPadding: TilloraTheme.fieldPaddingH
            highlighted: box.highlightedIndex === index
            contentItem: AppText {
                text: option.modelData.name
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            background: Rectangle {
                color: option.highlighted ? TilloraTheme.primaryContainer : TilloraTheme.surface
            }
        }
        popup: T.Popup {
            y: box.height + 2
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
