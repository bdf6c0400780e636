pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings
import Tillora.Screens.SettingsIntegrations

// The selected channel's detail: header with its switch, then (in a scrolling column) the webhook
// address, the configuration fields, order handling and feature toggles, the guide, the internal note
// and the test; under it the save bar. Every edit stays in the panel's state until the save.
Item {
    id: pane
    required property IntegrationsPanelState state
    readonly property bool standard: pane.state.paneKind === "standard"

    Flickable {
        id: scroller
        objectName: "integrationDetailScroll"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: saveBar.top
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: width
        contentHeight: content.height + 2 * TilloraTheme.spacingL

        Column {
            id: content
            x: TilloraTheme.spacingL
            y: TilloraTheme.spacingL
            width: scroller.width - 2 * TilloraTheme.spacingL
            spacing: TilloraTheme.spacingL

            // Header: logo, name and description, the on/off switch.
            Rectangle {
                objectName: "integrationHeader"
                width: parent.width
                height: Math.max(56, headerTexts.implicitHeight) + 2 * TilloraTheme.spacingM
                radius: TilloraTheme.cardRadius
                color: TilloraTheme.pageBackground
                border.width: 1
                border.color: TilloraTheme.cardBorder
                IntegrationLogo {
                    id: headerLogo
                    anchors.left: parent.left
                    anchors.leftMargin: TilloraTheme.spacingM
                    anchors.verticalCenter: parent.verticalCenter
                    width: 56
                    height: 56
                    radius: 10
                    logoSize: 38
                    emojiSize: 28
                    logo: pane.state.channelLogo
                    emoji: pane.state.channelEmoji
                }
                Column {
                    id: headerTexts
                    anchors.left: headerLogo.right
                    anchors.leftMargin: TilloraTheme.spacingM
                    anchors.right: enabledSwitch.left
                    anchors.rightMargin: TilloraTheme.spacingM
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    AppText {
                        width: parent.width
                        text: pane.state.channelName
                        font.pixelSize: TilloraTheme.titleMedium
                        font.weight: Font.Black
                        wrapMode: Text.Wrap
                    }
                    AppText {
                        width: parent.width
                        text: pane.state.channelDescription
                        font.pixelSize: TilloraTheme.denseTextSize
                        lineHeight: 1.4
                        muted: true
                        wrapMode: Text.Wrap
                    }
                }
                StaffSwitch {
                    id: enabledSwitch
                    objectName: "integrationEnabledSwitch"
                    anchors.right: parent.right
                    anchors.rightMargin: TilloraTheme.spacingM
                    anchors.verticalCenter: parent.verticalCenter
                    checkable: false
                    checked: pane.state.channelEnabled
                    onClicked: pane.state.setEnabled(!pane.state.channelEnabled)
                }
            }

            StaticQrBox {
                objectName: "staticQrBox"
                visible: pane.state.paneKind === "static_qr"
                width: parent.width
                state: pane.state.staticQr
            }

            // Webhook address with its copy button and hint.
            Rectangle {
                objectName: "integrationWebhookBox"
                visible: pane.state.webhookShown
                width: parent.width
                height: webhookColumn.implicitHeight + 2 * TilloraTheme.spacingM
                radius: 10
                color: TilloraTheme.pageBackground
                border.width: 1
                border.color: TilloraTheme.cardBorder
                Column {
                    id: webhookColumn
                    x: TilloraTheme.spacingM
                    y: TilloraTheme.spacingM
                    width: parent.width - 2 * TilloraTheme.spacingM
                    spacing: TilloraTheme.spacingS
                    AppText {
                        objectName: "integrationBranchLine"
                        text: pane.state.branchLine
                        textStyle: TilloraTheme.BodySmall
                        font.weight: Font.Bold
                        color: TilloraTheme.primary
                    }
                    Item {
                        width: parent.width
                        height: Math.max(copyButton.height, urlText.implicitHeight)
                        AppText {
                            id: urlText
                            objectName: "integrationWebhookUrl"
                            anchors.left: parent.left
                            anchors.right: copyButton.left
                            anchors.rightMargin: TilloraTheme.spacingS
                            anchors.verticalCenter: parent.verticalCenter
                            text: pane.state.webhookUrl
                            font.family: TilloraTheme.monoFontFamily
                            font.pixelSize: TilloraTheme.labelMedium
                            font.weight: Font.Bold
                            wrapMode: Text.WrapAnywhere
                        }
                        AppButton {
                            id: copyButton
                            objectName: "integrationCopyWebhook"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            kind: AppButton.Outlined
                            text: "Copy"
                            onClicked: pane.state.copyWebhook()
                        }
                    }
                    AppText {
                        width: parent.width
                        text: pane.state.webhookHint
                        textStyle: TilloraTheme.BodySmall
                        muted: true
                        wrapMode: Text.Wrap
                    }
                }
            }

            // Configuration fields, two to a row.
            Column {
                visible: pane.standard && pane.state.fields.length > 0
                width: parent.width
                spacing: TilloraTheme.spacingS
                IntegrationSectionLabel { text: L10n.t("CẤU HÌNH CHI TIẾT") }
                Grid {
                    id: fieldGrid
                    width: parent.width
                    columns: width >= 560 ? 2 : 1
                    columnSpacing: TilloraTheme.spacingM
                    rowSpacing: TilloraTheme.spacingS
                    Repeater {
                        model: pane.state.fields
                        delegate: Item {
                            id: cell
                            required property var modelData
                            width: (fieldGrid.width - (fieldGrid.columns - 1) * fieldGrid.columnSpacing) / fieldGrid.columns
                            height: 74
                            AppTextField {
                                objectName: "integrationField_" + cell.modelData.field
                                anchors.left: parent.left
                                anchors.right: parent.right
                                label: cell.modelData.label
                                text: cell.modelData.text
                                placeholderText: cell.modelData.storedHint
                                echoMode: cell.modelData.secret ? TextInput.Password : TextInput.Normal
                                inputMethodHints: cell.modelData.secret ? (Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase) : Qt.ImhNone
                                onTextChanged: pane.state.setFieldText(cell.modelData.field, text)
                            }
                            AppIconButton {
                                objectName: "integrationStored_" + cell.modelData.field
                                visible: cell.modelData.storedHint !== ""
                                anchors.right: parent.right
                                anchors.rightMargin: TilloraTheme.spacingXs
                                anchors.bottom: parent.bottom
                                anchors.bottomMargin: 2
                                iconName: "check"
                                iconColor: TilloraTheme.success
                                toolTip: L10n.t("Đã lưu trên server — để trống nếu giữ nguyên")
                                focusPolicy: Qt.NoFocus
                            }
                        }
                    }
                }
            }

            MisaInvoiceControls {
                objectName: "misaControls"
                visible: pane.standard && pane.state.selectedKey === "misa"
                width: parent.width
                state: pane.state
            }

            // Order handling and feature toggles.
            Column {
                visible: pane.standard && (pane.state.orderModeShown || pane.state.toggles.length > 0)
                width: parent.width
                spacing: TilloraTheme.spacingS
                Column {
                    visible: pane.state.orderModeShown
                    spacing: TilloraTheme.spacingXs
                    AppText {
                        text: L10n.t("Cách nhận đơn")
                        textStyle: TilloraTheme.LabelLarge
                        muted: true
                    }
                    StaffChoiceBox {
                        objectName: "integrationOrderMode"
                        width: 280
                        rows: pane.state.orderModeChoices
                        currentIndex: pane.state.orderModeIndex
                        displayText: currentIndex < 0 ? "" : currentText
                        onChosen: (key) => pane.state.chooseOrderMode(Number(key))
                    }
                }
                IntegrationSectionLabel {
                    visible: pane.state.toggles.length > 0
                    text: L10n.t("THIẾT LẬP TÍNH NĂNG")
                }
                Repeater {
                    model: pane.state.toggles
                    delegate: IntegrationTick {
                        required property var modelData
                        objectName: "integrationToggle_" + modelData.key
                        width: content.width
                        text: modelData.label
                        checked: modelData.on
                        onClicked: pane.state.setToggle(modelData.key, !modelData.on)
                    }
                }
            }

            HaravanActions {
                objectName: "haravanActions"
                visible: pane.standard && pane.state.selectedKey === "haravan"
                width: parent.width
                state: pane.state.haravan
            }

            // The partner's flow, for the payment and bank-transfer channels.
            Rectangle {
                objectName: "integrationGuide"
                visible: pane.standard && pane.state.guideHeading !== ""
                width: parent.width
                height: guideColumn.implicitHeight + 2 * TilloraTheme.spacingM
                radius: 10
                color: TilloraTheme.pageBackground
                border.width: 1
                border.color: TilloraTheme.cardBorder
                Column {
                    id: guideColumn
                    x: TilloraTheme.spacingM
                    y: TilloraTheme.spacingM
                    width: parent.width - 2 * TilloraTheme.spacingM
                    spacing: TilloraTheme.spacingXs
                    AppText {
                        text: pane.state.guideHeading
                        font.pixelSize: TilloraTheme.denseTextSize
                        font.weight: Font.Bold
                    }
                    Repeater {
                        model: pane.state.guideBullets
                        delegate: AppText {
                            required property string modelData
                            width: guideColumn.width
                            text: "<b>• </b>" + modelData
                            textFormat: Text.StyledText
                            font.pixelSize: TilloraTheme.labelMedium
                            lineHeight: 1.4
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }

            // Internal note.
            Column {
                visible: pane.standard
                width: parent.width
                spacing: TilloraTheme.spacingS
                IntegrationSectionLabel { text: L10n.t("GHI CHÚ NỘI BỘ") }
                AppTextField {
                    objectName: "integrationNote"
                    width: parent.width
                    placeholderText: L10n.t("Ghi chú phục vụ đối soát, vận hành nội bộ...")
                    text: pane.state.noteText
                    onTextChanged: pane.state.setNoteText(text)
                }
            }

            AppButton {
                objectName: "integrationTest"
                visible: pane.standard
                kind: AppButton.Outlined
                iconName: "update"
                text: pane.state.testingThis ? L10n.t("Đang kiểm tra...") : L10n.t("Kiểm tra cấu hình")
                busy: pane.state.testingThis
                enabled: !pane.state.testing
                onClicked: pane.state.testSelected()
            }
        }
    }

    Rectangle {
        id: saveBar
        objectName: "integrationSaveBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: saveColumn.implicitHeight + 2 * TilloraTheme.spacingM
        color: TilloraTheme.surface
        Rectangle {
            width: parent.width
            height: 1
            color: TilloraTheme.cardBorder
        }
        Column {
            id: saveColumn
            anchors.right: parent.right
            anchors.rightMargin: TilloraTheme.spacingL
            anchors.left: parent.left
            anchors.leftMargin: TilloraTheme.spacingL
            anchors.verticalCenter: parent.verticalCenter
            spacing: TilloraTheme.spacingXs
            AppText {
                objectName: "integrationOtherChanges"
                visible: text !== ""
                width: parent.width
                horizontalAlignment: Text.AlignRight
                text: pane.state.otherChangesText
                textStyle: TilloraTheme.BodySmall
                color: TilloraTheme.amberText
                wrapMode: Text.Wrap
            }
            AppButton {
                objectName: "integrationSave"
                anchors.right: parent.right
                height: Math.max(44, implicitHeight)
                iconName: "check"
                text: L10n.t("Lưu kết nối đang chọn")
                busy: pane.state.saving
                enabled: !pane.state.saving
                onClicked: pane.state.save()
            }
        }
    }
}
