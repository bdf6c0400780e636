pragma ComponentBehavior: Bound
import QtQuick
import Tillora.Widgets

// A PIN field: hidden characters, digits only (others are dropped as typed), at most six.
AppTextField {
    echoMode: TextInput.Password
    maximumLength: 6
    inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
    validator: RegularExpressionValidator { regularExpression: /[0-9]{0,6}/ }
}
