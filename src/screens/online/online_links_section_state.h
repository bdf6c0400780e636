#pragma once
// The "Hàng hóa" section of the online module: the retail SKUs that online orders deduct stock from
// (first tab, read only) and the marketplace listings beside the SKU each is linked to (second tab),
// with link status chips, a marketplace filter and the actions: link automatically by SKU code or id
// (no match: an error toast, then the picker), link by hand through the SKU picker, unlink after a
// question, and pull a marketplace's listings again. Each load reads the first 200 rows; the server
// searches. Only the newest load's reply is applied: one overtaken by a newer tab, filter or search
// is dropped. One link action at a time: a second press while one runs does nothing. Link, automatic
// link and unlink carry the listing's version under the section's key, a product sync its own key:
// after a lost reply the list is read back, and the next press first sends that one again (the server
// answers what it did); another device's change since the list was read is told in words.
#include "services/save_guard.h"
#include "ui/load_status.h"
#include "ui/map_rows_model.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>

class AppShell;
class ApiServiceOnlineApi;
class ApiServiceRetailApi;
class Debouncer;

class OnlineLinksSectionState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the online module's shell")
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY statusChanged)
    // "loading", "error", "stock", "stockEmpty", "links" or "linksEmpty".
    Q_PROPERTY(QString bodyView READ bodyView NOTIFY bodyViewChanged)
    // 0: "Hàng trong kho", 1: "Liên kết sàn".
    Q_PROPERTY(int tab READ tab NOTIFY tabChanged)
    Q_PROPERTY(QStringList tabLabels READ tabLabels NOTIFY textsChanged)
    // The field's text as typed (cleared when the section opens anew); the search follows it debounced.
    Q_PROPERTY(QString typedText READ typedText NOTIFY typedTextChanged)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY tabChanged)
    // 0 all, 1 linked, 2 not linked; the chips: {label ("Tất cả (12)"), selected}.
    Q_PROPERTY(int statusFilter READ statusFilter NOTIFY filtersChanged)
    Q_PROPERTY(QVariantList statusChips READ statusChips NOTIFY filtersChanged)
    // The marketplace filter ("" for all) and its entries {value, label}; the field's label "Sàn".
    Q_PROPERTY(QString providerFilter READ providerFilter NOTIFY filtersChanged)
    Q_PROPERTY(QVariantList providerOptions READ providerOptions NOTIFY textsChanged)
    Q_PROPERTY(int providerIndex READ providerIndex NOTIFY filtersChanged)
    // "Hàng trong kho bán online: 350 — đơn online trừ trực tiếp tồn kho này".
    Q_PROPERTY(QString stockHeader READ stockHeader NOTIFY stockChanged)
    // Stock rows: name, idLine ("SKU id · barcode"), priceText, stockText ("Tồn 3"), stockColor (red
    // below 1).
    Q_PROPERTY(MapRowsModel *skus READ skus CONSTANT)
    // Listing rows: provider, shopDomain, linked, title, idLine, image, posImage, posName, posIdLine,
    // posPriceText, posStockText, posStockColor.
    Q_PROPERTY(MapRowsModel *listings READ listings CONSTANT)
    // An automatic link (the picker it may open included) or a product sync is running: the row
    // buttons are disabled and the sync menu does not open.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The sync menu: {key, label ("Đồng bộ Shopee"), icon, color}.
    Q_PROPERTY(QVariantList syncOptions READ syncOptions NOTIFY textsChanged)
    // The linked row's check mark and the "Chưa liên kết" pill.
    Q_PROPERTY(QColor linkedColor READ linkedColor CONSTANT)
    Q_PROPERTY(QColor unlinkedColor READ unlinkedColor CONSTANT)
public:
    using ServerUrl = std::function<QString()>;

    OnlineLinksSectionState(ApiServiceOnlineApi &online, ApiServiceRetailApi &retail, AppShell &shell,
                            ServerUrl serverUrl, QObject *parent = nullptr);
    ~OnlineLinksSectionState() override;

    LoadStatus::Value status() const { return m_status; }
    bool loading() const { return m_loading; }
    QString errorText() const { return m_error; }
    QString bodyView() const;
    int tab() const { return m_tab; }
    QStringList tabLabels() const;
    QString typedText() const { return m_typed; }
    QString searchText() const { return m_search; }
    QString searchHint() const;
    int statusFilter() const { return m_statusFilter; }
    QVariantList statusChips() const;
    QString providerFilter() const { return m_provider; }
    QVariantList providerOptions() const;
    int providerIndex() const;
    QString stockHeader() const;
    MapRowsModel *skus() const { return m_skus; }
    MapRowsModel *listings() const { return m_listings; }
    bool busy() const { return m_busy; }
    QVariantList syncOptions() const;
    QColor linkedColor() const { return QColor(0x3FE08F); }
    QColor unlinkedColor() const { return QColor(0xFFC24D); }
    // The counts of the last load: all, linked, unlinked.
    qint64 count(int filter) const { return m_counts[filter]; }

    // The shell shows the section: everything as at first, then the stock tab loads.
    void open();
    // The shell shows another: replies and a pending search are dropped.
    void close();
    // Tests: a debouncer with their own clock.
    void setSearchDebouncer(std::unique_ptr<Debouncer> debouncer);

    Q_INVOKABLE void selectTab(int tab);
    Q_INVOKABLE void editSearch(const QString &text);
    Q_INVOKABLE void chooseStatus(int filter);
    Q_INVOKABLE void chooseProvider(const QString &provider);
    // The retry and the pull-down.
    Q_INVOKABLE void reload();
    // "Sao chép", "Chọn tay", "Hủy liên kết" of a listing row; "Đồng bộ <sàn>" of the menu.
    Q_INVOKABLE void autoLink(int row);
    Q_INVOKABLE void manualLink(int row);
    Q_INVOKABLE void unlink(int row);
    Q_INVOKABLE void syncProducts(const QString &provider);

signals:
    void statusChanged();
    void bodyViewChanged();
    void tabChanged();
    void textsChanged();
    void typedTextChanged();
    void filtersChanged();
    void stockChanged();
    void busyChanged();

private:
    QCoro::Task<> load();
    QCoro::Task<> runAutoLink(Json listing);
    QCoro::Task<> runManualLink(Json listing);
    QCoro::Task<> runUnlink(Json listing);
    QCoro::Task<> runSync(QString provider);
    // The picker, then the link; false when nothing was sent.
    QCoro::Task<bool> pickAndLink(Json listing, RequestSlot::Ticket ticket);
    // A link write that did not go through: its reply lost (read back), another device's change (said
    // in words, read back) or a refusal.
    void linkFailed(const std::exception &e);
    void applySearch(const QString &text);
    void setBusy(bool busy);
    void fillRows();
    const Json *listingAt(int row) const;

    ApiServiceOnlineApi &m_online;
    ApiServiceRetailApi &m_retail;
    AppShell &m_shell;
    ServerUrl m_serverUrl;
    std::unique_ptr<Debouncer> m_debouncer;
    bool m_open = false;
    int m_tab = 0;
    QString m_typed;
    QString m_search;
    int m_statusFilter = 0;
    QString m_provider;
    Json m_skuRows = Json::array();
    qint64 m_stockTotal = 0;
    Json m_listingRows = Json::array();
    qint64 m_counts[3] = {0, 0, 0};
    LoadStatus::Value m_status = LoadStatus::Idle;
    bool m_loading = true;
    QString m_error;
    bool m_busy = false;
    bool m_acting = false; // a link action runs (busy or not)
    MapRowsModel *m_skus;
    MapRowsModel *m_listings;
    RequestSlot m_loadSlot;
    RequestSlot m_actionSlot;
    // Outlive the section's visits (and any write still on its way).
    std::shared_ptr<RequestKey> m_linkKey = std::make_shared<RequestKey>(QStringLiteral("lnk_"));
    std::map<QString, std::shared_ptr<RequestKey>> m_syncKeys;
};
