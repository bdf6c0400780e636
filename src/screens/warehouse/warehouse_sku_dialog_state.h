#pragma once
// The SKU dialog: creates a SKU in a retail warehouse, or edits a stock row (a SKU of a retail
// warehouse, an inventory item of a kitchen store): its main fields, batch and expiry switches, the
// price with or without VAT and its preview, the alternative units, the picture, and the delete.
// Ends with true once saved or deleted.
//
// One save at a time, through RequestKey::write. While a save's outcome is unknown its key and the form
// outlive the dialog: opened again for the same thing (the warehouse's new SKU, the same record) the
// dialog shows that form, and the press first repeats that save under its key; a create that landed
// becomes an edit of the SKU it made, an edit that landed goes on from the version it moved to. An edit
// carries the version it was read at; when someone else saved since, the server's copy comes back, the
// person's own changes are laid onto it (unit rows by their ids) and the places both changed are named.
#include "services/save_guard.h"
#include "ui/dialog_host.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ApiServiceWarehouseApi;
class AppShell;
struct WhHeldSku;

struct WhSkuDialogInput {
    std::optional<Json> row; // none: a new SKU
    QString warehouseId;
    bool retail = true;
    QStringList categories;
    QStringList brands;
    bool showDelete = false; // "warehouse.delete"
    bool mayDelete = false;  // "warehouse.delete" or "inventory.adjust"
};

class WarehouseSkuDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(bool isEdit READ isEdit CONSTANT)
    Q_PROPERTY(bool showDelete READ showDelete CONSTANT)
    Q_PROPERTY(QStringList categories READ categories CONSTANT)
    Q_PROPERTY(QStringList brands READ brands CONSTANT)
    // The texts of the fields by their keys ("name", "code", "barcode", "brand", "category", "unit",
    // "cost", "price", "vat", "min_stock", "description"); changes only when the state sets them.
    Q_PROPERTY(QVariantMap fields READ fields NOTIFY formReplaced)
    // [{name, factor, barcode, cost, price, vat, price_includes_vat}] per unit row; changes when a row is
    // added or removed, or the state sets them.
    Q_PROPERTY(QVariantList units READ units NOTIFY unitsChanged)
    Q_PROPERTY(bool priceIncludesVat READ priceIncludesVat NOTIFY switchesChanged)
    Q_PROPERTY(bool trackLot READ trackLot NOTIFY switchesChanged)
    Q_PROPERTY(bool expiryRequired READ expiryRequired NOTIFY switchesChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY formReplaced)
    // "Đơn giá trước VAT: … · Đơn giá sau VAT: …"
    Q_PROPERTY(QString vatPreview READ vatPreview NOTIFY previewChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    static constexpr QLatin1String kKey{"warehouse/sku-dialog"};

    WarehouseSkuDialogState(ApiServiceWarehouseApi &api, AppShell &shell, WhSkuDialogInput input,
                            QObject *parent = nullptr);
    static DialogRequest<bool> request(ApiServiceWarehouseApi &api, AppShell &shell, WhSkuDialogInput input);

    bool isEdit() const { return m_input.row.has_value(); }
    bool showDelete() const { return isEdit() && m_input.showDelete; }
    QStringList categories() const { return m_input.categories; }
    QStringList brands() const { return m_input.brands; }
    QVariantMap fields() const;
    QVariantList units() const;
    bool priceIncludesVat() const;
    bool trackLot() const;
    bool expiryRequired() const;
    bool hasImage() const;
    QString vatPreview() const;
    bool busy() const { return m_busy; }
    // Read by tests.
    const Json &form() const { return m_form; }
    QString version() const { return m_version; }

    Q_INVOKABLE void setField(const QString &key, const QString &text);
    Q_INVOKABLE void setPriceIncludesVat(bool on);
    // Off also turns "expiry required" off.
    Q_INVOKABLE void setTrackLot(bool on);
    Q_INVOKABLE void setExpiryRequired(bool on);
    Q_INVOKABLE void addUnit();
    Q_INVOKABLE void removeUnit(int index);
    Q_INVOKABLE void setUnitField(int index, const QString &key, const QString &text);
    Q_INVOKABLE void setUnitPriceIncludesVat(int index, bool on);
    Q_INVOKABLE void pickImage();
    // "Lưu hàng hóa" / "Cập nhật sản phẩm".
    void confirm() override;
    // "Xóa sản phẩm": asks first.
    Q_INVOKABLE void remove();
    // A picture from a file, without the file dialog (the pick and tests).
    void uploadImageFile(const QString &path);
    // Tests forget the saves kept while their outcome was unknown.
    static void forgetUnfinished();

signals:
    void formReplaced();
    void unitsChanged();
    void switchesChanged();
    void previewChanged();
    void busyChanged();

private:
    QCoro::Task<> save();
    // The record as the server holds it now (none when it is not listed any more).
    QCoro::Task<std::optional<Json>> freshRow(QString id);
    QCoro::Task<> removeItem();
    QCoro::Task<> chooseImage();
    QCoro::Task<> upload(QString path);
    void setBusy(bool on);
    void setFlag(const char *key, bool on);
    // Someone saved the record since it was read: their copy with the person's changes laid on it.
    void takeCurrent(const Json &current, const Json &edited);
    // Where a save of this dialog waits while its outcome is unknown.
    QString heldSlot() const;
    static std::shared_ptr<WhHeldSku> heldFor(const QString &slot);
    static QString unknownOutcomeText();

    ApiServiceWarehouseApi &m_api;
    AppShell &m_shell;
    WhSkuDialogInput m_input;
    Json m_form;
    Json m_base; // the form as the record was read, for laying changes onto a newer copy
    QString m_version;
    // A create of this dialog that landed: its saves edit that SKU.
    QString m_createdId;
    bool m_busy = false;
    RequestSlot m_slot;
};
