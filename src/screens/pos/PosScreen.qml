pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Ui
import Tillora.Widgets
import Tillora.Screens.Pos

Item {
    id: screen
    objectName: "posScreen"
    required property PosScreenState state
}
