#pragma once
// The menu item form in its full-width side sheet: identity and price, VAT, station and category,
// picture, description and translations, display ingredients and allergens, the stock recipe, the
// option groups linking other dishes, the sales schedule and the switches, with the guests' preview
// beside it. Nothing is sent before the save, which asks for a manager's PIN and sends the whole item
// in one request; the sheet ends with true once the server took it. Stored option groups keep their
// mode and their options' type and price; values that cannot be read are refused with a message.
#include "menu_form_rows.h"
#include "menu_item_form_rules.h"
#include "screens/settings/menu_tab_state.h"
#include "ui/dialog_host.h"
#include "widgets/dialogs/search_pick_list_model.h"
#include "ui/request_slot.h"
#include "services/save_guard.h"

#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>

class ApiService;
class AppShell;
class SearchPickFieldState;

class MenuItemFormState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(bool isEdit READ isEdit CONSTANT)
    // Source texts; the view translates them.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString primaryText READ primaryText CONSTANT)
    Q_PROPERTY(QString code READ code NOTIFY codeChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString price READ price NOTIFY priceChanged)
    Q_PROPERTY(QString vatRate READ vatRate NOTIFY vatRateChanged)
    Q_PROPERTY(bool priceIncludesVat READ priceIncludesVat NOTIFY priceIncludesVatChanged)
    Q_PROPERTY(QString emoji READ emoji NOTIFY emojiChanged)
    Q_PROPERTY(QString sla READ sla NOTIFY slaChanged)
    Q_PROPERTY(QString image READ image NOTIFY imageChanged)
    // The picture's address as loaded: relative ones joined to the server address.
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY imageChanged)
    Q_PROPERTY(QString description READ description NOTIFY descriptionChanged)
    Q_PROPERTY(QString ingredients READ ingredients NOTIFY ingredientsChanged)
    Q_PROPERTY(QString allergens READ allergens NOTIFY allergensChanged)
    // [{key, label}] of every category; the index is -1 when the held id is not among them.
    Q_PROPERTY(QVariantList categoryChoices READ categoryChoices CONSTANT)
    Q_PROPERTY(QString categoryId READ categoryId NOTIFY categoryIdChanged)
    Q_PROPERTY(int categoryIndex READ categoryIndex NOTIFY categoryIdChanged)
    // [{key: code, label: name}] of the active stations.
    Q_PROPERTY(QVariantList stationChoices READ stationChoices CONSTANT)
    Q_PROPERTY(QString station READ station NOTIFY stationChanged)
    Q_PROPERTY(int stationIndex READ stationIndex NOTIFY stationChanged)
    Q_PROPERTY(bool hidden READ hidden NOTIFY hiddenChanged)
    Q_PROPERTY(bool availableDineIn READ availableDineIn NOTIFY availableDineInChanged)
    Q_PROPERTY(bool availableTakeaway READ availableTakeaway NOTIFY availableTakeawayChanged)
    Q_PROPERTY(bool selfOrderHidden READ selfOrderHidden NOTIFY selfOrderHiddenChanged)
    // [{key, label}] of the four modes, labels as source texts.
    Q_PROPERTY(QVariantList scheduleModes READ scheduleModes CONSTANT)
    Q_PROPERTY(QString schedMode READ schedMode NOTIFY schedModeChanged)
    Q_PROPERTY(int schedModeIndex READ schedModeIndex NOTIFY schedModeChanged)
    Q_PROPERTY(QString start READ start NOTIFY startChanged)
    Q_PROPERTY(QString end READ end NOTIFY endChanged)
    Q_PROPERTY(QString date READ date NOTIFY dateChanged)
    // "0" (Sunday) to "6", in the order they were chosen.
    Q_PROPERTY(QStringList days READ days NOTIFY daysChanged)
    Q_PROPERTY(MenuFormRowListModel *groups READ groups CONSTANT)
    Q_PROPERTY(MenuFormRowListModel *recipe READ recipe CONSTANT)
    Q_PROPERTY(bool uploading READ uploading NOTIFY uploadingChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // The guests' preview, recomputed from the fields on every change.
    Q_PROPERTY(QString pvName READ pvName NOTIFY previewChanged)
    Q_PROPERTY(QString pvPrice READ pvPrice NOTIFY previewChanged)
    Q_PROPERTY(QString pvEmoji READ pvEmoji NOTIFY previewChanged)
    Q_PROPERTY(QString pvImageUrl READ pvImageUrl NOTIFY previewChanged)
    Q_PROPERTY(QString pvDescription READ pvDescription NOTIFY previewChanged)
    Q_PROPERTY(QStringList pvIngredients READ pvIngredients NOTIFY previewChanged)
    Q_PROPERTY(QStringList pvAllergens READ pvAllergens NOTIFY previewChanged)
    // The category name and the station label, those not empty, joined by " · ".
    Q_PROPERTY(QString pvMeta READ pvMeta NOTIFY previewChanged)
    // After a save refused because another person saved the item meanwhile: what they changed (the
    // form now shows their version with this person's edits laid on it). Translated; "" when none.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
public:
    static constexpr QLatin1String kKey{"settings/menu-item-form"};

    MenuItemFormState(ApiService &api, AppShell &shell, MenuItemFormArgs args, QObject *parent = nullptr);
    ~MenuItemFormState() override;
    static DialogRequest<bool> request(ApiService &api, AppShell &shell, MenuItemFormArgs args);

    bool isEdit() const { return m_item.has_value(); }
    QString title() const;
    QString primaryText() const;
    QString code() const { return m_code; }
    QString name() const { return m_name; }
    QString price() const { return m_price; }
    QString vatRate() const { return m_vatRate; }
    bool priceIncludesVat() const { return m_priceIncludesVat; }
    QString emoji() const { return m_emoji; }
    QString sla() const { return m_sla; }
    QString image() const { return m_image; }
    QString imageUrl() const;
    QString description() const { return m_description; }
    QString ingredients() const { return m_ingredients; }
    QString allergens() const { return m_allergens; }
    QVariantList categoryChoices() const;
    QString categoryId() const { return m_categoryId; }
    int categoryIndex() const;
    QVariantList stationChoices() const;
    QString station() const { return m_station; }
    int stationIndex() const;
    bool hidden() const { return m_hidden; }
    bool availableDineIn() const { return m_availableDineIn; }
    bool availableTakeaway() const { return m_availableTakeaway; }
    bool selfOrderHidden() const { return m_selfOrderHidden; }
    QVariantList scheduleModes() const;
    QString schedMode() const { return m_schedMode; }
    int schedModeIndex() const;
    QString start() const { return m_start; }
    QString end() const { return m_end; }
    QString date() const { return m_date; }
    QStringList days() const { return m_days; }
    MenuFormRowListModel *groups() { return &m_groups; }
    MenuFormRowListModel *recipe() { return &m_recipe; }
    bool uploading() const { return m_uploading; }
    bool saving() const { return m_saving; }
    QString pvName() const { return m_name.trimmed(); }
    QString pvPrice() const;
    QString pvEmoji() const { return m_emoji.trimmed(); }
    QString pvImageUrl() const { return imageUrl(); }
    QString pvDescription() const { return m_description.trimmed(); }
    QStringList pvIngredients() const { return MenuItemFormRules::parseList(m_ingredients); }
    QStringList pvAllergens() const { return MenuItemFormRules::parseList(m_allergens); }
    QString pvMeta() const;
    QString notice() const { return m_notice; }

    // The form as it stands, and its translations (five languages).
    MenuItemFormRules::FormDraft draft() const;
    const MenuItemFormRules::Translations &translations() const { return m_translations; }

    Q_INVOKABLE void setCode(const QString &text);
    Q_INVOKABLE void setName(const QString &text);
    Q_INVOKABLE void setPrice(const QString &text);
    Q_INVOKABLE void setVatRate(const QString &text);
    Q_INVOKABLE void setPriceIncludesVat(bool on);
    Q_INVOKABLE void setEmoji(const QString &text);
    Q_INVOKABLE void setSla(const QString &text);
    Q_INVOKABLE void setImage(const QString &text);
    Q_INVOKABLE void setDescription(const QString &text);
    Q_INVOKABLE void setIngredients(const QString &text);
    Q_INVOKABLE void setAllergens(const QString &text);
    Q_INVOKABLE void chooseCategory(const QString &id);
    Q_INVOKABLE void chooseStation(const QString &code);
    Q_INVOKABLE void setHidden(bool on);
    Q_INVOKABLE void setAvailableDineIn(bool on);
    Q_INVOKABLE void setAvailableTakeaway(bool on);
    // The switch "Hiện ở Tablet Self-Order": shown is the opposite of hidden.
    Q_INVOKABLE void setShownOnTablet(bool shown);
    Q_INVOKABLE void chooseScheduleMode(const QString &mode);
    Q_INVOKABLE void setStart(const QString &text);
    Q_INVOKABLE void setEnd(const QString &text);
    Q_INVOKABLE void setDate(const QString &text);
    // A day chip: selecting adds the day at the end, deselecting removes it.
    Q_INVOKABLE void toggleDay(const QString &day);

    Q_INVOKABLE void addGroup();
    Q_INVOKABLE void removeGroup(const QString &groupKey);
    Q_INVOKABLE void addChoice(const QString &groupKey);
    // The last choice of a group leaves one empty choice in its place.
    Q_INVOKABLE void removeChoice(const QString &groupKey, const QString &choiceKey);
    Q_INVOKABLE void addRecipeLine();
    Q_INVOKABLE void removeRecipeLine(const QString &lineKey);

    // "Bản dịch": the translations dialog; its answer replaces the translations, a cancel keeps them.
    Q_INVOKABLE void openTranslations();
    // "Chọn ảnh": pick, check the size, upload; the address takes the server's answer.
    Q_INVOKABLE void pickImage();
    // "Bỏ ảnh".
    Q_INVOKABLE void removeImage();
    // The primary button: checks, PIN, save.
    void confirm() override;
    // "Hủy", the close button, a tap beside the preview: with edits not saved, asks first; the view
    // closes the sheet on closeApproved.
    Q_INVOKABLE void requestClose();
    // Something typed or chosen differs from what the form opened with (or was last rebased onto).
    bool hasUnsavedEdits() const;

signals:
    void codeChanged();
    void nameChanged();
    void priceChanged();
    void vatRateChanged();
    void priceIncludesVatChanged();
    void emojiChanged();
    void slaChanged();
    void imageChanged();
    void descriptionChanged();
    void ingredientsChanged();
    void allergensChanged();
    void categoryIdChanged();
    void stationChanged();
    void hiddenChanged();
    void availableDineInChanged();
    void availableTakeawayChanged();
    void selfOrderHiddenChanged();
    void schedModeChanged();
    void startChanged();
    void endChanged();
    void dateChanged();
    void daysChanged();
    void uploadingChanged();
    void savingChanged();
    void previewChanged();
    void noticeChanged();
    void closeApproved();

private:
    QCoro::Task<> askClose();
    // The form's fields for an item as the server holds it (none: a new item).
    MenuItemFormRules::FormDraft draftOfItem(const Json &stored) const;
    void showDraft(const MenuItemFormRules::FormDraft &d);
    // The body without PIN and version: what the person's edits are measured against.
    static Json contentOf(const MenuItemFormRules::FormDraft &d);
    // A save refused as stale: the server's copy with this person's edits laid on it, and a word on
    // what the other person changed.
    void rebase(const Json &current);
    void landed();
    QCoro::Task<> save();
    QCoro::Task<> askTranslations();
    QCoro::Task<> upload();
    // After a save whose reply never came: whether the server holds the item as sent.
    QCoro::Task<bool> savedOnServer(Json sent);
    void appendGroup(const MenuItemFormRules::GroupDraft &group);
    void appendChoice(MenuOptionGroupRow *group, const MenuItemFormRules::ChoiceDraft &choice);
    void appendRecipe(const MenuItemFormRules::RecipeDraft &line);
    void setSaving(bool on);
    void setUploading(bool on);
    void toast(const QString &sourceText);
    void toastText(const QString &text);

    ApiService &m_api;
    AppShell &m_shell;
    MenuItemFormArgs m_args;
    std::optional<AdminMenuItem> m_item; // read from m_args.stored
    QList<AdminMenuItem> m_linkable;
    QList<SearchPickOption> m_linkOptions;
    QList<SearchPickOption> m_ingredientOptions;
    std::unique_ptr<MenuItemFormRules::RowKeys> m_keys;
    qint64 m_recipeKeys = 0;
    QString m_code, m_name, m_price, m_vatRate, m_emoji, m_sla, m_image, m_description, m_ingredients, m_allergens;
    bool m_priceIncludesVat = true;
    QString m_categoryId, m_station;
    bool m_hidden = false, m_availableDineIn = true, m_availableTakeaway = true, m_selfOrderHidden = false;
    QString m_schedMode, m_start, m_end, m_date;
    QStringList m_days;
    MenuItemFormRules::Translations m_translations;
    MenuFormRowListModel m_groups;
    MenuFormRowListModel m_recipe;
    bool m_uploading = false;
    bool m_picking = false;
    bool m_saving = false;
    // From the press until the request ends: the PIN prompt included.
    bool m_saveRunning = false;
    // The content the form was loaded with (or last rebased onto) and its version.
    Json m_baseContent;
    QString m_version;
    QString m_notice;
    // A create's key, and the request sent with it while its outcome is unknown.
    RequestKey m_createKey{QStringLiteral("menu_")};
    Json m_pendingCreate;
    Json m_pendingContent;
    RequestSlot m_saveSlot;
    RequestSlot m_closeSlot;
    RequestSlot m_uploadSlot;
    RequestSlot m_translationsSlot;
};

// Shows the form and completes with true after a save.
QCoro::Task<bool> openMenuItemForm(ApiService &api, AppShell &shell, MenuItemFormArgs args);
