/*
 * Loops a notification sound while keys are waiting, and signals changes to the key count, a flash
 * counter and a close flag. ring() adds a key and calls startLoop(), which creates m_player;
 * clear() and acknowledge() remove keys and reach stop() once none is left. Nothing sounds until
 * configure() has given a base URL, though keys are still counted before that. With a sound cache
 * installed, playback begins later in a coroutine, which checks that its player is still the
 * current one.
 */
#include "providers/ring_controller.h"

#include "l10n.h"
#include "platform/machine_interfaces.h"
#include "platform/pcm_player.h"
#include "platform/sound_cache.h"
#include "services/launch.h"

#include <QPointer>
#include <QQmlEngine>
#include <QRegularExpression>

RingController &RingController::instance()
{
    static auto *ring = new RingController(loopingPlayers());
    return *ring;
}

RingController *RingController::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine could take ownership of the shared instance and delete it.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

RingController::PlayerFactory RingController::loopingPlayers()
{
    return [] { return std::unique_ptr<AudioPlayer>(new PcmPlayer(true)); };
}

RingController::RingController(PlayerFactory players, QObject *parent) : QObject(parent), m_players(std::move(players))
{
    connect(this, &RingController::ringCountChanged, this, &RingController::bellTextChanged);
}

RingController::~RingController() { stop(); }

void RingController::configure(const QString &baseUrl, const QString &sound)
{
    // soundUrl() adds a path that begins with a slash, so one trailing slash goes.
    m_baseUrl = baseUrl.endsWith(u'/') ? baseUrl.chopped(1) : baseUrl;
    const QString name = sound.trimmed();
    if (!name.isEmpty())
        m_sound = name;
}

void RingController::setKeys(QStringList keys)
{
    // Comparing sizes is enough because callers add one key, remove one or empty the list;
    // swapping keys at equal size would emit nothing.
    const bool changed = keys.size() != m_keys.size();
    m_keys = std::move(keys);
    if (changed)
        emit ringCountChanged();
}

void RingController::ring(const QString &key)
{
    // Each blank ring counts separately, as "_anon:0", "_anon:1" and so on; clear() ignores blank
    // keys, so acknowledge() is the usual way to remove them.
    QString k = key.trimmed();
    if (k.isEmpty())
        k = QStringLiteral("_anon:") + QString::number(m_anonymous++);
    if (!m_keys.contains(k)) {
        QStringList keys = m_keys;
        keys.append(k);
        setKeys(std::move(keys));
    }
    // Also for a key already ringing: a sound that failed to start earlier gets another chance.
    startLoop();
}

void RingController::clear(const QString &key)
{
    const QString k = key.trimmed();
    if (k.isEmpty() || !m_keys.contains(k))
        return;
    QStringList keys = m_keys;
    keys.removeAll(k);
    setKeys(std::move(keys));
    if (m_keys.isEmpty())
        stop();
}

void RingController::acknowledge()
{
    setKeys({});
    stop();
}

void RingController::tapBell()
{
    acknowledge();
    if (!m_bellAction)
        return;
    // Runs a copy, so the action may install another one without destroying itself mid-call.
    const std::function<void()> action = m_bellAction;
    try {
        action();
    } catch (...) {
    }
}

int RingController::bumpKdsFlash()
{
    ++m_kdsFlash;
    emit kdsFlashChanged();
    return m_kdsFlash;
}

void RingController::setCloseConfirm(bool on)
{
    if (m_closeConfirm == on)
        return;
    m_closeConfirm = on;
    emit closeConfirmChanged();
}

bool RingController::soundNameAllowed(const QString &sound)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9 _-]+$"));
    return allowed.match(sound).hasMatch();
}

QString RingController::soundUrl() const
{
    return m_baseUrl + QStringLiteral("/assets/sounds/notifications/") + m_sound + QStringLiteral(".ogg");
}

QString RingController::bellTextFor(int count)
{
    if (count <= 1)
        return t(QStringLiteral("Món mới — bấm để xem"));
    return QString::number(count) + t(QStringLiteral(" món mới — bấm để xem"));
}

QString RingController::bellText() const { return bellTextFor(ringCount()); }

void RingController::startLoop()
{
    if (m_player || m_baseUrl.isEmpty() || !m_players)
        return;
    // The name becomes part of an address on the server: a name with a point or a slash never does.
    if (!soundNameAllowed(m_sound))
        return;
    try {
        m_player = m_players();
        if (!m_player)
            return;
        // If loop 1 is still waiting for its file when the bell is acknowledged and rung again,
        // the new loop is 2 and the old coroutine gives up. stop() leaves the number alone; the
        // empty m_player marks that case.
        const quint64 generation = ++m_playGeneration;
        if (SoundCache::installed()) {
            // The player stands from now, so further rings start none; it plays once the file is here.
            launch(playFromCache(soundUrl(), generation));
            return;
        }
        m_player->play(soundUrl(), 100);
    } catch (...) {
        // Releasing the player lets the next ring() try again, since startLoop() returns early
        // while one exists.
        stop();
    }
}

QCoro::Task<> RingController::playFromCache(QString address, quint64 generation)
{
    const std::shared_ptr<SoundCache> cache = SoundCache::installed();
    QPointer<RingController> self(this);
    // g++ 12 mishandles co_await inside a conditional expression: plain statements.
    QString local;
    if (cache)
        local = co_await cache->localFile(address);
    // Stopped (or stopped and started again) meanwhile: that loop is not this one.
    if (!self || generation != m_playGeneration || !m_player)
        co_return;
    try {
        // An empty local path means no cached file, so the server address is played instead.
        m_player->play(local.isEmpty() ? address : local, 100);
    } catch (...) {
        stop();
    }
}

void RingController::stop()
{
    // m_player is emptied before the player is destroyed, so playing() is already false during its
    // teardown.
    std::unique_ptr<AudioPlayer> player = std::move(m_player);
    try {
        player.reset();
    } catch (...) {
    }
}
