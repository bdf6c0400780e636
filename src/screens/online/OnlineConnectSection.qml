pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Online

// The channel set-up: the integrations settings panel for who may manage integrations, else the
// Shopee shop connection as a card of its own.
Item {
    id: section
    objectName: "onlineConnectSection"
    required property OnlineConnectSectionState state

    function rebuild() {
        if (section.state.mode === "integrations" && section.state.integrations)
            integrationsView.setSource("qrc:/Tillora/Screens/SettingsIntegrations/IntegrationsPanel.qml",
                                       { state: section.state.integrations })
        else
            integrationsView.source = ""
        if (section.state.mode === "shop" && section.state.shop)
            shopView.setSource("qrc:/Tillora/Screens/Online/MarketplaceConnectPanel.qml", { state: section.state.shop })
        else
            shopView.source = ""
    }

    Connections {
        target: section.state
        function onModeChanged() { section.rebuild() }
    }
    Component.onCompleted: rebuild()

    Loader {
        id: integrationsView
        objectName: "onlineConnectIntegrations"
        anchors.fill: parent
        visible: section.state.mode === "integrations"
    }

    Flickable {
        id: page
        objectName: "onlineConnectShopPage"
        anchors.fill: parent
        visible: section.state.mode === "shop" && section.state.shop !== null
        clip: true
        contentWidth: width
        contentHeight: shopView.height + 40

        Loader {
            id: shopView
            objectName: "onlineConnectShopLoader"
            x: 20
            y: 20
            width: Math.min(page.width - 40, 760)
        }
    }
    ScrollHint {
        flickable: page
        fadeColor: TilloraTheme.pageBackground
        visible: page.visible && scrolls
    }
}
