#pragma once
// The session: server, branch, sign-in and language. Built once by the root with the shared service;
// the root routes between the entry screens by its state.
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class ApiService;
class LocalStore;

class AuthProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the root")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString branchId READ branchId NOTIFY changed)
    Q_PROPERTY(bool hasToken READ hasToken NOTIFY changed)
    Q_PROPERTY(QVariantMap user READ user NOTIFY changed)
    Q_PROPERTY(bool keepBranch READ keepBranch NOTIFY changed)
    Q_PROPERTY(bool mustChangePin READ mustChangePin NOTIFY changed)
    Q_PROPERTY(QString language READ language NOTIFY changed)
public:
    // Starts loading the preferences at once; `store` null is the process-wide store.
    explicit AuthProvider(ApiService *api, LocalStore *store = nullptr, QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    QString branchId() const { return m_branchId; }
    std::optional<QString> token() const { return m_token; }
    bool hasToken() const { return m_token.has_value(); }
    QVariantMap user() const { return m_user; }
    bool hasUser() const { return !m_user.isEmpty(); }
    bool keepBranch() const { return m_keepBranch; }
    bool mustChangePin() const { return m_mustChangePin; }
    QString language() const { return m_language; }

    // Completes when the start-up load of the preferences has ended (also when it failed).
    QCoro::Task<> loaded();

    // Session changes made by sign-in, branch choice and sign-out; also used by tests.
    void _setLoading(bool loading);
    void _setBranch(QString branchId, bool keepBranch);
    void _setSession(std::optional<QString> token, QVariantMap user, bool mustChangePin);

signals:
    void changed();
    void loadFinished();

private:
    QCoro::Task<> loadPreferences();

    QPointer<ApiService> m_api;
    LocalStore *m_store;
    bool m_loading = true;
    QString m_branchId = QStringLiteral("sala");
    std::optional<QString> m_token;
    QVariantMap m_user;
    bool m_keepBranch = false;
    bool m_mustChangePin = false;
    QString m_language = QStringLiteral("vi");
};
