/*
 * Turns the content and playlist passed to show() into display texts and a running advertisement
 * rotation. New content replaces the order lines and emits contentChanged; a new playlist goes
 * through materializeLocalAds, which fills m_sources and calls restartRotation. From there
 * schedule() arms one timer, whose firing or a matching adEnded() leads to transition(), which
 * advances and schedules again. m_adSerial ties a report from the view to the advertisement it was
 * about, and m_alive lets suspended work notice that the object is gone.
 */
#include "customer_display_screen_state.h"

#include "l10n.h"
#include "services/ad_media_cache.h"
#include "services/launch.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

class QtOneShot : public Debouncer::Timer
{
public:
    QtOneShot(std::chrono::milliseconds wait, std::function<void()> fire) : m_timer(new QTimer)
    {
        m_timer->setSingleShot(true);
        // The callback lives in the connection, not in this object, so it can run to its end even
        // when it destroys this object, as transition() does through schedule().
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(fire));
        m_timer->start(wait);
    }
    ~QtOneShot() override
    {
        // The timer may be the one firing right now: the event loop deletes it.
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
        }
    }

private:
    QPointer<QTimer> m_timer;
};

} // namespace

CustomerDisplayScreenState::CustomerDisplayScreenState(Debouncer::TimerFactory timers, Materializer materialize,
                                                       QObject *parent)
    : QObject(parent), m_timers(std::move(timers)), m_materialize(std::move(materialize))
{
    if (!m_timers) {
        m_timers = [](std::chrono::milliseconds wait, std::function<void()> fire) -> std::unique_ptr<Debouncer::Timer> {
            return std::make_unique<QtOneShot>(wait, std::move(fire));
        };
    }
    if (!m_materialize)
        m_materialize = [](QStringList sources) { return materializeAdSources(std::move(sources)); };
}

// Timer callbacks and suspended coroutines hold their own copy of the flag pointer, so they can
// still read false after the members are gone.
CustomerDisplayScreenState::~CustomerDisplayScreenState()
{
    *m_alive = false;
    m_adTimer.reset();
}

QString CustomerDisplayScreenState::moneyText(double value)
{
    if (!std::isfinite(value))
        value = 0;
    // Rounded half away from zero; far beyond any bill, so the conversion stays defined.
    const double rounded = std::min(std::round(std::abs(value)), 9e15);
    QString digits = QString::number(qint64(rounded));
    // Works from the right so the positions still to come stay valid: "1234567" becomes
    // "1234.567", then "1.234.567".
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char('.'));
    return (value < 0 ? QStringLiteral("-") : QString()) + digits + QStringLiteral("đ");
}

void CustomerDisplayScreenState::show(const CustomerDisplayData &data, const CustomerAdConfig &ads)
{
    if (!(data == m_data)) {
        m_data = data;
        m_lines.replaceAll(data.items);
        emit contentChanged();
    }
    // The first playlist counts even when it equals the default-constructed one, so an empty list
    // is materialised once too.
    const bool first = !m_adsShown;
    const bool changed = !(ads == m_ads);
    m_adsShown = true;
    m_ads = ads;
    if (first || changed)
        launch(materializeLocalAds(!first));
}

QString CustomerDisplayScreenState::paymentTitle() const
{
    return m_data.paymentMethod.isEmpty() ? t(QStringLiteral("Quét mã để thanh toán")) : m_data.paymentMethod;
}

QString CustomerDisplayScreenState::qrKind() const
{
    if (m_data.qrImageUrl.startsWith(QLatin1StringView("data:image/")))
        return QStringLiteral("data");
    if (m_data.qrImageUrl.startsWith(QLatin1StringView("http")))
        return QStringLiteral("web");
    return QStringLiteral("code");
}

QString CustomerDisplayScreenState::amountText() const
{
    return t(QStringLiteral("SỐ TIỀN: %1")).arg(moneyText(m_data.total));
}

QString CustomerDisplayScreenState::taxLineText() const
{
    return t(QStringLiteral("Tiền hàng")) + QStringLiteral(": ") + moneyText(m_data.subtotal) + QStringLiteral("  ·  ")
           + t(QStringLiteral("VAT")) + QStringLiteral(": ") + moneyText(m_data.tax);
}

QString CustomerDisplayScreenState::thanksText() const
{
    return t(QStringLiteral("Cảm ơn quý khách • %1")).arg(moneyText(m_data.total));
}

QString CustomerDisplayScreenState::adSource() const
{
    const QString source = currentSource();
    if (source.isEmpty() || source.startsWith(QLatin1StringView("http"), Qt::CaseInsensitive))
        return source;
    return QUrl::fromLocalFile(source).toString();
}

bool CustomerDisplayScreenState::adIsVideo() const
{
    return isAdVideoSource(currentSource());
}

QCoro::Task<> CustomerDisplayScreenState::materializeLocalAds(bool changed)
{
    if (m_materializing) {
        // The running call's list would be stale: it runs again once it ends.
        m_materializeAgain = true;
        co_return;
    }
    const std::shared_ptr<bool> alive = m_alive;
    m_materializing = true;
    bool reset = changed;
    for (;;) {
        m_materializeAgain = false;
        auto running = m_materialize(m_ads.images);
        QStringList list = co_await std::move(running);
        if (!*alive)
            co_return;
        // Example: playlist B arrives while A is being materialised. B's call only sets the flag
        // and returns, so A's result is dropped here, B is read from m_ads on the next pass, and
        // the rotation starts at its first entry.
        if (m_materializeAgain) {
            reset = true;
            continue;
        }
        m_sources = list;
        break;
    }
    m_materializing = false;
    if (reset)
        m_adIndex = 0;
    restartRotation();
    emit adsMaterialized();
}

void CustomerDisplayScreenState::restartRotation()
{
    m_adTimer.reset();
    // Raised even for an empty list, so reports about the earlier advertisement no longer match.
    ++m_adSerial;
    emit adChanged();
    if (!m_sources.isEmpty())
        schedule();
}

void CustomerDisplayScreenState::schedule()
{
    m_adTimer.reset();
    if (m_sources.size() < 2)
        return;
    // With secondsPerImage 2 an image stays 5000 ms, with 300 it stays 120000 ms.
    const int ms = adIsVideo()
                       ? kVideoMaxMs
                       : std::clamp(m_ads.secondsPerImage, kMinImageSeconds, kMaxImageSeconds) * 1000;
    const std::shared_ptr<bool> alive = m_alive;
    m_adTimer = m_timers(std::chrono::milliseconds(ms), [this, alive] {
        if (*alive)
            transition();
    });
}

void CustomerDisplayScreenState::transition()
{
    if (m_sources.isEmpty())
        return;
    // adIndex() folds the stored index into the current list: with 3 sources, 2 is followed by 0.
    m_adIndex = (adIndex() + 1) % int(m_sources.size());
    ++m_adSerial;
    emit adChanged();
    schedule();
}

// The serial stops late reports: a video shown as 7 is cut off by its timer, the next becomes 8,
// and adEnded(7) arriving then must not skip it.
void CustomerDisplayScreenState::adEnded(int serial)
{
    // A lone video that cannot play keeps its place (it would only fail again at once).
    if (serial != m_adSerial || m_sources.size() < 2)
        return;
    transition();
}
