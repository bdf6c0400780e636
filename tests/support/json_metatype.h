#pragma once
// Json as a QVariant (QTest data columns, signal spies). Declared once here: the test files of a
// folder compile together, and a second declaration would be a redefinition. Every test file gets it
// first (precompiled header), before any use of the type as a QVariant.
#include "utils/json.h"

#include <QMetaType>

Q_DECLARE_METATYPE(Json)
