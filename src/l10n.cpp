#include "l10n.h"

QString L10n::translate(const QString &source) { return source; }
