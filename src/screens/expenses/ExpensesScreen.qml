pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Expenses

// The expenses module: the top bar ("Hoàn chi két", "Thêm chi phí"), the filters (source chips,
// category, the two dates), then the first load's spinner, its error with a retry, or the range's
// total with a bar per category over one card per expense.
Item {
    id: screen
    objectName: "expensesScreen"
    required property ExpensesScreenState state

    Timer {
        interval: 0
        running: true
        onTriggered: screen.state.start()
    }

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.pageBackground
    }

    TilloraModuleTopBar {
        id: bar
        width: parent.width
        state: screen.state.topBar
        title: screen.state.title
        iconName: "receipt"
        actions: [
            TilloraTopBarButton {
                objectName: "reimburseButton"
                text: L10n.t("Hoàn chi két")
                iconName: "return"
                onClicked: screen.state.openReimbursement()
            },
            TilloraTopBarButton {
                objectName: "addExpenseButton"
                text: L10n.t("Thêm chi phí")
                iconName: "add"
                onClicked: screen.state.addExpense()
            }
        ]
    }

    Rectangle {
        id: filterBar
        objectName: "expensesFilters"
        anchors.top: bar.bottom
        width: parent.width
        height: filters.implicitHeight + 2 * TilloraTheme.spacingM
        color: TilloraTheme.surface

        Flow {
            id: filters
            x: TilloraTheme.spacingL
            y: TilloraTheme.spacingM
            width: parent.width - 2 * TilloraTheme.spacingL
            spacing: TilloraTheme.spacingS

            Repeater {
                model: screen.state.sourceChips
                ExpenseSourceChip {
                    required property var modelData
                    objectName: "sourceChip_" + (modelData.key === "" ? "all" : modelData.key)
                    text: modelData.label
                    selected: modelData.selected
                    onChosen: screen.state.chooseSource(modelData.key)
                }
            }
            ExpenseChoiceBox {
                objectName: "categoryFilter"
                width: 220
                rows: screen.state.categoryOptions
                currentIndex: screen.state.categoryIndex
                onChosen: (row) => screen.state.chooseCategory(row)
            }
            AppButton {
                objectName: "fromButton"
                kind: AppButton.Outlined
                iconName: "calendar"
                text: screen.state.fromText
                onClicked: screen.state.pickFrom()
            }
            AppButton {
                objectName: "toButton"
                kind: AppButton.Outlined
                iconName: "clock"
                text: screen.state.toText
                onClicked: screen.state.pickTo()
            }
        }
    }

    Rectangle {
        id: divider
        anchors.top: filterBar.bottom
        width: parent.width
        height: 1
        color: TilloraTheme.cardBorder
    }

    ListBody {
        id: body
        anchors.top: divider.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        name: "expenses"
        view: screen.state.bodyView
        errorText: screen.state.errorMessage
        onRetry: screen.state.reload()

        AppCard {
            id: summary
            objectName: "expensesSummary"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: TilloraTheme.spacingL
            Column {
                width: parent.width
                spacing: TilloraTheme.spacingS
                Item {
                    width: parent.width
                    height: total.implicitHeight
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: L10n.t("Tổng chi trong kỳ")
                        font.weight: Font.Bold
                    }
                    AppText {
                        id: total
                        objectName: "expensesTotal"
                        anchors.right: parent.right
                        text: screen.state.totalText
                        textStyle: TilloraTheme.TitleLarge
                        font.weight: Font.Bold
                        color: TilloraTheme.error
                    }
                }
                Repeater {
                    model: screen.state.categoryBars
                    StatBarRow {
                        required property var modelData
                        width: parent.width
                        label: modelData.label
                        value: modelData.value
                        maximum: modelData.maximum
                        valueText: modelData.valueText
                        barColor: TilloraTheme.stateRed
                    }
                }
            }
        }

        AppText {
            objectName: "expensesEmpty"
            anchors.top: summary.bottom
            anchors.topMargin: TilloraTheme.spacingXl
            width: parent.width
            visible: list.count === 0
            horizontalAlignment: Text.AlignHCenter
            text: L10n.t("Chưa có khoản chi nào")
            muted: true
        }

        ListView {
            id: list
            objectName: "expensesList"
            anchors.top: summary.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: TilloraTheme.spacingL
            clip: true
            spacing: TilloraTheme.spacingS
            model: screen.state.rows
            boundsBehavior: Flickable.DragAndOvershootBounds
            // Pulled down past the top: reloads.
            onDragEnded: if (contentY < -80) screen.state.reload()

            delegate: AppCard {
                id: row
                required property int index
                required property string expenseId
                required property string title
                required property bool drawer
                required property string badge
                required property string subtitle
                required property string amountText
                objectName: "expenseRow_" + index
                width: list.width

                Item {
                    width: parent.width
                    height: Math.max(TilloraTheme.touchTarget, texts.implicitHeight, side.implicitHeight)
                    // Taps beside the delete button open the detail; the button's own tap deletes.
                    Item {
                        objectName: "expenseOpen_" + row.index
                        anchors.left: parent.left
                        anchors.right: side.left
                        height: parent.height
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                        TapHandler { onTapped: screen.state.openDetail(row.index) }
                    }
                    Column {
                        id: texts
                        anchors.left: parent.left
                        anchors.right: side.left
                        anchors.rightMargin: TilloraTheme.spacingM
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: TilloraTheme.spacingXs
                        Row {
                            width: parent.width
                            spacing: TilloraTheme.spacingS
                            AppText {
                                width: Math.min(implicitWidth, parent.width - badgeBox.width - parent.spacing)
                                text: row.title
                                font.weight: Font.Bold
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Rectangle {
                                id: badgeBox
                                anchors.verticalCenter: parent.verticalCenter
                                width: badgeText.implicitWidth + 2 * TilloraTheme.spacingS
                                height: badgeText.implicitHeight + 4
                                radius: height / 2
                                color: row.drawer ? TilloraTheme.stateAmber : TilloraTheme.stateTeal
                                AppText {
                                    id: badgeText
                                    anchors.centerIn: parent
                                    text: row.badge
                                    textStyle: TilloraTheme.LabelMedium
                                    color: TilloraTheme.onPrimary
                                }
                            }
                        }
                        AppText {
                            width: parent.width
                            text: row.subtitle
                            muted: true
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                    Row {
                        id: side
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: TilloraTheme.spacingS
                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.amountText
                            font.weight: Font.Bold
                            color: TilloraTheme.error
                        }
                        AppIconButton {
                            objectName: "deleteExpense_" + row.index
                            anchors.verticalCenter: parent.verticalCenter
                            iconName: "close"
                            iconColor: TilloraTheme.error
                            fingerReach: true
                            toolTip: L10n.t("Xóa chi phí")
                            onClicked: screen.state.askDelete(row.index)
                        }
                    }
                }
            }
        }
    }
}
