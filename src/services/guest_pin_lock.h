#pragma once
// The guest devices' PIN lock-out is the application's one PIN gate (services/pin_gate.h): the kiosks
// stand unattended, and a guest cannot start over by moving to another prompt.
#include "services/pin_gate.h"

using GuestPinLock = PinGate;
