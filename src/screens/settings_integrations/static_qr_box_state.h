#pragma once
// The static QR channel's box: the store's fixed transfer QR picture, the note under it on the
// customer screen and the bank (VietQR) switch, all kept in the payment settings of the app settings
// document rather than in the integrations. Uploads and saves reach the server at once, without a
// PIN; a save reads the settings again and changes only its own payment keys, so what another panel
// saved meanwhile stays. Part of the integrations panel: it closes with it.
#include "screens/settings/settings_panel_state.h"
#include "services/save_guard.h"

class ApiService;
class AppShell;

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
    // Read, patch the payment keys, write the whole operations_config back; throws what the calls throw.
    QCoro::Task<> savePayment(Json patch);
    void setBusy(bool on);
    void showFailure(const QString &message);

    ApiService &m_api;
    AppShell &m_shell;
    Json m_payment = Json::object();
    QString m_note;
    bool m_busy = false;
    // The switch's saves run one at a time; a value switched meanwhile is saved after.
    bool m_switchSaving = false;
    std::optional<bool> m_switchWanted;
    // The upload of one picture: a press whose answer was lost sends it again under the same key.
    RequestKey m_uploadKey{QStringLiteral("qrup_")};
    RequestSlot m_loadSlot, m_busySlot, m_switchSlot;
};
