/*
 * Defines the logging categories that the header declares, once for the whole program; logging
 * rules select them by the quoted names.
 */
#include "utils/log_categories.h"

Q_LOGGING_CATEGORY(lcStartup, "tillora.startup")
Q_LOGGING_CATEGORY(lcApi, "tillora.api")
Q_LOGGING_CATEGORY(lcRealtime, "tillora.realtime")
Q_LOGGING_CATEGORY(lcStore, "tillora.store")
Q_LOGGING_CATEGORY(lcDiag, "tillora.diag")
Q_LOGGING_CATEGORY(lcPlatform, "tillora.platform")
Q_LOGGING_CATEGORY(lcI18n, "tillora.i18n")
Q_LOGGING_CATEGORY(lcUi, "tillora.ui")
Q_LOGGING_CATEGORY(lcSession, "tillora.session")
