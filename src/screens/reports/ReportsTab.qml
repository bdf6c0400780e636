pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Reports

// The report tab: a spinner while the catalogue loads, its failure with a retry, a note when the
// account may read no report; else the reports (a side list of groups when at least 860 wide, a
// drop-down above otherwise) beside the preview pane: the toolbar (period tabs, dates, branches,
// exports), a divider and the preview (title, period line, summary cards, sections).
Item {
    id: tab
    objectName: "reportsTab"
    required property ReportsTabState state
    readonly property bool wide: width >= 860
    readonly property bool ready: state.catalogStatus === LoadStatus.Ready && state.hasReports

    AppSpinner {
        objectName: "catalogSpinner"
        anchors.centerIn: parent
        visible: tab.state.catalogStatus === LoadStatus.Loading
    }

    InlineMessage {
        objectName: "catalogError"
        anchors.centerIn: parent
        width: Math.max(0, parent.width - 80)
        visible: tab.state.catalogStatus === LoadStatus.Failed
        text: tab.state.catalogErrorMessage
        error: true
        retryable: true
        onRetry: tab.state.loadCatalog()
    }

    AppText {
        objectName: "noReports"
        anchors.centerIn: parent
        width: Math.max(0, parent.width - 80)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: tab.state.catalogStatus === LoadStatus.Ready && !tab.state.hasReports
        text: L10n.t("Tài khoản này chưa có quyền xem báo cáo nào.")
        muted: true
    }

    ListView {
        id: picker
        objectName: "reportPicker"
        visible: tab.ready && tab.wide
        width: 280
        height: parent.height
        topMargin: TilloraTheme.spacingM
        bottomMargin: TilloraTheme.spacingM
        leftMargin: TilloraTheme.spacingS
        rightMargin: TilloraTheme.spacingS
        clip: true
        model: tab.state.pickerRows
        delegate: Item {
            id: entry
            required property int index
            required property string kind
            required property string label
            required property string key
            required property bool selected
            width: picker.width - picker.leftMargin - picker.rightMargin
            height: kind === "group" ? groupText.implicitHeight + TilloraTheme.spacingM + (index > 0 ? TilloraTheme.spacingS : 0)
                                     : reportTile.implicitHeight
            AppText {
                id: groupText
                visible: entry.kind === "group"
                anchors.bottom: parent.bottom
                anchors.bottomMargin: TilloraTheme.spacingXs
                x: TilloraTheme.spacingM
                width: parent.width - 2 * TilloraTheme.spacingM
                text: entry.label
                textStyle: TilloraTheme.LabelMedium
                muted: true
                elide: Text.ElideRight
            }
            ReportTile {
                id: reportTile
                objectName: "reportTile_" + entry.key
                visible: entry.kind === "report"
                width: parent.width
                label: entry.label
                selected: entry.selected
                onTapped: tab.state.chooseReport(entry.key)
            }
        }
    }

    Rectangle {
        id: sideDivider
        visible: picker.visible
        x: picker.width
        width: 1
        height: parent.height
        color: TilloraTheme.cardBorder
    }

    Row {
        id: dropdownRow
        visible: tab.ready && !tab.wide
        x: TilloraTheme.spacingL
        y: TilloraTheme.spacingM
        width: parent.width - 2 * TilloraTheme.spacingL
        height: visible ? implicitHeight : 0
        spacing: TilloraTheme.spacingM
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.t("Báo cáo")
            muted: true
        }
        ReportPickerBox {
            objectName: "reportDropdown"
            width: parent.width - x
            labels: tab.state.reportLabels
            currentIndex: tab.state.selectedIndex
            onChosen: (row) => tab.state.chooseReportAt(row)
        }
    }

    Item {
        id: pane
        objectName: "previewPane"
        visible: tab.ready
        x: tab.wide ? sideDivider.x + 1 : 0
        y: tab.wide ? 0 : dropdownRow.y + dropdownRow.height + TilloraTheme.spacingS
        width: parent.width - x
        height: parent.height - y

        Flow {
            id: toolbar
            objectName: "reportToolbar"
            x: TilloraTheme.spacingL
            y: TilloraTheme.spacingM
            width: parent.width - 2 * TilloraTheme.spacingL
            spacing: 10

            SegmentedTabs {
                objectName: "periodTabs"
                labels: tab.state.periodLabels
                selectedIndex: tab.state.periodIndex
                onIndexTapped: (index) => tab.state.choosePeriod(index)
            }
            AppButton {
                objectName: "fromDateButton"
                kind: AppButton.Outlined
                iconName: "calendar"
                text: tab.state.fromText
                onClicked: tab.state.pickFromDate()
            }
            AppButton {
                objectName: "toDateButton"
                kind: AppButton.Outlined
                iconName: "calendar"
                text: tab.state.toText
                onClicked: tab.state.pickToDate()
            }
            AppButton {
                objectName: "branchButton"
                visible: tab.state.branchButtonShown
                kind: AppButton.Outlined
                iconName: "store"
                text: tab.state.branchLabel
                onClicked: tab.state.pickBranches()
            }
            AppButton {
                objectName: "clearDatesButton"
                visible: tab.state.hasDates
                kind: AppButton.Plain
                text: L10n.t("Xóa lọc ngày")
                onClicked: tab.state.clearDates()
            }
            Repeater {
                model: tab.state.exportButtons
                AppButton {
                    required property var modelData
                    objectName: "export_" + modelData.format
                    kind: AppButton.Outlined
                    // The formats' names, as written in every language.
                    text: modelData.label
                    enabled: !tab.state.exporting
                    busy: tab.state.exporting
                    onClicked: tab.state.exportAs(modelData.format, modelData.extension)
                }
            }
        }

        Rectangle {
            id: toolbarDivider
            y: toolbar.y + toolbar.height + TilloraTheme.spacingM
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }

        Item {
            id: body
            objectName: "previewBody"
            anchors.top: toolbarDivider.bottom
            anchors.bottom: parent.bottom
            width: parent.width

            AppSpinner {
                objectName: "previewSpinner"
                anchors.centerIn: parent
                visible: tab.state.previewView === "loading"
            }
            InlineMessage {
                objectName: "previewError"
                anchors.centerIn: parent
                width: Math.max(0, parent.width - 80)
                visible: tab.state.previewView === "error"
                text: tab.state.reportErrorMessage
                error: true
                retryable: true
                onRetry: tab.state.reloadReport()
            }
            AppText {
                objectName: "previewEmpty"
                anchors.centerIn: parent
                visible: tab.state.previewView === "empty"
                text: L10n.t("Chọn một báo cáo")
                muted: true
            }

            Flickable {
                id: list
                objectName: "previewList"
                anchors.fill: parent
                visible: tab.state.previewView === "report"
                contentWidth: width
                contentHeight: content.implicitHeight + 40
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Column {
                    id: content
                    x: 20
                    y: 20
                    width: list.width - 40
                    spacing: 12

                    Column {
                        width: parent.width
                        spacing: TilloraTheme.spacingXs
                        AppText {
                            objectName: "reportTitle"
                            width: parent.width
                            text: tab.state.reportTitle
                            textStyle: TilloraTheme.HeadlineSmall
                            font.weight: Font.Bold
                            wrapMode: Text.Wrap
                        }
                        AppText {
                            objectName: "rangeLine"
                            width: parent.width
                            text: tab.state.rangeLine
                            muted: true
                            wrapMode: Text.Wrap
                        }
                    }

                    Flow {
                        objectName: "summaryGrid"
                        visible: tab.state.summary.length > 0
                        width: parent.width
                        spacing: 10
                        Repeater {
                            model: tab.state.summary
                            Rectangle {
                                id: card
                                required property int index
                                required property var modelData
                                objectName: "summaryCard_" + index
                                width: tab.state.summaryCardWidth(content.width)
                                height: cardColumn.implicitHeight + 2 * TilloraTheme.spacingM
                                radius: TilloraTheme.cardRadius
                                color: TilloraTheme.cardColor
                                border.width: TilloraTheme.cardBorderWidth
                                border.color: TilloraTheme.cardBorder
                                Column {
                                    id: cardColumn
                                    x: TilloraTheme.spacingM
                                    y: TilloraTheme.spacingM
                                    width: parent.width - 2 * TilloraTheme.spacingM
                                    spacing: TilloraTheme.spacingXs
                                    AppText {
                                        width: parent.width
                                        text: card.modelData.label
                                        muted: true
                                        textStyle: TilloraTheme.BodySmall
                                        wrapMode: Text.Wrap
                                        maximumLineCount: 2
                                        elide: Text.ElideRight
                                    }
                                    AppText {
                                        width: parent.width
                                        text: card.modelData.value
                                        textStyle: TilloraTheme.TitleMedium
                                        font.weight: Font.Bold
                                        elide: Text.ElideRight
                                    }
                                }
                            }
                        }
                    }

                    Repeater {
                        model: tab.state.sections
                        Item {
                            id: sectionEntry
                            required property int index
                            required property string title
                            required property string countText
                            required property var columns
                            required property MapRowsModel rows
                            width: content.width
                            height: sectionView.implicitHeight
                            ReportSectionView {
                                id: sectionView
                                objectName: "section_" + sectionEntry.index
                                width: parent.width
                                sectionTitle: sectionEntry.title
                                countText: sectionEntry.countText
                                columns: sectionEntry.columns
                                rows: sectionEntry.rows
                            }
                        }
                    }
                }
            }

            AppSpinner {
                objectName: "reloadSpinner"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: TilloraTheme.spacingM
                size: 18
                visible: tab.state.previewView === "report" && tab.state.reportLoading
            }
        }
    }
}
