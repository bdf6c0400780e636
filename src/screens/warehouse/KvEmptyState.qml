pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// An empty list: an inbox in an accent circle, the title bold and the subtitle muted, centred.
Item {
    id: empty
    objectName: "kvEmptyState"
    property string title
    property string subtitle

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(empty.width, 420)
        spacing: TilloraTheme.spacingS

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 96
            height: 96
            radius: 48
            color: Qt.rgba(TilloraTheme.primary.r, TilloraTheme.primary.g, TilloraTheme.primary.b, 0.10)
            KvGlyph {
                anchors.centerIn: parent
                name: "inbox"
                size: 44
                color: TilloraTheme.primary
            }
        }
        AppText {
            width: parent.width
            text: empty.title
            textStyle: TilloraTheme.TitleMedium
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        AppText {
            width: parent.width
            text: empty.subtitle
            muted: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
