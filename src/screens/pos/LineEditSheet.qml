pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Screens.Pos

DialogFrame {
    id: dialog
    required property LineEditSheetState state
    title: state.itemName
    onDismissed: state.dismiss()
}
