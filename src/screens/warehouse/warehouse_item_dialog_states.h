#pragma once
// The small dialogs of a stock row's panel and the create menu: receiving or issuing a quantity of one
// item by hand, a new kitchen item, and product label copies.
//
// Each press sends one request at a time through RequestKey::write. A key lives beyond its dialog while
// the outcome of its request is unknown: a dialog opened again for the same thing (the same item and
// direction, the same warehouse's new item, the same SKU's labels) shows the entries of that press,
// and its next press first repeats that very request under its key. A move or a print that turns out
// to have landed is topped up with only what the corrected entries still miss (there is no update
// route), or nothing more is sent and the person is told what landed; a new item that landed is
// edited with the correction.
#include "ui/dialog_host.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class ApiServiceWarehouseApi;
class AppShell;

// What the three dialogs share: one request at a time (busy) and the red bar's text.
class WarehouseItemDialogBase : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the item dialogs")
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The red bar's text ("" for none).
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
public:
    using DialogState::DialogState;
    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }

signals:
    void busyChanged();
    void errorTextChanged();

protected:
    void setBusy(bool on);
    void setErrorText(const QString &text);

private:
    bool m_busy = false;
    QString m_errorText;
};

// "Phiếu nhập" / "Phiếu xuất" of one item. Ends with {"text", "isError"}, what the screen then says,
// once the server took it.
class WarehouseMoveDialogState : public WarehouseItemDialogBase
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(bool receive READ receive CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString qtyLabel READ qtyLabel CONSTANT)
    // "qty", "lot", "expiry", "unitCost", "supplier"; changes only when the state sets them.
    Q_PROPERTY(QVariantMap fields READ fields CONSTANT)
    // [{key, label}] of the issue reasons, and the chosen one's index.
    Q_PROPERTY(QVariantList reasons READ reasons CONSTANT)
    Q_PROPERTY(int reasonIndex READ reasonIndex NOTIFY reasonChanged)
public:
    static constexpr QLatin1String kKey{"warehouse/move-dialog"};

    WarehouseMoveDialogState(ApiServiceWarehouseApi &api, AppShell &shell, Json item, QString warehouseId, bool receive,
                             QObject *parent = nullptr);
    static DialogRequest<QVariantMap> request(ApiServiceWarehouseApi &api, AppShell &shell, Json item,
                                              QString warehouseId, bool receive);

    bool receive() const { return m_receive; }
    QString title() const;
    QString qtyLabel() const;
    QVariantMap fields() const { return m_fields; }
    QVariantList reasons() const;
    int reasonIndex() const;
    QString reason() const { return m_reason; }

    Q_INVOKABLE void setField(const QString &key, const QString &text);
    Q_INVOKABLE void chooseReason(const QString &key);
    // "Nhập kho" / "Xuất kho".
    void confirm() override;
    // Tests forget the keys and entries kept for moves, new items and labels whose outcome was unknown.
    static void forgetUnfinished();

signals:
    void reasonChanged();

private:
    QCoro::Task<> save();
    QString slotKey() const;

    ApiServiceWarehouseApi &m_api;
    AppShell &m_shell;
    Json m_item;
    QString m_warehouseId;
    bool m_receive;
    QVariantMap m_fields;
    QString m_reason = QStringLiteral("manual_issue");
    RequestSlot m_slot;
};

// "Thêm mặt hàng kho": an ingredient or a kitchen supply. Ends with true once created.
class WarehouseNewItemDialogState : public WarehouseItemDialogBase
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QVariantMap fields READ fields CONSTANT) // "name", "unit", "cost"
    Q_PROPERTY(QVariantList itemTypes READ itemTypes CONSTANT)
    Q_PROPERTY(int itemTypeIndex READ itemTypeIndex NOTIFY itemTypeChanged)
public:
    static constexpr QLatin1String kKey{"warehouse/new-item-dialog"};

    WarehouseNewItemDialogState(ApiServiceWarehouseApi &api, AppShell &shell, QString warehouseId, QString itemType,
                                QObject *parent = nullptr);
    static DialogRequest<bool> request(ApiServiceWarehouseApi &api, AppShell &shell, QString warehouseId,
                                       QString itemType);

    QVariantMap fields() const { return m_fields; }
    QVariantList itemTypes() const;
    int itemTypeIndex() const { return m_itemType == u"supply" ? 1 : 0; }
    QString itemType() const { return m_itemType; }

    Q_INVOKABLE void setField(const QString &key, const QString &text);
    Q_INVOKABLE void chooseItemType(const QString &key);
    // "Tạo".
    void confirm() override;

signals:
    void itemTypeChanged();

private:
    QCoro::Task<> save();

    ApiServiceWarehouseApi &m_api;
    AppShell &m_shell;
    QString m_warehouseId;
    QString m_itemType;
    QVariantMap m_fields;
    RequestSlot m_slot;
};

// "In tem mã": how many labels of one SKU. Ends with {"text", "isError"}, what the screen then says.
class WarehouseLabelDialogState : public WarehouseItemDialogBase
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString copies READ copies NOTIFY copiesChanged)
public:
    static constexpr QLatin1String kKey{"warehouse/label-dialog"};

    WarehouseLabelDialogState(ApiServiceWarehouseApi &api, AppShell &shell, Json sku, QObject *parent = nullptr);
    static DialogRequest<QVariantMap> request(ApiServiceWarehouseApi &api, AppShell &shell, Json sku);

    QString name() const;
    QString copies() const { return m_copies; }

    Q_INVOKABLE void setCopies(const QString &text);
    // "In tem".
    void confirm() override;

signals:
    void copiesChanged();

private:
    QCoro::Task<> print();

    ApiServiceWarehouseApi &m_api;
    AppShell &m_shell;
    Json m_sku;
    QString m_copies = QStringLiteral("1");
    RequestSlot m_slot;
};
