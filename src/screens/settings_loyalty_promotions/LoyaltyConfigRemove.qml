import QtQuick
import Tillora.Core
import Tillora.Widgets

// The red bin at the end of a loyalty row.
AppIconButton {
    iconName: "close"
    iconColor: TilloraTheme.error
    toolTip: L10n.t("Xóa")
}
