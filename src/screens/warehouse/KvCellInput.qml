pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// A compact input inside a table row, bound to an editable text of the line; every change is
// written back and reported (edited).
Rectangle {
    id: cell
    property KvEditableText controller
    property int align: Text.AlignLeft
    property string hint
    property bool numeric: false
    property alias input: field
    signal edited(string text)

    implicitWidth: 96
    implicitHeight: 36
    radius: 6
    color: TilloraTheme.fieldFill

    // A plain TextInput, not the Templates' TextField: a table shows many of these at once and the
    // control's chrome (none drawn here) made each row several ms dearer to make.
    TextInput {
        id: field
        anchors.fill: parent
        activeFocusOnTab: true
        leftPadding: TilloraTheme.spacingS
        rightPadding: TilloraTheme.spacingS
        text: cell.controller ? cell.controller.text : ""
        font.family: TilloraTheme.fontFamily
        font.pixelSize: TilloraTheme.font(TilloraTheme.BodyMedium).pixelSize
        font.weight: Font.Bold
        color: TilloraTheme.text
        horizontalAlignment: cell.align
        verticalAlignment: TextInput.AlignVCenter
        inputMethodHints: cell.numeric ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
        selectByMouse: true
        onTextEdited: {
            if (cell.controller)
                cell.controller.text = field.text
            cell.edited(field.text)
        }
        AppText {
            x: field.leftPadding
            width: field.width - field.leftPadding - field.rightPadding
            anchors.verticalCenter: parent.verticalCenter
            visible: field.text === "" && field.preeditText === ""
            text: cell.hint
            textStyle: TilloraTheme.BodySmall
            color: TilloraTheme.textFaint
            horizontalAlignment: cell.align
            elide: Text.ElideRight
        }
    }
}
