/*
 * Adapts the application's updater to the top bar: check wraps the offered UpdateInfo in a
 * TopBarUpdate, and install later unwraps that same payload to download it.
 */
#include "app_updater_top_bar_source.h"

#include "services/api_service.h"
#include "services/app_updater.h"

AppUpdaterTopBarSource::AppUpdaterTopBarSource(ApiService &api, AppUpdater &updater) : m_api(&api), m_updater(&updater)
{
}

QCoro::Task<std::optional<TopBarUpdate>> AppUpdaterTopBarSource::check()
{
    if (!m_api || !m_updater)
        co_return std::nullopt;
    auto checking = m_updater->checkForUpdate(*m_api);
    const std::optional<UpdateInfo> info = co_await checking;
    if (!info)
        co_return std::nullopt;
    TopBarUpdate update;
    update.version = info->version;
    update.buildNumber = info->buildNumber;
    update.info = *info;
    co_return update;
}

QCoro::Task<std::optional<QString>> AppUpdaterTopBarSource::install(TopBarUpdate update)
{
    // The pointer form of any_cast gives null instead of throwing when the update carries no
    // UpdateInfo, as one from another source may; nothing is then installed.
    const UpdateInfo *info = std::any_cast<UpdateInfo>(&update.info);
    if (!m_api || !m_updater || !info)
        co_return std::nullopt;
    const UpdateInfo offered = *info;
    auto installing = m_updater->downloadAndInstall(*m_api, offered);
    std::optional<QString> failure = co_await installing;
    co_return failure;
}

QMetaObject::Connection AppUpdaterTopBarSource::onContextChanged(QObject *receiver, std::function<void()> changed)
{
    if (!m_updater)
        return {};
    // The receiver is the connection's context, so its destruction ends the connection.
    return QObject::connect(m_updater.data(), &AppUpdater::contextRevisionChanged, receiver, std::move(changed));
}
