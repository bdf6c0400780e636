#pragma once
// The ERP channel's view: the Business Central sync configuration, the queue's counts and its most
// recent events, and the server's actions on them (test, push now, send a dead event again). No PIN
// is asked here; the server checks the right to change settings. The client secret is never held: a
// stored one shows as the mask and is kept unless a new one is typed. A save reads the configuration
// again and lays only the person's changes on it, so another manager's keys survive; a push or a
// retry whose answer was lost is sent again under its request key and acts once.
#include "erp_config_rules.h"
#include "screens/settings/settings_panel_state.h"
#include "services/save_guard.h"

#include <QHash>
#include <QVariantList>

#include <memory>

class ApiService;
class AppShell;
class SettingsDocSave;

class ErpConfigViewState : public SettingsPanelState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the integrations panel")
    // A load completed (the form, the counts and the queue are the server's).
    Q_PROPERTY(bool hasData READ hasData NOTIFY formChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    // [{key, label, hint, text, secret}]; told again only when a load refills the form.
    Q_PROPERTY(QVariantList fields READ fields NOTIFY formChanged)
    // [{tone, text}].
    Q_PROPERTY(QVariantList chips READ chips NOTIFY queueChanged)
    // The first 15 events: [{id, tone, externalId, errorLine, documentLine, statusText, retryable}].
    Q_PROPERTY(QVariantList rows READ rows NOTIFY queueChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY busyChanged)
    Q_PROPERTY(bool testing READ testing NOTIFY busyChanged)
    Q_PROPERTY(bool pushing READ pushing NOTIFY busyChanged)
    // The event being sent again; "" when none.
    Q_PROPERTY(QString retryingId READ retryingId NOTIFY busyChanged)
    // The last test's message under the fields; stays until the next test.
    Q_PROPERTY(bool testShown READ testShown NOTIFY testChanged)
    Q_PROPERTY(bool testOk READ testOk NOTIFY testChanged)
    Q_PROPERTY(QString testMessage READ testMessage NOTIFY testChanged)
public:
    ErpConfigViewState(ApiService &api, AppShell &shell, QObject *parent = nullptr);

    bool hasData() const { return m_hasData; }
    bool enabled() const { return m_form.enabled; }
    QVariantList fields() const;
    QVariantList chips() const { return m_chips; }
    QVariantList rows() const { return m_rows; }
    bool saving() const { return m_saving; }
    bool testing() const { return m_testing; }
    bool pushing() const { return m_pushing; }
    QString retryingId() const { return m_retryingId; }
    bool testShown() const { return !m_testMessage.isEmpty(); }
    bool testOk() const { return m_testOk; }
    QString testMessage() const { return m_testMessage; }

    QString fieldText(const QString &key) const { return m_form.texts.value(key); }
    // What a save would send now.
    Json formBody() const;
    bool hasUnsavedWork() const override;

    Q_INVOKABLE void setEnabled(bool on);
    Q_INVOKABLE void setFieldText(const QString &key, const QString &text);
    // "Lưu cấu hình", then a reload.
    Q_INVOKABLE void save();
    // "Kiểm tra kết nối": saves the form, then asks the server to try it.
    Q_INVOKABLE void test();
    // "Đẩy hàng đợi ngay".
    Q_INVOKABLE void processNow();
    // "Gửi lại" on a dead event.
    Q_INVOKABLE void retry(const QString &eventId);

signals:
    void formChanged();
    void enabledChanged();
    void queueChanged();
    void busyChanged();
    void testChanged();

protected:
    QCoro::Task<> load() override;

private:
    QCoro::Task<> doSave(Json edited, Json base);
    QCoro::Task<> doTest(Json edited, Json base);
    QCoro::Task<> doProcessNow();
    QCoro::Task<> doRetry(QString eventId);
    // Lays the person's changes onto the configuration as the server holds it now and sends that;
    // throws what the calls throw. Names the places another person changed too.
    QCoro::Task<QStringList> saveMerged(Json edited, Json base);
    // The form's places in the person's words.
    static QHash<QString, QString> fieldLabels();
    void toast(const QString &text, bool ok);

    ApiService &m_api;
    AppShell &m_shell;
    bool m_hasData = false;
    ErpConfig::Form m_form;
    // The form as the last load (or save) left it: the base of the merge.
    Json m_base;
    QVariantList m_chips;
    QVariantList m_rows;
    bool m_saving = false;
    bool m_testing = false;
    bool m_pushing = false;
    QString m_retryingId;
    bool m_testOk = false;
    QString m_testMessage;
    // Request keys kept while an outcome is unknown: the next press settles it first.
    std::shared_ptr<SettingsDocSave> m_saver;
    std::shared_ptr<RequestKey> m_pushKey = std::make_shared<RequestKey>(QStringLiteral("erppush_"));
    std::shared_ptr<RequestKey> m_retryKey = std::make_shared<RequestKey>(QStringLiteral("erpretry_"));
    RequestSlot m_loadSlot, m_saveSlot, m_testSlot, m_pushSlot, m_retrySlot;
};
