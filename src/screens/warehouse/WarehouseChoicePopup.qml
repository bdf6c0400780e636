pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets

// A short list of choices under the button that opens it (the create menu, the pick fields'
// suggestions). A tap on one closes it with that choice; a tap outside closes it.
T.Popup {
    id: popup
    // [{key, label}] or plain texts.
    property var choices: []
    signal chosen(string key)

    padding: TilloraTheme.spacingXs
    width: 220
    height: Math.min(contentItem.implicitHeight + 2 * padding, 320)
    closePolicy: T.Popup.CloseOnPressOutside | T.Popup.CloseOnEscape
    background: Rectangle {
        radius: TilloraTheme.cardRadius
        color: TilloraTheme.surface
        border.color: TilloraTheme.cardBorder
    }
    contentItem: ListView {
        implicitHeight: contentHeight
        clip: true
        model: popup.choices
        delegate: choiceDelegate
    }
    Component {
        id: choiceDelegate
        T.ItemDelegate {
            id: choice
            required property var modelData
            required property int index
            readonly property string key: typeof modelData === "string" ? modelData : modelData.key
            objectName: "choice_" + index
            width: popup.availableWidth
            implicitHeight: 40
            leftPadding: TilloraTheme.spacingM
            contentItem: AppText {
                text: typeof choice.modelData === "string" ? choice.modelData : choice.modelData.label
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            background: Rectangle { color: choice.hovered ? TilloraTheme.hoverTint : "transparent" }
            onClicked: {
                popup.close()
                popup.chosen(choice.key)
            }
        }
    }
}
