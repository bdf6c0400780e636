#pragma once
// Branch selection: the session's branches as tiles with the saved one marked; choosing one selects
// and confirms it (the root then shows the staff sign-in). A failed load says why with "Tải lại" and
// "Đổi địa chỉ Server"; the server dialog changes the address and loads again.
#include "branch_list_model.h"
#include "ui/load_status.h"
#include "ui/request_slot.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class AppShell;
class AuthProvider;

class BranchSelectScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    // The failed load's reason; "" when none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // What the body of the page shows.
    Q_PROPERTY(Body body READ body NOTIFY bodyChanged)
    Q_PROPERTY(BranchListModel *branches READ branches CONSTANT)
    // A chosen branch is being selected: the tiles take no taps.
    Q_PROPERTY(bool choosing READ choosing NOTIFY choosingChanged)
public:
    enum Body {
        Skeleton, // loading with no branch known yet
        Error,    // the reason, "Đổi địa chỉ Server" and "Tải lại"
        Tiles,    // the branches (kept while a reload runs)
        Empty,    // "Chưa tải được danh sách cơ sở." and "Đổi địa chỉ Server"
    };
    Q_ENUM(Body)

    // Loads the branches once the session has read its preferences.
    BranchSelectScreenState(AuthProvider &session, AppShell &shell, QObject *parent = nullptr);

    LoadStatus::Value status() const { return m_status; }
    QString errorText() const { return m_errorText; }
    Body body() const;
    BranchListModel *branches() { return &m_branches; }
    bool choosing() const { return m_choosing; }

    // "Tải lại".
    Q_INVOKABLE void reload();
    // A tap on a tile: selects the branch (a failure to load its staff does not stop it) and confirms it.
    // Ignored while an earlier choice runs.
    Q_INVOKABLE void choose(const QString &branchId);
    // The settings button and "Đổi địa chỉ Server": the server dialog; a saved address loads again.
    Q_INVOKABLE void configureServer();

signals:
    void statusChanged();
    void errorTextChanged();
    void bodyChanged();
    void choosingChanged();

private:
    QCoro::Task<> load();
    QCoro::Task<> chooseBranch(QString branchId);
    QCoro::Task<> askServer();
    void followSession();
    void setStatus(LoadStatus::Value status);
    void setErrorText(const QString &text);
    void setChoosing(bool on);

    AuthProvider &m_session;
    AppShell &m_shell;
    BranchListModel m_branches;
    LoadStatus::Value m_status = LoadStatus::Idle;
    QString m_errorText;
    Body m_body = Skeleton;
    bool m_choosing = false;
    RequestSlot m_loadSlot;
    RequestSlot m_chooseSlot;
    RequestSlot m_serverSlot;
};
