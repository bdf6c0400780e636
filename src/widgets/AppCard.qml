pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core

// A flat white card with the theme's border and corners. `selected` marks it with the accent border
// and a light accent fill; `interactive` makes it a button (clicked, hover tint, Enter/Space).
Rectangle {
    id: card
    default property alias content: body.data
    property real padding: TilloraTheme.spacingL
    property bool selected: false
    property bool interactive: false
    readonly property bool hovered: hover.hovered
    signal clicked()

    implicitWidth: body.childrenRect.width + 2 * padding
    implicitHeight: body.childrenRect.height + 2 * padding
    radius: TilloraTheme.cardRadius
    color: selected ? TilloraTheme.primaryContainer : TilloraTheme.cardColor
    border.width: selected ? TilloraTheme.cardBorderWidth + 0.6 : TilloraTheme.cardBorderWidth
    border.color: selected || (interactive && activeFocus) ? TilloraTheme.primary : TilloraTheme.cardBorder
    activeFocusOnTab: interactive

    Keys.onPressed: (event) => {
        if (card.interactive && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)) {
            event.accepted = true
            card.clicked()
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: card.radius
        visible: card.interactive
        color: tap.pressed ? TilloraTheme.pressedTint : TilloraTheme.hoverTint
        opacity: tap.pressed || hover.hovered ? 1 : 0
    }

    Item {
        id: body
        anchors.fill: parent
        anchors.margins: card.padding
    }

    HoverHandler {
        id: hover
        enabled: card.interactive
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        id: tap
        enabled: card.interactive
        onTapped: card.clicked()
    }
}
