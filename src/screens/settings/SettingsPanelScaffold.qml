pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings

// The frame of every settings panel: a header (the title, a refresh button, the panel's `actions` and
// the add button when both `addLabel` and `addAction` are given) on right-aligned lines that wrap,
// a divider, and the body filling the rest. Below 620 wide the title takes a line of its own.
//     SettingsPanelScaffold { title: L10n.t("...") ; refreshAction: () => p.state.reload()
//                             addLabel: L10n.t("Thêm"); addAction: () => p.state.add()
//                             SettingsStateView { anchors.fill: parent; ... } }
Item {
    id: scaffold
    objectName: "settingsPanelScaffold"
    required property string title
    required property var refreshAction
    property list<Item> actions
    property string addLabel
    property var addAction: null
    // A panel that fills a module's page: its title starts the line, where a page's heading is
    // looked for, and the buttons keep the right end.
    property bool titleAtStart: false
    default property alias body: bodyHolder.data

    readonly property bool addShown: SettingsRules.addButtonShown(addLabel, typeof addAction === "function")

    Item {
        id: header
        objectName: "settingsPanelHeader"
        x: 18
        y: 16
        width: scaffold.width - 36
        height: plan.height

        // Title, refresh, the actions, add: in this order on the lines.
        readonly property var parts: {
            const list = [titleBox, refreshButton]
            for (let i = 0; i < scaffold.actions.length; ++i)
                list.push(scaffold.actions[i])
            if (scaffold.addShown)
                list.push(addButton)
            return list
        }
        readonly property var plan: SettingsRules.headerPlan(parts.map(p => p.implicitWidth),
                                                             parts.map(p => p.implicitHeight), width)

        Item {
            id: titleBox
            objectName: "settingsPanelTitleBox"
            implicitWidth: SettingsRules.titleBoxWidth(header.width)
            implicitHeight: titleText.implicitHeight
            width: implicitWidth
            height: implicitHeight
            x: scaffold.titleAtStart ? 0 : (header.plan.x[0] ?? 0)
            y: header.plan.y[0] ?? 0
            Text {
                id: titleText
                objectName: "settingsPanelTitle"
                width: parent.width
                text: scaffold.title
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font.family: TilloraTheme.fontFamily
                font.pixelSize: SettingsRules.titleSize
                font.weight: Font.ExtraBold
                color: TilloraTheme.text
                textFormat: Text.PlainText
            }
        }
        AppIconButton {
            id: refreshButton
            objectName: "settingsPanelRefresh"
            x: header.plan.x[1] ?? 0
            y: header.plan.y[1] ?? 0
            iconName: "refresh"
            iconColor: TilloraTheme.textMuted
            toolTip: L10n.t("Tải lại")
            onClicked: scaffold.refreshAction.call(scaffold)
        }
        Repeater {
            model: scaffold.actions
            delegate: Item {
                id: slot
                required property Item modelData
                required property int index
                objectName: "settingsPanelAction_" + index
                x: header.plan.x[2 + index] ?? 0
                y: header.plan.y[2 + index] ?? 0
                width: modelData.implicitWidth
                height: modelData.implicitHeight
                Component.onCompleted: modelData.parent = slot
            }
        }
        AppButton {
            id: addButton
            objectName: "settingsPanelAdd"
            visible: scaffold.addShown
            x: header.plan.x[header.parts.length - 1] ?? 0
            y: header.plan.y[header.parts.length - 1] ?? 0
            iconName: "add"
            text: scaffold.addLabel
            onClicked: scaffold.addAction.call(scaffold)
        }
    }
    Rectangle {
        id: divider
        y: header.y + header.height + 12
        width: scaffold.width
        height: 1
        color: TilloraTheme.cardBorder
    }
    Item {
        id: bodyHolder
        objectName: "settingsPanelBody"
        anchors.top: divider.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
