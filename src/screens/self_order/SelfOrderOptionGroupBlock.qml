pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SelfOrder

// One option group of the item detail: its name and hint, then its choices.
Column {
    id: block
    required property var modelData
    property SelfOrderMenuScreenState state

    spacing: TilloraTheme.spacingS
    Row {
        spacing: TilloraTheme.spacingS
        AppText {
            text: block.modelData.name
            textStyle: TilloraTheme.TitleSmall
            font.weight: Font.Bold
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: block.modelData.hint
            textStyle: TilloraTheme.BodySmall
            muted: true
        }
    }
    Flow {
        width: parent.width
        spacing: TilloraTheme.spacingS
        Repeater {
            model: block.modelData.options
            delegate: SelfOrderOptionChip {
                required property var modelData
                objectName: "option_" + block.modelData.key + "_" + modelData.key
                label: modelData.name
                priceText: modelData.priceText
                selected: modelData.selected
                radio: block.modelData.radio
                onClicked: block.state.toggleOption(block.modelData.key, modelData.key)
            }
        }
    }
}
