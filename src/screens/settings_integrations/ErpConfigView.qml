pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings
import Tillora.Screens.SettingsIntegrations

// The Business Central sync: the status with the queue's counts and the push, the configuration form
// with its test, and the most recent events of the queue.
SettingsStateView {
    id: view
    required property ErpConfigViewState state
    loading: view.state.loading
    error: view.state.failed ? view.state.errorText : null
    onRetry: view.state.reload()

    function toneColor(tone: string): color {
        switch (tone) {
        case "pending": return TilloraTheme.errorBright
        case "processing": return TilloraTheme.stateTeal
        case "synced": return TilloraTheme.success
        case "dead": return TilloraTheme.error
        }
        return TilloraTheme.textFaint
    }

    component ErpCard: Rectangle {
        id: card
        default property alias body: cardColumn.data
        width: parent ? parent.width : 0
        height: cardColumn.implicitHeight + 2 * TilloraTheme.spacingL
        radius: TilloraTheme.cardRadius
        color: TilloraTheme.surface
        border.width: 1
        border.color: TilloraTheme.cardBorder
        Column {
            id: cardColumn
            x: TilloraTheme.spacingL
            y: TilloraTheme.spacingL
            width: card.width - 2 * TilloraTheme.spacingL
            spacing: TilloraTheme.spacingM
        }
    }

    Flickable {
        id: scroller
        objectName: "erpScroll"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: cards.height + 2 * TilloraTheme.spacingL

        Column {
            id: cards
            x: TilloraTheme.spacingL
            y: TilloraTheme.spacingL
            width: scroller.width - 2 * TilloraTheme.spacingL
            spacing: TilloraTheme.spacingL

            // Status: on or off as the switch shows it, the counts, the push.
            ErpCard {
                objectName: "erpStatusCard"
                Item {
                    width: parent.width
                    height: Math.max(statusTitle.implicitHeight, onOff.implicitHeight)
                    AppIcon {
                        id: treeIcon
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        name: "grid"
                        color: TilloraTheme.stateTeal
                    }
                    AppText {
                        id: statusTitle
                        anchors.left: treeIcon.right
                        anchors.leftMargin: TilloraTheme.spacingS
                        anchors.right: onOff.left
                        anchors.rightMargin: TilloraTheme.spacingS
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Microsoft Dynamics 365 Business Central"
                        textStyle: TilloraTheme.TitleSmall
                        wrapMode: Text.Wrap
                    }
                    AppText {
                        id: onOff
                        objectName: "erpOnOff"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: view.state.enabled ? L10n.t("ĐANG BẬT") : L10n.t("ĐANG TẮT")
                        color: view.state.enabled ? TilloraTheme.stateTeal : TilloraTheme.textFaint
                        font.weight: Font.Black
                    }
                }
                Flow {
                    width: parent.width
                    spacing: TilloraTheme.spacingS
                    Repeater {
                        model: view.state.chips
                        delegate: Rectangle {
                            id: chip
                            required property var modelData
                            required property int index
                            objectName: "erpChip_" + index
                            width: chipText.implicitWidth + 2 * TilloraTheme.spacingM
                            height: TilloraTheme.chipHeight
                            radius: height / 2
                            color: "transparent"
                            border.width: 1
                            border.color: view.toneColor(chip.modelData.tone)
                            AppText {
                                id: chipText
                                anchors.centerIn: parent
                                text: chip.modelData.text
                                textStyle: TilloraTheme.LabelMedium
                                color: view.toneColor(chip.modelData.tone)
                                font.weight: Font.Bold
                            }
                        }
                    }
                }
                AppButton {
                    objectName: "erpProcessNow"
                    kind: AppButton.Outlined
                    iconName: "refresh"
                    text: L10n.t("Đẩy hàng đợi ngay")
                    onClicked: view.state.processNow()
                }
            }

            // Configuration.
            ErpCard {
                objectName: "erpConfigCard"
                Item {
                    width: parent.width
                    height: Math.max(enabledSwitch.height, switchTexts.implicitHeight)
                    Column {
                        id: switchTexts
                        anchors.left: parent.left
                        anchors.right: enabledSwitch.left
                        anchors.rightMargin: TilloraTheme.spacingM
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        AppText {
                            width: parent.width
                            text: L10n.t("Bật đồng bộ sang Business Central")
                            textStyle: TilloraTheme.TitleSmall
                            wrapMode: Text.Wrap
                        }
                        AppText {
                            width: parent.width
                            text: L10n.t("Tắt = không gửi gì. Bật = mỗi hoá đơn được xếp hàng đẩy sang BC (BC lỗi thì POS vẫn bán).")
                            textStyle: TilloraTheme.BodySmall
                            muted: true
                            wrapMode: Text.Wrap
                        }
                    }
                    StaffSwitch {
                        id: enabledSwitch
                        objectName: "erpEnabled"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        checkable: false
                        checked: view.state.enabled
                        onClicked: view.state.setEnabled(!view.state.enabled)
                    }
                }
                Rectangle {
                    width: parent.width
                    height: 1
                    color: TilloraTheme.cardBorder
                }
                Grid {
                    id: fieldGrid
                    width: parent.width
                    columns: width >= 560 ? 2 : 1
                    columnSpacing: TilloraTheme.spacingM
                    rowSpacing: TilloraTheme.spacingS
                    Repeater {
                        model: view.state.fields
                        delegate: AppTextField {
                            id: field
                            required property var modelData
                            objectName: "erpField_" + field.modelData.key
                            width: (fieldGrid.width - (fieldGrid.columns - 1) * fieldGrid.columnSpacing) / fieldGrid.columns
                            label: field.modelData.label
                            placeholderText: field.modelData.hint
                            text: field.modelData.text
                            echoMode: field.modelData.secret ? TextInput.Password : TextInput.Normal
                            inputMethodHints: field.modelData.secret ? (Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase) : Qt.ImhNone
                            onTextChanged: view.state.setFieldText(field.modelData.key, text)
                        }
                    }
                }
                Rectangle {
                    objectName: "erpTestMessage"
                    visible: view.state.testShown
                    width: parent.width
                    height: testRow.implicitHeight + 2 * TilloraTheme.spacingM
                    radius: TilloraTheme.fieldRadius
                    color: view.state.testOk ? TilloraTheme.primaryContainer : TilloraTheme.errorContainer
                    Row {
                        id: testRow
                        x: TilloraTheme.spacingM
                        y: TilloraTheme.spacingM
                        width: parent.width - 2 * TilloraTheme.spacingM
                        spacing: TilloraTheme.spacingS
                        AppIcon {
                            id: testIcon
                            name: view.state.testOk ? "check" : "alert"
                            color: view.state.testOk ? TilloraTheme.success : TilloraTheme.error
                        }
                        AppText {
                            objectName: "erpTestText"
                            width: testRow.width - testIcon.width - testRow.spacing
                            text: view.state.testMessage
                            wrapMode: Text.Wrap
                        }
                    }
                }
                Flow {
                    width: parent.width
                    spacing: TilloraTheme.spacingS
                    AppButton {
                        objectName: "erpSave"
                        iconName: "check"
                        text: L10n.t("Lưu cấu hình")
                        busy: view.state.saving
                        enabled: !view.state.saving && !view.state.testing
                        onClicked: view.state.save()
                    }
                    AppButton {
                        objectName: "erpTest"
                        kind: AppButton.Outlined
                        iconName: "update"
                        text: L10n.t("Kiểm tra kết nối")
                        busy: view.state.testing
                        enabled: !view.state.saving && !view.state.testing
                        onClicked: view.state.test()
                    }
                }
            }

            // The most recent events.
            ErpCard {
                objectName: "erpQueueCard"
                AppText {
                    text: L10n.t("Hàng đợi gần đây")
                    textStyle: TilloraTheme.TitleSmall
                }
                AppText {
                    visible: view.state.rows.length === 0
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: L10n.t("Chưa có sự kiện nào")
                    muted: true
                }
                Repeater {
                    model: view.state.rows
                    delegate: Item {
                        id: eventRow
                        required property var modelData
                        required property int index
                        objectName: "erpEvent_" + index
                        width: parent ? parent.width : 0
                        height: Math.max(eventTexts.implicitHeight, retryButton.visible ? retryButton.height : 0)
                        Rectangle {
                            id: dot
                            anchors.left: parent.left
                            y: 6
                            width: 10
                            height: 10
                            radius: 5
                            color: view.toneColor(eventRow.modelData.tone)
                        }
                        Column {
                            id: eventTexts
                            anchors.left: dot.right
                            anchors.leftMargin: TilloraTheme.spacingS
                            anchors.right: statusText.left
                            anchors.rightMargin: TilloraTheme.spacingS
                            AppText {
                                width: parent.width
                                text: eventRow.modelData.externalId
                                font.weight: Font.Bold
                                elide: Text.ElideRight
                            }
                            AppText {
                                visible: text !== ""
                                width: parent.width
                                text: eventRow.modelData.errorLine
                                textStyle: TilloraTheme.BodySmall
                                color: TilloraTheme.error
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                            }
                            AppText {
                                visible: text !== ""
                                width: parent.width
                                text: eventRow.modelData.documentLine
                                textStyle: TilloraTheme.BodySmall
                                color: TilloraTheme.success
                            }
                        }
                        AppText {
                            id: statusText
                            anchors.right: retryButton.visible ? retryButton.left : parent.right
                            anchors.rightMargin: retryButton.visible ? TilloraTheme.spacingS : 0
                            y: 2
                            text: eventRow.modelData.statusText
                            textStyle: TilloraTheme.LabelMedium
                            font.weight: Font.Bold
                            color: view.toneColor(eventRow.modelData.tone)
                        }
                        AppButton {
                            id: retryButton
                            objectName: "erpRetry_" + eventRow.index
                            visible: eventRow.modelData.retryable
                            anchors.right: parent.right
                            kind: AppButton.Plain
                            text: L10n.t("Gửi lại")
                            busy: view.state.retryingId === eventRow.modelData.id
                            enabled: view.state.retryingId === ""
                            onClicked: view.state.retry(eventRow.modelData.id)
                        }
                    }
                }
            }
        }
    }
    ScrollHint { flickable: scroller }
}
