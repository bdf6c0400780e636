#pragma once
// The customer display section: whether this workstation shows the customer display (a local
// preference), the seconds per advertisement image and the images themselves (at most 12, uploaded at
// once, kept in the settings only on "Lưu"). Saving writes the preference, then the app settings, then
// refreshes the shared display controller, then opens or closes the second window; a failure stops the
// sequence and what was done stays done.
#include "screens/settings/settings_panel_state.h"

#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class ApiService;
class AppShell;
class CustomerDisplayController;
class LocalStore;
class SecondScreen;

class CustomerDisplaySettingsPanelState : public SettingsPanelState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings navigator")
    Q_PROPERTY(bool displayEnabled READ displayEnabled NOTIFY displayEnabledChanged)
    // The held seconds, unclamped (saved back as they are).
    Q_PROPERTY(int secondsPerImage READ secondsPerImage NOTIFY secondsChanged)
    // The drop-down's rows [{key: "0", label: "15 giây"}, ...] translated; the index the held seconds
    // show (-1: none of them).
    Q_PROPERTY(QVariantList secondsChoices READ secondsChoices CONSTANT)
    Q_PROPERTY(int secondsIndex READ secondsIndex NOTIFY secondsChanged)
    // [{address, video, source}] in display order; `source` is "" for a video.
    Q_PROPERTY(QVariantList images READ images NOTIFY imagesChanged)
    Q_PROPERTY(QString imageCountText READ imageCountText NOTIFY imagesChanged)
    // An image is being picked or uploaded: "Thêm ảnh" waits for it.
    Q_PROPERTY(bool uploading READ uploading NOTIFY uploadingChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // "Lưu" only after a successful load: saving defaults over a document never read would wipe it.
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)
public:
    using Clock = std::function<qint64()>;

    // `display` may be null (nothing to refresh); `store` null: the process-wide preferences;
    // `screen` null: the application's second window. `clock`: ms since the epoch for upload names.
    CustomerDisplaySettingsPanelState(ApiService &api, AppShell &shell, CustomerDisplayController *display,
                              LocalStore *store, SecondScreen *screen, QObject *parent = nullptr,
                              Clock clock = {});

    bool displayEnabled() const { return m_displayEnabled; }
    int secondsPerImage() const { return int(m_seconds); }
    QVariantList secondsChoices() const;
    int secondsIndex() const;
    QVariantList images() const;
    QStringList imageAddresses() const { return m_images; }
    QString imageCountText() const;
    bool uploading() const { return m_uploading; }
    bool saving() const { return m_saving; }
    bool canSave() const { return m_loaded && !m_saving; }

    Q_INVOKABLE void setDisplayEnabled(bool on);
    // A drop-down choice by index; -1 (no choice) stores 20.
    Q_INVOKABLE void chooseSeconds(int index);
    // "Thêm ảnh": nothing while an image is on its way.
    Q_INVOKABLE void addImage();
    Q_INVOKABLE void removeImage(int index);
    // "Lưu": nothing while a save runs.
    Q_INVOKABLE void save();
    bool hasUnsavedWork() const override;

    QCoro::Task<> upload();
    QCoro::Task<> saveAll();

signals:
    void displayEnabledChanged();
    void secondsChanged();
    void imagesChanged();
    void uploadingChanged();
    void savingChanged();
    void canSaveChanged();

protected:
    QCoro::Task<> load() override;

private:
    // Shows the slideshow a settings document holds; false when it holds none.
    bool showSlideShow(const Json &settings);
    void setUploading(bool uploading);
    void setSaving(bool saving);
    void toast(const QString &text, bool error);

    ApiService &m_api;
    AppShell &m_shell;
    QPointer<CustomerDisplayController> m_display;
    LocalStore *m_store;
    SecondScreen *m_screen;
    Clock m_clock;
    bool m_displayEnabled = false;
    qint64 m_seconds;
    QStringList m_images;
    bool m_uploading = false;
    bool m_saving = false;
    bool m_loaded = false;
    bool m_enabledRead = false; // the switch as last read or saved
    // The slideshow as it was read: a save sends only what the manager changed since, laid onto a
    // fresh read, so another person's pictures or seconds survive it.
    Json m_read;
    RequestSlot m_loadSlot;
    RequestSlot m_uploadSlot;
    RequestSlot m_saveSlot;
};
