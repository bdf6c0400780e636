/*
 * Holds the branch form's fields and turns them into a create or an edit request. The constructor
 * fills the fields and then takes a snapshot of them, and body() compares against that snapshot so
 * that an edit carries only what differs. save() builds the body once, sends it and either
 * finishes the dialog or shows the error and lets the user try again. A create that got no answer
 * is looked up on the server before it is reported as failed.
 */
#include "branch_form_dialog_state.h"

#include "api_client.h"
#include "l10n.h"
#include "screens/settings/staff_rules.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "settings_branches_rules.h"

#include <QPointer>

BranchFormDialogState::BranchFormDialogState(ApiService &api, std::optional<Json> branch, QObject *parent)
    : DialogState(parent), m_api(api), m_branch(std::move(branch))
{
    const Json &b = m_branch ? *m_branch : Json();
    // Each holder is a child of this state, which therefore deletes it. For a new branch the
    // fields are read from a null value.
    auto holder = [this, &b](const char *key) { return new TextHolder(BranchRules::field(b, key), this); };
    m_name = holder("name");
    m_code = holder("code");
    m_address = holder("address");
    m_addressDetail = holder("address_detail");
    m_addressWard = holder("address_ward");
    m_addressProvince = holder("address_province");
    m_wardCode = holder("ward_code");
    m_provinceCode = holder("province_code");
    // A new branch skips this block and keeps the member defaults: open, with all three modules
    // on.
    if (m_branch) {
        const Json active = m_branch->is_object() && m_branch->contains("active") ? m_branch->at("active") : Json();
        const StaffRules::ActiveRead read = StaffRules::readActive(active);
        // An unreadable state gives m_active false together with m_activeKnown false, so the two
        // must be read as a pair.
        m_active = read == StaffRules::ActiveRead::On;
        m_activeKnown = read != StaffRules::ActiveRead::Unknown;
        m_fnb = BranchRules::moduleOn(*m_branch, "fnb");
        m_retail = BranchRules::moduleOn(*m_branch, "retail");
        m_kds = BranchRules::moduleOn(*m_branch, "kds");
    }
    // Made last: a saved address without its parts is split as the sheet opens.
    m_addressFields = new AddressFieldsState(m_address, m_addressDetail, m_addressWard, m_addressProvince,
                                             m_wardCode, m_provinceCode, this);
    m_addressFields->setLabel(t(QStringLiteral("Địa chỉ")));
    // Has to come before the first body() call, which compares the address holders with these
    // texts.
    noteAddressOpened();
    // m_opened is still null during this call, so body() skips its comparison and the snapshot
    // holds the full name, code, state and modules. For an edit the address parts drop out of it,
    // as they are compared through m_addressOpened instead.
    m_opened = body();
    // The queued connection delays the slot until control returns to the event loop, after the
    // slots that bookChanged calls directly. It fires once, so later changes of the book do not
    // move the baseline.
    if (!m_addressFields->bookLoaded()) {
        // The opening split runs right after the book arrives: note the parts once it has.
        connect(m_addressFields, &AddressFieldsState::bookChanged, this, &BranchFormDialogState::noteAddressOpened,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
}

QList<TextHolder *> BranchFormDialogState::addressHolders() const
{
    // The order is a contract: body() pairs these by index with its list of keys, and
    // m_addressOpened is stored in the same order.
    return {m_address, m_addressDetail, m_addressWard, m_addressProvince, m_wardCode, m_provinceCode};
}

void BranchFormDialogState::noteAddressOpened()
{
    m_addressOpened.clear();
    for (TextHolder *holder : addressHolders())
        m_addressOpened << holder->text();
}

DialogRequest<bool> BranchFormDialogState::request(ApiService &api, std::optional<Json> branch)
{
    // The lambda owns the branch and copies it into each state it makes, but holds the api by
    // reference, so the api must outlive the request.
    return {QString(kKey), [&api, branch = std::move(branch)] { return new BranchFormDialogState(api, branch); }};
}

QString BranchFormDialogState::title() const
{
    return isEdit() ? t(QStringLiteral("Sửa chi nhánh")) : t(QStringLiteral("Thêm chi nhánh"));
}

QString BranchFormDialogState::primaryText() const
{
    return isEdit() ? t(QStringLiteral("Lưu")) : t(QStringLiteral("Tạo"));
}

void BranchFormDialogState::setActive(bool active)
{
    // While the state is unknown, even an equal value counts as a choice: setActive(false) then
    // turns unknown into a definite "closed".
    if (m_active == active && m_activeKnown)
        return;
    m_active = active;
    m_activeKnown = true;
    emit activeChanged();
}

void BranchFormDialogState::setFnb(bool on)
{
    if (m_fnb == on)
        return;
    m_fnb = on;
    // Both flags change before the one signal, so no listener sees the kitchen display on without
    // table service.
    if (!on)
        m_kds = false;
    emit modulesChanged();
}

void BranchFormDialogState::setRetail(bool on)
{
    if (m_retail == on)
        return;
    m_retail = on;
    emit modulesChanged();
}

void BranchFormDialogState::setKds(bool on)
{
    if (!m_fnb || m_kds == on)
        return;
    m_kds = on;
    emit modulesChanged();
}

void BranchFormDialogState::confirm()
{
    // save() repeats this test because it is public and can be started without confirm().
    if (!m_saving && !done())
        launch(save());
}

void BranchFormDialogState::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

void BranchFormDialogState::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

Json BranchFormDialogState::body() const
{
    BranchRules::BranchDraft draft;
    draft.name = m_name->text();
    draft.code = m_code->text();
    draft.address = m_address->text();
    draft.addressDetail = m_addressDetail->text();
    draft.addressWard = m_addressWard->text();
    draft.addressProvince = m_addressProvince->text();
    draft.wardCode = m_wardCode->text();
    draft.provinceCode = m_provinceCode->text();
    // An unknown state is left unset in the draft, so the form does not put a guess in its place.
    if (m_activeKnown)
        draft.active = m_active;
    draft.fnb = m_fnb;
    draft.retail = m_retail;
    draft.kds = m_kds;
    Json body = BranchRules::branchBody(draft);
    if (isEdit() && m_opened.is_object()) {
        // A field is dropped only if both bodies hold it with equal values; one that the snapshot
        // lacks is sent.
        for (const char *key : {"name", "code", "active"}) {
            if (body.contains(key) && m_opened.contains(key) && body.at(key) == m_opened.at(key))
                body.erase(key);
        }
        // Only the switches changed here; the server keeps the others.
        Json modules = Json::object();
        // Without stored modules the comparison is against an empty object, so each switch counts
        // as changed.
        const Json &was = m_opened.contains("sales_modules") ? m_opened.at("sales_modules") : Json::object();
        // With {a: true, b: true} at opening and {a: false, b: true} now, only {a: false} is kept.
        for (auto it = body["sales_modules"].begin(); it != body["sales_modules"].end(); ++it) {
            if (!was.contains(it.key()) || was.at(it.key()) != it.value())
                modules[it.key()] = it.value();
        }
        if (modules.empty())
            body.erase("sales_modules");
        else
            body["sales_modules"] = modules;
    }
    if (isEdit()) {
        // Only the address parts the manager changed; the server keeps the others as stored.
        static const char *const keys[] = {"address", "address_detail", "address_ward", "address_province",
                                           "ward_code", "province_code"};
        const QList<TextHolder *> holders = addressHolders();
        for (qsizetype i = 0; i < holders.size(); ++i) {
            // Index 2, for example, is the ward: an unchanged text there removes "address_ward".
            // Creates skip this and send every part that branchBody() produced.
            if (holders[i]->text() == m_addressOpened.value(i))
                body.erase(keys[i]);
        }
    }
    return body;
}

QCoro::Task<> BranchFormDialogState::save()
{
    if (m_saving || done())
        co_return;
    const auto ticket = m_saveSlot.begin(this);
    // Checked before the saving flag is set, so the early return has nothing to undo.
    if (m_name->text().trimmed().isEmpty()) {
        setErrorText(t(QStringLiteral("Cần nhập tên chi nhánh")));
        co_return;
    }
    setErrorText(QString());
    // Built once before any wait: the request, its key and the read-back use the same content even
    // if the fields change meanwhile.
    const Json sent = body();
    const QString id = isEdit() ? BranchRules::field(*m_branch, "id") : QString();
    // A create keeps its key for every retry while its outcome is unknown: a reply that comes after
    // the time-out never leaves a second branch behind the next press.
    const QString requestKey = isEdit() ? QString() : m_saveKey.forSend(sent);
    setSaving(true);
    QString failure;
    bool unknown = false;
    try {
        if (isEdit()) {
            auto update = m_api.settings().updateBranch(id, sent);
            co_await update;
        } else {
            auto create = m_api.settings().createBranch(sent, requestKey);
            co_await create;
            if (ticket)
                m_saveKey.answered();
        }
    } catch (const ApiException &e) {
        if (ticket)
            m_saveKey.settle(e);
        failure = e.message;
        unknown = outcomeUnknown(e);
    }
    if (!ticket)
        co_return;
    // Only a create is read back. An edit without an answer keeps its failure text, and the sheet
    // stays open for another try.
    if (unknown && !isEdit()) {
        // No answer: the branch may have been made. Read back before another press makes a second.
        auto checked = createdOnServer(sent);
        const bool created = co_await checked;
        if (!ticket)
            co_return;
        if (created) {
            failure.clear();
            m_saveKey.answered();
        }
    }
    if (!failure.isEmpty()) {
        setSaving(false);
        setErrorText(StaffRules::failureText(failure));
        co_return;
    }
    // m_saving is left on here; the failure path above is the one that turns it off for a retry.
    finish(true);
}

QCoro::Task<bool> BranchFormDialogState::createdOnServer(Json sent)
{
    // Only locals after the wait: the sheet may be gone by then.
    ApiServiceSettingsApi &settings = m_api.settings();
    // A failed read answers false, the same as not found, so the caller keeps showing the first
    // failure.
    try {
        auto read = settings.getSettingsBranches();
        const Json list = co_await read;
        for (const Json &branch : BranchRules::branchEntries(list)) {
            // Name and code must both match what was sent; a branch that shares just one of them
            // is not taken for the new one.
            if (sstr(BranchRules::field(branch, "name")) == sent.value("name", std::string())
                && sstr(BranchRules::field(branch, "code")) == sent.value("code", std::string()))
                co_return true;
        }
        co_return false;
    } catch (const ApiException &) {
        co_return false;
    }
}
