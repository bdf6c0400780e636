#pragma once
// The home screen of a signed-in session: the modules of the server's catalogue that this branch and
// build offer, as tiles in groups (the role orders them, it never removes one); the branch with the
// sign-out; and the update banner, checked at start and again whenever the update context changes.
// A tile opens its module's screen on top; a module without a screen of its own opens a placeholder
// that names it.
#include "launcher_group_list_model.h"
#include "services/update_offer.h"
#include "ui/load_status.h"
#include "ui/request_slot.h"

#include <QObject>
#include <QSet>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class ApiService;
class AppNotifier;
class AppShell;
class AppUpdater;
class AuthProvider;

class LauncherScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    // A catalogue has been loaded (kept when a later load fails).
    Q_PROPERTY(bool hasCatalogue READ hasCatalogue NOTIFY hasCatalogueChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(LauncherGroupListModel *groups READ groups CONSTANT)
    // The selected branch's name, its id when the name is empty.
    Q_PROPERTY(QString branchName READ branchName NOTIFY branchNameChanged)
    Q_PROPERTY(bool signingOut READ signingOut NOTIFY signingOutChanged)
    Q_PROPERTY(UpdateOffer *update READ update CONSTANT)
public:
    static constexpr QLatin1String kPlaceholderKey{"module-placeholder"};

    // Starts the catalogue load and the update check.
    LauncherScreenState(ApiService &api, AuthProvider &session, AppUpdater &updater, AppNotifier &notifier,
                        AppShell &shell, QObject *parent = nullptr);
    ~LauncherScreenState() override;

    LoadStatus::Value status() const { return m_status; }
    bool hasCatalogue() const { return m_catalog.has_value(); }
    QString errorText() const { return m_errorText; }
    LauncherGroupListModel *groups() { return &m_groups; }
    QString branchName() const;
    bool signingOut() const { return m_signingOut; }
    UpdateOffer *update() { return &m_update; }

    // "Tải lại".
    Q_INVOKABLE void reload();
    // A tile: opens the module's screen (nothing for a module that is not active).
    Q_INVOKABLE void openModule(const QString &key);
    // "Đăng xuất": ends the session without keeping the branch.
    Q_INVOKABLE void signOut();

signals:
    void statusChanged();
    void hasCatalogueChanged();
    void errorTextChanged();
    void branchNameChanged();
    void signingOutChanged();

private:
    QCoro::Task<> load();
    QCoro::Task<> runSignOut();
    void rebuild();
    void setStatus(LoadStatus::Value status);
    void setErrorText(const QString &text);
    void watchSelfOrderPage(const QString &screenKey);
    void endSelfOrderPage();

    ApiService &m_api;
    AuthProvider &m_session;
    AppNotifier &m_notifier;
    AppShell &m_shell;
    UpdateOffer m_update;
    LauncherGroupListModel m_groups;
    std::optional<ModuleCatalog> m_catalog;
    LoadStatus::Value m_status = LoadStatus::Idle;
    QString m_errorText;
    bool m_signingOut = false;
    RequestSlot m_loadSlot;
    QSet<QString> m_modulesSeen;
    RequestSlot m_signOutSlot;
    QMetaObject::Connection m_selfOrderWatch;
    bool m_selfOrderOpen = false;
};
