pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SettingsIntegrations

// "Phiên đồng bộ Haravan" and, above it, "Chi tiết phiên Haravan" of the session tapped.
Item {
    id: overlay
    required property HaravanActionsState state
    visible: overlay.state.sessionsShown

    component SessionsSheet: Rectangle {
        id: sheet
        property string title
        property string closeName
        default property alias body: bodyHolder.data
        signal closeClicked()
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * TilloraTheme.spacingL, 760)
        height: Math.min(parent.height - 2 * TilloraTheme.spacingL, 480 + 2 * TilloraTheme.buttonMinHeight)
        radius: TilloraTheme.dialogRadius
        color: TilloraTheme.surface
        AppText {
            id: sheetTitle
            x: TilloraTheme.spacingL
            y: TilloraTheme.spacingL
            width: sheet.width - 2 * TilloraTheme.spacingL
            text: sheet.title
            textStyle: TilloraTheme.TitleMedium
        }
        Item {
            id: bodyHolder
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: sheetTitle.bottom
            anchors.bottom: closeButton.top
            anchors.margins: TilloraTheme.spacingM
        }
        AppButton {
            id: closeButton
            objectName: sheet.closeName
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: TilloraTheme.spacingM
            kind: AppButton.Plain
            text: L10n.t("Đóng")
            onClicked: sheet.closeClicked()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.scrim
        TapHandler {}
    }

    SessionsSheet {
        objectName: "haravanSessionsDialog"
        title: L10n.t("Phiên đồng bộ Haravan")
        closeName: "haravanSessionsClose"
        onCloseClicked: overlay.state.closeSessions()
        AppText {
            anchors.centerIn: parent
            visible: overlay.state.sessions.length === 0
            text: L10n.t("Chưa có phiên đồng bộ")
            muted: true
        }
        ListView {
            id: sessionList
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: overlay.state.sessions
            delegate: Rectangle {
                id: sessionRow
                required property var modelData
                required property int index
                objectName: "haravanSession_" + index
                width: sessionList.width
                height: Math.max(56, sessionTexts.implicitHeight + 2 * TilloraTheme.spacingS)
                color: sessionTap.pressed ? TilloraTheme.pressedTint : "transparent"
                AppIcon {
                    id: sessionIcon
                    anchors.left: parent.left
                    anchors.leftMargin: TilloraTheme.spacingS
                    anchors.verticalCenter: parent.verticalCenter
                    name: sessionRow.modelData.icon === "error" ? "alert" : sessionRow.modelData.icon === "pending" ? "refresh" : "check"
                    color: sessionRow.modelData.icon === "error" ? TilloraTheme.error
                         : sessionRow.modelData.icon === "pending" ? TilloraTheme.amberText : TilloraTheme.success
                }
                Column {
                    id: sessionTexts
                    anchors.left: sessionIcon.right
                    anchors.leftMargin: TilloraTheme.spacingM
                    anchors.right: failedText.left
                    anchors.rightMargin: TilloraTheme.spacingS
                    anchors.verticalCenter: parent.verticalCenter
                    AppText {
                        width: parent.width
                        text: sessionRow.modelData.title
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                    }
                    AppText {
                        width: parent.width
                        text: sessionRow.modelData.subtitle
                        textStyle: TilloraTheme.BodySmall
                        muted: true
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
                AppText {
                    id: failedText
                    anchors.right: parent.right
                    anchors.rightMargin: TilloraTheme.spacingS
                    anchors.verticalCenter: parent.verticalCenter
                    text: sessionRow.modelData.failedText
                    color: TilloraTheme.error
                    font.weight: Font.Bold
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: TilloraTheme.cardBorder
                }
                TapHandler {
                    id: sessionTap
                    onTapped: overlay.state.openSession(sessionRow.index)
                }
            }
        }
        ScrollHint { flickable: sessionList }
    }

    Item {
        anchors.fill: parent
        visible: overlay.state.detailsShown
        Rectangle {
            anchors.fill: parent
            color: TilloraTheme.scrim
            TapHandler {}
        }
        SessionsSheet {
            objectName: "haravanDetailsDialog"
            title: L10n.t("Chi tiết phiên Haravan")
            closeName: "haravanDetailsClose"
            onCloseClicked: overlay.state.closeDetails()
            ListView {
                id: detailList
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: overlay.state.details
                delegate: Column {
                    id: detailRow
                    required property var modelData
                    width: detailList.width
                    topPadding: TilloraTheme.spacingXs
                    bottomPadding: TilloraTheme.spacingXs
                    AppText {
                        width: parent.width
                        text: detailRow.modelData.title
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                    }
                    AppText {
                        width: parent.width
                        text: detailRow.modelData.subtitle
                        textStyle: TilloraTheme.BodySmall
                        muted: true
                        wrapMode: Text.Wrap
                    }
                }
            }
            ScrollHint { flickable: detailList }
        }
    }
}
