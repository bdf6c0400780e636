#pragma once
// The "Đối soát" section: what customers paid for online orders against what the channels paid out,
// as four totals, one card per channel and the first 100 orders. Every figure is the server's: the
// section sums and counts nothing itself (the totals also cover orders beyond the 100 listed). The
// channel filter narrows the totals and the rows, the settlement filter only the rows. While a load
// runs the whole section, filters too, gives way to the spinner; a failure shows its error with a retry
// in place of everything, and the filters keep their values for the retry.
#include "ui/load_status.h"
#include "ui/map_rows_model.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class ApiServiceOnlineApi;

class OnlineReconSectionState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the online module's shell")
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    // "loading", "error" or "content".
    Q_PROPERTY(QString bodyView READ bodyView NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    // The four figure cards: {key, label, value, tone ("dark", "green", "amber")}.
    Q_PROPERTY(QVariantList totals READ totals NOTIFY summaryChanged)
    // The server's note under the totals; "" when none.
    Q_PROPERTY(QString noteText READ noteText NOTIFY summaryChanged)
    // One card per channel of the summary: {provider, orders, revenue, settled, unsettled}, display-ready.
    Q_PROPERTY(QVariantList providerCards READ providerCards NOTIFY summaryChanged)
    // The drop-downs: [{key, label}] and the index chosen.
    Q_PROPERTY(QVariantList settledChoices READ settledChoices NOTIFY textsChanged)
    Q_PROPERTY(int settledIndex READ settledIndex NOTIFY filtersChanged)
    Q_PROPERTY(QVariantList providerChoices READ providerChoices NOTIFY textsChanged)
    Q_PROPERTY(int providerIndex READ providerIndex NOTIFY filtersChanged)
    // Rows: code, provider, providerLabel, customerPays, platformPays, settled, pillLabel (a source
    // text: the pill translates it), pillColor.
    Q_PROPERTY(MapRowsModel *rows READ rows CONSTANT)
public:
    // The settlement filter's values and the channel filter's keys, in drop-down order ("" = all).
    static const QStringList kSettledKeys;
    static const QStringList kProviderKeys;

    explicit OnlineReconSectionState(ApiServiceOnlineApi &api, QObject *parent = nullptr);

    LoadStatus::Value status() const { return m_status; }
    QString bodyView() const;
    QString errorText() const { return m_error; }
    QVariantList totals() const;
    QString noteText() const;
    QVariantList providerCards() const;
    QVariantList settledChoices() const;
    int settledIndex() const { return int(kSettledKeys.indexOf(m_settled)); }
    QVariantList providerChoices() const;
    int providerIndex() const { return int(kProviderKeys.indexOf(m_provider)); }
    MapRowsModel *rows() const { return m_rows; }
    QString providerFilter() const { return m_provider; }
    QString settledFilter() const { return m_settled; }

    // The shell shows the section: empty filters, nothing of an earlier visit, and a load.
    void open();
    // Another section is shown: a reply on its way is dropped.
    void close();

    // Pull-to-refresh and the retry.
    Q_INVOKABLE void reload();
    // A drop-down's choice: the value set and a load at once.
    Q_INVOKABLE void chooseSettled(int index);
    Q_INVOKABLE void chooseProvider(int index);

signals:
    void statusChanged();
    void summaryChanged();
    void filtersChanged();
    void textsChanged();

private:
    QCoro::Task<> load();
    void applyRows(const Json &list);

    ApiServiceOnlineApi &m_api;
    MapRowsModel *m_rows;
    Json m_summary = Json::object();
    QString m_provider;
    QString m_settled;
    LoadStatus::Value m_status = LoadStatus::Idle;
    QString m_error;
    bool m_open = false;
    RequestSlot m_loadSlot;
};
