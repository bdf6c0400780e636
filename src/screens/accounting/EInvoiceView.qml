pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets
import Tillora.Widgets.Frame
import Tillora.Screens.Accounting

// "HĐĐT (MISA)": the e-invoice provider's connection, read only.
Panel {
    id: view
    objectName: "einvoiceView"
    required property OperationsPanelState state
    readonly property var info: view.state.einvoice
    title: L10n.t("Cấu hình kết nối Hóa đơn điện tử (MISA meInvoice)")

    AppText {
        text: L10n.t("Hệ thống liên kết trực tiếp với nhà cung cấp MISA meInvoice để phát hành hóa đơn tự động từ máy tính tiền.")
        wrapMode: Text.Wrap
        muted: true
    }
    AppText {
        text: L10n.t("Trạng thái kết nối:")
        font.weight: Font.Bold
    }
    Row {
        spacing: TilloraTheme.spacingS
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            radius: 5
            color: view.info.connected ? TilloraTheme.liveGreen : TilloraTheme.textMuted
        }
        AppText {
            objectName: "einvoiceStatus"
            text: view.info.statusText
            color: view.info.connected ? TilloraTheme.liveGreen : TilloraTheme.textMuted
            font.weight: Font.Bold
        }
    }
    Repeater {
        model: view.info.rows
        delegate: AcctConfirmRow {
            required property var modelData
            objectName: "einvoiceRow"
            label: modelData.label
            value: modelData.value
        }
    }
    Rectangle { height: 1; color: TilloraTheme.cardBorder }
    AppText {
        text: L10n.t("Lưu ý: Mọi cấu hình chi tiết khác cần thiết lập trên giao diện Web quản trị.")
        wrapMode: Text.Wrap
        font.italic: true
        muted: true
    }
}
