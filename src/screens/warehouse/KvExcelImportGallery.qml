pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Screens.Warehouse

// The empty-import placeholder on its own (scripts/shot warehouse/excel-import), as a purchase
// receipt form without lines shows it.
Rectangle {
    id: gallery
    objectName: "kvExcelImportGallery"
    required property KvExcelEmptyImportState state
    color: TilloraTheme.surface

    KvExcelEmptyImport {
        anchors.fill: parent
        anchors.margins: TilloraTheme.spacingL
        state: gallery.state
        title: L10n.t("Thêm sản phẩm từ file excel")
    }
}
