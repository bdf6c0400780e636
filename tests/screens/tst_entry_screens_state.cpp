// ctest-label: unit
// ctest-env: TILLORA_DEFAULT_SERVER=http://127.0.0.1:9
// The splash's state: its text follows the language.
#include "l10n.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "services/api_service.h"
#include "services/local_store.h"
#include "splash_screen_state.h"
#include "support/quick_retries.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

class TestEntryScreensState : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    // Nothing listens at the client's address (the session's start takes the default server, which the
    // ctest-env line makes that address: never a name to look up).
    QuickRetries m_quickRetries;
    std::unique_ptr<LocalStore> m_store;
    std::unique_ptr<ApiService> m_api;
    std::unique_ptr<RootScope> m_scope;
    AuthProvider *m_session = nullptr;

private Q_SLOTS:
    void init()
    {
        m_store = std::make_unique<LocalStore>(m_home.filePath(QStringLiteral("preferences.json")));
        m_api = std::make_unique<ApiService>(QStringLiteral("http://127.0.0.1:9"), std::nullopt, std::nullopt);
        m_scope = std::make_unique<RootScope>(m_api.get(), m_store.get());
        m_session = m_scope->auth();
        QTRY_VERIFY(!m_session->loading());
    }
    void cleanup()
    {
        L10n::setLocale(QStringLiteral("vi"));
        m_session = nullptr;
        m_scope.reset();
        m_api.reset();
        m_store.reset();
    }

    void splashMessageFollowsTheLanguage()
    {
        SplashScreenState state;
        QSignalSpy changed(&state, &SplashScreenState::messageChanged);
        QCOMPARE(state.message(), QStringLiteral("Đang khởi động hệ thống..."));
        L10n::setLocale(QStringLiteral("en"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(state.message(), QStringLiteral("Starting the system..."));
    }
};

QTEST_GUILESS_MAIN(TestEntryScreensState)
#include "tst_entry_screens_state.moc"
