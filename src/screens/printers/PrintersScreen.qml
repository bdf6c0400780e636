pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Printers

// The printers module: the top bar with "Mở két", then the spinner of the first load, its error
// with a retry, or the printers and the print job history (pull the page down to load again). A
// failed reload shows above the lists it kept.
Item {
    id: screen
    objectName: "printersScreen"
    required property PrintersScreenState state

    // The first load once the first frame is up.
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
        title: L10n.t("Máy in")
        iconName: "print"
        actions: [
            TilloraTopBarButton {
                objectName: "openDrawerButton"
                text: L10n.t("Mở két")
                iconName: "card"
                enabled: !screen.state.openingDrawer
                onClicked: screen.state.openDrawer()
            }
        ]
    }

    ListBody {
        id: body
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        name: "printers"
        view: screen.state.bodyView
        errorText: screen.state.errorMessage
        onRetry: screen.state.reload()

        Flickable {
            id: page
            objectName: "printersList"
            anchors.fill: parent
            clip: true
            contentWidth: width
            contentHeight: content.height + 36
            // Pulled down past its top and let go: load again.
            onDragEnded: {
                if (verticalOvershoot < -72)
                    screen.state.reload()
            }

            Column {
                id: content
                x: 18
                y: 18
                width: page.width - 36
                spacing: 16

                InlineMessage {
                    objectName: "printersRefreshError"
                    width: parent.width
                    height: visible ? implicitHeight : 0
                    visible: screen.state.errorMessage !== ""
                    text: screen.state.errorMessage
                    error: true
                    retryable: true
                    onRetry: screen.state.reload()
                }

                Panel {
                    objectName: "printersPanel"
                    width: parent.width
                    title: screen.state.printersTitle

                    Flow {
                        objectName: "printerCards"
                        spacing: 12
                        visible: screen.state.printerCount > 0
                        Repeater {
                            model: screen.state.printers
                            delegate: PrinterCard {
                                onTestPressed: (id) => screen.state.testPrint(id)
                            }
                        }
                    }
                    AppText {
                        objectName: "noPrinters"
                        visible: screen.state.printerCount === 0
                        text: L10n.t("Máy này chưa cắm máy in nào. Máy in của máy POS khác do Quản lý/Admin xem và thiết lập.")
                        muted: true
                        wrapMode: Text.Wrap
                    }
                }

                Panel {
                    objectName: "jobsPanel"
                    width: parent.width
                    title: L10n.t("Lịch sử lệnh in")
                    trailing: StatusFilterBox {
                        objectName: "jobStatusFilter"
                        width: 180
                        rows: screen.state.statusFilters
                        currentIndex: screen.state.statusFilterIndex
                        onChosen: (row) => screen.state.chooseStatusFilter(row)
                    }

                    AppTextField {
                        objectName: "jobSearch"
                        iconName: "search"
                        placeholderText: L10n.t("Tìm theo loại, máy in, mã…")
                        text: screen.state.jobQuery
                        onTextChanged: screen.state.setJobQuery(text)
                    }
                    Column {
                        id: jobRows
                        objectName: "jobRows"
                        visible: screen.state.jobCount > 0
                        Repeater {
                            model: screen.state.jobs
                            delegate: PrintJobRow {
                                width: jobRows.width
                                onReprintPressed: (id) => screen.state.reprint(id)
                            }
                        }
                    }
                    AppText {
                        objectName: "noJobs"
                        visible: screen.state.jobCount === 0
                        text: L10n.t("Chưa có lệnh in nào")
                        muted: true
                    }
                }
            }
        }
    }
}
