pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// The bill's empty state: the brand logo (its empty place when it cannot be loaded), the title in a
// grey pill and the hint in lighter grey, centred, at least 260 high.
Item {
    id: empty
    property string title
    property string hint

    implicitHeight: Math.max(260, column.implicitHeight + 2 * TilloraTheme.spacingXl)

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - 2 * TilloraTheme.spacingXl
        spacing: TilloraTheme.spacingM
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 110
            height: logo.status === Image.Ready ? logo.paintedHeight : 62
            Image {
                id: logo
                width: 110
                fillMode: Image.PreserveAspectFit
                source: TilloraTheme.logo
                sourceSize.width: 220
                opacity: 0.85
            }
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(titleText.implicitWidth + 2 * TilloraTheme.spacingL, parent.width)
            height: titleText.implicitHeight + TilloraTheme.spacingS * 2
            radius: height / 2
            color: TilloraTheme.pillMutedFill
            AppText {
                id: titleText
                objectName: "billEmptyTitle"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 2 * TilloraTheme.spacingL)
                text: empty.title
                textStyle: TilloraTheme.LabelLarge
                font.weight: Font.DemiBold
                color: TilloraTheme.stateSlate
                elide: Text.ElideRight
            }
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: empty.hint
            textStyle: TilloraTheme.BodySmall
            color: TilloraTheme.textMuted
            opacity: 0.8
            wrapMode: Text.Wrap
        }
    }
}
