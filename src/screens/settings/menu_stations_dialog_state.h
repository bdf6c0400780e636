#pragma once
// The production stations dialog of the menu panel: lists the stations, adds one by name, renames
// one and switches it on or off. No PIN. "Đóng" ends it with whether anything changed on the server
// (the panel reloads only then); a click beside it ends it with nothing.
#include "services/save_guard.h"
#include "ui/dialog_host.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class AppShell;
class ApiServiceManagementApi;

class MenuStationsDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    // [{id, code, name, active}] in the server's order.
    Q_PROPERTY(QVariantList stations READ stations NOTIFY stationsChanged)
    Q_PROPERTY(QString newName READ newName NOTIFY newNameChanged)
    // A station is being created: "Thêm" is off and Enter does nothing.
    Q_PROPERTY(bool adding READ adding NOTIFY addingChanged)
    Q_PROPERTY(bool changed READ changed NOTIFY changedChanged)
public:
    static constexpr QLatin1String kKey{"settings/menu-stations"};

    MenuStationsDialogState(ApiServiceManagementApi &api, AppShell &shell, QList<Json> stations,
                            QObject *parent = nullptr);
    static DialogRequest<bool> request(ApiServiceManagementApi &api, AppShell &shell, QList<Json> stations);

    QVariantList stations() const;
    const QList<Json> &stationList() const { return m_stations; }
    QString newName() const { return m_newName; }
    bool adding() const { return m_adding; }
    bool changed() const { return m_changed; }

    Q_INVOKABLE void editNewName(const QString &name);
    // The button or Enter: creates a station with the trimmed name; nothing for a blank name or while
    // one is being created.
    Q_INVOKABLE void add();
    // Switches the station with this id to the opposite of what it shows.
    Q_INVOKABLE void toggle(const QString &stationId);
    // Asks for a new name, then saves it; nothing for a blank name or a cancelled prompt.
    Q_INVOKABLE void rename(const QString &stationId);
    // "Đóng": ends with the changed flag.
    Q_INVOKABLE void close();

signals:
    void stationsChanged();
    void newNameChanged();
    void addingChanged();
    void changedChanged();

private:
    QCoro::Task<> doAdd(QString name);
    QCoro::Task<> doUpdate(QString stationId, Json fields);
    QCoro::Task<> doRename(QString stationId, QString current);
    const Json *find(const QString &stationId) const;
    // The entry with this id becomes the server's reply.
    void replace(const QString &id, const Json &station);
    void setAdding(bool adding);
    void markChanged();
    bool isOpen() const { return !done(); }

    ApiServiceManagementApi &m_api;
    AppShell &m_shell;
    QList<Json> m_stations;
    QString m_newName;
    bool m_adding = false;
    bool m_changed = false;
    RequestKey m_addKey{QStringLiteral("st_")};
};
