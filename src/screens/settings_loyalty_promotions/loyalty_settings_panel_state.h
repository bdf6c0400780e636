#pragma once
// The loyalty programme tab ("Tích điểm") of the "loyalty" settings section: the `loyalty_config` key
// of the app settings, read when the section opens and written back on "Lưu" without a PIN. The save
// reads the server's copy again and lays only this person's changes onto it, so another manager's
// save since the read survives, and it sends this one key only, so no other setting is touched.
#include "loyalty_config_rules.h"
#include "screens/settings/settings_panel_state.h"

#include <QVariantList>
#include <QVariantMap>

#include <memory>

class ApiService;
class AppShell;
class MapRowsModel;
class SettingsDocSave;
Q_MOC_INCLUDE("ui/map_rows_model.h")

class LoyaltySettingsPanelState : public SettingsPanelState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the loyalty and promotions panel")
    // The switches (bool), number texts and choices by their path in the document ("earn.amount.spend").
    Q_PROPERTY(QVariantMap form READ form NOTIFY formChanged)
    // Rows of the three lists: their texts, switch and choice as shown (matchChoices for products).
    Q_PROPERTY(MapRowsModel *tiers READ tiers CONSTANT)
    Q_PROPERTY(MapRowsModel *products READ products CONSTANT)
    Q_PROPERTY(MapRowsModel *actions READ actions CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QVariantList roundingChoices READ roundingChoices CONSTANT)
    Q_PROPERTY(QVariantList cashbackChoices READ cashbackChoices CONSTANT)
public:
    LoyaltySettingsPanelState(ApiService &api, AppShell &shell, QObject *parent = nullptr);

    QVariantMap form() const { return m_form.values; }
    MapRowsModel *tiers() const { return m_tiers; }
    MapRowsModel *products() const { return m_products; }
    MapRowsModel *actions() const { return m_actions; }
    bool saving() const { return m_saving; }
    QVariantList roundingChoices() const { return LoyaltyConfig::roundingChoices(); }
    QVariantList cashbackChoices() const { return LoyaltyConfig::cashbackChoices(); }
    const LoyaltyConfig::Form &formValues() const { return m_form; }

    // A switch, number text or choice of the top of the form, by its path.
    Q_INVOKABLE void setField(const QString &path, const QVariant &value);
    // One field of a row of "tiers", "products" or "actions". Typing changes no row on screen; a
    // switch or a choice shows at once.
    Q_INVOKABLE void setRowField(const QString &list, int index, const QString &column, const QVariant &value);
    Q_INVOKABLE void addRow(const QString &list);
    // The last tier stays.
    Q_INVOKABLE void removeRow(const QString &list, int index);
    // The refresh button: reads again, after asking when that drops unsaved changes.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void save();
    bool hasUnsavedWork() const override;

signals:
    void formChanged();
    void savingChanged();
    void saved();

protected:
    QCoro::Task<> load() override;

private:
    QCoro::Task<> doSave(LoyaltyConfig::Form edited, Json edit, Json base);
    QCoro::Task<> askThenReload();
    void setForm(LoyaltyConfig::Form form);
    void showRows(LoyaltyConfig::List list);
    MapRowsModel *model(LoyaltyConfig::List list) const;

    ApiService &m_api;
    AppShell &m_shell;
    MapRowsModel *m_tiers;
    MapRowsModel *m_products;
    MapRowsModel *m_actions;
    LoyaltyConfig::Form m_form;
    // The form as read (or last saved): what counts as unsaved work.
    LoyaltyConfig::Form m_baseForm;
    // The document as read, built as this form builds it: the base of what the person changed.
    Json m_base;
    bool m_loaded = false;
    bool m_saving = false;
    // The save's request key, kept while a save's outcome is unknown: the next press settles it first.
    std::shared_ptr<SettingsDocSave> m_saver;
    RequestSlot m_loadSlot;
    RequestSlot m_saveSlot;
    RequestSlot m_askSlot;
};
