#pragma once
// The side sheet that creates or edits a table: its zone (by name), its code and its seats, with a
// preview of the table as the selling floor shows a free one. Saving asks for a manager PIN and ends
// the sheet with true once the server took it; a refusal stays in the sheet as a red line.
#include "services/save_guard.h"
#include "ui/dialog_host.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class ApiService;
class AppShell;

class TableFormDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(bool isEdit READ isEdit CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString primaryText READ primaryText NOTIFY textsChanged)
    Q_PROPERTY(QString zone READ zone NOTIFY fieldsChanged)
    Q_PROPERTY(QString code READ code NOTIFY fieldsChanged)
    Q_PROPERTY(QString seats READ seats NOTIFY fieldsChanged)
    // The preview: "Bàn <code>" ("Bàn —" without one), "<seats> chỗ" ("0 chỗ" without), the zone.
    Q_PROPERTY(QString previewCode READ previewCode NOTIFY fieldsChanged)
    Q_PROPERTY(QString previewSeats READ previewSeats NOTIFY fieldsChanged)
    Q_PROPERTY(QString previewZone READ previewZone NOTIFY fieldsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // The red line at the bottom of the sheet; "" for none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
public:
    static constexpr QLatin1String kKey{"settings/table-form"};

    // `table`: the table map to edit; none for a new table.
    TableFormDialogState(ApiService &api, AppShell &shell, std::optional<Json> table, QObject *parent = nullptr);
    static DialogRequest<bool> request(ApiService &api, AppShell &shell, std::optional<Json> table);

    bool isEdit() const { return m_table.has_value(); }
    QString title() const;
    QString primaryText() const;
    QString zone() const { return m_zone; }
    QString code() const { return m_code; }
    QString seats() const { return m_seats; }
    QString previewCode() const;
    QString previewSeats() const;
    QString previewZone() const { return m_zone.trimmed(); }
    bool saving() const { return m_saving; }
    QString errorText() const { return m_errorText; }

    Q_INVOKABLE void setZone(const QString &zone);
    Q_INVOKABLE void setCode(const QString &code);
    Q_INVOKABLE void setSeats(const QString &seats);
    // The primary button: checks the fields, asks for the PIN and saves.
    void confirm() override;

signals:
    void textsChanged();
    void fieldsChanged();
    void savingChanged();
    void errorTextChanged();

private:
    QCoro::Task<> save();
    // After a save whose reply never came: whether the server now holds the table as sent.
    QCoro::Task<bool> savedOnServer(Json body);
    void setSaving(bool saving);
    void setErrorText(const QString &text);

    ApiService &m_api;
    AppShell &m_shell;
    std::optional<Json> m_table;
    QString m_zone;
    QString m_code;
    QString m_seats;
    bool m_saving = false;
    // From the press until the save ends, the PIN prompt included: a second press does nothing.
    bool m_busy = false;
    QString m_errorText;
    RequestSlot m_saveSlot;
    RequestKey m_createKey{QStringLiteral("rk_table_")};
};
