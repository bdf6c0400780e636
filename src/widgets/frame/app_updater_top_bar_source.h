#pragma once
// The top bar's update chip on the application's updater: its check and installation for the API
// service's server, and its update-context revision.
#include "top_bar_updates.h"

#include <QPointer>

class ApiService;
class AppUpdater;

class AppUpdaterTopBarSource : public TopBarUpdateSource
{
public:
    AppUpdaterTopBarSource(ApiService &api, AppUpdater &updater);

    QCoro::Task<std::optional<TopBarUpdate>> check() override;
    QCoro::Task<std::optional<QString>> install(TopBarUpdate update) override;
    QMetaObject::Connection onContextChanged(QObject *receiver, std::function<void()> changed) override;

private:
    QPointer<ApiService> m_api;
    QPointer<AppUpdater> m_updater;
};
