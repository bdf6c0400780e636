pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Widgets.Frame

// One section of a report: a panel titled with the section's title and its row count, then
// "Không có dữ liệu" or a table that scrolls sideways, one column per report column (numeric ones
// right-aligned), cells at most 280 wide and two lines.
Panel {
    id: section
    property string sectionTitle
    property string countText
    property var columns: []
    property MapRowsModel rows

    readonly property int columnCount: Math.max(1, columns.length)
    readonly property real cellWidth: Math.min(280, Math.max(120, (width - 2 * padding) / columnCount))

    title: sectionTitle
    trailing: AppText {
        objectName: "sectionCount"
        text: section.countText
        muted: true
        textStyle: TilloraTheme.BodySmall
    }

    AppText {
        objectName: "sectionEmpty"
        visible: !section.rows || section.rows.count === 0
        horizontalAlignment: Text.AlignHCenter
        text: L10n.t("Không có dữ liệu")
        muted: true
    }

    Flickable {
        id: scroller
        objectName: "sectionTable"
        visible: !!section.rows && section.rows.count > 0
        height: visible ? table.height : 0
        contentWidth: table.width
        contentHeight: table.height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: table
            width: section.columnCount * section.cellWidth

            Rectangle {
                width: parent.width
                height: headerRow.height
                color: TilloraTheme.trackFill
                radius: 4
                Row {
                    id: headerRow
                    Repeater {
                        model: section.columns
                        AppText {
                            required property var modelData
                            width: section.cellWidth
                            topPadding: TilloraTheme.spacingS
                            bottomPadding: TilloraTheme.spacingS
                            leftPadding: TilloraTheme.spacingS
                            rightPadding: TilloraTheme.spacingS
                            text: modelData.label
                            font.weight: Font.Bold
                            textStyle: TilloraTheme.BodySmall
                            horizontalAlignment: modelData.alignRight ? Text.AlignRight : Text.AlignLeft
                            elide: Text.ElideRight
                        }
                    }
                }
            }
            Repeater {
                model: section.rows
                Rectangle {
                    id: line
                    required property int index
                    required property var cells
                    objectName: "sectionRow_" + index
                    width: table.width
                    height: cellRow.height
                    color: "transparent"
                    Row {
                        id: cellRow
                        Repeater {
                            model: line.cells
                            AppText {
                                required property int index
                                required property string modelData
                                readonly property bool alignEnd: section.columns[index] ? section.columns[index].alignRight === true : false
                                width: section.cellWidth
                                topPadding: TilloraTheme.spacingS
                                bottomPadding: TilloraTheme.spacingS
                                leftPadding: TilloraTheme.spacingS
                                rightPadding: TilloraTheme.spacingS
                                text: modelData
                                textStyle: TilloraTheme.BodySmall
                                horizontalAlignment: alignEnd ? Text.AlignRight : Text.AlignLeft
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                        }
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: TilloraTheme.cardBorder
                    }
                }
            }
        }
    }
}
