// The purchase form's document: its shape on the server, merging another person's save, the checks,
// the save and leaving.
#include "purchase_doc_form_state.h"
#include "purchase_doc_form_shared.h"

#include "api_client.h"
#include "purchase_import_rules.h"
#include "l10n.h"
#include "services/api/purchase_api.h"
#include "ui/app_navigator.h"
#include "ui/app_shell.h"
#include "ui/dialog_host.h"
#include "services/launch.h"
#include "utils/kv_numbers.h"
#include "utils/signal_wait.h"

#include <QPointer>

namespace {

// The completion's body: the warehouse when the form has one, the version just saved.
Json pfCompletionBody(const std::optional<QString> &warehouseId, const Json &version)
{
    // Absent values are left out, not sent as null: with no warehouse and version 7 the body is
    // just {"version": 7}.
    Json done = Json::object();
    if (warehouseId)
        done["warehouse_id"] = sstr(*warehouseId);
    if (!version.is_null())
        done["version"] = version;
    return done;
}

// What one completion key stands for: that document with that body.
Json pfCompletionKeyed(const QString &id, const Json &done)
{
    // The sender in save() takes the two apart again: the id names the document in the call and
    // the body is its payload.
    Json keyed = Json::object();
    keyed["id"] = sstr(id);
    keyed["body"] = done;
    return keyed;
}

// A line not saved yet is known by an id of the form's own until the server gives it one; unique in
// the program, so an earlier form's lines are never taken for this one's.
bool pfOwnRowId(const QString &id) { return id.startsWith(QLatin1Char('~')); }
// Gives "~1", "~2" and so on. pfOwnRowId() recognises these ids by the leading "~", so the two
// functions must change together.
QString pfNewRowId()
{
    static qint64 serial = 0;
    return QStringLiteral("~%1").arg(++serial);
}

// The body as the server takes it: the form's own line ids left out (the server makes the ids).
Json pfSendable(Json doc)
{
    // Works on its own copy, so the caller's document keeps the ids. Of two lines with ids "~4"
    // and "81", the first is sent without an id and the second keeps "81".
    if (Json *lines = doc.is_object() && doc.contains("lines") ? &doc["lines"] : nullptr; lines && lines->is_array()) {
        for (Json &line : *lines) {
            if (line.is_object() && pfOwnRowId(kvs(at(line, "id"))))
                line.erase("id");
        }
    }
    return doc;
}

// A document's content without the id and version that only say where it goes.
Json pfFields(Json doc)
{
    if (doc.is_object()) {
        doc.erase("id");
        doc.erase("version");
    }
    return doc;
}

} // namespace

// Names for the fields that mergeStale() lists when both people changed them. Keys starting with
// "lines." are fields inside a line, so a new field in content() needs an entry here to get a
// name.
const QHash<QString, QString> &PurchaseDocFormState::fieldLabels()
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("supplier_id"), QStringLiteral("Nhà cung cấp")},
        {QStringLiteral("supplier_name_manual"), QStringLiteral("Tên nơi mua")},
        {QStringLiteral("warehouse_id"), QStringLiteral("Kho")},
        {QStringLiteral("note"), QStringLiteral("Ghi chú")},
        {QStringLiteral("vat_amount"), QStringLiteral("VAT nhập hàng")},
        {QStringLiteral("vat_refund"), QStringLiteral("VAT hoàn lại")},
        {QStringLiteral("invoice_no"), QStringLiteral("Số hóa đơn đầu vào")},
        {QStringLiteral("lines"), QStringLiteral("Dòng hàng")},
        {QStringLiteral("lines.item_id"), QStringLiteral("Mã hàng")},
        {QStringLiteral("lines.qty"), QStringLiteral("Số lượng")},
        {QStringLiteral("lines.unit_cost"), QStringLiteral("Đơn giá")},
        {QStringLiteral("lines.unit"), QStringLiteral("ĐVT")},
        {QStringLiteral("lines.uom"), QStringLiteral("ĐVT")},
        {QStringLiteral("lines.lot_no"), QStringLiteral("Lô")},
        {QStringLiteral("lines.mfg_date"), QStringLiteral("NSX")},
        {QStringLiteral("lines.expiry_date"), QStringLiteral("HSD")},
    };
    return labels;
}

// The document as it would be sent now: the inputs, then id and version, then the form's own line
// ids removed.
Json PurchaseDocFormState::body() const { return pfSendable(withDocId(content())); }

// Reads the inputs into the document's shape, without id or version. Its result is compared with
// that of shapeOf(), so both must use the same keys and the same rules for blanks, or untouched
// fields would look edited.
Json PurchaseDocFormState::content() const
{
    Json lines = Json::array();
    for (const auto &line : m_lines) {
        const JsonNumber qty = pfNum(line->qty()->text());
        // Lines without a positive quantity are left out. Written as a negation, the test also
        // drops a quantity that is not a number.
        if (!(qty.toDouble() > 0))
            continue;
        Json l = Json::object();
        // The id lets a merge pair this line with the server's. A line without one gets a "~" id
        // at this point.
        l["id"] = sstr(rowIdOf(line.get()));
        l["item_type"] = sstr(line->stockType());
        l["item_id"] = sstr(pfText(line->item(), "id"));
        l["name"] = sstr(line->name());
        l["unit"] = sstr(line->selectedUnit());
        l["uom"] = sstr(line->selectedUnit());
        l["qty"] = qty.toJson();
        l["unit_cost"] = pfNum(line->cost()->text()).toJson();
        if (!isReturn()) {
            // Blank lot and date fields are omitted, not sent empty. shapeOf() does the same, so a
            // blank and a missing value compare as equal.
            if (const QString lot = line->lot()->text().trimmed(); !lot.isEmpty())
                l["lot_no"] = sstr(lot);
            if (const QString mfg = line->mfg()->text().trimmed(); !mfg.isEmpty())
                l["mfg_date"] = sstr(normalizeDate(mfg));
            if (const QString exp = line->exp()->text().trimmed(); !exp.isEmpty())
                l["expiry_date"] = sstr(normalizeDate(exp));
        }
        lines.push_back(std::move(l));
    }
    Json body = Json::object();
    body["supplier_id"] = m_supplierId ? Json(sstr(*m_supplierId)) : Json(nullptr);
    // The typed name counts only while no supplier is selected; otherwise it is sent empty even if
    // text remains in the input.
    body["supplier_name_manual"] = m_supplierId ? std::string() : sstr(m_manualSupplier.text().trimmed());
    body["warehouse_id"] = m_warehouseId ? Json(sstr(*m_warehouseId)) : Json(nullptr);
    body["note"] = sstr(m_note.text().trimmed());
    body["lines"] = std::move(lines);
    // With VAT switched off 0 is sent, whatever text is still in the field.
    const Json vat = m_vatOn ? pfNum(m_vatText.text()).toJson() : Json(0);
    if (isReturn()) {
        body["vat_refund"] = vat;
    } else {
        body["vat_amount"] = vat;
        body["invoice_no"] = sstr(m_invoiceNo.text().trimmed());
    }
    return body;
}

// A document not yet saved gets neither id nor version. Once it has an id, the known version goes
// along so that the server can detect a newer save.
Json PurchaseDocFormState::withDocId(Json content) const
{
    Json body = Json::object();
    if (!m_docId.isEmpty())
        body["id"] = sstr(m_docId);
    for (auto it = content.begin(); it != content.end(); ++it)
        body[it.key()] = std::move(it.value());
    // The version the draft was read or last saved at: a second device's newer save is not undone.
    if (!m_docId.isEmpty() && !m_version.is_null())
        body["version"] = m_version;
    return body;
}

// Turns a server document into the shape content() produces, so the two can be compared and merged
// field by field.
Json PurchaseDocFormState::shapeOf(const Json &doc) const
{
    Json lines = Json::array();
    for (const Json &l : kvMapList(pfKey(doc, "lines"))) {
        Json line = Json::object();
        line["id"] = sstr(pfText(l, "id"));
        line["item_type"] = sstr(pfText(l, "item_type"));
        line["item_id"] = sstr(pfText(l, "item_id"));
        line["name"] = sstr(pfText(l, "name"));
        line["unit"] = sstr(pfText(l, "unit"));
        // Taken from "unit" as well, because content() writes the same value under both keys.
        line["uom"] = sstr(pfText(l, "unit"));
        line["qty"] = pfLineNumber(pfKey(l, "qty")).toJson();
        line["unit_cost"] = pfLineNumber(pfKey(l, "unit_cost")).toJson();
        if (!isReturn()) {
            for (const char *key : {"lot_no", "mfg_date", "expiry_date"}) {
                if (const QString value = pfText(l, key).trimmed(); !value.isEmpty())
                    line[key] = sstr(value);
            }
        }
        lines.push_back(std::move(line));
    }
    const QString supplier = pfText(doc, "supplier_id");
    const QString warehouse = pfText(doc, "warehouse_id");
    Json out = Json::object();
    out["supplier_id"] = supplier.isEmpty() ? Json(nullptr) : Json(sstr(supplier));
    // Without a supplier id, the server's "supplier_name" is taken as the typed name. With one,
    // the field is empty, as in content().
    out["supplier_name_manual"] = supplier.isEmpty() ? sstr(pfText(doc, "supplier_name").trimmed()) : std::string();
    out["warehouse_id"] = warehouse.isEmpty() ? Json(nullptr) : Json(sstr(warehouse));
    out["note"] = sstr(pfText(doc, "note").trimmed());
    out["lines"] = std::move(lines);
    if (isReturn()) {
        out["vat_refund"] = kvn(pfKey(doc, "vat_refund")).toJson();
    } else {
        out["vat_amount"] = kvn(pfKey(doc, "vat_amount")).toJson();
        out["invoice_no"] = sstr(pfText(doc, "invoice_no").trimmed());
    }
    return out;
}

// Looking up an id may create one: a line not yet in the map gets a new "~" id, and later calls
// return the same id.
QString PurchaseDocFormState::rowIdOf(const KvDocLine *line) const
{
    auto found = m_rowIds.constFind(line);
    if (found == m_rowIds.cend())
        found = m_rowIds.insert(line, pfNewRowId());
    return *found;
}

// Searches the lines now on the form, so a removed line is not found even if the map still holds
// its id. Returns null when there is no match and, unlike rowIdOf(), creates no ids.
KvDocLine *PurchaseDocFormState::lineByRowId(const QString &id) const
{
    for (const auto &line : m_lines) {
        const auto found = m_rowIds.constFind(line.get());
        if (found != m_rowIds.cend() && *found == id)
            return line.get();
    }
    return nullptr;
}

// Swaps the form's own ids for the server's by position, which is why lists of different length
// are ignored. If "~3", "81" was sent and "90", "81" came back, the line known as "~3" becomes
// "90".
void PurchaseDocFormState::takeLineIds(const Json &sentLines, const Json &gotLines)
{
    if (!sentLines.is_array() || !gotLines.is_array() || sentLines.size() != gotLines.size())
        return;
    // The map turned round, from id to line, so that each sent line can be looked up directly.
    QHash<QString, const KvDocLine *> byId;
    for (auto it = m_rowIds.cbegin(); it != m_rowIds.cend(); ++it)
        byId.insert(*it, it.key());
    for (size_t i = 0; i < sentLines.size(); ++i) {
        const QString sent = pfText(sentLines[i], "id");
        const QString got = pfText(gotLines[i], "id");
        // Lines that already had a server id keep it, and a reply without an id leaves the line's
        // own id in place.
        if (!pfOwnRowId(sent) || got.isEmpty())
            continue;
        if (const KvDocLine *line = byId.value(sent))
            m_rowIds.insert(line, got);
    }
}

// Makes a save's reply the form's new starting point: its id, code and version, and the content
// that later edits are measured from.
void PurchaseDocFormState::adoptSaved(const Json &reply)
{
    // Kept: a completion that fails now is retried on this draft, not on a new one.
    if (const QString id = pfText(reply, "id"); !id.isEmpty())
        m_docId = id;
    if (const QString code = pfText(reply, "code"); !code.isEmpty())
        m_code = code;
    // The next save or completion sends this version, so it must come from the latest reply.
    m_version = pfKey(reply, "version");
    m_base = shapeOf(reply);
    // Registered under the document once it has an id, so the request keys can be found by
    // document and not just through this form.
    if (!m_docId.isEmpty())
        pfWritesByDoc().insert(docKey(), m_writes);
}

// The keyed body wraps the document with the form's serial, but only "doc" is sent. Own line ids
// are removed at sending and not here, because rebaseSave() needs them to pair the sent lines with
// the reply.
KeyedWrite PurchaseDocFormState::saveWrite(Json content) const
{
    // Tagged with this form: an earlier form's write on the document is told from this one's.
    Json keyed = Json::object();
    keyed["form"] = m_serial;
    keyed["doc"] = withDocId(std::move(content));
    ApiServicePurchaseApi *api = &m_purchase;
    const bool returns = isReturn();
    return {std::move(keyed), [api, returns](Json body, QString key) {
                return api->saveDocument(returns, pfSendable(body["doc"]), std::move(key));
            }};
}

// Turns the present edits into a follow-up to an earlier save that has now been answered. If that
// save sent quantity 5 and the person has since typed 7, the difference from 5 to 7 is put on top
// of the server's reply and returned as the next write.
std::optional<KeyedWrite> PurchaseDocFormState::rebaseSave(const Json &earlier, const Json &reply)
{
    const Json &earlierDoc = at(earlier, "doc");
    const bool own = at(earlier, "form") == Json(m_serial);
    // What this person's edits are measured from: what this form sent then (its new lines under the
    // ids the server gave them), or, for an earlier form's save, what this one read.
    Json base = own ? pfFields(earlierDoc) : m_base;
    // Must come before content() is read, so that new lines carry server ids in both versions
    // compared below. Lines of an earlier form have other "~" ids and match nothing here.
    takeLineIds(at(earlierDoc, "lines"), at(reply, "lines"));
    // The base gets the same server ids. Otherwise a line sent as "~3" would look deleted and
    // another one added.
    if (own && at(base, "lines").size() == at(reply, "lines").size()) {
        for (size_t i = 0; i < base["lines"].size(); ++i)
            base["lines"][i]["id"] = at(at(reply, "lines")[i], "id");
    }
    const Json mine = content();
    // Replaces m_base, so for an earlier form's save the old base had to be copied first. From
    // here m_base is the server's reply.
    adoptSaved(reply);
    Json merged = mine;
    // Without a base there is nothing to measure edits from, so the form's content is sent whole.
    if (base.is_object())
        merged = SaveMerge::apply(m_base, SaveMerge::diff(base, mine));
    // The inputs are touched only if the merge brought in something they do not show yet.
    if (!SaveMerge::diff(mine, merged).empty())
        takeIn(merged);
    return saveWrite(merged);
}

// Brings the form to a merged document by changing just the fields that differ from what it shows,
// so other inputs are not reset.
void PurchaseDocFormState::takeIn(const Json &merged)
{
    const Json now = content();
    const auto differs = [&](const char *key) { return !(at(now, key) == at(merged, key)); };
    // Handled together because a selected supplier and a typed name exclude each other.
    if (differs("supplier_id") || differs("supplier_name_manual")) {
        const QString supplier = pfText(merged, "supplier_id");
        if (supplier.isEmpty()) {
            m_supplierId.reset();
            m_manualSupplier.setText(pfText(merged, "supplier_name_manual"));
        } else {
            m_supplierId = supplier;
        }
        emit suppliersChanged();
    }
    if (differs("note"))
        m_note.setText(pfText(merged, "note"));
    if (!isReturn() && differs("invoice_no"))
        m_invoiceNo.setText(pfText(merged, "invoice_no"));
    if (const char *vatKey = isReturn() ? "vat_refund" : "vat_amount"; differs(vatKey)) {
        const JsonNumber vat = kvn(pfKey(merged, vatKey));
        // A VAT of 0 switches the field off and leaves its text alone; content() then sends 0
        // again.
        m_vatOn = vat.toDouble() > 0;
        if (m_vatOn)
            m_vatText.setText(kvNumText(vat));
    }
    if (differs("lines")) {
        // Line by line: a line this person and the other left alone stays as it is (its inputs, its
        // imported row); the others are made again from the merged document.
        QHash<QString, Json> shown;
        for (const Json &l : at(now, "lines"))
            shown.insert(pfText(l, "id"), l);
        // The old lines are set aside whole. Those still wanted are moved back, which leaves null
        // entries that the later loops must skip.
        std::vector<std::unique_ptr<KvDocLine>> old = std::move(m_lines);
        m_lines.clear();
        QHash<QString, size_t> oldById;
        for (size_t i = 0; i < old.size(); ++i)
            oldById.insert(rowIdOf(old[i].get()), i);
        for (const Json &l : kvMapList(at(merged, "lines"))) {
            const QString id = pfText(l, "id");
            const auto kept = oldById.constFind(id);
            // Kept only if the merged line equals what the form shows under that id. A change in
            // one field is enough to have the line made again.
            if (kept != oldById.cend() && old[*kept] && shown.value(id) == l) {
                m_lines.push_back(std::move(old[*kept]));
                continue;
            }
            auto line = lineFrom(l);
            // The id is entered before rowIdOf() can be called for the new line, which would
            // otherwise give it a "~" id.
            m_rowIds.insert(line.get(), id);
            watchLine(line.get());
            m_lines.push_back(std::move(line));
        }
        // Lines a save leaves out (no quantity yet) stay as typed.
        for (auto &line : old) {
            // A line that was in the content but not moved back was removed or remade by the
            // merge, so it stays behind. Lines without a quantity go to the end of the list.
            if (line && !shown.contains(rowIdOf(line.get())))
                m_lines.push_back(std::move(line));
        }
        QList<const KvDocLine *> rows;
        for (const auto &line : m_lines)
            rows << line.get();
        // The rows switch to the new lines while the old ones still exist; those are destroyed at
        // the end of this block.
        m_lineRows.replaceAll(rows);
        // Entries of lines about to be destroyed are removed, because a later line at the same
        // address would inherit the id.
        for (const auto &line : old) {
            if (line)
                m_rowIds.remove(line.get());
        }
        emit linesChanged();
    }
    if (differs("warehouse_id")) {
        const QString warehouse = pfText(merged, "warehouse_id");
        m_warehouseId = warehouse.isEmpty() ? std::nullopt : std::optional<QString>(warehouse);
        emit warehouseChanged();
    }
    refreshTotals();
}

// Handles a save refused because the document has changed on the server. The person's edits are
// laid over the current document, but nothing is sent: they look it over and press save again.
void PurchaseDocFormState::mergeStale(const Json &current)
{
    const QString status = pfText(current, "status");
    // Taken first, so the next save refers to the document as it is now and is not refused for the
    // same change again.
    m_version = pfKey(current, "version");
    if (!status.isEmpty() && status != u"draft") {
        // Completed or cancelled on another device: nothing more can be written to it.
        toast(t(QStringLiteral("Phiếu vừa được người khác chuyển sang \"%1\"; không sửa được nữa.")).arg(purchaseStatusLabel(m_mode, status)));
        return;
    }
    const Json fresh = shapeOf(current);
    const Json mine = content();
    // Without a base the server's document serves as one, so any difference from it counts as this
    // person's edit.
    const Json base = m_base.is_object() ? m_base : fresh;
    const auto changes = SaveMerge::diff(base, mine);
    // A field changed on both sides is reported, and this person's value stays. With quantity 5 at
    // first, 6 on the server and 7 typed here, the form keeps 7 and names the field.
    const QStringList clash = SaveMerge::conflicts(base, fresh, changes);
    takeIn(SaveMerge::apply(fresh, changes));
    // The base is the server's document and not the merged one, so the edits kept on the form
    // still count as unsaved.
    m_base = fresh;
    QString text = t(QStringLiteral("Phiếu vừa được người khác sửa. Đã lấy bản mới nhất và giữ phần bạn sửa; xem lại rồi bấm lưu lại."));
    if (!clash.isEmpty())
        text += QStringLiteral(" ") + t(QStringLiteral("Cả hai cùng sửa: %1")).arg(SaveMerge::inWords(clash, fieldLabels()).join(QStringLiteral(", ")));
    toast(text);
}

// Returns the first problem found, or nothing if the document may go. A draft needs a supplier or
// typed name and one line with a quantity; completing also checks matching and prices.
std::optional<QString> PurchaseDocFormState::checkFor(bool completing) const
{
    if (!m_supplierId && m_manualSupplier.text().trimmed().isEmpty())
        return t(QStringLiteral("Chọn nhà cung cấp hoặc nhập tên nơi mua"));
    if (completing) {
        int unmatched = 0;
        for (const auto &line : m_lines) {
            // Counts a line even if it has no quantity, so an empty unmatched line also blocks
            // completion. The price check below looks only at lines with a quantity.
            const Json &flag = pfKey(line->item(), "_unmatched");
            if (flag.is_boolean() && flag.get<bool>())
                ++unmatched;
        }
        if (unmatched > 0)
            return t(QStringLiteral("Còn %1 dòng CHƯA KHỚP MÃ — bấm \"Khớp mã\" trên từng dòng trước khi Hoàn thành")
                         .arg(unmatched));
        int odd = 0;
        const KvDocLine *first = nullptr;
        for (const auto &line : m_lines) {
            if (pfNum(line->qty()->text()).toDouble() > 0 && line->costWarning()) {
                // The first odd line is kept as the example named in the message, while the count
                // covers them all.
                if (!first)
                    first = line.get();
                ++odd;
            }
        }
        if (first) {
            return t(QStringLiteral("%1 dòng có đơn giá bất thường (vd \"%2\"): %3. Hãy soát lại cột giá / mã vạch trước khi Hoàn thành.")
                         .arg(odd)
                         .arg(first->name(), t(*first->costWarning())));
        }
    }
    // Lines without a positive quantity are not in the body, so a form holding nothing else is
    // refused here.
    if (at(body(), "lines").empty())
        return t(QStringLiteral("Thêm ít nhất một dòng hàng"));
    return std::nullopt;
}

void PurchaseDocFormState::saveDraft() { launch(saveAndClose(false)); }

void PurchaseDocFormState::complete() { launch(saveAndClose(true)); }

// Waits for a running import, saves, and closes the form only if the save succeeded. After a
// failure the form stays open with its inputs.
QCoro::Task<> PurchaseDocFormState::saveAndClose(bool completing)
{
    // A second press while the first runs does nothing.
    if (m_saving)
        co_return;
    QPointer<PurchaseDocFormState> self(this);
    if (m_importing) {
        // Pressed while a file is read into the lines: the save waits for them and sends the whole
        // list; the buttons wait meanwhile.
        setSaving(true);
        // The wait is cut into steps of at most one second, so the loop looks again at the import
        // and the form even if no signal arrives.
        while (self && self->m_importing) {
            auto imported = firstSignalWithin(this, std::chrono::seconds(1), &PurchaseDocFormState::importingChanged);
            co_await imported;
        }
        if (!self)
            co_return;
        // Must be cleared before save() is called, since save() returns false at once while the
        // flag is set.
        setSaving(false);
    }
    auto saving = save(completing);
    const bool saved = co_await saving;
    if (self && saved)
        close(true);
}

// Runs in a fixed order: check the form, settle a completion in doubt, save the draft, then
// complete the version just saved. Returns true when the document is saved, or completed if that
// was asked, and also when an earlier completion turns out to have landed.
QCoro::Task<bool> PurchaseDocFormState::save(bool completing)
{
    if (m_saving)
        co_return false;
    if (const auto problem = checkFor(completing)) {
        toast(*problem);
        co_return false;
    }
    const auto ticket = m_saveSlot.begin(this);
    const QPointer<PurchaseDocFormState> self(this);
    // The document's keys outlive this form while its requests run.
    const std::shared_ptr<PurchaseDocWrites> writes = m_writes;
    setSaving(true);
    bool ok = false;
    try {
        bool completedEarlier = false;
        // A completion whose reply was lost is settled before anything else: the document may be
        // received already, and then nothing more can be written to it.
        if (writes->complete.inDoubt()) {
            auto settling = writes->complete.resolve();
            const std::optional<Json> landed = co_await settling;
            if (!ticket)
                co_return false;
            // An empty result means the completion did not land, so the draft can still be written
            // and the normal path follows.
            if (landed) {
                m_version = pfKey(*landed, "version");
                // The person is told if they asked for a draft only, or if the form has changed
                // since that completion. Otherwise the press wanted just what has already
                // happened, and it succeeds without a message.
                if (!completing || !SaveMerge::diff(writes->completedFrom, content()).empty()) {
                    const QString code = m_code.isEmpty() ? pfText(*landed, "code") : m_code;
                    toast(t(QStringLiteral("Phiếu %1 đã hoàn thành ở lần bấm trước (phản hồi bị mất), với số liệu lúc đó. Phần sửa sau đó không được gửi: phiếu đã hoàn thành không sửa được nữa."))
                              .arg(code),
                          false);
                }
                // Skips both writes but still ends in success, so saveAndClose() closes the form.
                completedEarlier = true;
            }
        }
        if (!completedEarlier) {
            // A save whose reply was lost is repeated first, under its key; when it did land, this press
            // goes as an edit of the draft it made.
            const KeyedWrite now = saveWrite(content());
            // Holds the body sent last. The callback may replace it with a rebased one, and the
            // reply's line ids must be paired with the lines that were really sent.
            auto sent = std::make_shared<Json>(now.body);
            auto saving = writes->save.write(now, [self, sent](const Json &earlier, const Json &reply) -> std::optional<KeyedWrite> {
                // With the form gone there are no inputs to merge, so no follow-up save is made.
                if (!self)
                    return std::nullopt;
                std::optional<KeyedWrite> next = self->rebaseSave(earlier, reply);
                if (next)
                    *sent = next->body;
                return next;
            });
            const WriteOutcome saved = co_await saving;
            if (!ticket)
                co_return false;
            // Gives new lines their server ids before completedFrom is recorded below. With "~"
            // ids in it, a later comparison would find changes where there are none.
            takeLineIds(at(at(*sent, "doc"), "lines"), at(saved.reply, "lines"));
            adoptSaved(saved.reply);
            if (completing) {
                // The content this completion covers. If its reply is lost, the next press
                // compares the form with it to see whether anything was edited afterwards.
                writes->completedFrom = content();
                ApiServicePurchaseApi *api = &m_purchase;
                const bool returns = isReturn();
                // Built after adoptSaved(), so it names the saved document and the version from
                // that save's reply.
                const KeyedWrite completion{pfCompletionKeyed(m_docId, pfCompletionBody(m_warehouseId, m_version)),
                                            [api, returns](Json keyed, QString key) {
                                                return api->actOnDocument(returns, kvs(keyed["id"]), QStringLiteral("complete"),
                                                                          keyed["body"], std::move(key));
                                            }};
                auto completingCall = writes->complete.write(completion, nullptr);
                const WriteOutcome done = co_await completingCall;
                if (!ticket)
                    co_return false;
                m_version = pfKey(done.reply, "version");
            }
        }
        ok = true;
    } catch (const ApiException &e) {
        if (!ticket)
            co_return false;
        // Three cases: a newer document on the server is merged into the form, an unknown outcome
        // asks for another press, and other errors are shown as they are. In all of them the
        // result stays false.
        if (isStaleSave(e) && e.current.is_object())
            mergeStale(e.current);
        else if (outcomeUnknown(e))
            toast(t(QStringLiteral("Chưa rõ máy chủ đã lưu phiếu chưa (%1). Bấm lại: lần trước được gửi lại trước, phiếu không bị ghi hai lần."))
                      .arg(pfMessage(e)));
        else
            toast(pfMessage(e));
    }
    // Reached after success and after a handled failure, so the buttons come back in both cases.
    setSaving(false);
    emit saveFinished();
    co_return ok;
}

void PurchaseDocFormState::close(bool saved)
{
    if (m_closed)
        return;
    // Set before the signal is sent, so a receiver that calls close() again returns at once and
    // "finished" is emitted one time.
    m_closed = true;
    // A write still in doubt may have landed: the caller reads the server again either way.
    emit finished(saved || writesInDoubt());
    // Goes back only if this form is the current screen; otherwise another screen would be closed
    // in its place.
    if (m_shell.navigator().currentState() == this)
        m_shell.navigator().back();
}

// Does nothing while a save is running. Without unsaved changes the form closes at once; otherwise
// the person is asked.
void PurchaseDocFormState::leave()
{
    if (m_saving)
        return;
    if (!dirty()) {
        close(false);
        return;
    }
    launch(askLeave());
}

QCoro::Task<> PurchaseDocFormState::askLeave()
{
    const auto ticket = m_leaveSlot.begin(this);
    auto asking = m_shell.dialogs().ask(PurchaseLeaveDialogState::request());
    const std::optional<QString> choice = co_await asking;
    // Closing the dialog, like choosing to stay, gives no choice, and the form stays open.
    if (!ticket || !choice)
        co_return;
    if (*choice == u"discard") {
        close(false);
    } else if (*choice == u"draft") {
        // Takes the same path as the save button, so a failed check or request keeps the form
        // open.
        auto saving = saveAndClose(false);
        co_await saving;
    }
}

PurchaseLeaveDialogState::PurchaseLeaveDialogState(QObject *parent) : DialogState(parent) {}

DialogRequest<QString> PurchaseLeaveDialogState::request()
{
    return {QString(kKey), [] { return new PurchaseLeaveDialogState(); }};
}

// Staying finishes with an invalid QVariant and not with the word "stay", since askLeave() acts
// only on "discard" and "draft".
void PurchaseLeaveDialogState::choose(const QString &choice) { finish(choice == u"stay" ? QVariant() : QVariant(choice)); }

