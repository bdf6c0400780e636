#pragma once
// Branch selection: the branches of the server as tiles, the session's branch marked; a failed load
// shows its reason and can be repeated. Choosing a branch comes with the sign-in flow.
#include "branch_list_model.h"
#include "ui/load_status.h"
#include "ui/request_slot.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class ApiServiceAuthApi;
class AuthProvider;

class BranchSelectScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen registry")
    Q_PROPERTY(LoadStatus::Value status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(BranchListModel *branches READ branches CONSTANT)
public:
    // Starts loading the branches at once.
    BranchSelectScreenState(ApiServiceAuthApi &api, AuthProvider &session, QObject *parent = nullptr);

    LoadStatus::Value status() const { return m_status; }
    QString errorText() const { return m_errorText; }
    BranchListModel *branches() { return &m_branches; }

    // The user's "reload".
    Q_INVOKABLE void reload();

signals:
    void statusChanged();
    void errorTextChanged();

private:
    QCoro::Task<> load();
    void setStatus(LoadStatus::Value status);
    void setErrorText(const QString &text);

    ApiServiceAuthApi &m_api;
    AuthProvider &m_session;
    BranchListModel m_branches;
    LoadStatus::Value m_status = LoadStatus::Idle;
    QString m_errorText;
    RequestSlot m_loadSlot;
};
