#pragma once
// The guest devices section: whether a guest-device PIN is set (never its value: the document every
// client reads may carry it in clear), the warning while it is still the factory default, and the
// change of PIN, which asks for a manager PIN. Saving does not reload: the panel shows what it sent.
#include "screens/settings/settings_panel_state.h"

#include <QtQml/qqmlregistration.h>

class ApiService;
class AppShell;

class DevicesPanelState : public SettingsPanelState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings navigator")
    Q_PROPERTY(bool pinSet READ pinSet NOTIFY pinStateChanged)
    Q_PROPERTY(bool defaultWarning READ defaultWarning NOTIFY pinStateChanged)
    // "••••" when a PIN is set, else "(chưa đặt)" translated.
    Q_PROPERTY(QString currentPinText READ currentPinText NOTIFY pinStateChanged)
    // What the new-PIN field holds; the view shows it masked.
    Q_PROPERTY(QString newPin READ newPin NOTIFY newPinChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
public:
    DevicesPanelState(ApiService &api, AppShell &shell, QObject *parent = nullptr);

    bool pinSet() const { return m_pinSet; }
    bool defaultWarning() const { return m_defaultWarning; }
    QString currentPinText() const;
    QString newPin() const { return m_newPin; }
    bool saving() const { return m_saving; }

    // The field's text (the field takes at most four characters); checked, trimmed, on "Đổi PIN".
    Q_INVOKABLE void editNewPin(const QString &text);
    // "Đổi PIN": checks the typed PIN, asks for a manager PIN and posts both.
    Q_INVOKABLE void changePin();

    QCoro::Task<> save();

signals:
    void pinStateChanged();
    void newPinChanged();
    void savingChanged();

protected:
    QCoro::Task<> load() override;

private:
    void setSaving(bool saving);
    void toast(const QString &text, bool error);

    ApiService &m_api;
    AppShell &m_shell;
    bool m_pinSet = false;
    bool m_defaultWarning = false;
    QString m_newPin; // never logged
    bool m_saving = false;
    // From the press until the request ends: the manager PIN prompt included.
    bool m_saveRunning = false;
    RequestSlot m_loadSlot;
    RequestSlot m_saveSlot;
};
