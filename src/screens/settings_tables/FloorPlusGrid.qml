pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core

// The reference marks of the canvas: a small "+" at every grid corner, down to the bottom of the box.
// Painted again only when the cell or the box changes.
Canvas {
    id: grid
    property real cell: 60

    renderStrategy: Canvas.Cooperative
    onCellChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        if (grid.cell <= 0)
            return
        ctx.strokeStyle = TilloraTheme.textFaint
        ctx.lineWidth = 1
        ctx.beginPath()
        for (let y = 0; y <= grid.height + 0.5; y += grid.cell) {
            for (let x = 0; x <= grid.width + 0.5; x += grid.cell) {
                ctx.moveTo(x - 4, y)
                ctx.lineTo(x + 4, y)
                ctx.moveTo(x, y - 4)
                ctx.lineTo(x, y + 4)
            }
        }
        ctx.stroke()
    }
}
