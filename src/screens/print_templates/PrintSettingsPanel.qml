pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Screens.Settings
import Tillora.Screens.PrintTemplates

// "Bill & Tem nhãn": the frame, and under it the spinner, the load error or the designer.
SettingsPanelScaffold {
    id: panel
    objectName: "printSettingsPanel"
    required property PrintSettingsPanelState state

    title: L10n.t("Bill & Tem nhãn")
    refreshAction: () => panel.state.reload()

    SettingsStateView {
        anchors.fill: parent
        loading: panel.state.loading
        error: panel.state.failed ? panel.state.errorText : null
        onRetry: panel.state.reload()

        // A new designer after each load; none while loading or after a failure.
        Loader {
            id: designerLoader
            anchors.fill: parent
            anchors.margins: 18

            function show() {
                if (panel.state.designer)
                    setSource(Qt.resolvedUrl("PrintTemplateDesigner.qml"), { "state": panel.state.designer })
                else
                    source = ""
            }
            Component.onCompleted: show()
            Connections {
                target: panel.state
                function onDesignerChanged() { designerLoader.show() }
            }
        }
    }
}
