#pragma once
// The retail catalogue's settings: a tab with the picture-book editor of the catalogue books, and a
// tab with the greeting of the catalogue kiosk's customer screen and the catalogue devices, each of
// which can be given a name that the till shows for the carts that come from it.
#include "book_menu_panel_state.h"
#include "screens/settings/settings_panel_state.h"

#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ApiService;
class AppShell;

class CataloguePanelState : public SettingsPanelState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the menu panel")
    // 0: "Quyển catalogue", 1: "Màn khách & thiết bị". Every load starts on the first.
    Q_PROPERTY(int currentTab READ currentTab NOTIFY currentTabChanged)
    // The catalogue books' editor while the first tab is shown; a new one each time it is shown.
    Q_PROPERTY(BookMenuPanelState *bookPanel READ bookPanel NOTIFY bookPanelChanged)
    // The greeting as loaded; the field's edits are handed back with editGreeting.
    Q_PROPERTY(QString greeting READ greeting NOTIFY greetingLoaded)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // [{deviceId, name}] in the server's order (both texts, "" when absent).
    Q_PROPERTY(QVariantList devices READ devices NOTIFY devicesChanged)
    // "Thiết bị catalogue (N)", translated as a whole.
    Q_PROPERTY(QString devicesTitle READ devicesTitle NOTIFY devicesChanged)
public:
    CataloguePanelState(ApiService &api, AppShell &shell, QObject *parent = nullptr);
    ~CataloguePanelState() override;

    int currentTab() const { return m_tab; }
    BookMenuPanelState *bookPanel() const { return m_bookPanel; }
    QString greeting() const { return m_greeting; }
    bool saving() const { return m_saving; }
    QVariantList devices() const;
    QString devicesTitle() const;

    Q_INVOKABLE void selectTab(int index);
    Q_INVOKABLE void editGreeting(const QString &text);
    // "Lưu cấu hình": {"welcomeText": the greeting trimmed}.
    Q_INVOKABLE void saveGreeting();
    // "Đổi tên" of a device row.
    Q_INVOKABLE void renameDevice(const QString &deviceId);

signals:
    void currentTabChanged();
    void bookPanelChanged();
    void greetingLoaded();
    void savingChanged();
    void devicesChanged();

protected:
    QCoro::Task<> load() override;
    void closed() override;

private:
    QCoro::Task<> runSave(QString greeting);
    QCoro::Task<> runRename(QString deviceId, QString name);
    // Leaving the catalogue books' tab with edits not saved asks first.
    QCoro::Task<> askLeaveBooks(int index);
    void setTab(int index);
    void setSaving(bool saving);
    void dropBookPanel();
    void toast(const QString &text, bool error = false);

    ApiService &m_api;
    AppShell &m_shell;
    RequestSlot m_loadSlot;
    RequestSlot m_saveSlot;
    RequestSlot m_renameSlot;
    RequestSlot m_leaveSlot;
    int m_tab = 0;
    QPointer<BookMenuPanelState> m_bookPanel;
    QString m_greeting;
    bool m_saving = false;
    QList<Json> m_devices;
};
