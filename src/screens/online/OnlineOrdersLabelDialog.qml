pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Online

// The store's own shipping label: the size and 1 to 5 copies; "In" waits for its request.
DialogFrame {
    id: dialog
    objectName: "onlineOrdersLabelDialog"
    required property OnlineOrdersLabelDialogState state

    title: state.title
    preferredWidth: 420
    dismissOnScrim: true
    onDismissed: state.cancel()

    Column {
        width: parent.width
        spacing: 12
        AppText {
            text: dialog.state.sizeHeading
            font.weight: Font.Bold
        }
        Row {
            spacing: 8
            Repeater {
                model: dialog.state.sizes
                delegate: Rectangle {
                    id: sizeChip
                    required property var modelData
                    objectName: "onlineLabelSize_" + modelData.value
                    width: sizeText.implicitWidth + 24
                    height: 34
                    radius: 17
                    color: modelData.selected ? Qt.rgba(OnlineVocabulary.accent.r, OnlineVocabulary.accent.g, OnlineVocabulary.accent.b, 0.12) : TilloraTheme.surface
                    border.color: modelData.selected ? OnlineVocabulary.accent : TilloraTheme.cardBorder
                    AppText {
                        id: sizeText
                        anchors.centerIn: parent
                        text: sizeChip.modelData.label
                        color: sizeChip.modelData.selected ? OnlineVocabulary.accent : TilloraTheme.text
                        font.weight: sizeChip.modelData.selected ? Font.Bold : Font.Normal
                    }
                    TapHandler {
                        onTapped: dialog.state.chooseSize(sizeChip.modelData.value)
                    }
                }
            }
        }
        Row {
            spacing: 12
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.state.copiesHeading
            }
            AppIconButton {
                objectName: "onlineLabelLess"
                iconName: "minus"
                enabled: dialog.state.canLess
                onClicked: dialog.state.less()
            }
            AppText {
                objectName: "onlineLabelCopies"
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.state.copies
                font.weight: Font.Bold
            }
            AppIconButton {
                objectName: "onlineLabelMore"
                iconName: "add"
                enabled: dialog.state.canMore
                onClicked: dialog.state.more()
            }
        }
    }

    actions: [
        AppButton {
            objectName: "onlineLabelClose"
            kind: AppButton.Plain
            text: dialog.state.closeLabel
            onClicked: dialog.state.cancel()
        },
        AppButton {
            objectName: "onlineLabelPrint"
            iconName: "print"
            text: dialog.state.printLabel
            busy: dialog.state.printing
            enabled: !dialog.state.printing
            onClicked: dialog.state.print()
        }
    ]
}
