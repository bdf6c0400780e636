#pragma once
// The online module's first section: a to-do board with the number of online orders in five
// buckets (each tile opens the order list), the Haravan connector's state with the way to the channel
// set-up, and the count of all online orders. One request, the operations summary; no live updates.
// While a load runs the whole section shows the spinner; a failed load shows its error with a retry
// in place of the board (even after an earlier success), and keeps the last summary for the retry.
#include "ui/load_status.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>

class ApiServiceOnlineApi;

class OnlineOverviewSectionState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the online module's shell")
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    // "Không tải được tổng quan (reason)".
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY textsChanged)
    // "loading", "error" or "content".
    Q_PROPERTY(QString bodyView READ bodyView NOTIFY statusChanged)
    // The five tiles in order: {key, label, count, color, icon}.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY summaryChanged)
    // Haravan is set up or sends its orders in; the pill's label (a source text: the pill translates
    // it) and colour.
    Q_PROPERTY(bool connected READ connected NOTIFY summaryChanged)
    Q_PROPERTY(QString connectorLabel READ connectorLabel NOTIFY summaryChanged)
    Q_PROPERTY(QColor connectorColor READ connectorColor NOTIFY summaryChanged)
    // "Tổng đơn online: 12.345".
    Q_PROPERTY(QString totalText READ totalText NOTIFY textsChanged)
public:
    using Navigate = std::function<void(const QString &section)>;
    OnlineOverviewSectionState(ApiServiceOnlineApi &api, Navigate onNavigate, QObject *parent = nullptr);

    LoadStatus::Value status() const { return m_status; }
    bool loading() const { return m_loading; }
    QString errorText() const { return m_error; }
    QString errorMessage() const;
    QString bodyView() const;
    QVariantList tiles() const;
    bool connected() const;
    QString connectorLabel() const;
    QColor connectorColor() const;
    QString totalText() const;

    // The shell shows the section: it starts anew (nothing of an earlier visit) and loads.
    void open();
    // The shell shows another section: a reply still on its way is dropped.
    void close();

    // Pull-to-refresh and the retry: the spinner until the reply is there.
    Q_INVOKABLE void reload();
    // Any tile: the order list (on its first tab).
    Q_INVOKABLE void openOrders();
    // The connector card's button: the channel set-up.
    Q_INVOKABLE void openChannels();

signals:
    void statusChanged();
    void summaryChanged();
    void textsChanged();

private:
    QCoro::Task<> load();
    void setLoading();

    ApiServiceOnlineApi &m_api;
    Navigate m_navigate;
    Json m_summary = Json::object();
    LoadStatus::Value m_status = LoadStatus::Idle;
    bool m_loading = true;
    QString m_error;
    bool m_open = false;
    RequestSlot m_loadSlot;
};
