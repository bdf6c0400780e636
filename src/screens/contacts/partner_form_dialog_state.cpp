/*
 * Holds the state behind a partner form: text holders and flags filled from a JSON record, turned
 * back into JSON by body(), and sent through keyed create, update and delete calls. The text of
 * the form is compared with m_base, the body taken at the last fill, to find unsaved edits and to
 * merge them onto a newer copy. Saving, deleting and uploading run as coroutines that check the
 * form is still there and still open after they wait. One busy flag per action blocks a save while
 * another action runs.
 */
#include "partner_form_dialog_state.h"

#include "api_client.h"
#include "contacts_rules.h"
#include "l10n.h"
#include "platform/file_actions.h"
#include "services/api/contacts_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "services/save_guard.h"
#include "ui/app_shell.h"
#include "utils/image_file_check.h"
#include "utils/json_read.h"
#include "utils/settings_value_utils.h"
#include "widgets/confirm_dialog_state.h"
#include "widgets/customer/address_fields_state.h"
#include "widgets/customer/tax_lookup_controller.h"
#include "widgets/customer/text_holder.h"

#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QRegularExpression>
#include <qcoro/qcorofuture.h>

#include <cmath>
#include <tuple>

namespace {

// 20 * 1024 * 1024 is 20,971,520 bytes. The size check uses >, so a file of exactly that many
// bytes is still accepted.
constexpr qint64 kPartnerAvatarMaxBytes = 20LL * 1024 * 1024;

// Counts up for as long as the process runs: the first form gets 1, the next 2. No two forms share
// a number, which rebased() needs to tell its own form's writes from those of an earlier form that
// used the same PartnerWrites.
qint64 nextPartnerFormSerial()
{
    static qint64 serial = 0;
    return ++serial;
}

// A save's body as a place to diff: without the id and version that only say where it goes.
Json partnerFields(Json body)
{
    // Works on its own copy, so the caller's body keeps its id and version. Anything that is not
    // an object is handed back unchanged.
    if (body.is_object()) {
        body.erase("id");
        body.erase("version");
    }
    return body;
}

} // namespace

// Members are built in the order the class declares them. The text holders must stay declared
// before the tax lookup and the address fields, because both receive those pointers while they are
// being built. Without a shared PartnerWrites the form makes its own, so m_writes is never null.
PartnerFormDialogState::PartnerFormDialogState(ApiService &api, AppShell &shell, std::optional<Json> partner,
                                               bool mayDelete, std::shared_ptr<PartnerWrites> writes, QObject *parent)
    : DialogState(parent),
      m_api(api),
      m_shell(shell),
      m_partner(std::move(partner)),
      m_mayDelete(mayDelete),
      m_code(new TextHolder(this)),
      m_name(new TextHolder(this)),
      m_company(new TextHolder(this)),
      m_phone(new TextHolder(this)),
      m_email(new TextHolder(this)),
      m_tax(new TextHolder(this)),
      m_contact(new TextHolder(this)),
      m_address(new TextHolder(this)),
      m_addressDetail(new TextHolder(this)),
      m_ward(new TextHolder(this)),
      m_province(new TextHolder(this)),
      m_wardCode(new TextHolder(this)),
      m_provinceCode(new TextHolder(this)),
      m_note(new TextHolder(this)),
      m_perkValue(new TextHolder(this)),
      m_taxLookup(new TaxLookupController(api, m_tax, m_company, m_address, this)),
      m_addressFields(new AddressFieldsState(m_address, m_addressDetail, m_ward, m_province, m_wardCode,
                                             m_provinceCode, this)),
      m_writes(writes ? std::move(writes) : std::make_shared<PartnerWrites>()),
      m_serial(nextPartnerFormSerial())
{
    m_addressFields->setLabel(QStringLiteral("Địa chỉ giao / nhận hàng"));
    if (m_partner)
        fillFrom(*m_partner);
    // Taken from the filled form and not from the raw record, so clean-up done by fillFrom() and
    // body() does not look like an edit. A record with perk type "percent" gives a base of "pct",
    // and an untouched form still equals it.
    m_base = body();
    // Connected after the first fill, so signals raised while an existing partner is loaded do not
    // run these handlers. The address is locked only while the lookup is verified and also brought
    // an address; a verified company without one leaves it open for typing.
    connect(m_taxLookup, &TaxLookupController::changed, this, [this] {
        m_addressFields->setLocked(m_taxLookup->verified() && m_taxLookup->hasAddress());
    });
    // A successful lookup fills the name only when it is blank, so a typed name is never
    // overwritten. The lookup's own text is then replaced by the company and, if there is one, the
    // address. An error is shown as it came.
    connect(m_taxLookup, &TaxLookupController::message, this, [this](const QString &text, bool isError) {
        if (!isError && m_name->text().trimmed().isEmpty() && m_taxLookup->lastResult())
            m_name->setText(jsonValueText(at(*m_taxLookup->lastResult(), "name")).trimmed());
        QString shown = text;
        if (!isError) {
            shown = QStringLiteral("✓ ") + m_company->text();
            if (!m_address->text().isEmpty())
                shown += QStringLiteral(" · ") + m_address->text();
        }
        m_lookupMessage = shown;
        emit messageChanged();
    });
    // Ends the lookup together with the dialog, whichever way the dialog finishes.
    connect(this, &DialogState::finished, m_taxLookup, &TaxLookupController::dispose);
}

PartnerFormDialogState::~PartnerFormDialogState() = default;

// The factory keeps plain pointers to the API and the shell, so both must outlive the request. The
// partner is copied into each form it makes, while the PartnerWrites object is shared with the
// opener.
DialogRequest<bool> PartnerFormDialogState::request(ApiService &api, AppShell &shell, std::optional<Json> partner,
                                                    bool mayDelete, std::shared_ptr<PartnerWrites> writes)
{
    DialogRequest<bool> out;
    out.key = kKey;
    ApiService *apiRef = &api;
    AppShell *shellRef = &shell;
    out.makeState = [apiRef, shellRef, partner = std::move(partner), mayDelete, writes]() -> DialogState * {
        return new PartnerFormDialogState(*apiRef, *shellRef, partner, mayDelete, writes);
    };
    return out;
}

// The keys must match those written by body(), since mergeStale() looks up clashing fields here. A
// new body field needs an entry too. A ward's name and its code share one label, as do a
// province's, because the person sees them as one field.
const QHash<QString, QString> &PartnerFormDialogState::fieldLabels()
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("code"), QStringLiteral("Mã khách hàng")},
        {QStringLiteral("partner_type"), QStringLiteral("Loại liên hệ")},
        {QStringLiteral("name"), QStringLiteral("Tên")},
        {QStringLiteral("avatar"), QStringLiteral("Ảnh đại diện")},
        {QStringLiteral("company"), QStringLiteral("Công ty")},
        {QStringLiteral("phone"), QStringLiteral("Số điện thoại")},
        {QStringLiteral("email"), QStringLiteral("Email")},
        {QStringLiteral("tax_code"), QStringLiteral("Mã số thuế")},
        {QStringLiteral("contact_person"), QStringLiteral("Người liên hệ")},
        {QStringLiteral("address"), QStringLiteral("Địa chỉ")},
        {QStringLiteral("address_detail"), QStringLiteral("Địa chỉ")},
        {QStringLiteral("address_ward"), QStringLiteral("Phường/Xã")},
        {QStringLiteral("address_province"), QStringLiteral("Tỉnh/Thành phố")},
        {QStringLiteral("ward_code"), QStringLiteral("Phường/Xã")},
        {QStringLiteral("province_code"), QStringLiteral("Tỉnh/Thành phố")},
        {QStringLiteral("perk_type"), QStringLiteral("Ưu đãi")},
        {QStringLiteral("perk_value"), QStringLiteral("Giá trị ưu đãi")},
        {QStringLiteral("note"), QStringLiteral("Ghi chú")},
        {QStringLiteral("active"), QStringLiteral("Trạng thái")},
        {QStringLiteral("auto_invoice"), QStringLiteral("Tự động xuất hóa đơn VAT")},
    };
    return labels;
}

// Overwrites every editable field, so callers that want to keep typed text must take their diff
// first. It also accepts the output of body(), which is how merged values are put back on screen.
void PartnerFormDialogState::fillFrom(const Json &p)
{
    const auto s = [&p](const char *key) { return partnerText(p, key); };
    m_code->setText(s("code"));
    m_name->setText(s("name"));
    m_phone->setText(s("phone"));
    m_email->setText(s("email"));
    m_contact->setText(s("contact_person"));
    m_address->setText(s("address"));
    m_addressDetail->setText(s("address_detail"));
    m_ward->setText(s("address_ward"));
    m_province->setText(s("address_province"));
    m_wardCode->setText(s("ward_code"));
    m_provinceCode->setText(s("province_code"));
    m_note->setText(s("note"));
    // The tax code before the company: a changed code clears a verified company.
    m_tax->setText(s("tax_code"));
    m_company->setText(s("company"));
    // Rounded to a whole number because body() parses whole text only: 12.6 becomes "13". Zero or
    // less shows as an empty field, which save() and body() read as 0 again.
    const double perk = partnerNumber(p, "perk_value");
    m_perkValue->setText(perk > 0 ? QString::number(std::llround(perk)) : QString());
    if (m_avatar != s("avatar")) {
        m_avatar = s("avatar");
        emit avatarChanged();
    }
    setPartnerType(s("partner_type").isEmpty() ? QStringLiteral("customer") : s("partner_type"));
    // Brings the stored value down to the four types the form knows: "percent" becomes "pct", and
    // an unknown or empty value becomes "none".
    QString perkType = s("perk_type");
    if (perkType == u"percent")
        perkType = QStringLiteral("pct");
    if (perkType != u"none" && perkType != u"pct" && perkType != u"amount" && perkType != u"free")
        perkType = QStringLiteral("none");
    setPerkType(perkType);
    setActive(asFlag(at(p, "active")));
    setAutoInvoice(asFlag(at(p, "auto_invoice")));
    // Kept as raw JSON and sent back as it was read. The output of body() has no version, so after
    // filling from merged values the caller must set m_version again.
    m_version = at(p, "version");
}

void PartnerFormDialogState::setPartnerType(const QString &type)
{
    if (type == m_partnerType)
        return;
    m_partnerType = type;
    emit partnerTypeChanged();
}

QVariantList PartnerFormDialogState::typeTiles() const
{
    QVariantList out;
    const QList<std::tuple<QString, QString, QString>> tiles = {
        {QStringLiteral("customer"), QStringLiteral("Khách hàng"), QStringLiteral("🛍")},
        {QStringLiteral("supplier"), QStringLiteral("Nhà cung cấp"), QStringLiteral("🏪")},
        {QStringLiteral("both"), QStringLiteral("Cả hai"), QStringLiteral("👥")},
        {QStringLiteral("staff"), QStringLiteral("Nhân viên"), QStringLiteral("🪪")},
    };
    for (const auto &[key, label, icon] : tiles)
        out.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), t(label)}, {QStringLiteral("icon"), icon}});
    return out;
}

// Taken together, the three rules give: customer has perk and auto invoice, supplier has contact
// only, both has all three, staff has perk only. body() uses the same rules to blank whatever is
// hidden.
bool PartnerFormDialogState::showContact() const { return m_partnerType == u"supplier" || m_partnerType == u"both"; }
bool PartnerFormDialogState::showPerk() const { return m_partnerType != u"supplier"; }
bool PartnerFormDialogState::showAutoInvoice() const { return m_partnerType == u"customer" || m_partnerType == u"both"; }

QString PartnerFormDialogState::perkTitle() const
{
    if (m_partnerType == u"supplier")
        return {};
    return m_partnerType == u"staff" ? t(QStringLiteral("ƯU ĐÃI MẶC ĐỊNH CHO NHÂN VIÊN"))
                                     : t(QStringLiteral("ƯU ĐÃI MẶC ĐỊNH CHO KHÁCH"));
}

QString PartnerFormDialogState::nameHint() const
{
    return m_partnerType == u"staff" ? t(QStringLiteral("Tên nhân viên")) : t(QStringLiteral("Tên khách / tên nhà cung cấp"));
}

// Only an empty type is corrected here, to "none"; other values are stored as given. The early
// return keeps perkTypeChanged from firing when nothing changed.
void PartnerFormDialogState::setPerkType(const QString &type)
{
    const QString value = type.isEmpty() ? QStringLiteral("none") : type;
    if (value == m_perkType)
        return;
    m_perkType = value;
    emit perkTypeChanged();
}

void PartnerFormDialogState::setActive(bool on)
{
    if (on == m_active)
        return;
    m_active = on;
    emit activeChanged();
}

void PartnerFormDialogState::setAutoInvoice(bool on)
{
    if (on == m_autoInvoice)
        return;
    m_autoInvoice = on;
    emit autoInvoiceChanged();
}

QString PartnerFormDialogState::avatarUrl() const { return contactsAssetUrl(m_api.baseUrl(), m_avatar); }

// The flag is m_saving, m_deleting or m_uploading. All three share busyChanged, because canSave is
// worked out from them together.
void PartnerFormDialogState::setBusy(bool *flag, bool on)
{
    if (*flag == on)
        return;
    *flag = on;
    emit busyChanged();
}

void PartnerFormDialogState::showMessage(const QString &text, bool isError)
{
    m_message = text;
    m_messageIsError = isError;
    emit messageChanged();
}

// Hidden fields are sent as blank, "none" or 0, but their holders keep the text. Switching from
// "both" to "customer" sends an empty contact person; switching back sends the typed one again.
Json PartnerFormDialogState::body() const
{
    const auto trimmed = [](const TextHolder *h) { return sstr(h->text().trimmed()); };
    const bool perk = showPerk();
    // A perk of none or free has no value; a value that is not a whole number never reaches here
    // (save() refuses it).
    const bool valued = perk && (m_perkType == u"pct" || m_perkType == u"amount");
    // Unsaved-edit checks and merges call body() at any moment, so text that does not parse yields
    // 0 here instead of failing.
    const auto perkValue = valued ? parseWholeText(m_perkValue->text().trimmed()) : std::nullopt;
    Json out = Json::object();
    // The id is what makes the body an update. A new partner has none, and rebased() relies on
    // that to recognise an earlier create.
    if (m_partner)
        out["id"] = at(*m_partner, "id");
    out["code"] = trimmed(m_code);
    out["partner_type"] = sstr(m_partnerType);
    out["name"] = trimmed(m_name);
    out["avatar"] = sstr(m_avatar);
    out["company"] = trimmed(m_company);
    out["phone"] = trimmed(m_phone);
    out["email"] = trimmed(m_email);
    out["tax_code"] = trimmed(m_tax);
    out["contact_person"] = showContact() ? trimmed(m_contact) : std::string();
    out["address"] = trimmed(m_address);
    out["address_detail"] = trimmed(m_addressDetail);
    out["address_ward"] = trimmed(m_ward);
    out["address_province"] = trimmed(m_province);
    out["ward_code"] = trimmed(m_wardCode);
    out["province_code"] = trimmed(m_provinceCode);
    out["perk_type"] = perk ? sstr(m_perkType) : std::string("none");
    out["perk_value"] = qint64(perkValue.value_or(0));
    out["note"] = trimmed(m_note);
    out["active"] = m_active ? 1 : 0;
    out["auto_invoice"] = showAutoInvoice() && m_autoInvoice ? 1 : 0;
    return out;
}

// Both sides come out of body(), so they are trimmed and cleaned alike: a trailing space is not an
// edit, but a partner type that hides a filled contact is.
bool PartnerFormDialogState::hasUnsavedEdits() const { return body() != m_base; }

void PartnerFormDialogState::confirm()
{
    if (!canSave())
        return;
    launch(save());
}

// Checks canSave() again because it can be called directly, not only through confirm(). Input is
// refused before anything is marked busy, so a refusal leaves the form ready for the next press.
QCoro::Task<> PartnerFormDialogState::save()
{
    if (!canSave())
        co_return;
    const QPointer<PartnerFormDialogState> self(this);
    // One of these five is enough. A code, a note or an address alone does not make a partner.
    bool any = false;
    for (const TextHolder *h : {m_name, m_company, m_tax, m_phone, m_email})
        any = any || !h->text().trimmed().isEmpty();
    if (!any) {
        showMessage(t(QStringLiteral("Cần ít nhất tên, công ty, MST, SĐT hoặc email")), true);
        co_return;
    }
    // A hidden or valueless perk is not checked, so leftover text in that field cannot block a
    // save. body() sends 0 for it.
    if (showPerk() && (m_perkType == u"pct" || m_perkType == u"amount")) {
        const QString typed = m_perkValue->text().trimmed();
        const auto value = typed.isEmpty() ? std::optional<qint64>(0) : parseWholeText(typed);
        if (!value) {
            showMessage(t(QStringLiteral("Giá trị ưu đãi phải là số nguyên")), true);
            co_return;
        }
        if (*value < 0) {
            showMessage(t(QStringLiteral("Giá trị ưu đãi không được âm")), true);
            co_return;
        }
        // The upper limit applies to percentages only: 100 passes and 101 is refused, while an
        // amount may be any whole number from 0 up.
        if (m_perkType == u"pct" && *value > 100) {
            showMessage(t(QStringLiteral("Ưu đãi theo % phải từ 0 đến 100")), true);
            co_return;
        }
    }
    // The body is fixed here, before the wait. The version is added only for an existing partner
    // that came with one; a create carries none.
    Json sent = body();
    if (m_partner && !m_version.is_null())
        sent["version"] = m_version;
    const KeyedWrite now = saveWrite(std::move(sent));
    showMessage({}, false);
    setBusy(&m_saving, true);
    // The opener's key outlives the form while its request runs.
    const std::shared_ptr<PartnerWrites> writes = m_writes;
    try {
        // The callback may run after the form has gone, so it holds a guarded pointer and returns
        // nothing in that case: there is no typed text left to build the next write from.
        auto saving = writes->key.write(now, [self, now](const Json &earlier, const Json &reply) -> std::optional<KeyedWrite> {
            if (!self)
                return std::nullopt;
            return self->rebased(earlier, reply, now);
        });
        co_await saving;
    } catch (const ApiException &e) {
        // The pointer is tested first, because done() must not be called on a destroyed form. A
        // form that has already finished is left alone too.
        if (!self || done())
            co_return;
        setBusy(&m_saving, false);
        // The merge needs the server's current copy. If the refusal brings none, the failure falls
        // through to the messages below and the typed values stay as they are.
        if (m_partner && isStaleSave(e) && e.current.is_object())
            mergeStale(e.current);
        else if (outcomeUnknown(e))
            showMessage(t(QStringLiteral("Chưa rõ máy chủ đã lưu liên hệ chưa. Bấm lưu lại: lần lưu trước được gửi lại trước, liên hệ không bị tạo hai lần.")),
                        true);
        else
            showMessage(contactsFailureText(e.message), true);
        emit actionFinished();
        co_return;
    }
    if (!self || done())
        co_return;
    setBusy(&m_saving, false);
    emit actionFinished();
    finish(true);
}

// The form's serial is part of the keyed body, so equal fields typed in two forms still make
// different bodies, and rebased() can see which form sent one.
KeyedWrite PartnerFormDialogState::saveWrite(Json partner) const
{
    Json keyed = Json::object();
    keyed["form"] = m_serial;
    keyed["partner"] = std::move(partner);
    ApiService *api = &m_api;
    // Reads the partner from the body it is given and not from the form, so repeating an earlier
    // write sends what that write carried. It captures the API pointer and not the form, so it
    // does not depend on the form being alive.
    return {std::move(keyed), [api](Json body, QString key) { return api->contacts().upsertPartner(body["partner"], std::move(key)); }};
}

KeyedWrite PartnerFormDialogState::deleteWrite(const Json &version) const
{
    Json keyed = Json::object();
    keyed["form"] = m_serial;
    // The top-level "delete" key marks this write as a delete for rebased(). The body has no
    // "partner", so an earlier delete never passes there as a save to build on.
    keyed["delete"] = m_partner ? at(*m_partner, "id") : Json();
    keyed["version"] = version;
    ApiService *api = &m_api;
    return {std::move(keyed), [api](Json body, QString key) {
                return api->contacts().deletePartner(jsonValueText(body["delete"]), body["version"], std::move(key));
            }};
}

// Example: a create with a name is sent and its reply is lost, then a phone is typed and save
// pressed. The earlier create comes back with id 7, version 1. The diff against what was sent
// holds only the phone, so the press becomes an update of id 7 at version 1 with that phone, not a
// second create.
std::optional<KeyedWrite> PartnerFormDialogState::rebased(const Json &earlier, const Json &reply, const KeyedWrite &now)
{
    const bool ownWrite = at(earlier, "form") == Json(m_serial);
    const Json &earlierPartner = at(earlier, "partner");
    const QString earlierId = jsonValueText(at(earlierPartner, "id"));
    // An existing partner is matched by id, whichever form sent the write. A create has no id to
    // compare, so it counts only if this very form sent it.
    const bool samePartner = m_partner ? earlierId == partnerText(*m_partner, "id") : ownWrite && earlierId.isEmpty();
    // Another record's write: nothing to this press.
    if (!earlierPartner.is_object() || !samePartner || !reply.is_object())
        return now;
    // What this person's edits are measured from: what this form sent then, or what it read.
    const Json base = ownWrite ? partnerFields(earlierPartner) : partnerFields(m_base);
    // Must come before the fills below, which overwrite the typed text. The id is left out on both
    // sides, so the change from no id to a new one is not treated as an edit.
    const auto changes = SaveMerge::diff(base, partnerFields(body()));
    // Set before body() is called, so the fresh body carries the server's id and the next write is
    // an update.
    m_partner = reply;
    fillFrom(reply);
    const Json fresh = body();
    const Json merged = SaveMerge::apply(fresh, changes);
    fillFrom(merged);
    // Filling from the merged values has just replaced m_version with a missing one; the reply's
    // version is put back here for the next write.
    m_version = at(reply, "version");
    // The base is the server's copy without the person's edits, so those still count as unsaved if
    // the next write fails.
    m_base = fresh;
    // A save goes on with the merged fields, a delete only with the newer version: the partner to
    // remove is the same, but the version it was read at is out of date.
    if (at(now.body, "delete").is_null()) {
        Json next = merged;
        next["version"] = m_version;
        return saveWrite(std::move(next));
    }
    return deleteWrite(m_version);
}

void PartnerFormDialogState::mergeStale(const Json &current, bool deleting)
{
    // Someone saved since this form was read: their copy, with this person's edits on top.
    const auto changes = SaveMerge::diff(m_base, body());
    // The edits were measured just above, while the holders still had the typed text. From here on
    // the form is filled with the other copy.
    m_partner = current;
    fillFrom(current);
    // Reading the newer copy back through body() gives it the same shape as m_base, so only real
    // differences count as clashes.
    const Json fresh = body();
    const QStringList clash = SaveMerge::conflicts(m_base, fresh, changes);
    // Example: the note was "a", the other person saved "b" and this person changed only the
    // phone. The form then shows note "b" with the typed phone.
    fillFrom(SaveMerge::apply(fresh, changes));
    m_version = at(current, "version");
    // The base is their copy, not the merged one, so the kept edits still trigger the question on
    // closing and are found again by another merge.
    m_base = fresh;
    QString text = deleting ? t(QStringLiteral("Liên hệ vừa được người khác sửa nên chưa xóa. Đã lấy bản mới nhất; xem lại rồi bấm Xóa nếu vẫn muốn xóa."))
                            : t(QStringLiteral("Liên hệ vừa được người khác sửa. Đã lấy bản mới nhất và giữ phần bạn sửa; xem lại rồi bấm Lưu."));
    if (!clash.isEmpty())
        text += QStringLiteral(" ") + t(QStringLiteral("Cả hai cùng sửa: %1")).arg(SaveMerge::inWords(clash, fieldLabels()).join(QStringLiteral(", ")));
    showMessage(text, true);
}

void PartnerFormDialogState::requestClose() { launch(closeAsked()); }

// Without edits the form closes at once. Otherwise it closes only on a clear yes: a question
// dismissed without an answer leaves the form open. done() is checked because the form may have
// finished while the question was showing.
QCoro::Task<> PartnerFormDialogState::closeAsked()
{
    const auto ticket = m_closeSlot.begin(this);
    if (!hasUnsavedEdits()) {
        cancel();
        co_return;
    }
    auto asked = m_shell.dialogs().ask(ConfirmDialogState::request(
        t(QStringLiteral("Bỏ thay đổi chưa lưu?")), t(QStringLiteral("Những gì bạn đã nhập cho liên hệ này sẽ mất. Vẫn đóng?")),
        t(QStringLiteral("Bỏ thay đổi")), t(QStringLiteral("Ở lại")), true));
    const std::optional<bool> sure = co_await asked;
    if (ticket && sure && *sure && !done())
        cancel();
}

// m_deleting is set before the question appears, so a second press is ignored while the first one
// is still being answered.
void PartnerFormDialogState::requestDelete()
{
    if (!mayDelete() || m_deleting)
        return;
    launch(deleteAsked());
}

QCoro::Task<> PartnerFormDialogState::deleteAsked()
{
    const auto ticket = m_deleteSlot.begin(this);
    // Marked busy for the question as well as the request, which also turns canSave off. Each path
    // that leaves the form open must clear it again, including the answer no.
    setBusy(&m_deleting, true);
    auto asked = m_shell.dialogs().ask(ConfirmDialogState::request(
        t(QStringLiteral("Xóa liên hệ")), t(QStringLiteral("Xóa")) + QStringLiteral(" \"") + m_name->text().trimmed() + QStringLiteral("\"?"),
        t(QStringLiteral("Xóa")), t(QStringLiteral("Hủy")), true));
    const std::optional<bool> sure = co_await asked;
    if (!ticket)
        co_return;
    if (!sure || !*sure) {
        setBusy(&m_deleting, false);
        co_return;
    }
    // Built after the answer, so it carries the version the form holds at that moment.
    const KeyedWrite now = deleteWrite(m_version);
    const std::shared_ptr<PartnerWrites> writes = m_writes;
    const QPointer<PartnerFormDialogState> self(this);
    try {
        auto deleting = writes->key.write(now, [self, now](const Json &earlier, const Json &reply) -> std::optional<KeyedWrite> {
            if (!self)
                return std::nullopt;
            return self->rebased(earlier, reply, now);
        });
        co_await deleting;
    } catch (const ApiException &e) {
        if (!ticket || done())
            co_return;
        // Cleared before the merge or message, so the person can look at the result and press
        // delete again.
        setBusy(&m_deleting, false);
        if (isStaleSave(e) && e.current.is_object())
            mergeStale(e.current, true); // nothing deleted; the form shows their copy
        else if (outcomeUnknown(e))
            showMessage(t(QStringLiteral("Chưa rõ máy chủ đã xóa liên hệ chưa. Bấm Xóa lại: lần trước được gửi lại trước.")), true);
        else
            showMessage(contactsFailureText(e.message), true);
        emit actionFinished();
        co_return;
    }
    if (!ticket || done())
        co_return;
    emit actionFinished();
    finish(true);
}

// Ignored during an upload, whose reply would set the avatar again. Only the form's value is
// emptied; the server gets the empty avatar with the next save.
void PartnerFormDialogState::clearAvatar()
{
    if (m_uploading || m_avatar.isEmpty())
        return;
    m_avatar.clear();
    emit avatarChanged();
}

void PartnerFormDialogState::setImagePicker(std::function<QCoro::Task<std::optional<QString>>()> picker)
{
    m_picker = std::move(picker);
}

void PartnerFormDialogState::pickAvatar()
{
    if (m_uploading)
        return;
    launch(pickAndUpload());
}

QCoro::Task<> PartnerFormDialogState::pickAndUpload()
{
    const auto ticket = m_uploadSlot.begin(this);
    std::optional<QString> path;
    if (m_picker) {
        auto picking = m_picker();
        path = co_await picking;
    } else {
        auto picking = pickImagePathCross(t(QStringLiteral("Chọn ảnh đại diện")));
        path = co_await picking;
    }
    // A cancelled or empty choice ends here silently, with no message and no actionFinished, since
    // no upload had begun.
    if (!ticket || done() || !path || path->isEmpty())
        co_return;
    co_await uploadAvatarFile(*path);
}

// Takes the path by value, because the coroutine still needs it after it has been suspended.
QCoro::Task<> PartnerFormDialogState::uploadAvatarFile(QString path)
{
    if (m_uploading)
        co_return;
    const QPointer<PartnerFormDialogState> self(this);
    // A quick check before any reading. A missing file has size 0 and passes, so that failure has
    // to come from the read below.
    if (QFileInfo(path).size() > kPartnerAvatarMaxBytes) {
        showMessage(t(QStringLiteral("Ảnh tối đa 20MB")), true);
        co_return;
    }
    setBusy(&m_uploading, true);
    // Splits on both kinds of slash, so C:\pics\a.png and /pics/a.png both give a.png. The name
    // also decides the MIME type sent with the upload.
    const QString fileName = path.section(QRegularExpression(QStringLiteral("[\\\\/]")), -1);
    try {
        // The limit is passed again because the file may have changed since the first check. Both
        // size refusals show the same text.
        auto reading = readPictureForUpload(path, kPartnerAvatarMaxBytes);
        const PictureFileRead read = co_await reading;
        if (!self || done())
            co_return;
        if (read.tooLarge || !read.error.isEmpty()) {
            setBusy(&m_uploading, false);
            showMessage(read.tooLarge ? t(QStringLiteral("Ảnh tối đa 20MB")) : read.error, true);
            emit actionFinished();
            co_return;
        }
        auto uploading = m_api.contacts().uploadPartnerAvatar(QString::fromLatin1(read.base64),
                                                              contactsMimeForFileName(fileName), fileName);
        const Json reply = co_await uploading;
        if (!self || done())
            co_return;
        // The new address is stored before the busy flag is cleared. In the other order, a save
        // started by busyChanged would still send the old avatar.
        m_avatar = jsonValueText(at(reply, "url"));
        emit avatarChanged();
        setBusy(&m_uploading, false);
    } catch (const ApiException &e) {
        if (!self || done())
            co_return;
        setBusy(&m_uploading, false);
        showMessage(contactsFailureText(e.message), true);
    }
    // Reached after a successful upload and after a failed request. The first size check returns
    // without this signal, because nothing was started there.
    emit actionFinished();
}
