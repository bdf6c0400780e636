#pragma once
// The purchasing module: the top bar with the suppliers, two tabs (receipts "in", returns "return")
// and the document list of the chosen tab. The branch's warehouses are loaded once, before the first
// list is shown, and handed to every list (which hands them to the purchase form). Each change of tab
// makes a fresh list with its default filters and its own load.
#include "purchase_doc_list_state.h"
#include "ui/load_status.h"
#include "ui/request_slot.h"
#include "widgets/frame/tillora_module_top_bar_state.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ApiServicePurchaseApi;
class ApiServiceWarehouseApi;
class AppShell;

class PurchaseScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    // Loading until the warehouses came once; Failed while they never did.
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    // "Không tải được danh sách kho (…)".
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY statusChanged)
    Q_PROPERTY(QString tab READ tab NOTIFY tabChanged)
    // The list of the chosen tab; null until the warehouses are loaded.
    Q_PROPERTY(PurchaseDocListState *list READ list NOTIFY listChanged)
    Q_PROPERTY(TilloraModuleTopBarState *topBar READ topBar CONSTANT)
public:
    // Set up each new list (tests give it a clock and a save dialog).
    using ListSetup = std::function<void(PurchaseDocListState &)>;

    PurchaseScreenState(ApiServiceWarehouseApi &warehouse, ApiServicePurchaseApi &purchase, AppShell &shell,
                        TilloraModuleTopBarState *topBar = nullptr, QObject *parent = nullptr);
    ~PurchaseScreenState() override;

    LoadStatus::Value status() const { return m_status; }
    QString errorMessage() const;
    QString tab() const { return m_tab; }
    PurchaseDocListState *list() const { return m_list; }
    TilloraModuleTopBarState *topBar() const { return m_topBar; }
    const QVariantList &warehouses() const { return m_warehouses; }
    void setListSetup(ListSetup setup) { m_listSetup = std::move(setup); }

    // Loads the warehouses (once; the view calls it when shown).
    Q_INVOKABLE void start();
    // The retry of a failed load.
    Q_INVOKABLE void reload();
    // "in" or "return".
    Q_INVOKABLE void chooseTab(const QString &key);
    // "Nhà cung cấp": the supplier contacts over this screen.
    Q_INVOKABLE void openSuppliers();

signals:
    void statusChanged();
    void tabChanged();
    void listChanged();
    void loadFinished();

private:
    QCoro::Task<> load();
    void makeList();

    ApiServiceWarehouseApi &m_warehouse;
    ApiServicePurchaseApi &m_purchase;
    AppShell &m_shell;
    TilloraModuleTopBarState *m_topBar = nullptr;
    ListSetup m_listSetup;

    LoadStatus::Value m_status = LoadStatus::Loading;
    bool m_loaded = false;
    bool m_started = false;
    std::optional<QString> m_error;
    QString m_tab = QStringLiteral("in");
    QVariantList m_warehouses;
    QPointer<PurchaseDocListState> m_list;
    RequestSlot m_loadSlot;
};
