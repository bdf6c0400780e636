pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.ActivityLog

// The activity log tab: the introduction, the filters (category chips, "Thời gian", the period
// stepper, the search, "Lọc" and "Reset"), then the first load's spinner, its error with a retry, or the
// entries in a panel with "Xem thêm". Pulling the list down reloads it.
Item {
    id: tab
    objectName: "auditLogTab"
    required property AuditLogTabState state

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.pageBackground
    }

    // One scrolling column: the filters scroll away with the entries. (A view's header or footer
    // component is never made in a file with bound components.)
    Flickable {
        id: list
        objectName: "activityList"
        anchors.fill: parent
        clip: true
        contentHeight: content.height
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY < -64) tab.state.reload()

      Column {
        id: content
        width: list.width

        Column {
            width: list.width
            spacing: TilloraTheme.spacingM
            topPadding: TilloraTheme.spacingM
            bottomPadding: TilloraTheme.spacingS

            AppText {
                x: TilloraTheme.spacingL
                width: parent.width - 2 * TilloraTheme.spacingL
                text: L10n.t("Nhật ký hoạt động hệ thống được lưu trong SQLite local tối đa 3 năm. Các dòng lỗi có thể mở ra để xem nguyên nhân chi tiết.")
                wrapMode: Text.Wrap
                muted: true
            }

            Panel {
                id: filters
                objectName: "activityFilters"
                x: TilloraTheme.spacingL
                width: parent.width - 2 * TilloraTheme.spacingL

                Flow {
                    width: parent.width
                    spacing: TilloraTheme.spacingS
                    Repeater {
                        model: tab.state.categories
                        AppChip {
                            id: chip
                            required property var modelData
                            objectName: "categoryChip_" + modelData.key
                            text: modelData.label
                            tone: modelData.selected ? AppChip.Accent : AppChip.Neutral
                            iconName: modelData.selected ? "check" : ""
                            implicitHeight: TilloraTheme.touchTarget
                            TapHandler { onTapped: tab.state.chooseCategory(chip.modelData.key) }
                        }
                    }
                }

                Flow {
                    id: controls
                    width: parent.width
                    spacing: TilloraTheme.spacingS
                    readonly property real searchWidth: width >= 1180 ? width - 720 : width >= 760 ? 360 : width

                    Column {
                        spacing: 2
                        AppText { text: L10n.t("Thời gian"); textStyle: TilloraTheme.LabelMedium; muted: true }
                        LogChoiceBox {
                            objectName: "periodBox"
                            width: 180
                            labels: tab.state.periodOptions
                            currentIndex: tab.state.periodIndex
                            onChosen: (index) => tab.state.choosePeriod(index)
                        }
                    }
                    Row {
                        objectName: "periodControl"
                        visible: tab.state.periodIndex > 0
                        spacing: 2
                        topPadding: 18
                        AppIconButton {
                            objectName: "previousPeriod"
                            iconName: "back"
                            toolTip: L10n.t("Kỳ trước")
                            onClicked: tab.state.shiftPeriod(-1)
                        }
                        AppText {
                            objectName: "periodLabel"
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.max(120, implicitWidth)
                            horizontalAlignment: Text.AlignHCenter
                            text: tab.state.periodLabel
                            font.weight: Font.DemiBold
                        }
                        AppIconButton {
                            objectName: "pickDay"
                            iconName: "calendar"
                            toolTip: L10n.t("Chọn ngày")
                            onClicked: tab.state.pickAnchor()
                        }
                        AppIconButton {
                            objectName: "nextPeriod"
                            iconName: "forward"
                            toolTip: L10n.t("Kỳ sau")
                            onClicked: tab.state.shiftPeriod(1)
                        }
                    }
                    AppTextField {
                        id: searchField
                        objectName: "searchField"
                        width: controls.searchWidth
                        label: L10n.t("Tìm kiếm")
                        placeholderText: L10n.t("Tìm theo hành động, nhân viên, nội dung...")
                        iconName: "search"
                        text: tab.state.searchText
                        onTextChanged: tab.state.editSearch(text)
                        onAccepted: tab.state.submitSearch()
                        // "Reset" empties the box from the state.
                        Connections {
                            target: tab.state
                            function onSearchTextChanged() {
                                if (searchField.text !== tab.state.searchText)
                                    searchField.text = tab.state.searchText
                            }
                        }
                    }
                    Row {
                        spacing: TilloraTheme.spacingS
                        topPadding: 18
                        AppButton {
                            objectName: "filterButton"
                            text: L10n.t("Lọc")
                            iconName: "search"
                            enabled: !tab.state.loading
                            onClicked: tab.state.reload()
                        }
                        AppButton {
                            objectName: "resetButton"
                            kind: AppButton.Outlined
                            text: L10n.t("Reset")
                            iconName: "refresh"
                            enabled: !tab.state.loading
                            onClicked: tab.state.resetFilters()
                        }
                    }
                }
            }

            Item {
                x: TilloraTheme.spacingL
                width: parent.width - 2 * TilloraTheme.spacingL
                height: 160
                visible: tab.state.view !== "list"
                AppSpinner {
                    objectName: "firstLoadSpinner"
                    anchors.centerIn: parent
                    visible: tab.state.view === "loading"
                }
                InlineMessage {
                    objectName: "firstLoadError"
                    anchors.fill: parent
                    visible: tab.state.view === "error"
                    text: tab.state.errorMessage
                    error: true
                    retryable: true
                    onRetry: tab.state.reload()
                }
            }
            InlineMessage {
                objectName: "moreError"
                x: TilloraTheme.spacingL
                width: parent.width - 2 * TilloraTheme.spacingL
                height: implicitHeight
                visible: tab.state.view === "list" && tab.state.errorText !== ""
                text: visible ? tab.state.errorMessage : ""
                error: true
                retryable: true
                onRetry: tab.state.retry()
            }
            InlineMessage {
                objectName: "sourceError"
                x: TilloraTheme.spacingL
                width: parent.width - 2 * TilloraTheme.spacingL
                height: implicitHeight
                visible: tab.state.view === "list" && tab.state.errorText === "" && tab.state.sourceErrorText !== ""
                text: visible ? tab.state.sourceErrorText : ""
                error: true
                retryable: true
                onRetry: tab.state.retry()
            }
            AppText {
                objectName: "emptyText"
                x: TilloraTheme.spacingL
                width: parent.width - 2 * TilloraTheme.spacingL
                visible: tab.state.view === "list" && rows.count === 0 && !tab.state.loading
                horizontalAlignment: Text.AlignHCenter
                topPadding: TilloraTheme.spacingL
                text: L10n.t("Không có nhật ký trong bộ lọc này")
                muted: true
            }
        }

        Repeater {
          id: rows
          model: tab.state.view === "list" ? tab.state.entries : null
          delegate: Item {
            id: slot
            required property int index
            required property var model
            width: list.width
            height: line.height + 1
            Rectangle {
                x: TilloraTheme.spacingL
                width: parent.width - 2 * TilloraTheme.spacingL
                height: parent.height
                color: TilloraTheme.surface
                LogRow {
                    id: line
                    objectName: "logRow_" + slot.index
                    width: parent.width
                    index: slot.index
                    isSystem: slot.model.isSystem
                    timeText: slot.model.timeText
                    title: slot.model.title
                    subtitle: slot.model.subtitle
                    subtitleColor: slot.model.subtitleColor
                    subtitleStrong: slot.model.subtitleStrong
                    infoText: slot.model.infoText
                    hint: slot.model.hint
                    hintColor: slot.model.hintColor
                    highlighted: slot.model.highlighted
                    barColor: slot.model.barColor
                    tint: slot.model.tint
                    errorBadge: slot.model.errorBadge
                    encryptedBadge: slot.model.encryptedBadge
                    actorBadge: slot.model.actorBadge
                    levelText: slot.model.levelText
                    levelColor: slot.model.levelColor
                    levelFilled: slot.model.levelFilled
                    sourceText: slot.model.sourceText
                    resolved: slot.model.resolved
                    resolvedColor: slot.model.resolvedColor
                    onOpened: (index) => tab.state.openEntry(index)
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
        Item {
            width: list.width
            height: more.visible ? more.height + 2 * TilloraTheme.spacingM : TilloraTheme.spacingL
            AppButton {
                id: more
                objectName: "loadMoreButton"
                x: TilloraTheme.spacingL
                y: TilloraTheme.spacingM
                width: parent.width - 2 * TilloraTheme.spacingL
                visible: tab.state.view === "list" && tab.state.hasMore
                kind: AppButton.Outlined
                text: L10n.t("Xem thêm")
                busy: tab.state.loadingMore
                enabled: !tab.state.loadingMore
                onClicked: tab.state.loadMore()
            }
        }
      }
    }
    ScrollHint {
        flickable: list
        fadeColor: TilloraTheme.pageBackground
    }
}
