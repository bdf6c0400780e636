#pragma once
// The state of a module screen's top bar (TilloraModuleTopBar): the branch and the live badge, the
// language menu, the update chip and the one-second clock. A module screen's state makes one and
// exposes it as a CONSTANT property; the bar's view takes it as `state`:
//
//     // in the registry factory
//     auto *topBar = TilloraModuleTopBarState::forScreen(ctx);
//     return new PosScreenState(..., topBar);        // the screen state adopts it (setParent)
//
//     // in the screen's QML
//     TilloraModuleTopBar { state: root.state.topBar; title: L10n.t("Bán hàng"); iconName: "store"
//                           actions: [ TilloraTopBarButton { text: ...; onClicked: root.state.x() } ] }
#include "top_bar_updates.h"
#include "ui/request_slot.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class AppMessenger;
class AuthProvider;
class ScreenContext;
class SocketService;

class TilloraModuleTopBarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its module screen's state")
    // The selected branch's name.
    Q_PROPERTY(QString branchLabel READ branchLabel NOTIFY branchLabelChanged)
    // The real-time connection is up; and the badge's text for it.
    Q_PROPERTY(bool live READ live NOTIFY liveChanged)
    Q_PROPERTY(QString liveText READ liveText NOTIFY liveChanged)
    // "HH:mm:ss", refreshed every second.
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockTextChanged)
    // The language menu: its choices (in their own languages), the current one, and a change in flight.
    Q_PROPERTY(QStringList languageNames READ languageNames CONSTANT)
    Q_PROPERTY(int languageIndex READ languageIndex NOTIFY languageIndexChanged)
    Q_PROPERTY(bool languageBusy READ languageBusy NOTIFY languageBusyChanged)
    // The update chip: shown while an update is offered.
    Q_PROPERTY(bool updateOffered READ updateOffered NOTIFY updateChanged)
    Q_PROPERTY(bool installing READ installing NOTIFY updateChanged)
    Q_PROPERTY(QString updateLabel READ updateLabel NOTIFY updateChanged)
    Q_PROPERTY(QString updateIcon READ updateIcon NOTIFY updateChanged)
    Q_PROPERTY(QString updateToolTip READ updateToolTip NOTIFY updateChanged)
public:
    using Clock = std::function<QDateTime()>;
    static inline const QStringList kLanguageCodes{QStringLiteral("vi"), QStringLiteral("en"), QStringLiteral("zh")};

    // `updates` null: no update chip. `onBrand` runs when the brand is tapped (module screens go back to
    // the launcher); `clock` gives the local time (null: the machine's).
    TilloraModuleTopBarState(AuthProvider &session, SocketService &socket, AppMessenger &messenger,
                             TopBarUpdateSource *updates, std::function<void()> onBrand, Clock clock = {},
                             QObject *parent = nullptr);
    // Who opens the shared real-time connection that the badge reports on.
    enum class Connection {
        Session,    // the bar, with the signed-in session's server, branch and token
        ScreensOwn, // the screen itself, with credentials of its own (the guests' kiosk)
    };
    // The bar of a module screen: the session, the shared real-time connection, the shell's messenger
    // and the application's updater; the brand goes back (to the launcher). `updates` replaces the
    // updater (the component gallery's sample offer). With a signed-in session it opens the shared
    // connection (nothing when it is already open or opening for the same session), so every module
    // hears live events and its badge tells the truth, whichever screen the user came through.
    static TilloraModuleTopBarState *forScreen(const ScreenContext &context, TopBarUpdateSource *updates = nullptr,
                                               QObject *parent = nullptr,
                                               Connection connection = Connection::Session);

    // A screen that must finish its work before it goes takes the brand's tap over.
    void setOnBrand(std::function<void()> onBrand) { m_onBrand = std::move(onBrand); }

    QString branchLabel() const;
    bool live() const;
    QString liveText() const;
    QString clockText() const { return m_clockText; }
    QStringList languageNames() const;
    int languageIndex() const;
    bool languageBusy() const { return m_languageBusy; }
    bool updateOffered() const { return m_update.has_value(); }
    bool installing() const { return m_installing; }
    QString updateLabel() const;
    QString updateIcon() const;
    QString updateToolTip() const;
    // The number of the latest update check (0 before the first).
    int checkSequence() const { return m_checkSequence; }

    Q_INVOKABLE void tapBrand();
    // The view calls it once it is shown; again after every change of server.
    Q_INVOKABLE void checkForUpdate();
    // Nothing while installing or without an offer.
    Q_INVOKABLE void installUpdate();
    // A choice of the language menu (an index of languageNames); nothing while a change is in flight.
    Q_INVOKABLE void chooseLanguage(int index);

    // Reads the clock again (the timer's tick).
    void tick();

signals:
    void branchLabelChanged();
    void liveChanged();
    void clockTextChanged();
    void languageIndexChanged();
    void languageBusyChanged();
    void updateChanged();

private:
    QCoro::Task<> runCheck();
    QCoro::Task<> runInstall(TopBarUpdate update);
    QCoro::Task<> runLanguage(QString code);
    void onUpdateContextChanged();
    void setLanguageBusy(bool busy);

    AuthProvider &m_session;
    SocketService &m_socket;
    AppMessenger &m_messenger;
    TopBarUpdateSource *m_updates;
    std::unique_ptr<TopBarUpdateSource> m_ownedUpdates; // forScreen's adapter over the updater
    std::function<void()> m_onBrand;
    Clock m_clock;
    QTimer m_clockTimer;
    QString m_clockText;
    QString m_lastLanguage;
    bool m_languageBusy = false;
    std::optional<TopBarUpdate> m_update;
    bool m_installing = false;
    int m_checkSequence = 0;
    RequestSlot m_languageSlot;
    RequestSlot m_installSlot;
};
