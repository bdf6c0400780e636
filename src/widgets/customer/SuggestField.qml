pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Customer

// A field over a holder with suggestions under it while the user types or enters it: `suggestions`
// is a list of {name, code, index}; choosing one emits `chosen(index)`.
HolderField {
    id: box
    property var suggestions: []
    property bool picking: false
    signal chosen(int index)

    input.onTextEdited: box.picking = true
    input.onActiveFocusChanged: box.picking = box.input.activeFocus
    onAccepted: box.picking = false

    Component {
        id: suggestionRow
        T.ItemDelegate {
            id: suggestion
            required property int index
            required property var modelData
            objectName: box.objectName + "Suggestion" + index
            width: popup.width - 2
            implicitHeight: TilloraTheme.buttonMinHeight
            leftPadding: TilloraTheme.fieldPaddingH
            rightPadding: TilloraTheme.fieldPaddingH
            focusPolicy: Qt.NoFocus
            hoverEnabled: true
            contentItem: AppText {
                text: suggestion.modelData.name
                textStyle: TilloraTheme.BodyLarge
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            background: Rectangle {
                color: suggestion.hovered || suggestion.down ? TilloraTheme.primaryContainer : TilloraTheme.surface
            }
            onClicked: {
                box.picking = false
                box.chosen(suggestion.modelData.index)
            }
        }
    }

    T.Popup {
        id: popup
        objectName: "suggestions"
        y: box.height + TilloraTheme.spacingXs
        width: box.width
        implicitHeight: Math.min(box.suggestions.length * TilloraTheme.buttonMinHeight + 2, 5 * TilloraTheme.buttonMinHeight + 2)
        padding: 1
        closePolicy: T.Popup.NoAutoClose
        focus: false
        visible: box.picking && !box.locked && box.input.activeFocus && box.suggestions.length > 0
        background: Rectangle {
            radius: TilloraTheme.fieldRadius
            color: TilloraTheme.surface
            border.width: TilloraTheme.cardBorderWidth
            border.color: TilloraTheme.cardBorder
        }
        contentItem: ListView {
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: box.suggestions
            delegate: suggestionRow
        }
    }
}
