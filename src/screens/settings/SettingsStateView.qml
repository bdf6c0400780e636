pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Settings

// A settings panel's body by its load state: a spinner while `loading` (whatever else is given), else
// the `error` text (any text, the empty one too; null or undefined for none) with "Thử lại", else the
// content:
//     SettingsStateView { loading: p.state.loading; error: p.state.failed ? p.state.errorText : null
//                         onRetry: p.state.reload(); StaffList { anchors.fill: parent } }
Item {
    id: view
    objectName: "settingsStateView"
    property bool loading: false
    property var error: null
    default property alias content: contentHolder.data
    signal retry()

    readonly property int shows: SettingsRules.body(loading, typeof error === "string")

    AppSpinner {
        objectName: "settingsStateSpinner"
        anchors.centerIn: parent
        visible: view.shows === SettingsRules.Spinner
    }
    InlineMessage {
        objectName: "settingsStateMessage"
        anchors.fill: parent
        anchors.margins: 40
        visible: view.shows === SettingsRules.Message
        text: typeof view.error === "string" ? view.error : ""
        error: true
        retryable: true
        onRetry: view.retry()
    }
    Item {
        id: contentHolder
        objectName: "settingsStateContent"
        anchors.fill: parent
        visible: view.shows === SettingsRules.Content
    }
}
