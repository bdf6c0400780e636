#pragma once
// The side sheet that creates or edits a branch: name, code, the structured address, whether the
// branch is open, and its sales modules (the kitchen display only with table service). Ends with true
// once saved; a failure is shown in the sheet, which keeps what was typed.
#include "widgets/customer/address_fields_state.h"
#include "widgets/customer/text_holder.h"
#include "ui/dialog_host.h"
#include "services/save_guard.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class ApiService;

class BranchFormDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(bool isEdit READ isEdit CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString primaryText READ primaryText CONSTANT)
    Q_PROPERTY(TextHolder *name READ name CONSTANT)
    Q_PROPERTY(TextHolder *code READ code CONSTANT)
    Q_PROPERTY(AddressFieldsState *addressFields READ addressFields CONSTANT)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    // The stored state was not one the sheet understands; left alone, a save keeps it.
    Q_PROPERTY(bool activeUnknown READ activeUnknown NOTIFY activeChanged)
    Q_PROPERTY(bool fnb READ fnb NOTIFY modulesChanged)
    Q_PROPERTY(bool retail READ retail NOTIFY modulesChanged)
    Q_PROPERTY(bool kds READ kds NOTIFY modulesChanged)
    // The kitchen display's switch works only with table service on.
    Q_PROPERTY(bool kdsEnabled READ fnb NOTIFY modulesChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // The last refusal or failure, shown at the foot of the sheet; "" for none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
public:
    static constexpr QLatin1String kKey{"settings/branch-form"};

    // `branch`: the branch map to edit; none for a new branch.
    BranchFormDialogState(ApiService &api, std::optional<Json> branch, QObject *parent = nullptr);
    static DialogRequest<bool> request(ApiService &api, std::optional<Json> branch);

    bool isEdit() const { return m_branch.has_value(); }
    QString title() const;
    QString primaryText() const;
    TextHolder *name() const { return m_name; }
    TextHolder *code() const { return m_code; }
    TextHolder *address() const { return m_address; }
    TextHolder *addressDetail() const { return m_addressDetail; }
    TextHolder *addressWard() const { return m_addressWard; }
    TextHolder *addressProvince() const { return m_addressProvince; }
    TextHolder *wardCode() const { return m_wardCode; }
    TextHolder *provinceCode() const { return m_provinceCode; }
    AddressFieldsState *addressFields() const { return m_addressFields; }
    bool active() const { return m_active; }
    bool activeUnknown() const { return !m_activeKnown; }
    bool fnb() const { return m_fnb; }
    bool retail() const { return m_retail; }
    bool kds() const { return m_kds; }
    bool saving() const { return m_saving; }
    QString errorText() const { return m_errorText; }

    Q_INVOKABLE void setActive(bool active);
    // Table service off turns the kitchen display off too; on again leaves it off.
    Q_INVOKABLE void setFnb(bool on);
    Q_INVOKABLE void setRetail(bool on);
    // Nothing while table service is off.
    Q_INVOKABLE void setKds(bool on);
    // The primary button.
    void confirm() override;

    // The body the primary button would send now.
    Json body() const;
    QList<TextHolder *> addressHolders() const;
    void noteAddressOpened();
    QCoro::Task<> save();

signals:
    void activeChanged();
    void modulesChanged();
    void savingChanged();
    void errorTextChanged();

private:
    // After a create whose reply never came: whether the server holds it now.
    QCoro::Task<bool> createdOnServer(Json sent);
    void setSaving(bool saving);
    void setErrorText(const QString &text);

    ApiService &m_api;
    std::optional<Json> m_branch;
    TextHolder *m_name;
    TextHolder *m_code;
    TextHolder *m_address;
    TextHolder *m_addressDetail;
    TextHolder *m_addressWard;
    TextHolder *m_addressProvince;
    TextHolder *m_wardCode;
    TextHolder *m_provinceCode;
    AddressFieldsState *m_addressFields = nullptr;
    bool m_active = true;
    bool m_activeKnown = true;
    bool m_fnb = true;
    bool m_retail = true;
    bool m_kds = true;
    bool m_saving = false;
    QString m_errorText;
    // The address parts as the sheet opened them (after the opening split): an edit sends only the
    // parts the manager changed, so a split that could not read a stored line never overwrites it.
    QStringList m_addressOpened;
    // The rest as the sheet opened it: an edit sends only what the manager changed, so another
    // manager's change of the other fields (a module switch) is not undone.
    Json m_opened;
    RequestSlot m_saveSlot;
    RequestKey m_saveKey{QStringLiteral("rk_branch_")};
};
