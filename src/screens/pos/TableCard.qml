pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Screens.Pos

// One table on the floor: its code, its state in colour and its amount; a tap opens its bill,
// holding it for 3 seconds offers to clear it (the red tint shows the hold, and plays back when the
// finger lifts early).
Rectangle {
    id: card
    required property FloorMapState floor
    required property string tableId
    required property string code
    required property string statusLabel
    required property color statusColor
    required property color borderColor
    required property real borderWidth
    required property color fillColor
    required property string cornerIcon
    required property color cornerColor
    required property color codeColor
    required property string amountText
    // Guests' orders wait for staff here (TableCardMarks).
    required property bool guestOrderWaiting

    readonly property real holdProgress: floor.hold.tableId === tableId ? floor.hold.progress : 0
    // A small plan cell (a narrow floor, or the plan beside a bill): the code and one line under it,
    // the amount when there is one (the fill and the corner icon tell the state), else the state;
    // that line gets smaller rather than cut.
    readonly property bool compact: height < 70 || width < 96

    objectName: "tableCard_" + code
    radius: 12
    // The hold tints the card itself (no item of its own): a red border at the progress's opacity and a
    // faint red fill.
    color: holdProgress > 0 ? Qt.tint(fillColor, Qt.alpha(TilloraTheme.stateRed, holdProgress * 0.12)) : fillColor
    border.width: holdProgress > 0 ? Math.max(borderWidth, 2) : borderWidth
    border.color: holdProgress > 0 ? Qt.tint(borderColor, Qt.alpha(TilloraTheme.stateRed, holdProgress)) : borderColor


    // The marks are made only for a card that shows one: a floor holds a few hundred cards and most
    // show none. (Qt 6.4 cannot load a bound inline component: the file, given the card.)
    Loader {
        anchors.fill: parent
        active: card.cornerIcon !== "" || card.guestOrderWaiting
        Component.onCompleted: setSource("TableCardMarks.qml", {"card": card})
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 10
        spacing: card.compact ? 0 : 2
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: card.code
            font.family: TilloraTheme.monoFontFamily
            font.pixelSize: card.compact ? TilloraTheme.labelLarge : TilloraTheme.titleMedium
            font.bold: true
            color: card.codeColor
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        // The theme's label style by its size alone: a style looked up per card makes a font per binding.
        Text {
            objectName: "tableStatus_" + card.code
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            visible: !card.compact || card.amountText === ""
            text: card.statusLabel
            font.family: TilloraTheme.fontFamily
            font.pixelSize: card.compact ? TilloraTheme.labelSmall : TilloraTheme.labelMedium
            fontSizeMode: card.compact ? Text.HorizontalFit : Text.FixedSize
            minimumPixelSize: 9
            font.weight: Font.Bold
            color: card.statusColor
            textFormat: Text.PlainText
            // Two lines on a tile ("Chưa đủ món 2/6" is wider than the narrowest tile), one on a small cell.
            wrapMode: Text.Wrap
            maximumLineCount: card.compact ? 1 : 2
            elide: Text.ElideRight
            lineHeight: 0.9
        }
        Text {
            width: parent.width
            visible: card.amountText !== ""
            horizontalAlignment: Text.AlignHCenter
            text: card.amountText
            font.family: TilloraTheme.monoFontFamily
            font.pixelSize: TilloraTheme.labelMedium
            font.bold: true
            color: card.codeColor
            fontSizeMode: card.compact ? Text.HorizontalFit : Text.FixedSize
            minimumPixelSize: 9
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
    }

    TapHandler {
        id: tap
        onPressedChanged: pressed ? card.floor.pressTable(card.tableId) : card.floor.releaseTable()
        onCanceled: card.floor.releaseTable()
        onTapped: card.floor.tapTable(card.tableId)
    }
}
