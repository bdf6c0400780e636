pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.SelfOrder

// The guests' menu page as handed over by the check-in or a resumed table: the title bar with the
// staff logo, the table and the checked-in guest. The menu itself comes here.
Item {
    id: screen
    objectName: "selfOrderMenuScreen"
    required property SelfOrderMenuScreenState state

    readonly property var texts: state.texts

    Rectangle {
        anchors.fill: parent
        color: TilloraTheme.pageBackground
    }

    Rectangle {
        id: titleBar
        width: parent.width
        height: 68
        color: TilloraTheme.cardColor
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: TilloraTheme.spacingM
            SelfOrderStaffLogo {
                objectName: "menuStaffLogo"
                anchors.verticalCenter: parent.verticalCenter
                state: screen.state.staffLogo
            }
            AppText {
                objectName: "menuTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: screen.texts.menuTitle
                textStyle: TilloraTheme.TitleLarge
                font.weight: Font.Bold
            }
            SelfOrderTablePill {
                anchors.verticalCenter: parent.verticalCenter
                name: screen.state.tableName
            }
        }
    }

    AppText {
        objectName: "menuGuest"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * TilloraTheme.spacingXl, 560)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: screen.state.customerName !== ""
        text: screen.state.customerName
        textStyle: TilloraTheme.TitleMedium
        muted: true
    }

    SelfOrderSnackBar {
        objectName: "menuMessage"
        bar: screen.state.messageBar
    }
}
