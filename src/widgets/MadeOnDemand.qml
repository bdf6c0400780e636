pragma ComponentBehavior: Bound
import QtQuick

// Makes `part` into `into` the first time `when` holds, and keeps it: for parts a start need not make.
// (By hand: a Loader cannot make a bound component in this Qt.)
QtObject {
    id: demand
    required property Component part
    required property Item into
    property bool when: false
    property Item made: null

    onWhenChanged: demand.make()
    Component.onCompleted: demand.make()
    function make() {
        if (demand.when && !demand.made)
            demand.made = demand.part.createObject(demand.into)
    }
}
