#pragma once
// The static QR channel's box: the store's fixed transfer QR picture, the note under it on the
// customer screen and the bank (VietQR) switch, all kept in the payment settings of the app settings
// document rather than in the integrations. The picture and the switch decide where customers'
// transfers go, so each asks a manager's PIN first; the note needs none. Uploads and saves reach the
// server one at a time (the box waits while one runs), each under its request key; a save reads the
// settings again and changes only what the person changed, so what another panel saved meanwhile
// stays. Part of the integrations panel: it closes with it.
#include "screens/settings/settings_panel_state.h"
#include "services/save_guard.h"

#include <memory>

class ApiService;
class AppShell;
class SettingsDocSave;

class StaticQrBoxState : public SettingsPanelState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the integrations panel")
    // Where the picture loads from; "" with no picture.
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY paymentChanged)
    Q_PROPERTY(QString uploadLabel READ uploadLabel NOTIFY paymentChanged)
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)
    Q_PROPERTY(bool bankQrEnabled READ bankQrEnabled NOTIFY paymentChanged)
    // An upload or a note save runs: the upload button, the switch and "Lưu" wait.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    StaticQrBoxState(ApiService &api, AppShell &shell, QObject *parent = nullptr);

    QString imageUrl() const;
    QString uploadLabel() const;
    QString note() const { return m_note; }
    bool bankQrEnabled() const;
    bool busy() const { return m_busy; }
    // The payment settings as last read (the switch's new value laid on at once).
    const Json &payment() const { return m_payment; }

    Q_INVOKABLE void setNote(const QString &text);
    // "Tải ảnh QR lên" / "Đổi ảnh QR": picks a picture and uploads it.
    Q_INVOKABLE void upload();
    Q_INVOKABLE void saveNote();
    Q_INVOKABLE void setBankQrEnabled(bool on);

signals:
    void paymentChanged();
    void noteChanged();
    void busyChanged();

protected:
    // Reads the payment settings; a failure keeps what was there.
    QCoro::Task<> load() override;

private:
    QCoro::Task<> doUpload();
    QCoro::Task<> doSaveNote(QString note);
    QCoro::Task<> doSwitch(bool on);
    // The note and the switch as a save measures them ({staticQrNote, bankQrEnabled}).
    static Json keysOf(const Json &payment);
    static Json paymentOf(const Json &settings);
    // Read, merge, write: the keys this press changed since the last read, onto the payment settings as
    // the server holds them now, the rest of operations_config as just read. Throws what the calls throw.
    QCoro::Task<> savePayment(Json edited, QString pin = {});
    void setBusy(bool on);
    void showFailure(const QString &message);

    ApiService &m_api;
    AppShell &m_shell;
    Json m_payment = Json::object();
    // The note and the switch as last read or saved: what a save's changes are measured from.
    Json m_read = keysOf(Json::object());
    QString m_note;
    bool m_busy = false;
    // The note's and the switch's saves share one request key: a save whose reply was lost is settled by
    // the next one before it sends anything.
    std::shared_ptr<SettingsDocSave> m_saver;
    // The upload of one picture: a press whose answer was lost sends it again under the same key.
    std::shared_ptr<RequestKey> m_uploadKey = std::make_shared<RequestKey>(QStringLiteral("qrup_"));
    RequestSlot m_loadSlot, m_busySlot;
};
