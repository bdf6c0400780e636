#pragma once
// The SKU picker: the store's retail SKUs read once when it opens (one page of up to 5,000, the
// marketplace connectors' own SKUs left out), filtered here at every keystroke over name, id, code
// and barcode, at most 60 lines. Ends with the tapped SKU's object as the server sent it; nothing when
// dismissed. A failed read shows its error with a retry, not an empty result.
//
//     const auto sku = co_await m_shell.dialogs().ask(OnlineSkuPickerDialogState::request(retail, server));
//     if (!ticket || !sku) co_return;
#include "online_links_rules.h"
#include "ui/dialog_host.h"
#include "ui/load_status.h"
#include "ui/map_rows_model.h"
#include "ui/request_slot.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>

class ApiServiceRetailApi;

class OnlineSkuPickerDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    // "loading", "error", "empty" ("Không tìm thấy mặt hàng") or "list".
    Q_PROPERTY(QString bodyView READ bodyView NOTIFY bodyViewChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // Rows: name, subtitle ("SKU id · Tồn n"), priceText, image.
    Q_PROPERTY(MapRowsModel *results READ results CONSTANT)
public:
    static constexpr QLatin1String kKey{"online/sku-picker"};
    using ServerUrl = std::function<QString()>;

    // Starts reading the SKUs at once.
    OnlineSkuPickerDialogState(ApiServiceRetailApi &retail, ServerUrl serverUrl, QObject *parent = nullptr);

    static DialogRequest<QVariantMap> request(ApiServiceRetailApi &retail, ServerUrl serverUrl);

    LoadStatus::Value status() const { return m_status; }
    QString errorText() const { return m_error; }
    QString bodyView() const;
    QString query() const { return m_query; }
    // As typed, no delay: the lines follow at once.
    void setQuery(const QString &query);
    MapRowsModel *results() const { return m_results; }

    Q_INVOKABLE void retry();
    // Ends with the SKU of that line.
    Q_INVOKABLE void choose(int row);

signals:
    void statusChanged();
    void bodyViewChanged();
    void queryChanged();

private:
    QCoro::Task<> load();
    void refilter();

    ApiServiceRetailApi &m_retail;
    ServerUrl m_serverUrl;
    LoadStatus::Value m_status = LoadStatus::Loading;
    QString m_error;
    QString m_query;
    OnlineLinksRules::SkuFilter m_filter;
    QList<int> m_shown;
    MapRowsModel *m_results;
    RequestSlot m_loadSlot;
};
