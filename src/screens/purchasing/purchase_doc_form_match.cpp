// The purchase form's unmatched lines (matched, or made into new items) and the quick supplier.
#include "purchase_doc_form_state.h"
#include "purchase_doc_form_shared.h"

#include "api_client.h"
#include "screens/warehouse/kv_item_search_field_state.h"
#include "purchase_import_rules.h"
#include "l10n.h"
#include "services/api/contacts_api.h"
#include "services/api/warehouse_api.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "ui/dialog_host.h"
#include "services/launch.h"
#include "utils/kv_numbers.h"

#include <QPointer>
#include <cmath>

// Gives an item to purchase lines that have none, and adds a supplier without leaving the form.
// For a line, the person picks a proposed item or has one made from the line's imported row; the
// line is then rebuilt around that item under its old row id. Both creations run as coroutines
// through a request key held by the form, and an attempt whose reply was lost is settled before
// the person is asked again. Forms and lines can go away during a wait, so the code checks for
// that afterwards and finds lines again by row id.
void PurchaseDocFormState::matchLine(int row)
{
    if (row < 0 || row >= int(m_lines.size()) || !pfUnmatched(*m_lines[row]))
        return;
    launch(resolveLine(m_lines[row].get()));
}

// The pointer is good only up to the first wait, because the line may be deleted or replaced
// meanwhile. Its row id is taken at once and used to find the line again later.
QCoro::Task<> PurchaseDocFormState::resolveLine(const KvDocLine *line)
{
    const auto ticket = m_matchSlot.begin(this);
    QPointer<PurchaseDocFormState> self(this);
    const QString rowId = rowIdOf(line);
    // An item made from a row whose reply was lost is settled first: when it did land it joins the form
    // and resolves its line, and is then among the items proposed here.
    if (m_newItemKey->inDoubt() && m_newItemSent) {
        // Local copies, so the attempt's details and its key last through the wait even if the
        // form is destroyed.
        const NewItemSent sent = *m_newItemSent;
        const std::shared_ptr<RequestKey> key = m_newItemKey;
        std::optional<Json> landed;
        try {
            auto settling = key->resolve();
            landed = co_await settling;
        } catch (const ApiException &e) {
            if (self)
                toast(t(QStringLiteral("Chưa rõ mặt hàng tạo từ dòng Excel trước đã được tạo chưa (%1). Bấm lại sau.")).arg(pfMessage(e)));
            // m_newItemSent stays set, so the next press can settle the same attempt again.
            co_return;
        }
        if (!self)
            co_return;
        // The doubt is over whether or not the item landed, so the remembered attempt is dropped
        // in both cases.
        m_newItemSent.reset();
        if (landed) {
            // The reply either wraps the item under "item" or is the item itself.
            const Json item = landed->is_object() && at(*landed, "item").is_object() ? at(*landed, "item") : *landed;
            // Uses the row and the retail flag of the earlier attempt, not those of the line
            // pressed now.
            auto joining = itemCreated(item, sent.row, sent.retail);
            co_await joining;
            if (!self)
                co_return;
            toast(t(QStringLiteral("Mặt hàng \"%1\" đã được tạo ở lần bấm trước (phản hồi bị mất).")).arg(kvs(at(item, "name"))), false);
            if (const KvDocLine *made = lineByRowId(sent.rowId); made && pfUnmatched(*made))
                replaceLine(made, item);
            // If the pressed row is the one just settled, the work is done. Otherwise the new item
            // stays on the form and the pressed row goes on to the dialog.
            if (sent.rowId == rowId)
                co_return;
        }
        // The waits above may have left the pointer dangling, so the line is fetched again. It may
        // also have been matched by now, and then there is nothing to ask.
        line = lineByRowId(rowId);
        if (!line || !pfUnmatched(*line))
            co_return;
    }
    Json row = at(line->item(), "_excel");
    // A line without an imported row gets a minimal one from its own name and code. It has no
    // price columns, so an item made from it gets no price book entries.
    if (!row.is_object()) {
        row = Json::object();
        row["name"] = sstr(line->name());
        row["code"] = sstr(kvs(at(line->item(), "code")));
    }
    auto asking = m_shell.dialogs().ask(PurchaseMatchDialogState::request(row, items()));
    const std::optional<QString> choice = co_await asking;
    // Closing the dialog and choosing to skip have the same effect: the line stays unmatched.
    if (!self || !choice || *choice == u"__skip__")
        co_return;
    std::optional<Json> item;
    if (*choice == u"__new__") {
        auto creating = createFromRow(row, rowId);
        item = co_await creating;
    } else if (const auto place = m_itemAt.constFind(*choice); place != m_itemAt.cend()) {
        // m_itemAt maps an item id to its position in items(). An id missing from the map leaves
        // the item empty and the line is not changed.
        item = items()[size_t(*place)];
    }
    if (!self || !item)
        co_return;
    // The line as it is now (deleted meanwhile: nothing to replace).
    if (const KvDocLine *now = lineByRowId(rowId))
        replaceLine(now, *item);
}

// Takes its arguments by value so that the coroutine owns them across its waits. An empty result
// means the line must stay as it is; on a failed request the message has already been shown here.
QCoro::Task<std::optional<Json>> PurchaseDocFormState::createFromRow(Json row, QString rowId)
{
    QPointer<PurchaseDocFormState> self(this);
    // Read once, so the request, the remembered attempt and the price step agree even if the
    // warehouse is changed during the wait.
    const bool retail = isRetailWh();
    ApiServiceWarehouseApi *warehouse = &m_warehouse;
    // The same row again is the same request: a lost reply then a retry makes one item.
    const KeyedWrite create{purchaseNewItemBody(row, warehouseId()), [warehouse, retail](Json body, QString key) {
                                return retail ? warehouse->createSku(std::move(body), std::move(key))
                                              : warehouse->createInventoryItem(std::move(body), std::move(key));
                            }};
    // Recorded before sending: if the reply is lost, this is what ties the item back to its row
    // and its prices. An API failure leaves it set, and resolveLine() uses it only while the key
    // is in doubt.
    m_newItemSent = NewItemSent{rowId, row, retail};
    const std::shared_ptr<RequestKey> key = m_newItemKey;
    Json item;
    try {
        auto creating = key->write(create, nullptr);
        const WriteOutcome made = co_await creating;
        item = made.reply.is_object() && at(made.reply, "item").is_object() ? at(made.reply, "item") : made.reply;
    } catch (const ApiException &e) {
        if (self) {
            // An unknown outcome is told apart from a plain refusal, because pressing again then
            // repeats the earlier request first.
            if (outcomeUnknown(e))
                toast(t(QStringLiteral("Chưa rõ mặt hàng đã được tạo chưa (%1). Bấm \"Khớp mã\" lại: lần trước được gửi lại trước, không tạo trùng.")).arg(pfMessage(e)));
            else
                toast(pfMessage(e));
        }
        co_return std::nullopt;
    }
    if (!self)
        co_return std::nullopt;
    m_newItemSent.reset();
    auto joining = itemCreated(item, row, retail);
    co_await joining;
    co_return item;
}

QCoro::Task<> PurchaseDocFormState::itemCreated(Json item, Json row, bool retail)
{
    QPointer<PurchaseDocFormState> self(this);
    // The item exists on the server from here: it joins the form and resolves the line whatever
    // becomes of its prices, so a second "new" never makes it twice.
    if (const QString id = pfText(item, "id"); item.is_object() && !m_itemAt.contains(id))
        m_itemAt.insert(id, qsizetype(items().size()));
    // The position recorded above is the list's size before this append. With 40 items it is 40,
    // the zero-based place of the 41st; taken after the append it would point past the new item.
    m_search->appendItem(item);
    if (!retail)
        co_return;
    QStringList failedBooks;
    try {
        auto listing = m_warehouse.getPriceBooks();
        const Json books = co_await listing;
        if (!self)
            co_return;
        for (const Json &book : kvMapList(books)) {
            const QString bookId = kvs(at(book, "id"));
            // The book with id "default" and books without an id get no entry here.
            if (bookId.isEmpty() || bookId == u"default")
                continue;
            // The book's name goes through purchaseMatchText, so the row's price keys must be
            // built the same way to be found.
            const QString priceKey = QStringLiteral("price_book:") + purchaseMatchText(kvs(at(book, "name")));
            // A missing, unreadable or negative price skips the book, while 0 is stored as a
            // price. Prices are sent as whole numbers, halves rounded away from zero: 12500.5
            // becomes 12501.
            const auto price = kvParseNum(kvs(at(row, priceKey.toStdString().c_str())));
            if (!price || price->toDouble() < 0)
                continue;
            try {
                // A new item has no price in any book yet: the entry's version is 0.
                auto setting = m_warehouse.setPriceBookEntry(bookId, qint64(std::llround(price->toDouble())), kvs(at(item, "id")), Json(0));
                co_await setting;
            } catch (const ApiException &) {
                // A failure in one book is noted and the loop goes on, so the other books still
                // get their prices.
                failedBooks << kvs(at(book, "name"));
            }
            if (!self)
                co_return;
        }
    } catch (const ApiException &e) {
        // Reached when the list of books could not be read. The warning then shows the error text
        // where the book names would stand.
        failedBooks << pfMessage(e);
    }
    if (!self)
        co_return;
    if (!failedBooks.isEmpty())
        toast(t(QStringLiteral("Đã tạo hàng hóa nhưng chưa lưu được giá của bảng giá: %1")).arg(failedBooks.join(QStringLiteral(", "))));
}

// Finds the line by pointer and swaps in a new one built on the item, in the same position. If the
// pointer is not in the list, nothing happens.
void PurchaseDocFormState::replaceLine(const KvDocLine *old, const Json &item)
{
    for (size_t row = 0; row < m_lines.size(); ++row) {
        auto &line = m_lines[row];
        if (line.get() != old)
            continue;
        // What was typed on the old line (cost, lot, dates and, below, quantity) is carried over,
        // so matching loses no input.
        KvDocLine::Options options;
        options.initialCost = pfNum(old->cost()->text());
        options.lot = old->lot()->text();
        options.mfg = old->mfg()->text();
        options.exp = old->exp()->text();
        Json plain = item;
        // Erased from a copy, so the caller's item keeps its own data.
        plain.erase("_picked_unit");
        auto fresh = std::make_unique<KvDocLine>(plain, isRetailWh() ? QStringLiteral("sku") : QStringLiteral("inventory"),
                                                 pfNum(old->qty()->text()), options);
        watchLine(fresh.get());
        // The same row of the document: it keeps its id.
        m_rowIds.insert(fresh.get(), rowIdOf(old));
        // Done after the id was copied to the new line. The map is keyed by address, so a leftover
        // entry could hand this id to a later line allocated at the same place.
        m_rowIds.remove(old);
        // The old line lives until its row has let go of its inputs.
        const std::unique_ptr<KvDocLine> before = std::exchange(line, std::move(fresh));
        m_lineRows.replace(int(row), line.get());
        emit linesChanged();
        refreshTotals();
        return;
    }
}

PurchaseMatchDialogState::PurchaseMatchDialogState(QString rowTitle, QVariantList options, QObject *parent)
    : DialogState(parent), m_rowTitle(std::move(rowTitle)), m_options(std::move(options))
{
}

// Builds the choices that resolveLine() understands: item ids for the candidates, "__new__" and
// "__skip__". Making a new item is offered only if the row has a name that is not blank; skipping
// is offered in all cases.
DialogRequest<QString> PurchaseMatchDialogState::request(const Json &row, const Json &items)
{
    // The barcode stands in for a missing code, in the dialog's title only.
    const QString code = kvs(at(row, "code")).isEmpty() ? kvs(at(row, "barcode")) : kvs(at(row, "code"));
    const QString name = kvs(at(row, "name"));
    QVariantList options;
    // The candidates are positions in items, so the same list must be used to read them.
    for (int i : purchaseMatchCandidates(items, name)) {
        const Json &item = items[i];
        options.append(QVariantMap{{QStringLiteral("value"), kvs(at(item, "id"))},
                                   {QStringLiteral("label"), kvs(at(item, "code")) + QStringLiteral(" — ") + kvs(at(item, "name"))}});
    }
    if (!name.trimmed().isEmpty())
        options.append(QVariantMap{{QStringLiteral("value"), QStringLiteral("__new__")},
                                   {QStringLiteral("label"), t(QStringLiteral("Tạo mặt hàng mới từ dòng Excel"))}});
    options.append(QVariantMap{{QStringLiteral("value"), QStringLiteral("__skip__")},
                               {QStringLiteral("label"), t(QStringLiteral("Bỏ qua dòng này"))}});
    const QString title = code + QStringLiteral(" — ") + name;
    return {QString(kKey), [title, options] { return new PurchaseMatchDialogState(title, options); }};
}

void PurchaseMatchDialogState::choose(const QString &value)
{
    if (value == m_chosen)
        return;
    m_chosen = value;
    emit chosenChanged();
}

// With nothing chosen the dialog stays open; choose() only records the selection.
void PurchaseMatchDialogState::confirm()
{
    if (!m_chosen.isEmpty())
        finish(m_chosen);
}

void PurchaseDocFormState::quickCreateSupplier() { launch(createSupplier()); }

// Settles an earlier attempt in doubt, then asks for the details, checks the name and sends the
// request. The new supplier becomes the selected one.
QCoro::Task<> PurchaseDocFormState::createSupplier()
{
    const auto ticket = m_supplierSlot.begin(this);
    // Taken before the first wait, so a failure can still be reported without going through the
    // form.
    AppMessenger &messenger = m_shell.messenger();
    const std::shared_ptr<RequestKey> key = m_supplierKey;
    // Shared by the settled and the newly made supplier. It works on the form, so it may be called
    // only after the ticket has been checked.
    const auto chosen = [this](const Json &reply, const QString &name) {
        const Json partner = at(reply, "partner").is_object() ? at(reply, "partner") : reply;
        m_suppliers.insert(m_suppliers.begin(), partner);
        m_supplierId = kvs(at(partner, "id"));
        emit suppliersChanged();
        toast(t(QStringLiteral("Đã thêm NCC \"%1\"")).arg(name.isEmpty() ? kvs(at(partner, "name")) : name), false);
    };
    // A supplier whose reply was lost is settled before the dialog asks again: when it did land, it is
    // the one chosen, and nothing is asked.
    if (key->inDoubt()) {
        std::optional<Json> landed;
        try {
            auto settling = key->resolve();
            landed = co_await settling;
        } catch (const ApiException &e) {
            messenger.toast(pfMessage(e), true);
            co_return;
        }
        if (!ticket)
            co_return;
        if (landed) {
            chosen(*landed, {});
            // If the earlier attempt did not land, control falls through and the dialog opens as
            // usual.
            co_return;
        }
    }
    auto asking = m_shell.dialogs().ask(PurchaseSupplierDialogState::request());
    const std::optional<QVariantMap> typed = co_await asking;
    if (!ticket || !typed)
        co_return;
    const QString name = typed->value(QStringLiteral("name")).toString().trimmed();
    // The dialog has already closed by now, so a name of blanks ends the attempt and the person
    // has to start again.
    if (name.isEmpty()) {
        toast(t(QStringLiteral("Tên NCC không được trống")));
        co_return;
    }
    Json body = Json::object();
    body["name"] = sstr(name);
    body["phone"] = sstr(typed->value(QStringLiteral("phone")).toString().trimmed());
    body["company"] = sstr(typed->value(QStringLiteral("company")).toString().trimmed());
    body["partner_type"] = "supplier";
    ApiServiceContactsApi *contacts = &m_contacts;
    const KeyedWrite create{std::move(body), [contacts](Json partner, QString k) { return contacts->upsertPartner(std::move(partner), std::move(k)); }};
    try {
        auto call = key->write(create, nullptr);
        const WriteOutcome made = co_await call;
        // The supplier exists by now, but without a valid ticket it is not selected on the form.
        if (!ticket)
            co_return;
        chosen(made.reply, name);
    } catch (const ApiException &e) {
        // Said even when the form has closed meanwhile: the person asked for it.
        messenger.toast(outcomeUnknown(e) ? t(QStringLiteral("Chưa rõ nhà cung cấp đã được thêm chưa (%1). Bấm thêm lại: lần trước được gửi lại trước, không tạo trùng.")).arg(pfMessage(e))
                                          : pfMessage(e),
                        true);
    }
}

PurchaseSupplierDialogState::PurchaseSupplierDialogState(QObject *parent) : DialogState(parent) {}

DialogRequest<QVariantMap> PurchaseSupplierDialogState::request()
{
    return {QString(kKey), [] { return new PurchaseSupplierDialogState(); }};
}

// Hands over the text as typed; createSupplier() trims it and refuses an empty name.
void PurchaseSupplierDialogState::confirm()
{
    finish(QVariantMap{{QStringLiteral("name"), m_name.text()},
                       {QStringLiteral("phone"), m_phone.text()},
                       {QStringLiteral("company"), m_company.text()}});
}
