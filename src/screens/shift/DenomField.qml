pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Core
import Tillora.Widgets

// One banknote's count: the banknote's value above a digits-only field. Tapping the field while it
// holds exactly "0" empties it; every edit is reported through `edited`.
Column {
    id: field
    property string caption
    property string value
    signal edited(string text)
    signal tappedZero()

    spacing: TilloraTheme.spacingXs

    AppText {
        text: field.caption
        textStyle: TilloraTheme.LabelLarge
    }
    AppTextField {
        id: countField
        width: field.width
        text: field.value
        inputMethodHints: Qt.ImhDigitsOnly
        validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
        input.horizontalAlignment: TextInput.AlignRight
        input.onTextEdited: field.edited(countField.text)
        input.onPressed: if (countField.text === "0") field.tappedZero()
    }
}
