#pragma once
// Precompiled once for every test executable: the headers nearly every test file parses.
#include "support/test_main.h"

#include "support/json_metatype.h"
#include "utils/json.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
