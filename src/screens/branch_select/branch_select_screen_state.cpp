#include "branch_select_screen_state.h"

#include "api_client.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "services/api/auth_api.h"
#include "ui/launch.h"

BranchSelectScreenState::BranchSelectScreenState(ApiServiceAuthApi &api, AuthProvider &session, QObject *parent)
    : QObject(parent), m_api(api), m_session(session), m_branches(this)
{
    m_branches.setSelectedId(session.branchId());
    connect(&session, &AuthProvider::changed, this, [this] { m_branches.setSelectedId(m_session.branchId()); });
    reload();
}

void BranchSelectScreenState::reload() { launch(load()); }

QCoro::Task<> BranchSelectScreenState::load()
{
    const auto ticket = m_loadSlot.begin(this);
    setStatus(LoadStatus::Loading);
    setErrorText({});
    try {
        const Json reply = co_await m_api.getBranches();
        if (!ticket)
            co_return;
        const Json list = TilloraApiClient::listFrom(reply);
        QList<Branch> rows;
        for (const Json &item : list)
            rows.append(Branch::fromJson(item));
        m_branches.replaceAll(std::move(rows));
        setStatus(LoadStatus::Ready);
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        setErrorText(t(e.message));
        setStatus(LoadStatus::Failed);
    } catch (...) {
        // A reply of the wrong shape: the screen says so, and launch() reports the fault.
        if (ticket) {
            setErrorText(t(QStringLiteral("Không đọc được dữ liệu từ máy chủ.")));
            setStatus(LoadStatus::Failed);
        }
        throw;
    }
}

void BranchSelectScreenState::setStatus(LoadStatus::Value status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void BranchSelectScreenState::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}
