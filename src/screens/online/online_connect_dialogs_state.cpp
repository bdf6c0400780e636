/*
 * Runs two dialogs through a marketplace shop connection: one polls the server about an
 * authorisation attempt, the other collects three list choices. Each request() packs its arguments
 * into a factory, so the state object is built when the factory is called. In the wait dialog the
 * attempt's status is the shared state: the texts derive from it, and once it leaves "pending"
 * later replies are dropped. The mapping dialog keeps one index per list and turns the indexes
 * into ids on confirmation.
 */
#include "online_connect_dialogs_state.h"

#include "api_client.h"
#include "l10n.h"
#include "online_shared.h"
#include "services/api/online_api.h"
#include "services/launch.h"
#include "ui/app_shell.h"

#include <QClipboard>
#include <QGuiApplication>

OnlineConnectWaitDialogState::OnlineConnectWaitDialogState(ApiServiceOnlineApi &api, AppShell &shell, QString provider,
                                                           QString label, QString attemptId, QString url, bool opened,
                                                           std::chrono::milliseconds period, QObject *parent)
    : DialogState(parent), m_api(api), m_shell(shell), m_provider(std::move(provider)), m_label(std::move(label)),
      m_attemptId(std::move(attemptId)), m_url(std::move(url)), m_opened(opened)
{
    // The first question goes out one full period after construction, not at once.
    m_timer.setInterval(period);
    connect(&m_timer, &QTimer::timeout, this, [this] { launch(poll()); });
    // Polling ends with the dialog, however it ends.
    connect(this, &DialogState::finished, &m_timer, &QTimer::stop);
    m_timer.start();
}

DialogRequest<bool> OnlineConnectWaitDialogState::request(ApiServiceOnlineApi &api, AppShell &shell, QString provider,
                                                          QString label, QString attemptId, QString url, bool opened,
                                                          std::chrono::milliseconds period)
{
    DialogRequest<bool> out;
    out.key = kKey;
    // The strings are captured by value, but the api and the shell by reference, so both must
    // outlive the request and the dialog it makes. The state is created without a parent: whoever
    // calls the factory takes it over.
    out.makeState = [&api, &shell, provider, label, attemptId, url, opened, period]() -> DialogState * {
        return new OnlineConnectWaitDialogState(api, shell, provider, label, attemptId, url, opened, period);
    };
    return out;
}

QString OnlineConnectWaitDialogState::title() const
{
    if (ended())
        return t(QStringLiteral("Chưa hoàn tất kết nối")) + QLatin1Char(' ') + m_label;
    return t(QStringLiteral("Đang chờ xác nhận trên")) + QLatin1Char(' ') + m_label + QStringLiteral("…");
}

QString OnlineConnectWaitDialogState::message() const
{
    if (!ended())
        return t(QStringLiteral("Hoàn tất đăng nhập và cấp quyền trong cửa sổ trình duyệt vừa mở. Màn này sẽ tự cập nhật khi xong."));
    // "error" and "not_found" share the general failure text below.
    if (m_status == u"expired")
        return t(QStringLiteral("Phiên kết nối đã hết hạn. Bấm \"Thử lại\"."));
    return t(QStringLiteral("Kết nối không thành công. Bấm \"Thử lại\"."));
}

QString OnlineConnectWaitDialogState::closeLabel() const
{
    return ended() ? t(QStringLiteral("Đóng")) : t(QStringLiteral("Hủy"));
}

void OnlineConnectWaitDialogState::copyLink()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_url);
    m_shell.messenger().toast(t(QStringLiteral("Đã sao chép liên kết")));
}

QCoro::Task<> OnlineConnectWaitDialogState::poll()
{
    // Polls overlap when a reply is slow: each one only checks that the dialog still waits.
    QPointer<OnlineConnectWaitDialogState> self(this);
    // Kept in a local, because the dialog may be destroyed while the reply is awaited; members may
    // be touched again after the check of self.
    QString status;
    try {
        auto asking = m_api.getMarketplaceAttempt(m_attemptId);
        const Json reply = co_await asking;
        status = oStr(at(reply, "status"));
    } catch (const ApiException &) {
        // Silent: the next tick asks again.
        co_return;
    }
    // The order matters: self must be tested before done() and ended() read members. With two
    // polls in flight, if the newer brings "expired" first, a late "done" from the older is
    // dropped here.
    if (!self || done() || ended())
        co_return;
    // Any other status, an unknown word included, changes nothing and the timer keeps asking.
    if (status == u"done") {
        m_timer.stop();
        finish(true);
    } else if (status == u"expired" || status == u"error" || status == u"not_found") {
        // The dialog stays open in its ended form, so finished does not stop the timer here. The
        // status is set before the signal because the bound texts read it.
        m_timer.stop();
        m_status = status;
        emit attemptStatusChanged();
    }
}

OnlineConnectMapDialogState::OnlineConnectMapDialogState(QVariantList shops, QVariantList branches,
                                                         QVariantList warehouses, QObject *parent)
    : DialogState(parent), m_shops(std::move(shops)), m_branches(std::move(branches)),
      m_warehouses(std::move(warehouses))
{
}

DialogRequest<QVariantMap> OnlineConnectMapDialogState::request(QVariantList shops, QVariantList branches,
                                                                QVariantList warehouses)
{
    DialogRequest<QVariantMap> out;
    out.key = kKey;
    out.makeState = [shops, branches, warehouses]() -> DialogState * {
        return new OnlineConnectMapDialogState(shops, branches, warehouses);
    };
    return out;
}

void OnlineConnectMapDialogState::chooseShop(int index)
{
    // An index outside the list, such as -1 or 3 with three shops, leaves the previous choice
    // standing.
    if (index >= 0 && index < m_shops.size()) {
        m_shop = index;
        emit choiceChanged();
    }
}

void OnlineConnectMapDialogState::chooseBranch(int index)
{
    if (index >= 0 && index < m_branches.size()) {
        m_branch = index;
        emit choiceChanged();
    }
}

void OnlineConnectMapDialogState::chooseWarehouse(int index)
{
    if (index >= 0 && index < m_warehouses.size()) {
        m_warehouse = index;
        emit choiceChanged();
    }
}

void OnlineConnectMapDialogState::confirm()
{
    // The index needs no lower check, since it starts at 0 and the choose methods refuse
    // negatives. An empty list fails 0 < 0 and gives an empty id, as does a row without "key".
    const auto keyOf = [](const QVariantList &rows, int index) {
        return index < rows.size() ? rows[index].toMap().value(QStringLiteral("key")).toString() : QString();
    };
    finish(QVariantMap{{QStringLiteral("shop_id"), keyOf(m_shops, m_shop)},
                       {QStringLiteral("branch_id"), keyOf(m_branches, m_branch)},
                       {QStringLiteral("warehouse_id"), keyOf(m_warehouses, m_warehouse)}});
}
