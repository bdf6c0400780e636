pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A label and its value on one line. `tone`: "" plain, "expense" red, "reimbursement" green,
// "emphasis" bold and larger, "secondary" small and grey.
Item {
    id: row
    property string label
    property string value
    property string tone

    implicitHeight: Math.max(labelText.implicitHeight, valueText.implicitHeight)

    AppText {
        id: labelText
        anchors.left: parent.left
        anchors.right: valueText.left
        anchors.rightMargin: TilloraTheme.spacingS
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        elide: Text.ElideRight
        textStyle: row.tone === "secondary" ? TilloraTheme.BodySmall
                   : row.tone === "emphasis" ? TilloraTheme.TitleSmall : TilloraTheme.BodyMedium
        muted: row.tone === "secondary"
    }
    AppText {
        id: valueText
        objectName: "value"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: row.value
        textStyle: row.tone === "emphasis" ? TilloraTheme.TitleLarge
                   : row.tone === "secondary" ? TilloraTheme.BodySmall : TilloraTheme.TitleSmall
        color: row.tone === "expense" ? TilloraTheme.error
               : row.tone === "reimbursement" ? TilloraTheme.success : TilloraTheme.text
    }
}
