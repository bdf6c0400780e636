import QtQuick
import Tillora.Core

// The thin line between the groups of a loyalty card.
Rectangle {
    height: 1
    color: TilloraTheme.cardBorder
}
