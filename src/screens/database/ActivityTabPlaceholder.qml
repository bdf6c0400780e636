pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// The activity log's place until its own view takes it.
Item {
    objectName: "databaseActivityTab"
    AppText {
        x: TilloraTheme.spacingL
        y: TilloraTheme.spacingL
        text: L10n.t("Nhật ký hoạt động")
        textStyle: TilloraTheme.TitleMedium
        muted: true
    }
}
