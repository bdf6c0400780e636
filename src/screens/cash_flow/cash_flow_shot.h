#pragma once
// The cash-flow panel's screenshots, taken on the management screen ("management:money",
// "management:forecast"): the set-up after sign-in, and the panel's tab once the state is made.
#include <QVariantMap>
#include <qcoro/qcorotask.h>

class MoneyPanelState;
class ShotContext;

// True when the variant is one of the panel's (its figures scripted where the sandbox has few).
QCoro::Task<bool> prepareCashFlowShot(ShotContext &shot);
// Opens the tab the set-up named; true when it named one (the management screen then shows the panel).
bool openCashFlowShot(MoneyPanelState &panel, const QVariantMap &args);
