import QtQuick
import Tillora.Core

// A containment mask for a shape drawn smaller than a finger: `target` takes a press anywhere in the
// touch target centred on it. Keep the neighbours' presses that far away.
QtObject {
    required property Item target

    function contains(point: point): bool {
        const dx = Math.max(0, (TilloraTheme.touchTarget - target.width) / 2)
        const dy = Math.max(0, (TilloraTheme.touchTarget - target.height) / 2)
        return point.x >= -dx && point.x < target.width + dx && point.y >= -dy && point.y < target.height + dy
    }
}
