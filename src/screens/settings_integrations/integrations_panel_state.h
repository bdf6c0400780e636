#pragma once
// The "integrations" section of the settings ("Liên kết"): the twenty partner channels on the left, the
// selected one's detail on the right. Everything typed or switched stays in this state (switching
// channels keeps it) until "Lưu kết nối đang chọn", which asks a manager's PIN and sends every channel
// the person changed, laid onto a fresh read, so another manager's saves of other channels and keys
// survive. Stored secrets arrive masked and are never held in the clear: a secret field starts empty
// and is sent only when a new value is typed. The test asks the server to try one channel's typed
// configuration and shows its answer.
#include "integration_channel_list_model.h"
#include "integrations_rules.h"
#include "screens/settings/settings_panel_state.h"

#include <QHash>
#include <QPointer>
#include <QVariantList>

#include <functional>
#include <memory>

class ApiService;
class SettingsDocSave;
class AppShell;
class ErpConfigViewState;
class HaravanActionsState;
class StaticQrBoxState;
Q_MOC_INCLUDE("erp_config_view_state.h")
Q_MOC_INCLUDE("haravan_actions_state.h")
Q_MOC_INCLUDE("static_qr_box_state.h")

class IntegrationsPanelState : public SettingsPanelState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings navigator")
    Q_PROPERTY(IntegrationChannelListModel *channels READ channels CONSTANT)
    // A load has completed: a failed reload keeps what it brought.
    Q_PROPERTY(bool hasData READ hasData NOTIFY hasDataChanged)
    Q_PROPERTY(QString selectedKey READ selectedKey NOTIFY paneChanged)
    // "erp" and "marketplace" hand the pane to their own views, "static_qr" shows its QR box, else "standard".
    Q_PROPERTY(QString paneKind READ paneKind NOTIFY paneChanged)
    Q_PROPERTY(QString channelName READ channelName NOTIFY paneChanged)
    Q_PROPERTY(QString channelDescription READ channelDescription NOTIFY paneChanged)
    Q_PROPERTY(QString channelEmoji READ channelEmoji NOTIFY paneChanged)
    Q_PROPERTY(QString channelLogo READ channelLogo NOTIFY paneChanged)
    Q_PROPERTY(bool channelEnabled READ channelEnabled NOTIFY configChanged)
    Q_PROPERTY(bool webhookShown READ webhookShown NOTIFY paneChanged)
    Q_PROPERTY(QString webhookUrl READ webhookUrl NOTIFY paneChanged)
    // "Chi nhánh: <branch id as sent>".
    Q_PROPERTY(QString branchLine READ branchLine NOTIFY paneChanged)
    Q_PROPERTY(QString webhookHint READ webhookHint NOTIFY paneChanged)
    // [{field, label, text, secret, storedHint}]: storedHint is the mask of a stored secret, else "".
    // Told again on selection and load only, so a field being typed in keeps its place.
    Q_PROPERTY(QVariantList fields READ fields NOTIFY paneChanged)
    Q_PROPERTY(bool orderModeShown READ orderModeShown NOTIFY paneChanged)
    // Index into orderModeChoices; -1 while no mode is set.
    Q_PROPERTY(int orderModeIndex READ orderModeIndex NOTIFY configChanged)
    // [{key, label}]: the index as key.
    Q_PROPERTY(QVariantList orderModeChoices READ orderModeChoices NOTIFY paneChanged)
    // [{key, label, on}].
    Q_PROPERTY(QVariantList toggles READ toggles NOTIFY configChanged)
    Q_PROPERTY(QString guideHeading READ guideHeading NOTIFY paneChanged)
    Q_PROPERTY(QStringList guideBullets READ guideBullets NOTIFY paneChanged)
    Q_PROPERTY(QString noteText READ noteText NOTIFY paneChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // Names of other channels with unsaved changes, which the save sends too; "" when none.
    Q_PROPERTY(QString otherChangesText READ otherChangesText NOTIFY editsChanged)
    Q_PROPERTY(bool testing READ testing NOTIFY testingChanged)
    Q_PROPERTY(bool testingThis READ testingThis NOTIFY testingChanged)
    // The last test's answer, shown until dismissed.
    Q_PROPERTY(bool testResultShown READ testResultShown NOTIFY testResultChanged)
    Q_PROPERTY(bool testResultOk READ testResultOk NOTIFY testResultChanged)
    Q_PROPERTY(QString testResultTitle READ testResultTitle NOTIFY testResultChanged)
    Q_PROPERTY(QString testResultMessage READ testResultMessage NOTIFY testResultChanged)
    // The e-invoice settings (misa): [{key, label, hint, options: [{key, label}], index}], index -1
    // when the value is none of the options.
    Q_PROPERTY(QVariantList misaChoices READ misaChoices NOTIFY configChanged)
    Q_PROPERTY(QString misaInvoiceCodeText READ misaInvoiceCodeText NOTIFY configChanged)
    // The templates of the last test: [{key, label}]; empty until a test brought some.
    Q_PROPERTY(QVariantList misaTemplateChoices READ misaTemplateChoices NOTIFY misaChanged)
    Q_PROPERTY(int misaTemplateIndex READ misaTemplateIndex NOTIFY configChanged)
    Q_PROPERTY(QString misaTemplateNote READ misaTemplateNote NOTIFY configChanged)
    Q_PROPERTY(QString misaSeries READ misaSeries NOTIFY configChanged)
    Q_PROPERTY(QString misaStatus READ misaStatus NOTIFY misaChanged)
    // The static QR box, the Haravan actions and the ERP view, each its own state.
    Q_PROPERTY(StaticQrBoxState *staticQr READ staticQr CONSTANT)
    Q_PROPERTY(HaravanActionsState *haravan READ haravan CONSTANT)
    Q_PROPERTY(ErpConfigViewState *erp READ erp CONSTANT)
    // The shop connection panel of the selected marketplace (shopee, lazada, tiktokshop); null for
    // other channels or while no module provides one.
    Q_PROPERTY(QObject *marketplacePanel READ marketplacePanel NOTIFY marketplacePanelChanged)
public:
    // Made by the online module: a marketplace's shop connection panel, embedded, whose changes call
    // `onChanged`. Unset: the marketplace pane shows the channel's description only.
    using MarketplacePanelFactory =
        std::function<QObject *(ApiService &api, AppShell &shell, const QString &provider, std::function<void()> onChanged)>;
    static MarketplacePanelFactory &marketplacePanelFactory();

    IntegrationsPanelState(ApiService &api, AppShell &shell, QObject *parent = nullptr);

    IntegrationChannelListModel *channels() const { return m_channels; }
    bool hasData() const { return m_hasData; }
    QString selectedKey() const { return m_selected; }
    QString paneKind() const;
    QString channelName() const;
    QString channelDescription() const;
    QString channelEmoji() const;
    QString channelLogo() const;
    bool channelEnabled() const;
    bool webhookShown() const;
    QString webhookUrl() const;
    QString branchLine() const;
    QString webhookHint() const;
    QVariantList fields() const;
    bool orderModeShown() const;
    int orderModeIndex() const;
    QVariantList orderModeChoices() const;
    QVariantList toggles() const;
    QString guideHeading() const;
    QStringList guideBullets() const;
    QString noteText() const;
    bool saving() const { return m_saving; }
    QString otherChangesText() const;
    bool testing() const { return !m_testingKey.isEmpty(); }
    bool testingThis() const { return !m_testingKey.isEmpty() && m_testingKey == m_selected; }
    bool testResultShown() const { return m_testResultShown; }
    bool testResultOk() const { return m_testResultOk; }
    QString testResultTitle() const { return m_testResultTitle; }
    QString testResultMessage() const { return m_testResultMessage; }

    // For tests and the marketplace views.
    const Json &configs() const { return m_configs; }
    QString fieldText(const QString &channel, const QString &field) const;
    bool marketplaceConnected(const QString &provider) const { return m_marketConnected.value(provider); }
    const Json &paymentSettings() const;
    const Json &misaTemplates() const { return m_misaTemplates; }
    QString misaStatus() const { return m_misaStatus; }
    QVariantList misaChoices() const;
    QString misaInvoiceCodeText() const;
    QVariantList misaTemplateChoices() const;
    int misaTemplateIndex() const;
    QString misaTemplateNote() const;
    QString misaSeries() const;
    StaticQrBoxState *staticQr() const { return m_staticQr; }
    HaravanActionsState *haravan() const { return m_haravan; }
    ErpConfigViewState *erp() const { return m_erp; }
    QObject *marketplacePanel() const { return m_marketplacePanel.data(); }
    // The channels as a save would send them now, before the fresh read.
    Json editedChannels() const;
    bool hasUnsavedWork() const override;

    Q_INVOKABLE void select(const QString &key);
    Q_INVOKABLE void setEnabled(bool on);
    Q_INVOKABLE void setFieldText(const QString &field, const QString &text);
    Q_INVOKABLE void setNoteText(const QString &text);
    Q_INVOKABLE void chooseOrderMode(int index);
    Q_INVOKABLE void setToggle(const QString &key, bool on);
    // "Lưu kết nối đang chọn"; a press while one runs does nothing.
    Q_INVOKABLE void save();
    // "Kiểm tra cấu hình" of the selected channel; nothing while any test runs.
    Q_INVOKABLE void testSelected();
    Q_INVOKABLE void dismissTestResult();
    // An e-invoice drop-down: writes the option's value into its key.
    Q_INVOKABLE void chooseMisa(const QString &key, int index);
    // The invoice template: writes its id and its series.
    Q_INVOKABLE void chooseMisaTemplate(int index);
    // "Copy": the webhook address onto the system clipboard.
    Q_INVOKABLE void copyWebhook();
    // Re-reads the marketplace connection flags (the marketplace connect views call it after a change).
    Q_INVOKABLE void refreshMarketplaceState();

signals:
    void hasDataChanged();
    void paneChanged();
    void configChanged();
    void editsChanged();
    void savingChanged();
    void testingChanged();
    void testResultChanged();
    void misaChanged();
    void saved();
    void marketplacePanelChanged();

protected:
    QCoro::Task<> load() override;
    void closed() override;

private:
    struct Loaded {
        Json configs = Json::object();
        QHash<QString, QString> texts;
    };
    static Loaded readDocument(const Json &reply);
    static Json channelsForSave(const Json &configs, const QHash<QString, QString> &texts);
    // The places of the channels document in the person's words, for naming what two people changed.
    static QHash<QString, QString> placeLabels();

    QCoro::Task<> loadIntegrations();
    QCoro::Task<> loadMarketplaceState();
    QCoro::Task<> doSave(Json edited, Json base);
    QCoro::Task<> doTest(IntegrationRules::IntegrationDef def, Json config);
    void applyLoaded(Loaded loaded);
    void refreshList();
    void setSaving(bool on);
    void setTestingKey(const QString &key);
    void showTestResult(bool ok, QString title, QString message);
    Json &selectedConfig();
    const Json &selectedConfigConst() const;
    const IntegrationRules::IntegrationDef *selectedDef() const;
    void edited();
    void makeMarketplacePanel();

    ApiService &m_api;
    AppShell &m_shell;
    IntegrationChannelListModel *m_channels;
    Json m_configs = Json::object();
    QHash<QString, QString> m_texts;
    // The channels as the last load left them (what a save would send unchanged): the base of the diff.
    Json m_base = Json::object();
    bool m_hasData = false;
    QString m_selected = QStringLiteral("misa");
    QHash<QString, bool> m_marketConnected;
    StaticQrBoxState *m_staticQr;
    HaravanActionsState *m_haravan;
    ErpConfigViewState *m_erp;
    Json m_misaTemplates = Json::array();
    QString m_misaStatus;
    bool m_saving = false;
    QString m_testingKey;
    bool m_testResultShown = false;
    bool m_testResultOk = false;
    QString m_testResultTitle;
    QString m_testResultMessage;
    RequestSlot m_loadSlot, m_marketSlot, m_saveSlot, m_testSlot;
    // The save's request key, kept while a save's outcome is unknown: the next press settles it first.
    std::shared_ptr<SettingsDocSave> m_saver;
    QPointer<QObject> m_marketplacePanel;
};
