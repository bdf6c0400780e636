/*
 * Holds the update currently on offer and runs its check and its installation as coroutines
 * started from QML. Results pass through setUpdate and setDownloading, which emit the change
 * signals the properties depend on. After each wait a QPointer tells whether the object still
 * exists before its members are touched.
 */
#include "services/update_offer.h"

#include "l10n.h"
#include "services/api_service.h"

UpdateOffer::UpdateOffer(ApiService &api, AppUpdater &updater, QObject *parent)
    : QObject(parent), m_api(&api), m_updater(&updater)
{
    connect(&updater, &AppUpdater::contextRevisionChanged, this, &UpdateOffer::contextChanged);
}

QString UpdateOffer::title() const
{
    if (!m_update)
        return {};
    return t(QStringLiteral("Có bản cập nhật mới")) + QLatin1Char(' ') + m_update->version;
}

void UpdateOffer::setUpdate(std::optional<UpdateInfo> update)
{
    if (!update && !m_update)
        return;
    m_update = std::move(update);
    emit updateChanged();
}

void UpdateOffer::setDownloading(bool on)
{
    if (m_downloading == on)
        return;
    m_downloading = on;
    emit downloadingChanged();
}

void UpdateOffer::check()
{
    runCheck().then([] {}, [](const std::exception &) {});
}

QCoro::Task<> UpdateOffer::runCheck()
{
    if (!m_api || !m_updater)
        co_return;
    // Numbers this check. If a second check starts while the first waits, the counter is 2, the
    // first still holds 1 and its result is dropped.
    const int mine = ++m_checkCounter;
    QPointer<UpdateOffer> self(this);
    std::optional<UpdateInfo> found = co_await m_updater->checkForUpdate(*m_api);
    if (!self || mine != m_checkCounter)
        co_return;
    setUpdate(std::move(found));
}

void UpdateOffer::postpone()
{
    if (m_downloading)
        return;
    setUpdate(std::nullopt);
}

void UpdateOffer::install()
{
    if (!m_update || m_downloading)
        return;
    runInstall().then([] {}, [](const std::exception &) {});
}

QCoro::Task<> UpdateOffer::runInstall()
{
    if (!m_api || !m_updater)
        co_return;
    setDownloading(true);
    QPointer<UpdateOffer> self(this);
    // Copied, because a context change during the download resets m_update.
    const UpdateInfo info = *m_update;
    const std::optional<QString> failure = co_await m_updater->downloadAndInstall(*m_api, info);
    if (!self)
        co_return;
    setDownloading(false);
    if (failure)
        emit installFailed(*failure);
}

void UpdateOffer::contextChanged()
{
    setUpdate(std::nullopt);
    setDownloading(false);
    // Starting a new check also outdates one still waiting for the old context.
    check();
}
