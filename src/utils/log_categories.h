#pragma once
// One logging category per area, so a run can be made talkative for one area only
// (QT_LOGGING_RULES="tillora.realtime.debug=true").
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcStartup)  // tillora.startup: start-up, roles, hooks
Q_DECLARE_LOGGING_CATEGORY(lcApi)      // tillora.api: the HTTP client and the endpoint groups
Q_DECLARE_LOGGING_CATEGORY(lcRealtime) // tillora.realtime: Socket.IO client and socket service
Q_DECLARE_LOGGING_CATEGORY(lcStore)    // tillora.store: preferences and server scoping
Q_DECLARE_LOGGING_CATEGORY(lcDiag)     // tillora.diag: system log, client reports, black box, perf mode
Q_DECLARE_LOGGING_CATEGORY(lcPlatform) // tillora.platform: host, files, links, sounds, single instance
Q_DECLARE_LOGGING_CATEGORY(lcI18n)     // tillora.i18n: translation tables
Q_DECLARE_LOGGING_CATEGORY(lcUi)       // tillora.ui: screens, navigation, dialogs, theme, fonts
Q_DECLARE_LOGGING_CATEGORY(lcSession)  // tillora.session: session, providers, customer display
