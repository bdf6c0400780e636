#pragma once
// The settings section "warehouse" ("Kho & kênh bán"): the branch's warehouses with the sales channels
// that sell from each, created and changed behind a manager PIN; below them the price book list and the
// retail stock settings (`retail_config` of the app settings document); and the way into the warehouse
// module. One load reads the warehouses, then the price books, then the app settings.
//
// Saves never double and never overwrite: a warehouse save is busy from the press (a second press does
// nothing) and goes through RequestKey::write, one key per warehouse (and one for creates): a save whose
// reply was lost is sent again first, and if it landed the press goes on from what it made (a create
// as an update of the new warehouse). An update carries the version it was read at; a stale one lays
// the person's changes onto the other person's copy and names the fields both changed. Taking another
// warehouse into the form first settles a create in doubt. `retail_config` is saved one request at a
// time with a trailing save for changes made meanwhile, each laying only the person's changes onto a
// fresh read, and only once the settings were read; price book writes run one at a time, each through
// its book's key at the version read, a create after settling the one in doubt.
#include "screens/settings/settings_panel_state.h"
#include "services/save_guard.h"
#include "utils/json.h"
#include "warehouse_settings_rules.h"

#include <QHash>
#include <QList>
#include <QVariantList>

#include <memory>
#include <optional>

class ApiService;
class AppShell;
class MapRowsModel;
Q_MOC_INCLUDE("ui/map_rows_model.h")

class WarehouseSettingsPanelState : public SettingsPanelState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings navigator")
    // The warehouses were listed at least once: later loads keep the columns on screen.
    Q_PROPERTY(bool listed READ listed NOTIFY listChanged)
    // warehouseId, name, kitchen, subtitle, badges (labels, empty: no channel), active, selected
    Q_PROPERTY(MapRowsModel *warehouses READ warehouses CONSTANT)
    // The form.
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY formChanged)
    Q_PROPERTY(QString formName READ formName NOTIFY formChanged)
    Q_PROPERTY(QString formCode READ formCode NOTIFY formChanged)
    Q_PROPERTY(QString formSort READ formSort NOTIFY formChanged)
    Q_PROPERTY(QString formType READ formType NOTIFY formChanged)
    Q_PROPERTY(bool formActive READ formActive NOTIFY formChanged)
    // [{key, label (translated), checked}] in table order.
    Q_PROPERTY(QVariantList channelTiles READ channelTiles NOTIFY formChanged)
    // A warehouse save runs (from the press through the PIN to the answer).
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // bookId, name, countText, inactive, builtin
    Q_PROPERTY(MapRowsModel *priceBooks READ priceBooks CONSTANT)
    Q_PROPERTY(bool bookBusy READ bookBusy NOTIFY bookBusyChanged)
    // The retail stock settings.
    Q_PROPERTY(bool retailEnabled READ retailEnabled NOTIFY retailChanged)
    Q_PROPERTY(bool retailSaving READ retailSaving NOTIFY retailChanged)
    Q_PROPERTY(bool retailSync READ retailSync NOTIFY retailChanged)
    // [{key, label}]: "Theo kênh bán" then the warehouses that are not kitchens.
    Q_PROPERTY(QVariantList retailWarehouseOptions READ retailWarehouseOptions NOTIFY retailChanged)
    // [{key, label}]: the active books and the built-in ones.
    Q_PROPERTY(QVariantList retailBookOptions READ retailBookOptions NOTIFY retailChanged)
    Q_PROPERTY(int standaloneWarehouseIndex READ standaloneWarehouseIndex NOTIFY retailChanged)
    Q_PROPERTY(int standaloneBookIndex READ standaloneBookIndex NOTIFY retailChanged)
    Q_PROPERTY(int fnbWarehouseIndex READ fnbWarehouseIndex NOTIFY retailChanged)
    Q_PROPERTY(int fnbBookIndex READ fnbBookIndex NOTIFY retailChanged)
public:
    WarehouseSettingsPanelState(ApiService &api, AppShell &shell, QObject *parent = nullptr);
    ~WarehouseSettingsPanelState() override;

    bool listed() const { return m_listed; }
    MapRowsModel *warehouses() const { return m_tiles; }
    QString selectedId() const { return m_selectedId; }
    QString formName() const { return m_form.name; }
    QString formCode() const { return m_form.code; }
    QString formSort() const { return m_form.sort; }
    QString formType() const { return m_form.type; }
    bool formActive() const { return m_form.active; }
    QStringList formChannels() const { return m_form.channels; }
    QVariantList channelTiles() const;
    bool saving() const { return m_saving; }
    MapRowsModel *priceBooks() const { return m_bookRows; }
    bool bookBusy() const { return m_bookBusy; }
    bool retailEnabled() const { return m_retailLoaded; }
    bool retailSaving() const { return m_retailSaving; }
    bool retailSync() const;
    QVariantList retailWarehouseOptions() const;
    QVariantList retailBookOptions() const;
    int standaloneWarehouseIndex() const { return warehouseIndex("standalone"); }
    int standaloneBookIndex() const { return bookIndex("standalone"); }
    int fnbWarehouseIndex() const { return warehouseIndex("fnb"); }
    int fnbBookIndex() const { return bookIndex("fnb"); }
    const Json &retailConfig() const { return m_retail; }
    const QList<Json> &warehouseRecords() const { return m_warehouses; }
    const QList<Json> &bookRecords() const { return m_books; }

    bool hasUnsavedWork() const override;

    // A tile tapped ("" for "Tạo kho mới"); asks first when the form holds unsaved typing.
    Q_INVOKABLE void selectWarehouse(const QString &id);
    Q_INVOKABLE void setFormName(const QString &text);
    Q_INVOKABLE void setFormCode(const QString &text);
    Q_INVOKABLE void setFormSort(const QString &text);
    // A new warehouse also takes the type's channels; a listed one keeps its own.
    Q_INVOKABLE void setFormType(const QString &type);
    Q_INVOKABLE void setFormActive(bool on);
    Q_INVOKABLE void toggleChannel(const QString &key);
    // "Tạo kho" / "Lưu cấu hình kho".
    Q_INVOKABLE void save();
    // "Mở màn Kho".
    Q_INVOKABLE void openWarehouseScreen();

    Q_INVOKABLE void toggleRetailSync();
    // `section` "standalone" or "fnb", `field` "warehouse" or "book", the picked key.
    Q_INVOKABLE void pickRetail(const QString &section, const QString &field, const QString &value);

    // "Tạo bảng giá", "Đổi tên", the switch and "Xóa bảng giá".
    Q_INVOKABLE void createPriceBook();
    Q_INVOKABLE void renamePriceBook(const QString &id);
    Q_INVOKABLE void setPriceBookActive(const QString &id, bool on);
    Q_INVOKABLE void deletePriceBook(const QString &id);

signals:
    void listChanged();
    void formChanged();
    void savingChanged();
    void bookBusyChanged();
    void retailChanged();
    // A warehouse save or a retail save ended (for tests and the view).
    void warehouseSaved(bool ok);
    void retailSaved(bool ok);
    void loadFinished();

protected:
    QCoro::Task<> load() override;

private:
    QCoro::Task<> doSelect(QString id);
    QCoro::Task<> doSave();
    QCoro::Task<> doSaveRetail();
    QCoro::Task<> doWriteBook(Json body, bool create);
    QCoro::Task<> doEditBook(QString id);
    QCoro::Task<> doDeleteBook(QString id);
    // A create whose outcome is unknown, sent again as it was; false while it stays unknown.
    QCoro::Task<bool> settleCreate();
    std::shared_ptr<RequestKey> warehouseKey(const QString &id);
    std::shared_ptr<RequestKey> bookKey(const QString &id);
    void applySelection(const QString &id);
    void setForm(const WarehouseSettingsRules::WarehouseForm &form);
    void setSaving(bool on);
    void setBookBusy(bool on);
    void saveRetail();
    void rebuildTiles();
    void rebuildBooks();
    const Json *warehouseById(const QString &id) const;
    const Json *bookById(const QString &id) const;
    bool bookChangeable(const QString &id) const;
    int warehouseIndex(const char *section) const;
    int bookIndex(const char *section) const;
    void toast(const QString &text, bool error);

    ApiService &m_api;
    AppShell &m_shell;
    RequestSlot m_loadSlot, m_selectSlot, m_saveSlot, m_retailSlot, m_bookSlot;

    bool m_listed = false;
    QList<Json> m_warehouses;
    QList<Json> m_books;
    MapRowsModel *m_tiles;
    MapRowsModel *m_bookRows;

    QString m_selectedId;
    WarehouseSettingsRules::WarehouseForm m_form;
    // The form as it was filled: what the person typed since is unsaved work.
    WarehouseSettingsRules::WarehouseForm m_formRead;
    bool m_saving = false;
    // Per warehouse id ("" for creates); held by pointer, so a press keeps its own while it runs.
    QHash<QString, std::shared_ptr<RequestKey>> m_warehouseKeys;
    std::optional<KeyedWrite> m_pendingCreate;

    Json m_retail;
    // `retail_config` as last read or saved: a save sends only the changes made since.
    Json m_retailRead;
    bool m_retailLoaded = false;
    bool m_retailSaving = false;
    bool m_retailPending = false;

    bool m_bookBusy = false;
    std::shared_ptr<RequestKey> m_bookKey = std::make_shared<RequestKey>(QStringLiteral("pb_"));
    std::optional<KeyedWrite> m_pendingBookCreate;
    QHash<QString, std::shared_ptr<RequestKey>> m_bookKeys;
};
