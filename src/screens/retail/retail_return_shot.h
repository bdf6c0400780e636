#pragma once
// The "return" screenshot of the retail counter: a paid bill with an earlier return, opened in a
// return tab with a few choices made.
#include <QVariantMap>
#include <qcoro/qcorotask.h>

class RetailScreenState;
class ShotContext;

// After sign-in and the open shift: sells the bill and returns one unit, then names it in the args.
QCoro::Task<> prepareRetailReturnShot(ShotContext &shot);
// Once the screen has loaded: the bill's return tab, when the args name one.
void openRetailReturnShot(RetailScreenState &state, const QVariantMap &args);
