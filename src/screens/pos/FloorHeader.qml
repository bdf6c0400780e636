pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Pos

// The floor's header: the title with the zone selector, the counts, the status pills; then the
// progress indicator or the empty-state block when there is nothing else to show.
Column {
    id: head
    required property FloorMapState floor
    spacing: TilloraTheme.spacingL

    Rectangle {
        id: headerCard
        width: parent.width
        height: headerBody.height + 2 * TilloraTheme.spacingL
        radius: TilloraTheme.cardRadius
        color: TilloraTheme.surface
        border.width: TilloraTheme.cardBorderWidth
        border.color: TilloraTheme.cardBorder

        Item {
            id: headerBody
            readonly property bool stacked: lead.implicitWidth + pills.implicitWidth + TilloraTheme.spacingXl > width
            x: TilloraTheme.spacingL
            y: TilloraTheme.spacingL
            width: parent.width - 2 * TilloraTheme.spacingL
            height: stacked ? lead.implicitHeight + TilloraTheme.spacingM + pills.implicitHeight
                            : Math.max(lead.implicitHeight, pills.implicitHeight)

            Column {
                id: lead
                spacing: TilloraTheme.spacingXs
                Row {
                    spacing: TilloraTheme.spacingM
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: head.floor.title
                        textStyle: TilloraTheme.TitleMedium
                        font.weight: Font.Bold
                    }
                    ZoneSelector {
                        objectName: "zoneSelector"
                        anchors.verticalCenter: parent.verticalCenter
                        options: head.floor.zoneOptions
                        currentIndex: head.floor.zoneIndex
                        onChosen: (value) => head.floor.chooseZone(value)
                    }
                }
                AppText {
                    objectName: "floorSummary"
                    text: head.floor.summaryText
                    textStyle: TilloraTheme.BodySmall
                    muted: true
                }
            }

            Row {
                id: pills
                x: headerBody.stacked ? 0 : headerBody.width - width
                y: headerBody.stacked ? lead.implicitHeight + TilloraTheme.spacingM
                                      : (headerBody.height - height) / 2
                spacing: TilloraTheme.spacingS
                StatusPill {
                    objectName: "inUsePill"
                    text: head.floor.inUsePill
                    legend: head.floor.inUseLegend
                }
                StatusPill {
                    objectName: "payingPill"
                    text: head.floor.payingPill
                    legend: head.floor.payingLegend
                }
                StatusPill {
                    objectName: "callingPill"
                    visible: head.floor.showCallingPill
                    text: head.floor.callingPill
                    legend: head.floor.callingLegend
                }
            }
        }
    }

    Item {
        width: parent.width
        height: 240
        visible: head.floor.showProgress
        AppSpinner {
            objectName: "floorSpinner"
            anchors.centerIn: parent
        }
    }

    EmptyBlock {
        objectName: "floorEmpty"
        width: parent.width
        visible: head.floor.emptyTitle !== ""
        title: head.floor.emptyTitle
        hint: head.floor.emptyHint
    }
}
