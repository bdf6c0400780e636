#pragma once
// The promotion programs of the "loyalty" settings section ("CTKM / Voucher"): the list of programs
// with their switch and delete, and the form that creates or edits one. Every write asks a manager PIN
// whatever the user may do; a cancelled prompt sends nothing. A reload never touches the form, so a
// program being written survives a refresh.
#include "ui/map_rows_model.h"
#include "promotion_rules.h"
#include "screens/settings/settings_panel_state.h"
#include "services/save_guard.h"
#include "widgets/dialogs/search_pick_field_state.h"

#include <QVariantList>
#include <QVariantMap>

#include <memory>

class ApiService;
class AppShell;
class LoyaltySettingsPanelState;
Q_MOC_INCLUDE("loyalty_settings_panel_state.h")


class PromotionSettingsPanelState : public SettingsPanelState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings navigator")
    Q_PROPERTY(MapRowsModel *vouchers READ vouchers CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY listChanged) // "3 CTKM"
    // Every form value under its name (name, code, value, minTotal, ..., months, monthDays, weekdays).
    Q_PROPERTY(QVariantMap form READ form NOTIFY formChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY formChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // A write (switch, delete, save) is running: another press does nothing.
    Q_PROPERTY(bool busy READ busy NOTIFY savingChanged)
    Q_PROPERTY(QVariantList scopeChoices READ scopeChoices CONSTANT)  // [{key, label}]
    Q_PROPERTY(QVariantList typeChoices READ typeChoices NOTIFY formChanged)
    Q_PROPERTY(QString valueLabel READ valueLabel NOTIFY formChanged)
    Q_PROPERTY(QString advisoryText READ advisoryText NOTIFY formChanged) // empty: no banner
    Q_PROPERTY(QString legalNoteText READ legalNoteText NOTIFY listChanged)
    Q_PROPERTY(QString legalNoteUrl READ legalNoteUrl NOTIFY listChanged)
    // The batches of the chosen SKU from the last load, [{key, label}]: first "every batch" (key "").
    Q_PROPERTY(QVariantList lotChoices READ lotChoices NOTIFY formChanged)
    // "SKU áp dụng": the loaded SKUs in a searchable pick field.
    Q_PROPERTY(SearchPickFieldState *skuPick READ skuPick CONSTANT)
    // The section's other tab, "Tích điểm": its own load, closed with this panel.
    Q_PROPERTY(LoyaltySettingsPanelState *loyalty READ loyalty CONSTANT)
public:
    PromotionSettingsPanelState(ApiService &api, AppShell &shell, QObject *parent = nullptr);

    MapRowsModel *vouchers() const { return m_rows; }
    QString countText() const;
    QVariantMap form() const;
    bool editing() const { return !m_editingId.isEmpty(); }
    QString editingId() const { return m_editingId; }
    bool saving() const { return m_saving; }
    bool busy() const { return m_busy; }
    QVariantList scopeChoices() const;
    QVariantList typeChoices() const;
    QString valueLabel() const;
    QString advisoryText() const;
    QString legalNoteText() const { return m_legalText; }
    QString legalNoteUrl() const { return m_legalUrl; }
    QVariantList lotChoices() const;
    SearchPickFieldState *skuPick() const { return m_skuPick; }
    LoyaltySettingsPanelState *loyalty() const { return m_loyalty; }
    std::optional<double> advisoryThreshold() const { return m_threshold; }
    const PromotionRules::Form &formValues() const { return m_form; }

    // One text, flag or choice of the form by its name; "scope" applies the scope's rules.
    Q_INVOKABLE void setField(const QString &key, const QVariant &value);
    // A number set ("months", "monthDays", "weekdays").
    Q_INVOKABLE void setNumberSet(const QString &key, const QVariantList &numbers);
    Q_INVOKABLE QString numberSetSummary(const QString &key) const;
    Q_INVOKABLE QString numberLabel(const QString &key, int n) const;
    // Id-set pickers by kind ("comboSkus", "comboGroups", "branches", "staffIds"): their options
    // ([{id, label, subtitle, image}]); none loaded makes the picker a text field.
    Q_INVOKABLE QVariantList idOptions(const QString &kind) const;
    Q_INVOKABLE QString idSetSummary(const QString &kind) const; // the empty text when none chosen
    Q_INVOKABLE QStringList idSet(const QString &kind) const;
    Q_INVOKABLE void setIdSet(const QString &kind, const QStringList &ids);
    // The options that a search (folded, every word) leaves.
    Q_INVOKABLE QVariantList filterIdOptions(const QString &kind, const QString &query) const;

    // "Tạo CTKM", "Tạo mới", "Bỏ qua": back to a new program with the defaults.
    Q_INVOKABLE void reset();
    // "Sửa" on a card.
    Q_INVOKABLE void loadIntoForm(const QString &voucherId);
    Q_INVOKABLE void toggle(const QString &voucherId);
    Q_INVOKABLE void remove(const QString &voucherId);
    Q_INVOKABLE void save();
    bool hasUnsavedWork() const override;

signals:
    void listChanged();
    void formChanged();
    void savingChanged();

protected:
    QCoro::Task<> load() override;
    void closed() override;

private:
    // Asks the manager's PIN with the panel busy; nothing (and the panel free again) when cancelled.
    QCoro::Task<std::optional<QString>> askPinWhileBusy(QString message, bool saving = false);
    QCoro::Task<> doToggle(Json raw);
    QCoro::Task<> doRemove(Json raw);
    QCoro::Task<> doSave();
    // The request key of one program's writes (save, switch, delete): a write whose reply was lost is
    // settled by the next write of that program before it sends anything of its own.
    std::shared_ptr<RequestKey> keyFor(const QString &voucherId);
    Json rawVoucher(const QString &id) const;
    void refreshRows();
    void setForm(PromotionRules::Form form, QString editingId);
    void setBusy(bool busy, bool saving = false);
    void toast(const QString &text, bool error);
    QString *textField(const QString &kind);
    const QString *textField(const QString &kind) const;

    ApiService &m_api;
    AppShell &m_shell;
    MapRowsModel *m_rows;
    SearchPickFieldState *m_skuPick;
    LoyaltySettingsPanelState *m_loyalty;
    QList<Json> m_raw;
    QList<QVariantMap> m_skus;
    QList<QVariantMap> m_lots;
    QList<QVariantMap> m_branches;
    QList<QVariantMap> m_users;
    std::optional<double> m_threshold;
    QString m_legalText;
    QString m_legalUrl;
    PromotionRules::Form m_form;
    // The form as it was when it was last reset or filled from a program: what counts as unsaved work.
    PromotionRules::Form m_formBase;
    QString m_editingId;
    // The program as the form was filled from it: what the person's changes are measured against.
    Json m_editRaw;
    bool m_saving = false;
    bool m_busy = false;
    // The key of the create press, kept while its outcome is unknown: the next press settles it.
    std::shared_ptr<RequestKey> m_createKey = std::make_shared<RequestKey>(QStringLiteral("vch_"));
    QHash<QString, std::shared_ptr<RequestKey>> m_voucherKeys;
    RequestSlot m_loadSlot;
    RequestSlot m_writeSlot;
};
