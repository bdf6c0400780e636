#pragma once
// What the obligation and rule dialogs share: a record's fields, "Hủy" and "Lưu". Ends with true once
// saved; "Hủy" ends it with nothing, also while a save runs (the save still reaches the server).
// Saves go as cash_flow_saves.h says: under the press's key, an earlier press whose reply was lost
// settled first, so a lost reply pressed again (corrected or not) leaves one record holding the
// correction. An edit carries the version it was read at: after another person's save the dialog
// takes in what they changed where this person changed nothing, keeps what this person typed and
// names what both changed.
#include "cash_flow_saves.h"
#include "services/save_guard.h"
#include "ui/dialog_host.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QHash>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <string>

class ApiServiceMoneyApi;
class AppShell;

class CashRecordDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
public:
    // The kind of record: the endpoint that saves it, its request keys' prefix, and what the server's
    // answer holds it under.
    struct Kind {
        QCoro::Task<Json> (ApiServiceMoneyApi::*save)(Json body, QString requestKey);
        QString keyPrefix;
        std::string replyKey;
    };

    virtual QString title() const = 0;
    bool saving() const { return m_saving; }
    // The save body, keys in the server's order; none when the input is refused.
    std::optional<Json> body() const;
    // The record being edited, with the version the next save carries (none for a new one).
    const std::optional<Json> &record() const { return m_record; }
    // "Lưu".
    Q_INVOKABLE void confirm() override;

signals:
    void savingChanged();

protected:
    // The person's words for one kind of record (translated).
    struct Words {
        QString unknown;                // a save's outcome is not known
        QString changed;                // another person saved it since it was read
        QString missing;                // the input is refused
        QHash<QString, QString> labels; // the fields, for what both people changed
    };

    // `pending`: the tab's saves not settled yet (none: the dialog keeps its own).
    CashRecordDialogState(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> record,
                          std::shared_ptr<CashFlowSaves::PendingSaves> pending, Kind kind, QObject *parent);
    // The request that makes a `Dialog` on `record`, for the dialog host.
    template <class Dialog>
    static DialogRequest<bool> requestOf(ApiServiceMoneyApi &api, AppShell &shell, std::optional<Json> record,
                                         std::shared_ptr<CashFlowSaves::PendingSaves> pending)
    {
        DialogRequest<bool> out;
        out.key = Dialog::kKey;
        ApiServiceMoneyApi *apiRef = &api;
        AppShell *shellRef = &shell;
        out.makeState = [apiRef, shellRef, record = std::move(record), pending = std::move(pending)]() -> DialogState * {
            return new Dialog(*apiRef, *shellRef, record, pending);
        };
        return out;
    }
    // Fills the fields from the record, or from a save of it whose reply was lost (then the next press
    // repeats that request first). Called at the end of the kind's constructor, once its fields exist.
    void load();

    // The fields from a record as read.
    virtual void fill(const Json &record) = 0;
    // The fields as typed, and setting them all (with their change signals).
    virtual Json form() const = 0;
    virtual void setForm(const Json &form) = 0;
    // The fields to save, cleaned; none when the input is refused.
    virtual std::optional<Json> fields() const = 0;
    virtual Words words() const = 0;

private:
    QCoro::Task<> save(Json fields);
    void takeCurrent(const Json &current);

    ApiServiceMoneyApi &m_api;
    AppShell &m_shell;
    Kind m_kind;
    std::optional<Json> m_record;
    Json m_base; // the fields as read, to tell this person's edits from another's
    RequestSlot m_saveSlot;
    std::shared_ptr<CashFlowSaves::PendingSaves> m_pending;
    QString m_slot;
    std::shared_ptr<RequestKey> m_key;
    bool m_saving = false;
};
