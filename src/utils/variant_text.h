#pragma once
// A value from QML or a model as text; nothing (invalid or null) gives "".
#include <QString>
#include <QVariant>

inline QString variantText(const QVariant &value)
{
    return (!value.isValid() || value.isNull()) ? QString() : value.toString();
}
