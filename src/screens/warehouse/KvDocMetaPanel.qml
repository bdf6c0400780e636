pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Warehouse

// The right-hand panel of a document form: who and when, the code label, the status, the form's own
// fields and totals, the note, and "Lưu tạm" (when the form saves drafts) beside the main button.
Rectangle {
    id: panel
    objectName: "kvDocMetaPanel"
    property string userName
    property string codeLabel
    property string status
    property KvEditableText note
    // The form handles saveTemp(); without it only the main button is offered.
    property bool canSaveTemp: false
    property bool busy: false
    property string completeLabel
    default property alias fields: fieldColumn.data
    signal saveTemp()
    signal complete()

    // Taken once, when the panel is made: it does not tick.
    readonly property string builtAt: KvKit.nowText()

    implicitWidth: 340
    color: TilloraTheme.surface

    Rectangle {
        width: 1
        height: parent.height
        color: TilloraTheme.cardBorder
    }

    Flickable {
        id: scroller
        objectName: "kvMetaScroll"
        anchors.top: parent.top
        anchors.bottom: footerLine.top
        anchors.left: parent.left
        anchors.leftMargin: 1
        anchors.right: parent.right
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: body
            width: scroller.width
            padding: TilloraTheme.spacingL
            spacing: TilloraTheme.spacingM

            Item {
                width: body.width - 2 * body.padding
                height: Math.max(userText.implicitHeight, 24)
                AppIcon {
                    id: personIcon
                    anchors.verticalCenter: parent.verticalCenter
                    name: "person"
                    size: 20
                    color: TilloraTheme.textMuted
                }
                AppText {
                    id: userText
                    anchors.left: personIcon.right
                    anchors.leftMargin: TilloraTheme.spacingS
                    anchors.right: timeText.left
                    anchors.rightMargin: TilloraTheme.spacingS
                    anchors.verticalCenter: parent.verticalCenter
                    text: panel.userName
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                AppText {
                    id: timeText
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: panel.builtAt
                    textStyle: TilloraTheme.BodySmall
                    muted: true
                }
            }
            Item {
                width: body.width - 2 * body.padding
                height: codeText.implicitHeight
                AppText {
                    id: codeText
                    anchors.left: parent.left
                    width: Math.min(implicitWidth, parent.width * 0.55)
                    text: panel.codeLabel
                    muted: true
                    elide: Text.ElideRight
                }
                AppText {
                    anchors.right: parent.right
                    width: Math.min(implicitWidth, parent.width - codeText.width - TilloraTheme.spacingS)
                    text: L10n.t("Mã phiếu tự động")
                    color: TilloraTheme.textFaint
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideRight
                }
            }
            Item {
                visible: panel.status !== ""
                width: body.width - 2 * body.padding
                height: statusLabel.implicitHeight
                AppText {
                    id: statusLabel
                    anchors.left: parent.left
                    text: L10n.t("Trạng thái")
                    muted: true
                }
                AppText {
                    anchors.right: parent.right
                    text: panel.status
                    font.weight: Font.Bold
                }
            }
            Rectangle {
                width: body.width - 2 * body.padding
                height: 1
                color: TilloraTheme.cardBorder
            }
            Column {
                id: fieldColumn
                width: body.width - 2 * body.padding
                spacing: TilloraTheme.spacingXs
            }
            Rectangle {
                width: body.width - 2 * body.padding
                height: noteField.implicitHeight
                radius: TilloraTheme.fieldRadius
                color: TilloraTheme.fieldFill
                T.TextArea {
                    id: noteField
                    objectName: "kvMetaNote"
                    width: parent.width
                    padding: TilloraTheme.spacingS
                    // Three lines at most; the box scrolls its own text past them.
                    implicitHeight: Math.min(contentHeight, noteMetrics.height * 3) + topPadding + bottomPadding
                    text: panel.note ? panel.note.text : ""
                    font: TilloraTheme.font(TilloraTheme.BodyMedium)
                    color: TilloraTheme.text
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    clip: true
                    onTextChanged: {
                        if (panel.note && panel.note.text !== noteField.text)
                            panel.note.text = noteField.text
                    }
                    AppText {
                        x: noteField.leftPadding
                        y: noteField.topPadding
                        visible: noteField.text === "" && noteField.preeditText === ""
                        text: L10n.t("Ghi chú")
                        color: TilloraTheme.textFaint
                    }
                }
                FontMetrics {
                    id: noteMetrics
                    font: noteField.font
                }
            }
        }
    }
    ScrollHint { flickable: scroller }

    Rectangle {
        id: footerLine
        anchors.bottom: footer.top
        anchors.left: parent.left
        anchors.leftMargin: 1
        anchors.right: parent.right
        height: 1
        color: TilloraTheme.cardBorder
    }
    Row {
        id: footer
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.leftMargin: 1 + TilloraTheme.spacingL
        anchors.right: parent.right
        anchors.rightMargin: TilloraTheme.spacingL
        height: 48 + 2 * TilloraTheme.spacingM
        spacing: TilloraTheme.spacingS
        readonly property int buttons: panel.canSaveTemp ? 2 : 1

        AppButton {
            objectName: "kvMetaSaveTemp"
            visible: panel.canSaveTemp
            anchors.verticalCenter: parent.verticalCenter
            width: (footer.width - footer.spacing * (footer.buttons - 1)) / footer.buttons
            kind: AppButton.Outlined
            enabled: !panel.busy
            text: L10n.t("Lưu tạm")
            onClicked: panel.saveTemp()
        }
        AppButton {
            objectName: "kvMetaComplete"
            anchors.verticalCenter: parent.verticalCenter
            width: (footer.width - footer.spacing * (footer.buttons - 1)) / footer.buttons
            busy: panel.busy
            text: panel.completeLabel !== "" ? panel.completeLabel : L10n.t("Hoàn thành")
            onClicked: panel.complete()
        }
    }
}
