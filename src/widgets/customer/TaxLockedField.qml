pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Widgets.Customer

// A field that a verified tax-code lookup filled (the company name, the invoice address): read-only
// on a light grey fill while `locked` (usually the lookup's `verified`). Dense unless told otherwise.
HolderField {
    property bool isDense: true
    dense: isDense
}
