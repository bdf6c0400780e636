pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings

// The grouped permission checklist: a header with "Theo vai trò", "Chọn tất cả" and "Bỏ chọn" (not
// when read-only), then one collapsible group per permission group with its ticked count. A group
// 560 wide or more lays its entries out in two columns.
Rectangle {
    id: editor
    objectName: "permissionEditor"
    required property PermissionEditorState state

    implicitHeight: column.implicitHeight
    radius: 10
    color: TilloraTheme.surface
    border.width: 1
    border.color: TilloraTheme.cardBorder

    Column {
        id: column
        width: editor.width
        RowLayout {
            x: 14
            width: parent.width - 28
            height: Math.max(48, implicitHeight)
            Text {
                objectName: "permissionEditorTitle"
                Layout.fillWidth: true
                text: editor.state.title
                elide: Text.ElideRight
                font.family: TilloraTheme.fontFamily
                font.pixelSize: TilloraTheme.bodyMedium
                font.weight: Font.Black
                color: TilloraTheme.text
                textFormat: Text.PlainText
            }
            AppButton {
                objectName: "permissionReset"
                visible: !editor.state.readOnly
                kind: AppButton.Plain
                text: L10n.t("Theo vai trò")
                onClicked: editor.state.resetToDefaults()
            }
            AppButton {
                objectName: "permissionSelectAll"
                visible: !editor.state.readOnly
                kind: AppButton.Plain
                text: L10n.t("Chọn tất cả")
                onClicked: editor.state.selectAll()
            }
            AppButton {
                objectName: "permissionSelectNone"
                visible: !editor.state.readOnly
                kind: AppButton.Plain
                text: L10n.t("Bỏ chọn")
                onClicked: editor.state.selectNone()
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
        Repeater {
            model: editor.state.groups
            delegate: Column {
                id: group
                required property var modelData
                required property int index
                width: column.width
                readonly property bool expanded: editor.state.revision >= 0 && editor.state.isExpanded(modelData.id)
                T.ItemDelegate {
                    objectName: "permissionGroup_" + group.index
                    width: parent.width
                    implicitHeight: 44
                    onClicked: editor.state.toggleGroup(group.modelData.id)
                    contentItem: RowLayout {
                        Text {
                            Layout.fillWidth: true
                            Layout.leftMargin: 14
                            text: editor.state.revision >= 0 ? editor.state.countText(group.index) : ""
                            elide: Text.ElideRight
                            font.family: TilloraTheme.fontFamily
                            font.pixelSize: TilloraTheme.bodyMedium
                            font.weight: Font.Black
                            color: TilloraTheme.text
                            textFormat: Text.PlainText
                        }
                        AppIcon {
                            Layout.rightMargin: 14
                            name: group.expanded ? "collapse" : "expand"
                            size: 18
                            color: TilloraTheme.textMuted
                        }
                    }
                }
                Flow {
                    id: tiles
                    // Two columns from 560 wide.
                    readonly property bool twoColumns: width >= 560
                    x: 14
                    width: parent.width - 28
                    visible: group.expanded
                    spacing: 8
                    bottomPadding: 8
                    Repeater {
                        model: group.modelData.entries
                        delegate: T.CheckBox {
                            id: tile
                            required property var modelData
                            objectName: "permission_" + group.index + "_" + modelData.key
                            width: tiles.twoColumns ? (tiles.width - 8) / 2 : tiles.width
                            implicitHeight: Math.max(40, implicitContentHeight + 8)
                            checked: editor.state.revision >= 0 && editor.state.isChecked(modelData.key)
                            enabled: !editor.state.readOnly
                            opacity: enabled ? 1 : 0.6
                            // The tick follows the state, never the press itself.
                            checkable: false
                            onClicked: editor.state.toggle(modelData.key)
                            indicator: Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 18
                                height: 18
                                radius: 4
                                color: tile.checked ? TilloraTheme.primary : TilloraTheme.surface
                                border.width: 2
                                border.color: tile.checked ? TilloraTheme.primary : TilloraTheme.textFaint
                                AppIcon {
                                    anchors.centerIn: parent
                                    visible: tile.checked
                                    name: "check"
                                    size: 14
                                    color: TilloraTheme.onPrimary
                                }
                            }
                            contentItem: Column {
                                leftPadding: 28
                                Text {
                                    width: tile.width - 28
                                    text: tile.modelData.label
                                    wrapMode: Text.Wrap
                                    font.family: TilloraTheme.fontFamily
                                    font.pixelSize: TilloraTheme.denseTextSize
                                    font.weight: Font.Bold
                                    color: TilloraTheme.text
                                    textFormat: Text.PlainText
                                }
                                Text {
                                    width: tile.width - 28
                                    text: tile.modelData.key
                                    elide: Text.ElideRight
                                    font.family: TilloraTheme.fontFamily
                                    font.pixelSize: TilloraTheme.labelSmall
                                    color: TilloraTheme.textMuted
                                    textFormat: Text.PlainText
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
