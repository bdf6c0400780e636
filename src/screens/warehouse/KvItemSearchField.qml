pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// The box through which items are added to a document: typing lists up to eight items below it,
// Enter takes the typed code (or the first listed), a tap takes a row, the scanner takes its code.
Item {
    id: field
    objectName: "kvItemSearchField"
    required property KvItemSearchFieldState state
    property string hint

    implicitHeight: 40
    z: 2

    // The form around the field: a scan while the focus rests anywhere in it (on a button, or as a
    // dialog left it) comes to this field. None: scans reach the field only when typed into its box.
    property Item scanScope: null

    function focusBox() { box.forceActiveFocus() }

    ScannerKeys {
        objectName: "kvItemScannerKeys"
        visible: field.scanScope !== null
        scope: field.scanScope
        onScanned: (code) => {
            field.state.scan(code)
            field.focusBox()
        }
    }

    Shortcut {
        sequence: "F3"
        onActivated: field.focusBox()
    }

    Rectangle {
        id: boxFrame
        anchors.fill: parent
        radius: TilloraTheme.fieldRadius
        color: TilloraTheme.fieldFill

        AppIcon {
            id: searchIcon
            anchors.left: parent.left
            anchors.leftMargin: TilloraTheme.spacingM
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 18
            color: TilloraTheme.textMuted
        }
        T.TextField {
            id: box
            objectName: "kvItemSearchBox"
            anchors.left: searchIcon.right
            anchors.leftMargin: TilloraTheme.spacingS
            anchors.right: scanButton.left
            anchors.rightMargin: TilloraTheme.spacingS
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            verticalAlignment: TextInput.AlignVCenter
            font: TilloraTheme.font(TilloraTheme.BodyMedium)
            color: TilloraTheme.text
            selectByMouse: true
            text: field.state.query
            onTextEdited: field.state.query = box.text
            onAccepted: field.state.submit()
            AppText {
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                visible: box.text === "" && box.preeditText === ""
                text: field.hint !== "" ? field.hint : L10n.t("Tìm hàng hóa theo mã hoặc tên (F3)")
                color: TilloraTheme.textFaint
                elide: Text.ElideRight
            }
        }
        ScanIconButton {
            id: scanButton
            objectName: "kvItemScanButton"
            anchors.right: parent.right
            anchors.rightMargin: TilloraTheme.spacingM
            anchors.verticalCenter: parent.verticalCenter
            size: 20
            color: TilloraTheme.textMuted
            label: L10n.t("Quét mặt hàng")
            scanCallback: code => field.state.scan(code)
        }
    }

    Rectangle {
        id: popup
        objectName: "kvItemResults"
        visible: resultList.count > 0
        anchors.top: boxFrame.bottom
        anchors.topMargin: 4
        width: parent.width
        height: Math.min(320, resultList.contentHeight + 2)
        radius: 8
        color: TilloraTheme.surface
        border.width: 1
        border.color: TilloraTheme.cardBorder

        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.leftMargin: -1
            anchors.rightMargin: -1
            anchors.bottomMargin: -4
            radius: 10
            color: TilloraTheme.cardShadow
        }

        ListView {
            id: resultList
            objectName: "kvItemResultList"
            anchors.fill: parent
            anchors.margins: 1
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: field.state.results
            delegate: T.AbstractButton {
                id: row
                required property int index
                required property string code
                required property string name
                required property string stock
                required property string unit
                objectName: "kvItemResult_" + index
                width: ListView.view.width
                implicitHeight: 44
                leftPadding: TilloraTheme.spacingM
                rightPadding: TilloraTheme.spacingM + stockText.implicitWidth + TilloraTheme.spacingS
                onClicked: field.state.pickResult(row.index)
                contentItem: Row {
                    spacing: TilloraTheme.spacingS
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 110
                        text: row.code
                        font.family: TilloraTheme.monoFontFamily
                        color: TilloraTheme.primary
                        elide: Text.ElideRight
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        width: row.availableWidth - 110 - parent.spacing
                        text: row.name
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                AppText {
                    id: stockText
                    anchors.right: parent.right
                    anchors.rightMargin: TilloraTheme.spacingM
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.t("Tồn") + ": " + row.stock + " " + row.unit
                    textStyle: TilloraTheme.BodySmall
                    muted: true
                }
                background: Rectangle {
                    color: row.hovered ? TilloraTheme.hoverTint : "transparent"
                    Rectangle {
                        visible: row.index > 0
                        width: parent.width
                        height: 1
                        color: TilloraTheme.cardBorder
                    }
                }
            }
        }
        ScrollHint { flickable: resultList }
    }
}
