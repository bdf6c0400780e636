#pragma once
// The server address dialog: "Lưu & Kết nối" hands the trimmed address to the session and closes with
// true once it is in use; a blank field does nothing; an address the session refuses keeps the dialog
// open with the reason in a banner.
#include "ui/dialog_host.h"
#include "ui/request_slot.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class AppMessenger;
class AuthProvider;

class ServerConfigDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    // The session is switching to the address.
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // An address of a server on the shop's network, as the field's hint.
    Q_PROPERTY(QString exampleAddress READ exampleAddress CONSTANT)
public:
    static constexpr QLatin1String kKey{"branch-select/server-dialog"};

    // The field starts with the session's address.
    ServerConfigDialogState(AuthProvider &session, AppMessenger &messenger, QObject *parent = nullptr);
    static DialogRequest<bool> request(AuthProvider &session, AppMessenger &messenger);

    QString address() const { return m_address; }
    void setAddress(const QString &address);
    bool saving() const { return m_saving; }
    static QString exampleAddress() { return QStringLiteral("http://192.168.1.10:3000"); }

    // "Lưu & Kết nối".
    void confirm() override;

signals:
    void addressChanged();
    void savingChanged();

private:
    QCoro::Task<> save(QString address);
    void setSaving(bool saving);

    AuthProvider &m_session;
    AppMessenger &m_messenger;
    QString m_address;
    bool m_saving = false;
    RequestSlot m_saveSlot;
};
