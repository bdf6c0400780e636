/*
 * Holds the product form as one JSON object that the setters edit in place, and turns it into
 * requests for saving, deleting and picture upload. m_form is what the person sees, m_base the
 * same form as last read, and m_version the version it was read at; the three must move together,
 * because a merge compares the first two and an edit is sent with the third. The save, delete and
 * upload coroutines share m_busy and m_slot, and check their ticket after a wait before they touch
 * members. A save that leaves something to settle keeps its state in a process-wide table, from
 * which a later dialog's constructor restores it.
 */
#include "warehouse_sku_dialog_state.h"

#include "api_client.h"
#include "l10n.h"
#include "platform/file_actions.h"
#include "services/api/warehouse_api.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "utils/fmt.h"
#include "utils/image_file_check.h"
#include "utils/kv_numbers.h"
#include "utils/settings_value_utils.h"
#include "warehouse_screen_methods.h"
#include "warehouse_sku_rules.h"
#include "widgets/confirm_dialog_state.h"

#include <QFileInfo>
#include <qcoro/qcorofuture.h>

// Saves whose outcome was unknown when the dialog closed, by what the dialog is for: the key with the
// write in doubt and the form as the person left it. A dialog opened again for the same thing shows
// that form and its press settles the write first. Held by pointer: a press keeps its own while it runs.
struct WhHeldSku {
    RequestKey key{QStringLiteral("sku_")};
    Json form;
    Json base;
    QString version;
    // A create that turned out to have landed: later presses edit that SKU.
    QString createdId;
    // heldFor() lists an entry as soon as a save starts, so being in the table is not enough. This
    // turns true only when a press failed and left something to settle, and without it the
    // constructor restores nothing.
    bool held = false;
};

namespace {

QHash<QString, std::shared_ptr<WhHeldSku>> &whHeldSkus()
{
    // Built at first use and alive until the process ends, so entries outlast the dialogs that
    // made them. There is no lock: callers have to stay on one thread.
    static QHash<QString, std::shared_ptr<WhHeldSku>> held;
    return held;
}

const char *const kSkuFieldKeys[] = {"name", "code", "barcode", "brand", "category", "unit",
                                     "cost", "price", "vat", "min_stock", "description"};
// price_includes_vat is not listed because it is a boolean with its own setter; setUnitField()
// stores text only.
const char *const kSkuUnitKeys[] = {"name", "factor", "barcode", "cost", "price", "vat"};

// The server takes pictures up to this size; a larger one is refused before it is read and sent.
constexpr qint64 kSkuImageMaxBytes = 20LL * 1024 * 1024;

// Returns the table's own literal, which lives for the whole run, or nullptr for an unlisted key.
// The 11 must equal the length of kSkuFieldKeys: adding a field there without changing it here
// does not compile.
const char *knownKey(const QString &key, const char *const (&keys)[11])
{
    for (const char *k : keys) {
        if (key == QLatin1String(k))
            return k;
    }
    return nullptr;
}

const char *knownUnitKey(const QString &key)
{
    for (const char *k : kSkuUnitKeys) {
        if (key == QLatin1String(k))
            return k;
    }
    return nullptr;
}

} // namespace

WarehouseSkuDialogState::WarehouseSkuDialogState(ApiServiceWarehouseApi &api, AppShell &shell, WhSkuDialogInput input,
                                                 QObject *parent)
    : DialogState(parent), m_api(api), m_shell(shell), m_input(std::move(input))
{
    // A new SKU has no row; an empty object takes its place, so both cases build the form the same
    // way.
    const Json row = m_input.row.value_or(Json::object());
    m_form = whSkuForm(row);
    m_base = m_form;
    m_version = kvs(at(row, "updated_at"));
    // Base and version come back together with the form. With the old form on a freshly read base,
    // a later diff would count fields that others changed meanwhile as this person's edits and put
    // the old values back.
    if (const auto held = whHeldSkus().value(heldSlot()); held && held->held) {
        m_form = held->form;
        m_base = held->base;
        m_version = held->version;
        m_createdId = held->createdId;
        m_shell.messenger().toast(held->key.inDoubt() ? unknownOutcomeText()
                                                      : t(QStringLiteral("Sản phẩm đã được tạo ở lần bấm trước; bấm lưu để ghi phần sửa vào sản phẩm đó.")),
                                  true);
    }
}

// Row "42" of warehouse "w1" gives "w1|42", a new SKU there "new|w1". The slot depends on the
// input row and not on m_createdId, so it stays the same after a create has landed.
QString WarehouseSkuDialogState::heldSlot() const
{
    return isEdit() ? m_input.warehouseId + QLatin1Char('|') + kvs(at(*m_input.row, "id"))
                    : QStringLiteral("new|") + m_input.warehouseId;
}

QString WarehouseSkuDialogState::unknownOutcomeText()
{
    return t(QStringLiteral("Chưa rõ đã lưu hay chưa. Bấm lưu lại: yêu cầu cũ được gửi lại trước, không tạo trùng."));
}

void WarehouseSkuDialogState::forgetUnfinished() { whHeldSkus().clear(); }

DialogRequest<bool> WarehouseSkuDialogState::request(ApiServiceWarehouseApi &api, AppShell &shell, WhSkuDialogInput input)
{
    DialogRequest<bool> out;
    out.key = kKey;
    // The factory may run after this function has returned: input is copied into it, while api and
    // shell are held by reference and must still exist then.
    out.makeState = [&api, &shell, input]() -> DialogState * { return new WarehouseSkuDialogState(api, shell, input); };
    return out;
}

QVariantMap WarehouseSkuDialogState::fields() const
{
    QVariantMap out;
    for (const char *key : kSkuFieldKeys)
        out.insert(QLatin1String(key), kvs(at(m_form, key)));
    return out;
}

QVariantList WarehouseSkuDialogState::units() const { return toVariant(at(m_form, "units")).toList(); }

bool WarehouseSkuDialogState::priceIncludesVat() const { return asFlag(at(m_form, "price_includes_vat")); }
bool WarehouseSkuDialogState::trackLot() const { return asFlag(at(m_form, "track_lot")); }
bool WarehouseSkuDialogState::expiryRequired() const { return asFlag(at(m_form, "expiry_required")); }
bool WarehouseSkuDialogState::hasImage() const { return !kvs(at(m_form, "image")).isEmpty(); }

QString WarehouseSkuDialogState::vatPreview() const
{
    const WhVatPreview p = whVatPreview(kvs(at(m_form, "price")), kvs(at(m_form, "vat")), priceIncludesVat());
    return t(QStringLiteral("Đơn giá trước VAT")) + QStringLiteral(": ") + Fmt::money(p.before) + QStringLiteral(" · ")
        + t(QStringLiteral("Đơn giá sau VAT")) + QStringLiteral(": ") + Fmt::money(p.after);
}

// ---- Editing

void WarehouseSkuDialogState::setField(const QString &key, const QString &text)
{
    // A key outside the list is dropped, so a misspelt name cannot add a member to the form. Typed
    // text does not emit formReplaced; only price and vat announce a change, since the VAT preview
    // is worked out from them.
    const char *k = knownKey(key, kSkuFieldKeys);
    if (!k)
        return;
    m_form[k] = sstr(text);
    if (key == u"price" || key == u"vat")
        emit previewChanged();
}

void WarehouseSkuDialogState::setFlag(const char *key, bool on)
{
    m_form[key] = on;
    emit switchesChanged();
    emit previewChanged();
}

void WarehouseSkuDialogState::setPriceIncludesVat(bool on) { setFlag("price_includes_vat", on); }

void WarehouseSkuDialogState::setTrackLot(bool on)
{
    // Cleared before setFlag() emits, so that whoever rereads the switches on that signal sees
    // both new values at once.
    if (!on)
        m_form["expiry_required"] = false;
    setFlag("track_lot", on);
}

// Asking for an expiry date while lots are not tracked stores false. The signal is still emitted,
// so a bound switch can read the refused value back.
void WarehouseSkuDialogState::setExpiryRequired(bool on) { setFlag("expiry_required", on && trackLot()); }

void WarehouseSkuDialogState::addUnit()
{
    m_form["units"].push_back(whSkuUnitForm(Json::object()));
    emit unitsChanged();
}

void WarehouseSkuDialogState::removeUnit(int index)
{
    Json &units = m_form["units"];
    if (index < 0 || index >= int(units.size()))
        return;
    units.erase(units.begin() + index);
    emit unitsChanged();
}

void WarehouseSkuDialogState::setUnitField(int index, const QString &key, const QString &text)
{
    Json &units = m_form["units"];
    const char *k = knownUnitKey(key);
    if (!k || index < 0 || index >= int(units.size()))
        return;
    // No unitsChanged here: the signal would make the view read all unit rows again while the
    // person is typing in one.
    units[std::size_t(index)][k] = sstr(text);
}

void WarehouseSkuDialogState::setUnitPriceIncludesVat(int index, bool on)
{
    Json &units = m_form["units"];
    if (index < 0 || index >= int(units.size()))
        return;
    units[std::size_t(index)]["price_includes_vat"] = on;
}

void WarehouseSkuDialogState::setBusy(bool on)
{
    if (m_busy == on)
        return;
    m_busy = on;
    emit busyChanged();
}

// ---- Save

void WarehouseSkuDialogState::confirm() { launch(save()); }

// The form is checked before the ticket and the busy flag are taken, so a rejected form leaves
// nothing to undo. m_busy is raised before the first co_await, which closes the gap in which a
// second press could slip past the guard.
QCoro::Task<> WarehouseSkuDialogState::save()
{
    // One request at a time: a second press while the first runs sends nothing.
    if (m_busy || done())
        co_return;
    const WhSkuBody built = whSkuBody(m_form, m_input.warehouseId, m_version);
    if (!built.error.isEmpty()) {
        m_shell.messenger().toast(built.error, true);
        co_return;
    }
    const auto ticket = m_slot.begin(this);
    setBusy(true);
    // What the dialog holds now: it may close while the request runs.
    const Json edited = m_form;
    const QString warehouseId = m_input.warehouseId;
    const bool retail = m_input.retail;
    const QString slot = heldSlot();
    // This copy of the pointer keeps the entry alive until the coroutine ends, even if the table
    // drops it or the dialog closes. It is filled before anything is sent, so the form is already
    // in place if the outcome stays unknown.
    const std::shared_ptr<WhHeldSku> held = heldFor(slot);
    held->form = edited;
    held->base = m_base;
    held->version = m_version;
    held->createdId = m_createdId;
    // Empty only for a create that has not landed as far as this dialog knows; the choice between
    // create and update below rests on that.
    const QString id = isEdit() ? kvs(at(*m_input.row, "id")) : m_createdId;
    ApiServiceWarehouseApi *api = &m_api;
    // Builds an update for either kind of record. It captures values and the api pointer but not
    // this, since the sender may run after the dialog has closed.
    const auto update = [api, retail](const QString &target, Json body) {
        KeyedWrite::Sender send = [api, retail, target](Json sent, QString key) -> QCoro::Task<Json> {
            if (retail)
                co_return co_await api->updateSku(target, std::move(sent), std::move(key));
            co_return co_await api->updateInventoryItem(target, std::move(sent), std::move(key));
        };
        return KeyedWrite{std::move(body), send};
    };
    // A save that landed although its reply was lost: this press goes on from what it made, a create as
    // an edit of the new SKU, an edit from the version it moved to; so it is never taken for another's.
    const bool creating = id.isEmpty();
    // Takes the record an earlier write produced and returns the write to send next. Say a create
    // in doubt turns out to have made SKU "57": createdId becomes "57", base and version are taken
    // from that record, and the form of this press goes out as an update of "57" instead of a
    // second create.
    auto rebase = [held, update, edited, warehouseId, creating, id](const Json &, const Json &landed) -> std::optional<KeyedWrite> {
        if (const QString made = kvs(at(landed, "id")); creating && !made.isEmpty())
            held->createdId = made;
        held->version = kvs(at(landed, "updated_at"));
        held->base = whSkuForm(landed);
        return update(creating ? held->createdId : id, whSkuBody(edited, warehouseId, held->version).body);
    };
    std::optional<ApiException> failure;
    try {
        Json body = built.body;
        // A record read without a version: the person's changes go onto a fresh read, so that what
        // someone else saved meanwhile in other fields stays.
        if (!creating && m_version.isEmpty() && !held->key.inDoubt()) {
            // A failure of this read ends in the same catch as a failed write, so nothing is sent
            // then. If the record is no longer listed, the body built from the form is sent as it
            // is.
            auto read = freshRow(id);
            const std::optional<Json> fresh = co_await std::move(read);
            if (!ticket)
                co_return;
            if (fresh) {
                // Only fields that differ from m_base are carried over. With base name "A" and
                // price 100, a person's price of 120 and a fresh name "B", the merged form has
                // name "B" and price 120.
                const Json merged = SaveMerge::apply(whSkuForm(*fresh), SaveMerge::diff(m_base, edited));
                body = whSkuBody(merged, warehouseId, kvs(at(*fresh, "updated_at"))).body;
                // A merge that yields no body falls back to the one that passed the check at the
                // start.
                if (body.is_null())
                    body = built.body;
            }
        }
        KeyedWrite now = creating ? KeyedWrite{body, [api](Json sent, QString key) -> QCoro::Task<Json> {
                                                   co_return co_await api->createSku(std::move(sent), std::move(key));
                                               }}
                                  : update(id, body);
        auto writing = held->key.write(std::move(now), rebase);
        co_await writing;
    } catch (const ApiException &e) {
        failure = e;
    }
    // A create that landed stays an edit of that SKU until a press ends well.
    held->held = failure && (held->key.inDoubt() || !held->createdId.isEmpty());
    if (!held->held)
        whHeldSkus().remove(slot);
    if (!ticket)
        co_return;
    // rebase may have moved these on during the write, even if the write that followed failed.
    // Without copying them back, the next press would start from an outdated version or create the
    // SKU again.
    m_createdId = held->createdId;
    m_base = held->base;
    m_version = held->version;
    setBusy(false);
    if (!failure) {
        finish(true);
        co_return;
    }
    // The dialog stays open with the merged form; nothing is resent until the person presses save
    // again.
    if (isStaleSave(*failure) && failure->current.is_object()) {
        takeCurrent(failure->current, edited);
        co_return;
    }
    m_shell.messenger().toast(outcomeUnknown(*failure) ? unknownOutcomeText() : whCleanError(failure->message), true);
}

QCoro::Task<std::optional<Json>> WarehouseSkuDialogState::freshRow(QString id)
{
    // Reads the warehouse's whole list and keeps the first row with this id. The result sits
    // behind a shared pointer because the callback is moved into the request, away from this
    // function's locals.
    const QString warehouseId = m_input.warehouseId;
    // The row is found where the list was decoded; the rest of the list is freed there.
    auto found = std::make_shared<std::optional<Json>>();
    ListTake take = [found, id](Json &&rows) {
        for (Json &row : rows) {
            if (kvs(at(row, "id")) == id) {
                *found = std::move(row);
                return;
            }
        }
    };
    if (m_input.retail) {
        auto read = m_api.readWarehouseSkus(warehouseId, std::move(take));
        co_await std::move(read);
    } else {
        auto read = m_api.readInventory(std::optional<QString>(warehouseId), std::move(take));
        co_await std::move(read);
    }
    std::optional<Json> row = std::move(*found);
    co_return row;
}

std::shared_ptr<WhHeldSku> WarehouseSkuDialogState::heldFor(const QString &slot)
{
    // operator[] inserts a null pointer for a new slot, which is filled right after. The reference
    // is valid only until the table changes, so callers get a copy of the pointer.
    std::shared_ptr<WhHeldSku> &held = whHeldSkus()[slot];
    if (!held)
        held = std::make_shared<WhHeldSku>();
    return held;
}

void WarehouseSkuDialogState::takeCurrent(const Json &current, const Json &edited)
{
    const Json fresh = whSkuForm(current);
    // Changes and clashes are both worked out against the old base, so this has to come before
    // m_base is replaced. With a base price of 100, 110 saved by someone else and 120 typed here,
    // the price is named as a clash and the form shows 120.
    const SaveMerge::Changes changes = SaveMerge::diff(m_base, edited);
    // Unit rows carry ids: two people's unit edits meet row by row, and a clash is named in words.
    const QStringList clashes = SaveMerge::inWords(SaveMerge::conflicts(m_base, fresh, changes), whSkuFieldLabels());
    m_form = SaveMerge::apply(fresh, changes);
    m_base = fresh;
    // With the version of the copy just merged, the next save counts as an edit of that copy and
    // not of the outdated one.
    m_version = kvs(at(current, "updated_at"));
    emit formReplaced();
    emit unitsChanged();
    emit switchesChanged();
    emit previewChanged();
    AppBanner banner;
    banner.title = t(QStringLiteral("Người khác vừa lưu sản phẩm này. Đã lấy bản mới và giữ phần bạn sửa; xem lại rồi lưu."));
    if (!clashes.isEmpty())
        banner.body = t(QStringLiteral("Cả hai cùng sửa: %1")).arg(clashes.join(QStringLiteral(", ")));
    banner.isError = true;
    m_shell.messenger().show(std::move(banner));
}

// ---- Delete

void WarehouseSkuDialogState::remove() { launch(removeItem()); }

QCoro::Task<> WarehouseSkuDialogState::removeItem()
{
    if (m_busy || done() || !isEdit())
        co_return;
    if (!m_input.mayDelete) {
        m_shell.messenger().toast(t(QStringLiteral("Bạn không có quyền xóa sản phẩm")), true);
        co_return;
    }
    const auto ticket = m_slot.begin(this);
    auto asked = m_shell.dialogs().ask(ConfirmDialogState::request(
        t(QStringLiteral("Xóa sản phẩm?")),
        t(QStringLiteral("Sản phẩm sẽ được ẩn khỏi danh sách bán và kho; lịch sử tồn vẫn được giữ lại.")),
        t(QStringLiteral("Xóa")), t(QStringLiteral("Hủy")), true));
    const std::optional<bool> sure = co_await std::move(asked);
    // m_busy is not raised while the question is open, so the dialog may have ended or become busy
    // in the meantime; both are checked again. A dismissed question gives no value and counts as a
    // no.
    if (!ticket || !sure || !*sure || done() || m_busy)
        co_return;
    setBusy(true);
    const QString id = kvs(at(*m_input.row, "id"));
    try {
        if (m_input.retail)
            co_await m_api.deleteSku(id);
        else
            co_await m_api.deleteInventoryItem(id);
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        setBusy(false);
        m_shell.messenger().toast(whCleanError(e.message), true);
        co_return;
    }
    if (!ticket)
        co_return;
    setBusy(false);
    finish(true);
}

// ---- Picture

void WarehouseSkuDialogState::pickImage() { launch(chooseImage()); }

void WarehouseSkuDialogState::uploadImageFile(const QString &path) { launch(upload(path)); }

QCoro::Task<> WarehouseSkuDialogState::chooseImage()
{
    if (m_busy || done())
        co_return;
    const auto ticket = m_slot.begin(this);
    const std::optional<QString> path = co_await pickImagePathCross(t(QStringLiteral("Chọn ảnh sản phẩm")));
    if (!ticket || !path || done())
        co_return;
    // The busy flag is first raised inside upload(), which repeats the guards and takes its own
    // ticket; nothing here runs after it.
    co_await upload(*path);
}

// The path is taken by value: the coroutine goes on after its caller has returned and needs its
// own copy.
QCoro::Task<> WarehouseSkuDialogState::upload(QString path)
{
    if (m_busy || done())
        co_return;
    // The limit is 20 * 1024 * 1024 = 20971520 bytes, and a file of exactly that size passes.
    // QFileInfo reports 0 for a file that does not exist, so that case is left to the read below,
    // which applies the limit again.
    if (QFileInfo(path).size() > kSkuImageMaxBytes) {
        m_shell.messenger().toast(t(QStringLiteral("Ảnh tối đa 20MB")), true);
        co_return;
    }
    const auto ticket = m_slot.begin(this);
    setBusy(true);
    try {
        // Read, checked and encoded on a worker: a 20 MB picture would hold the UI thread for a while.
        auto reading = readPictureForUpload(path, kSkuImageMaxBytes);
        const PictureFileRead read = co_await reading;
        if (!ticket)
            co_return;
        if (read.tooLarge || !read.error.isEmpty()) {
            m_shell.messenger().toast(read.tooLarge ? t(QStringLiteral("Ảnh tối đa 20MB")) : read.error, true);
            setBusy(false);
            co_return;
        }
        const Json reply = co_await m_api.uploadSkuImage(QString::fromLatin1(read.base64), whImageMime(path),
                                                         QFileInfo(path).fileName());
        if (!ticket)
            co_return;
        // Only the returned URL goes into the form, and no save is started here. A reply without a
        // URL leaves the earlier picture in place.
        if (const QString url = kvs(at(reply, "url")); !url.isEmpty()) {
            m_form["image"] = sstr(url);
            emit formReplaced();
        }
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        m_shell.messenger().toast(whCleanError(e.message), true);
    }
    setBusy(false);
}
