pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Screens.Settings
import Tillora.Screens.SettingsIntegrations

// The e-invoice settings of the misa channel: five choices, the invoice form the partner reported,
// the invoice template of the last connection test with its series, and the readiness status.
Column {
    id: misa
    required property IntegrationsPanelState state
    spacing: TilloraTheme.spacingS

    IntegrationSectionLabel { text: L10n.t("CẤU HÌNH HÓA ĐƠN") }

    Repeater {
        model: misa.state.misaChoices
        delegate: Column {
            id: choice
            required property var modelData
            width: misa.width
            spacing: TilloraTheme.spacingXs
            AppText {
                text: choice.modelData.label
                textStyle: TilloraTheme.LabelLarge
                muted: true
            }
            StaffChoiceBox {
                objectName: "misaChoice_" + choice.modelData.key
                width: Math.min(choice.width, 420)
                rows: choice.modelData.options
                currentIndex: choice.modelData.index
                displayText: currentIndex < 0 ? "" : currentText
                onChosen: (key) => misa.state.chooseMisa(choice.modelData.key, Number(key))
            }
            AppText {
                visible: text !== ""
                width: choice.width
                text: choice.modelData.hint
                textStyle: TilloraTheme.BodySmall
                muted: true
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
        }
    }

    Column {
        width: misa.width
        spacing: TilloraTheme.spacingXs
        AppText {
            text: L10n.t("Hình thức hóa đơn")
            textStyle: TilloraTheme.LabelLarge
            muted: true
        }
        AppTextField {
            objectName: "misaInvoiceCodeType"
            width: Math.min(misa.width, 420)
            text: misa.state.misaInvoiceCodeText
            input.readOnly: true
        }
        AppText {
            width: misa.width
            text: L10n.t("Lấy tự động từ MISA theo doanh nghiệp, không chỉnh tay.")
            textStyle: TilloraTheme.BodySmall
            muted: true
            wrapMode: Text.Wrap
        }
    }

    AppText {
        objectName: "misaTemplateNote"
        visible: misa.state.misaTemplateChoices.length === 0
        width: misa.width
        text: misa.state.misaTemplateNote
        textStyle: TilloraTheme.BodySmall
        muted: true
        wrapMode: Text.Wrap
    }
    Column {
        visible: misa.state.misaTemplateChoices.length > 0
        width: misa.width
        spacing: TilloraTheme.spacingXs
        AppText {
            text: L10n.t("Mẫu hóa đơn")
            textStyle: TilloraTheme.LabelLarge
            muted: true
        }
        StaffChoiceBox {
            objectName: "misaTemplate"
            width: Math.min(misa.width, 420)
            rows: misa.state.misaTemplateChoices
            currentIndex: misa.state.misaTemplateIndex
            displayText: currentIndex < 0 ? "" : currentText
            onChosen: (key) => misa.state.chooseMisaTemplate(Number(key))
        }
        AppText {
            width: misa.width
            text: L10n.t("Lấy trực tiếp từ MISA. Ký hiệu đi kèm mẫu, không nhập tay.")
            textStyle: TilloraTheme.BodySmall
            muted: true
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    AppText {
        objectName: "misaSeries"
        visible: misa.state.misaSeries !== ""
        width: misa.width
        text: L10n.t("Ký hiệu hóa đơn") + ": " + misa.state.misaSeries
        font.weight: Font.Bold
        wrapMode: Text.Wrap
    }
    AppText {
        objectName: "misaStatus"
        visible: misa.state.misaStatus !== ""
        width: misa.width
        text: L10n.t("Trạng thái cấu hình") + ": " + misa.state.misaStatus
        font.weight: Font.Bold
        color: misa.state.misaStatus === "READY" ? TilloraTheme.success : TilloraTheme.amberText
        wrapMode: Text.Wrap
    }
}
