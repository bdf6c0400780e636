pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Screens.Warehouse

// The page of a feature that has one of its own (price books, stocktakes, transfers, internal use,
// purchase receipts and returns) under the two bars. Made anew for each feature key; until the page
// itself is built it says so.
Rectangle {
    id: page
    objectName: "featurePage_" + featureKey
    property string featureKey
    property string title
    color: TilloraTheme.pageBackground

    KvEmptyState {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        title: page.title
        subtitle: L10n.t("Trang này sẽ có trong bản cập nhật sau.")
    }
}
