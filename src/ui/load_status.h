#pragma once
// What a screen shows for its data: nothing asked yet, on its way, there, or failed (the state keeps
// the data it had and says why in `errorText`). In QML: `state.status === LoadStatus.Ready`.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace LoadStatus {
Q_NAMESPACE
QML_ELEMENT
enum Value { Idle, Loading, Ready, Failed };
Q_ENUM_NS(Value)
} // namespace LoadStatus
