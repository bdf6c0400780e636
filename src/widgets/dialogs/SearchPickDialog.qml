pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Dialogs

// A searchable list of options: typing narrows it (accents and word order do not matter), a tap on a
// row chooses it. The current value's rows are marked. Close button, Escape or a tap outside: nothing.
DialogFrame {
    id: dialog
    objectName: "searchPickDialog"
    required property SearchPickDialogState state

    readonly property real maxCardHeight: Math.min(560, height - TilloraTheme.spacingXxl)
    readonly property real maxListHeight: Math.max(TilloraTheme.buttonMinHeight * 2,
        maxCardHeight - 2 * TilloraTheme.spacingXl - header.height - searchField.height - 2 * TilloraTheme.spacingM)

    preferredWidth: 420
    dismissOnScrim: true
    onDismissed: state.cancel()

    Item {
        id: header
        width: parent.width
        height: Math.max(titleText.implicitHeight, closeButton.implicitHeight)

        AppText {
            id: titleText
            anchors.left: parent.left
            anchors.right: closeButton.left
            anchors.rightMargin: TilloraTheme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            text: dialog.state.title
            textStyle: TilloraTheme.TitleMedium
            font.weight: Font.Bold
            elide: Text.ElideRight
        }
        AppIconButton {
            id: closeButton
            objectName: "closeButton"
            fingerReach: true
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            onClicked: dialog.state.cancel()
        }
    }

    AppTextField {
        id: searchField
        objectName: "searchField"
        width: parent.width
        iconName: "search"
        placeholderText: dialog.state.hint
        onTextChanged: dialog.state.query = text
        Component.onCompleted: {
            text = dialog.state.query
            forceInputFocus()
        }
    }

    AppText {
        objectName: "noMatchText"
        width: parent.width
        visible: dialog.state.noMatch
        topPadding: TilloraTheme.spacingL
        bottomPadding: TilloraTheme.spacingL
        horizontalAlignment: Text.AlignHCenter
        text: L10n.t("Không tìm thấy kết quả")
        muted: true
    }

    ListView {
        id: list
        objectName: "optionList"
        width: parent.width
        height: Math.min(contentHeight, dialog.maxListHeight)
        visible: !dialog.state.noMatch
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: dialog.state.rows

        delegate: Rectangle {
            id: row
            required property int index
            required property string label
            required property bool current

            objectName: "option_" + index
            width: ListView.view.width
            height: TilloraTheme.buttonMinHeight + TilloraTheme.spacingXs
            radius: TilloraTheme.buttonRadius
            color: row.current ? TilloraTheme.primaryContainer
                   : tap.pressed ? TilloraTheme.pressedTint
                   : tap.containsMouse ? TilloraTheme.hoverTint : "transparent"

            AppText {
                anchors.left: parent.left
                anchors.leftMargin: TilloraTheme.spacingM
                anchors.right: check.visible ? check.left : parent.right
                anchors.rightMargin: TilloraTheme.spacingM
                anchors.verticalCenter: parent.verticalCenter
                text: row.label
                textStyle: TilloraTheme.BodyLarge
                color: row.current ? TilloraTheme.primary : TilloraTheme.text
                font.weight: row.current ? Font.DemiBold : Font.Normal
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            AppIcon {
                id: check
                objectName: "check_" + row.index
                visible: row.current
                anchors.right: parent.right
                anchors.rightMargin: TilloraTheme.spacingM
                anchors.verticalCenter: parent.verticalCenter
                name: "check"
                color: TilloraTheme.primary
            }
            MouseArea {
                id: tap
                anchors.fill: parent
                hoverEnabled: true
                onClicked: dialog.state.choose(row.index)
            }
        }
    }
}
