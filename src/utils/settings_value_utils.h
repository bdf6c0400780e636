#pragma once
// The tolerant readers of settings values: whatever JSON type the server stored under a key, a panel
// gets a text, a whole number or a flag, and never an error. The settings panels and the back-office
// screens built on them read their values only through these, so they all agree on every odd value.
#include "utils/json.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// "" for null; otherwise the value's own text form, untrimmed: texts as they are, 12 and -3 for whole
// numbers, reals in their shortest exact form with ".0" when integral (1.5, 3.0), "true"/"false",
// lists as "[a, b]" and maps as "{key: value, ...}" (null inside them is "null").
QString asText(const Json &value);
// A number truncated toward zero (3.9 gives 3, -2.5 gives -2); anything else is its asText read as a
// whole number: blanks around, an optional sign, decimal digits or "0x" and hex digits. 0 when that
// fails, and for a value outside the 64-bit range.
qint64 asInt(const Json &value);
// True only for true, the number 1 (1 or 1.0) and the text "1".
bool asFlag(const Json &value);

// The same readers for QML (`SettingsValues.asInt(row.port)`). A QML number does not say whether it
// was whole, so an integral real read here is a whole number.
class SettingsValues : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE static QString asText(const QVariant &value) { return ::asText(fromVariant(value)); }
    Q_INVOKABLE static qint64 asInt(const QVariant &value) { return ::asInt(fromVariant(value)); }
    Q_INVOKABLE static bool asFlag(const QVariant &value) { return ::asFlag(fromVariant(value)); }
};
