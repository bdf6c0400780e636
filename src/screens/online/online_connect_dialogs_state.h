#pragma once
// The two dialogs of the marketplace shop connection.
//
// The wait dialog follows an authorisation attempt while the seller agrees in the browser: it asks the
// server every 2 s (a poll does not wait for the one before; a reply after the dialog ended changes
// nothing) until the attempt is "done", which ends the dialog with true, or "expired", "error" or
// "not_found", which stops polling and shows the ended form. The client sets no time limit; the server
// decides expiry. A failed poll is silent. When the browser could not be opened the dialog offers the
// address for copying, and polling goes on, so opening it by hand completes the flow the same way.
//
// The mapping dialog chooses a shop of the connection, a branch and a shipping warehouse.
#include "ui/dialog_host.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <chrono>

class ApiServiceOnlineApi;
class AppShell;

class OnlineConnectWaitDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    // "pending" while polling; else the ending status ("expired", "error", "not_found").
    Q_PROPERTY(QString attemptStatus READ attemptStatus NOTIFY attemptStatusChanged)
    Q_PROPERTY(bool ended READ ended NOTIFY attemptStatusChanged)
    Q_PROPERTY(QString title READ title NOTIFY attemptStatusChanged)
    Q_PROPERTY(QString message READ message NOTIFY attemptStatusChanged)
    // "Hủy" while pending, "Đóng" once ended.
    Q_PROPERTY(QString closeLabel READ closeLabel NOTIFY attemptStatusChanged)
    // The browser did not open: the address is offered for copying.
    Q_PROPERTY(bool offerCopy READ offerCopy CONSTANT)
    Q_PROPERTY(QString url READ url CONSTANT)
public:
    static constexpr QLatin1String kKey{"online/connect-wait"};
    static constexpr std::chrono::milliseconds kPollPeriod{2000};

    OnlineConnectWaitDialogState(ApiServiceOnlineApi &api, AppShell &shell, QString provider, QString label,
                                 QString attemptId, QString url, bool opened,
                                 std::chrono::milliseconds period = kPollPeriod, QObject *parent = nullptr);

    // Completes with true when the attempt is done; nothing when the person closed the dialog.
    static DialogRequest<bool> request(ApiServiceOnlineApi &api, AppShell &shell, QString provider, QString label,
                                       QString attemptId, QString url, bool opened,
                                       std::chrono::milliseconds period = kPollPeriod);

    QString attemptStatus() const { return m_status; }
    bool ended() const { return m_status != u"pending"; }
    QString title() const;
    QString message() const;
    QString closeLabel() const;
    bool offerCopy() const { return !m_opened; }
    QString url() const { return m_url; }
    QString attemptId() const { return m_attemptId; }
    const QTimer &pollTimer() const { return m_timer; }

    // "Sao chép liên kết uỷ quyền": the address onto the clipboard.
    Q_INVOKABLE void copyLink();

signals:
    void attemptStatusChanged();

private:
    QCoro::Task<> poll();

    ApiServiceOnlineApi &m_api;
    AppShell &m_shell;
    QString m_provider;
    QString m_label;
    QString m_attemptId;
    QString m_url;
    bool m_opened;
    QString m_status = QStringLiteral("pending");
    QTimer m_timer;
};

class OnlineConnectMapDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    // [{key, label}] each; the first of each is chosen at the start.
    Q_PROPERTY(QVariantList shopChoices READ shopChoices CONSTANT)
    Q_PROPERTY(QVariantList branchChoices READ branchChoices CONSTANT)
    Q_PROPERTY(QVariantList warehouseChoices READ warehouseChoices CONSTANT)
    Q_PROPERTY(int shopIndex READ shopIndex NOTIFY choiceChanged)
    Q_PROPERTY(int branchIndex READ branchIndex NOTIFY choiceChanged)
    Q_PROPERTY(int warehouseIndex READ warehouseIndex NOTIFY choiceChanged)
public:
    static constexpr QLatin1String kKey{"online/connect-map"};

    // Each list holds {key, label} rows and is not empty.
    OnlineConnectMapDialogState(QVariantList shops, QVariantList branches, QVariantList warehouses,
                                QObject *parent = nullptr);
    // Completes with {shop_id, branch_id, warehouse_id}; nothing on cancel.
    static DialogRequest<QVariantMap> request(QVariantList shops, QVariantList branches, QVariantList warehouses);

    QVariantList shopChoices() const { return m_shops; }
    QVariantList branchChoices() const { return m_branches; }
    QVariantList warehouseChoices() const { return m_warehouses; }
    int shopIndex() const { return m_shop; }
    int branchIndex() const { return m_branch; }
    int warehouseIndex() const { return m_warehouse; }

    Q_INVOKABLE void chooseShop(int index);
    Q_INVOKABLE void chooseBranch(int index);
    Q_INVOKABLE void chooseWarehouse(int index);
    // "Xác nhận ánh xạ".
    void confirm() override;

signals:
    void choiceChanged();

private:
    QVariantList m_shops, m_branches, m_warehouses;
    int m_shop = 0, m_branch = 0, m_warehouse = 0;
};
