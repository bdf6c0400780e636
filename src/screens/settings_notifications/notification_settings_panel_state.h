#pragma once
// The "notifications" section of the settings ("Cấu hình thông báo"): the sounds (master switch,
// volume, a sound and a switch per event, played to try them) and the routing of notices (roles by
// category, per-staff overrides). It edits a working copy; "Lưu thay đổi" posts both app settings
// keys whole and then makes this workstation's real-time connection read them again, so the new
// sounds ring at once. A reload replaces the working copy from the server.
#include "notification_rows_model.h"
#include "notification_settings_rules.h"
#include "screens/settings/settings_panel_state.h"

#include <QPointer>
#include <QSet>
#include <QVariantList>

class ApiService;
class AppShell;
class SocketService;

class NotificationSettingsPanelState : public SettingsPanelState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings navigator")
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool masterEnabled READ masterEnabled NOTIFY soundsChanged)
    Q_PROPERTY(double volume READ volume NOTIFY soundsChanged)
    Q_PROPERTY(QString volumeText READ volumeText NOTIFY soundsChanged) // "80%"
    // eventKey, label, soundLine ("Âm: Doorbell"), sound, soundIndex (-1: none), switchedOn, active
    // (switch and master on), canTest.
    Q_PROPERTY(NotificationRowsModel *events READ events CONSTANT)
    // [{key, label}] of the catalogue, for the sound drop-downs.
    Q_PROPERTY(QVariantList soundChoices READ soundChoices NOTIFY soundChoicesChanged)
    // [{key, label}] of the matrix columns: the usual roles, then every other role the branch's staff
    // or the stored routing has (an administrator, waiters, the store's own roles).
    Q_PROPERTY(QVariantList roleColumns READ roleColumns NOTIFY roleColumnsChanged)
    // categoryKey, label, ticks (one flag per column).
    Q_PROPERTY(NotificationRowsModel *matrix READ matrix CONSTANT)
    // The staff passing the search: userKey, displayName, initial, subtitle, hasOverrides, expanded,
    // rows ([{category, label, receives, state}]).
    Q_PROPERTY(NotificationRowsModel *staff READ staff CONSTANT)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString overrideCountText READ overrideCountText NOTIFY routingChanged)
    // [{key, label}]: "inherit", "on", "off".
    Q_PROPERTY(QVariantList overrideChoices READ overrideChoices CONSTANT)
public:
    // `socket` may be null (nothing to reload after saving); `cataloguePath` is read off the UI thread.
    NotificationSettingsPanelState(ApiService &api, AppShell &shell, SocketService *socket,
                                   QString cataloguePath = NotificationRules::kCataloguePath,
                                   QObject *parent = nullptr);

    bool saving() const { return m_saving; }
    bool masterEnabled() const { return m_sounds.enabled; }
    double volume() const { return m_sounds.volume; }
    QString volumeText() const;
    NotificationRowsModel *events() const { return m_events; }
    QVariantList soundChoices() const;
    QVariantList roleColumns() const;
    NotificationRowsModel *matrix() const { return m_matrix; }
    NotificationRowsModel *staff() const { return m_staff; }
    QString searchText() const { return m_search; }
    QString overrideCountText() const;
    QVariantList overrideChoices() const;

    const NotificationRules::SoundConfig &sounds() const { return m_sounds; }
    const NotificationRules::Routing &routing() const { return m_routing; }
    const QList<NotificationRules::CatalogueSound> &catalogue() const { return m_catalogue; }
    // What "Lưu thay đổi" would post now.
    Json saveBody() const;

    Q_INVOKABLE void setMasterEnabled(bool on);
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void setEventEnabled(const QString &eventKey, bool on);
    // Stores the sound and plays it at the current volume.
    Q_INVOKABLE void chooseSound(const QString &eventKey, const QString &sound);
    // "Nghe thử": plays the event's sound, whatever the switches say.
    Q_INVOKABLE void playTest(const QString &eventKey);
    Q_INVOKABLE void toggleRole(const QString &category, const QString &role, bool on);
    Q_INVOKABLE void setOverride(const QString &userKey, const QString &category, const QString &state);
    Q_INVOKABLE void setSearchText(const QString &text);
    Q_INVOKABLE void toggleExpanded(const QString &userKey);
    // "Lưu thay đổi"; a press while a save runs does nothing.
    Q_INVOKABLE void save();
    bool hasUnsavedWork() const override;

signals:
    void savingChanged();
    void soundsChanged();
    void soundChoicesChanged();
    void routingChanged();
    void searchTextChanged();
    // After a save and the reload of the real-time configuration.
    void saved();
    void roleColumnsChanged();

protected:
    QCoro::Task<> load() override;

private:
    QCoro::Task<> doSave(Json body, Json base);
    void applyDocument(const Json &document);
    void play(const QString &sound);
    void refreshEvents();
    void refreshRouting();
    void setSaving(bool on);

    ApiService &m_api;
    AppShell &m_shell;
    QPointer<SocketService> m_socket;
    QString m_cataloguePath;
    NotificationRules::SoundConfig m_sounds;
    NotificationRules::Routing m_routing;
    QList<NotificationRules::CatalogueSound> m_catalogue;
    QList<NotificationRules::StaffMember> m_users;
    QSet<QString> m_expanded;
    QString m_search;
    bool m_saving = false;
    bool m_loaded = false; // a load has completed
    // Both keys as the last load or save left them: a save sends only the manager's changes since,
    // laid onto a fresh read, so another manager's changes survive it.
    Json m_read;
    QStringList m_roleKeys;
    NotificationRowsModel *m_events;
    NotificationRowsModel *m_matrix;
    NotificationRowsModel *m_staff;
    RequestSlot m_loadSlot;
    RequestSlot m_saveSlot;
};
