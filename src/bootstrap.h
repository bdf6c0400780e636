#pragma once
#include <QStringList>
#include <qcoro/qcorotask.h>

enum class ProcessRole { Main, CustomerDisplay };

// The role is chosen by the exact argument "--customer-display"; nothing else is read.
ProcessRole processRoleFor(const QStringList &args);

QCoro::Task<> runTilloraApp(QStringList args);

namespace tillora {
// Entry point of the application module (main.cpp); only calls runTilloraApp.
QCoro::Task<> main(QStringList args);
}
