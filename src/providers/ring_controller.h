#pragma once
// The one ringer of the process: the set of guests' orders and staff calls still waiting for someone,
// one looping sound while that set is not empty, the kitchen display's flash counter and the close
// button's "press again to quit" flag. The real-time connection rings and clears; the ring overlay
// and the window buttons read it.
#include "services/session_services.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class AudioPlayer;
class QQmlEngine;
class QJSEngine;

class RingController : public QObject, public Ringing
{
    Q_OBJECT
    Q_PROPERTY(int ringCount READ ringCount NOTIFY ringCountChanged)
    Q_PROPERTY(int kdsFlash READ kdsFlash NOTIFY kdsFlashChanged)
    Q_PROPERTY(bool closeConfirm READ closeConfirm WRITE setCloseConfirm NOTIFY closeConfirmChanged)
    // "Món mới — bấm để xem", or the count and " món mới — bấm để xem".
    Q_PROPERTY(QString bellText READ bellText NOTIFY bellTextChanged)
public:
    // Makes a player that repeats what it plays without end; released to stop it.
    using PlayerFactory = std::function<std::unique_ptr<AudioPlayer>()>;

    static inline const QString kDefaultSound = QStringLiteral("Information_Bell");

    static RingController &instance();
    static RingController *create(QQmlEngine *, QJSEngine *);
    // Short-sound players, looping.
    static PlayerFactory loopingPlayers();

    explicit RingController(PlayerFactory players, QObject *parent = nullptr);
    ~RingController() override;

    // Ringing
    void configure(const QString &baseUrl, const QString &sound) override;
    // Adds a ring key (blank: a new anonymous one) and makes sure the sound plays.
    void ring(const QString &key) override;
    void clear(const QString &key) override;
    void flashKds() override { bumpKdsFlash(); }

    // Every key goes and the sound stops.
    Q_INVOKABLE void acknowledge();
    // The bell was tapped: acknowledge, then the bell's action (the guests' pending orders).
    void tapBell();
    // Installed by the root scope.
    void setBellAction(std::function<void()> action) { m_bellAction = std::move(action); }
    int bumpKdsFlash();

    int ringCount() const { return int(m_keys.size()); }
    int kdsFlash() const { return m_kdsFlash; }
    bool closeConfirm() const { return m_closeConfirm; }
    void setCloseConfirm(bool on);
    QString bellText() const;
    static QString bellTextFor(int count);

    QStringList ringKeys() const { return m_keys; }
    bool playing() const { return bool(m_player); }
    QString baseUrl() const { return m_baseUrl; }
    QString sound() const { return m_sound; }
    // Where the sound comes from: base URL + "/assets/sounds/notifications/" + sound + ".ogg".
    QString soundUrl() const;
    static bool soundNameAllowed(const QString &sound);

signals:
    void ringCountChanged();
    void kdsFlashChanged();
    void closeConfirmChanged();
    void bellTextChanged();

private:
    void startLoop();
    QCoro::Task<> playFromCache(QString address, quint64 generation);
    void stop();
    void setKeys(QStringList keys);

    PlayerFactory m_players;
    std::unique_ptr<AudioPlayer> m_player;
    quint64 m_playGeneration = 0;
    QString m_baseUrl;
    QString m_sound = kDefaultSound;
    int m_anonymous = 0;
    QStringList m_keys; // insertion order, no duplicates
    int m_kdsFlash = 0;
    bool m_closeConfirm = false;
    std::function<void()> m_bellAction;
};
