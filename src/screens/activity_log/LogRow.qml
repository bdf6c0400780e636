pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One entry of the activity log, audit or system: the time of day, the badges and the title, the
// message, when and who, and "Bấm để xem chi tiết" when it opens. An error row is tinted red with a bar
// in its colour on the left.
Rectangle {
    id: row
    required property int index
    required property bool isSystem
    required property string timeText
    required property string title
    required property string subtitle
    required property color subtitleColor
    required property bool subtitleStrong
    required property string infoText
    required property string hint
    required property color hintColor
    required property bool highlighted
    required property color barColor
    required property color tint
    required property string errorBadge
    required property string encryptedBadge
    required property string actorBadge
    required property string levelText
    required property color levelColor
    required property bool levelFilled
    required property string sourceText
    required property string resolved
    required property color resolvedColor
    signal opened(int index)

    implicitHeight: body.implicitHeight + 2 * TilloraTheme.spacingS
    color: row.highlighted ? row.tint : "transparent"

    Rectangle {
        width: 4
        height: parent.height
        visible: row.highlighted
        color: row.barColor
    }

    AppText {
        id: time
        objectName: "rowTime"
        x: TilloraTheme.spacingM
        y: TilloraTheme.spacingS + 2
        width: 52
        text: row.timeText
        font.weight: Font.DemiBold
        muted: true
    }

    Column {
        id: body
        x: time.x + time.width + TilloraTheme.spacingS
        y: TilloraTheme.spacingS
        width: row.width - x - TilloraTheme.spacingM
        spacing: 3

        Flow {
            width: parent.width
            spacing: TilloraTheme.spacingXs
            LogBadge { text: row.isSystem ? row.levelText : ""; tone: row.levelColor; filled: row.levelFilled }
            LogBadge { text: row.isSystem ? row.sourceText : ""; tone: TilloraTheme.textMuted }
            LogBadge { objectName: "resolvedBadge"; text: row.resolved; tone: row.resolvedColor }
            LogBadge { objectName: "errorBadge"; text: row.errorBadge; tone: row.barColor }
            LogBadge { objectName: "encryptedBadge"; text: row.encryptedBadge; tone: TilloraTheme.textMuted }
            AppText {
                objectName: "rowTitle"
                width: Math.min(implicitWidth, body.width)
                text: row.title
                font.weight: Font.Bold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            LogBadge { text: row.actorBadge; tone: TilloraTheme.textMuted }
        }
        AppText {
            objectName: "rowSubtitle"
            width: parent.width
            visible: row.subtitle !== ""
            text: row.subtitle
            maximumLineCount: 2
            elide: Text.ElideRight
            wrapMode: Text.Wrap
            color: row.subtitleColor.a > 0 ? row.subtitleColor : TilloraTheme.textMuted
            font.weight: row.subtitleStrong ? Font.DemiBold : Font.Normal
        }
        AppText {
            width: parent.width
            visible: row.infoText !== ""
            text: row.infoText
            textStyle: TilloraTheme.BodySmall
            muted: true
            elide: Text.ElideRight
        }
        AppText {
            objectName: "rowHint"
            visible: row.hint !== ""
            text: row.hint
            textStyle: TilloraTheme.BodySmall
            color: row.hintColor
        }
    }

    TapHandler {
        enabled: row.hint !== ""
        onTapped: row.opened(row.index)
    }
}
