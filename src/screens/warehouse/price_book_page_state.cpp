/*
 * Shows one price book's SKUs as filtered table rows and writes a changed price back to the
 * warehouse. load() fills m_rows and m_books from two reads, and rebuild() turns the rows that
 * pass m_filters into display maps for the table model; the filter setters run rebuild() again
 * without a new read. editPrice() starts doEditPrice(), which asks in a dialog, sends the change
 * and patches the row in m_rows, so the table follows without a reload. Loads and saves have a
 * request slot each, whose ticket tells a coroutine after a wait whether it still counts.
 */
#include "price_book_page_state.h"

#include "api_client.h"
#include "l10n.h"
#include "models/sku_price.h"
#include "services/api/warehouse_api.h"
#include "services/launch.h"
#include "services/save_guard.h"
#include "ui/app_shell.h"
#include "ui/map_rows_model.h"
#include "utils/fmt.h"
#include "utils/json_read.h"
#include "utils/kv_numbers.h"
#include "warehouse_price_book_price_dialog_state.h"
#include "warehouse_screen_methods.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace R = PriceBookRules;

namespace {

// The general book's id, the same text m_currentId starts with. Comparing with it decides whether
// a price belongs to a book entry or to the SKU itself.
const QString kDefault = QStringLiteral("default");

// The map entries of a list.
QList<Json> pbMaps(const Json &list)
{
    // Kept in a local so that begin() and end() come from the same object.
    const Json maps = kvMapList(list);
    return QList<Json>(maps.begin(), maps.end());
}

// Zero and below read as no amount: 0 gives the dash, not a formatted zero.
QString pbMoney(double value) { return value <= 0 ? QStringLiteral("—") : Fmt::money(value); }

} // namespace

// The names given to the model are the keys of the maps rebuild() makes, so a new column has to be
// added in both places.
PriceBookPageState::PriceBookPageState(ApiServiceWarehouseApi &warehouse, AppShell &shell,
                                                         QObject *parent)
    : QObject(parent), m_warehouse(warehouse), m_shell(shell),
      m_rowsModel(new MapRowsModel({"skuId", "code", "name", "stockText", "stockOut", "costText", "costMuted", "lastInText",
                                    "lastInMuted", "vatText", "saleText", "saleTone"},
                                   this))
{
}

PriceBookPageState::~PriceBookPageState() = default;

QString PriceBookPageState::errorMessage() const
{
    if (m_error.isEmpty())
        return {};
    return t(QStringLiteral("Không tải được bảng giá (%1)")).arg(m_error);
}

QString PriceBookPageState::countText() const
{
    // Counts the rows that pass the filters, not all the rows of the book.
    return t(QStringLiteral("%1 hàng hóa")).arg(m_rowsModel->count());
}

QString PriceBookPageState::bookName() const
{
    // No match, as before the first load when m_books is empty, falls through to the general
    // book's name.
    for (const Json &b : m_books) {
        if (kvs(at(b, "id")) == m_currentId)
            return kvs(at(b, "name"));
    }
    return t(QStringLiteral("Bảng giá chung"));
}

QVariantList PriceBookPageState::bookOptions() const
{
    QVariantList out;
    for (const Json &b : m_books) {
        const QString id = kvs(at(b, "id"));
        const bool current = id == m_currentId;
        // An inactive book is left out unless it is the one shown, so the list still has an entry
        // marked current.
        if (kvs(at(b, "status")) == QLatin1String("inactive") && !current)
            continue;
        // A count of 12 stays 12, while 0 becomes -1, which stands for no number.
        const int count = int(kvn(at(b, "item_count")).toDouble());
        out << QVariantMap{{QStringLiteral("id"), id},
                           {QStringLiteral("name"), kvs(at(b, "name"))},
                           {QStringLiteral("count"), count > 0 ? count : -1},
                           {QStringLiteral("current"), current}};
    }
    return out;
}

QVariantList PriceBookPageState::categoryOptions() const
{
    QVariantList out{QVariantMap{{QStringLiteral("value"), QString()},
                                 {QStringLiteral("label"), t(QStringLiteral("Tất cả"))},
                                 {QStringLiteral("count"), -1},
                                 {QStringLiteral("selected"), m_filters.category.isEmpty()}}};
    // Counted over all of m_rows, so the numbers stay the same while other filters narrow the
    // table. The map iterates in key order, which sorts the options.
    const QMap<QString, int> counts = R::categoryCounts(m_rows);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        out << QVariantMap{{QStringLiteral("value"), it.key()},
                           {QStringLiteral("label"), it.key()},
                           {QStringLiteral("count"), it.value()},
                           {QStringLiteral("selected"), it.key() == m_filters.category}};
    }
    return out;
}

const Json *PriceBookPageState::rowById(const QString &id) const
{
    // The pointer returned leads into m_rows, so it must not be held across a wait: a load
    // replaces the list.
    for (const Json &row : m_rows) {
        if (kvs(at(row, "id")) == id)
            return &row;
    }
    return nullptr;
}

// ---- loading

void PriceBookPageState::preset(const QString &bookId)
{
    // Only sets the id, so it has to come before start(), which reads it. An empty id keeps the
    // general book.
    if (!bookId.isEmpty())
        m_currentId = bookId;
}

void PriceBookPageState::start()
{
    // Later calls do nothing, even if the first load failed; reload() is the way to read again.
    if (m_started)
        return;
    m_started = true;
    launch(load(m_currentId));
}

void PriceBookPageState::reload() { launch(load(m_currentId)); }

void PriceBookPageState::chooseBook(const QString &id)
{
    if (id == m_currentId)
        return;
    // m_currentId is left alone here; load() moves it together with the rows once the reads have
    // succeeded.
    launch(load(id));
}

QCoro::Task<> PriceBookPageState::load(QString bookId)
{
    const auto ticket = m_loadSlot.begin(this);
    // The ticket alone does not tell a newer load from a page that is gone; this pointer does, and
    // it guards the signal sent for a dropped load.
    const QPointer<PriceBookPageState> self(this);
    m_loading = true;
    m_error.clear();
    emit statusChanged();
    // Both reads start now and run together.
    QCoro::Task<Json> rowsRead = m_warehouse.getPriceBook(bookId);
    QCoro::Task<Json> booksRead = m_warehouse.getPriceBooks();
    Json rows;
    Json books;
    // Each read has its own try, so the second is awaited even when the first failed. If both
    // fail, the message of the rows is the one kept.
    std::optional<QString> failure;
    try {
        rows = co_await std::move(rowsRead);
    } catch (const ApiException &e) {
        failure = e.message;
    }
    try {
        books = co_await std::move(booksRead);
    } catch (const ApiException &e) {
        if (!failure)
            failure = e.message;
    }
    // A newer load (another book's, or a refresh) owns the page now.
    if (!ticket) {
        // m_loading is not reset here, because the newer load has set it and will clear it.
        if (self)
            emit loadFinished();
        co_return;
    }
    if (failure) {
        // The rows and the book shown stay; the error view shows only before a first load.
        m_error = whCleanError(*failure);
        m_loading = false;
        emit statusChanged();
        emit loadFinished();
        co_return;
    }
    m_books = pbMaps(books);
    bool listed = false;
    for (const Json &b : m_books)
        listed = listed || kvs(at(b, "id")) == bookId;
    // The general book is exempt from the check; otherwise a list without it would make load()
    // start itself again without end.
    if (!listed && bookId != kDefault) {
        // The book is gone: the general price, with its own rows.
        m_currentId = kDefault;
        // Tells the view about the new id and name. m_loading stays true and loadFinished is left
        // to the load started next.
        emit rowsChanged();
        launch(load(kDefault));
        co_return;
    }
    // Set before rebuild(), which picks the price to show by the current book.
    m_currentId = bookId;
    m_rows = pbMaps(rows);
    m_loading = false;
    m_loaded = true;
    rebuild();
    emit statusChanged();
    // No filter has changed, but categoryOptions is computed from m_rows and announced by this
    // signal.
    emit filtersChanged();
    emit loadFinished();
}

void PriceBookPageState::rebuild()
{
    const bool named = m_currentId != kDefault;
    QList<QVariantMap> out;
    for (const Json &row : m_rows) {
        if (!R::passes(row, m_filters))
            continue;
        const double stock = kvn(at(row, "stock"));
        const double cost = kvn(at(row, "cost"));
        const double lastIn = kvn(at(row, "last_in_cost"));
        // Prices are stored in the SKU's VAT mode; the column shows what the customer pays.
        const double general = double(SkuPrice::saleOf(row));
        // Three cases: in the general book the SKU's price is bold, or a grey dash at zero; in a
        // named book a SKU without its own price shows the general one in grey; an own price is
        // accented. Null, not zero, means no own price, so a book price of 0 is shown as a price.
        QString saleText;
        QString tone;
        if (!named) {
            saleText = pbMoney(general);
            tone = general <= 0 ? QStringLiteral("grey") : QStringLiteral("bold");
        } else if (at(row, "book_price").is_null()) {
            // The SKU sells at the general price.
            saleText = Fmt::money(general);
            tone = QStringLiteral("grey");
        } else {
            saleText = Fmt::money(double(R::salePrice(row, kvn(at(row, "book_price")))));
            tone = QStringLiteral("accent");
        }
        const QString code = kvs(at(row, "code"));
        out << QVariantMap{{QStringLiteral("skuId"), kvs(at(row, "id"))},
                           {QStringLiteral("code"), code.isEmpty() ? QStringLiteral("—") : code},
                           {QStringLiteral("name"), kvs(at(row, "name"))},
                           {QStringLiteral("stockText"), Fmt::int0(stock)},
                           {QStringLiteral("stockOut"), stock <= 0},
                           {QStringLiteral("costText"), pbMoney(cost)},
                           {QStringLiteral("costMuted"), cost <= 0},
                           {QStringLiteral("lastInText"), pbMoney(lastIn)},
                           {QStringLiteral("lastInMuted"), lastIn <= 0},
                           {QStringLiteral("vatText"), R::vatLabel(at(row, "vat"))},
                           {QStringLiteral("saleText"), saleText},
                           {QStringLiteral("saleTone"), tone}};
    }
    // The same SKUs in the same order (a price saved, a reload): the rows change in place, so the
    // table stays where the manager scrolled to instead of jumping back to its top.
    const QList<QVariantMap> &shown = m_rowsModel->rows();
    // The sizes are compared first because std::equal reads as many entries from the second list
    // as the first one has.
    const bool sameRows = shown.size() == out.size() && std::equal(shown.begin(), shown.end(), out.begin(), [](const QVariantMap &a, const QVariantMap &b) {
        return a.value(QStringLiteral("skuId")) == b.value(QStringLiteral("skuId"));
    });
    if (sameRows) {
        // Only rows whose maps differ are written, so one saved price normally touches one table
        // row.
        for (int i = 0; i < out.size(); ++i) {
            if (shown.at(i) != out.at(i))
                m_rowsModel->setRow(i, std::move(out[i]));
        }
    } else {
        m_rowsModel->replaceAll(std::move(out));
    }
    // Sent even when the table came out the same, since the book's name and options hang on this
    // signal too.
    emit rowsChanged();
}

// ---- filters

void PriceBookPageState::setSearchText(const QString &text)
{
    // The same text again would only repeat the pass over all rows.
    if (text == m_filters.search)
        return;
    m_filters.search = text;
    rebuild();
    emit filtersChanged();
}

void PriceBookPageState::toggleSidebar()
{
    m_sidebarShown = !m_sidebarShown;
    emit sidebarShownChanged();
}

void PriceBookPageState::chooseCategory(const QString &category)
{
    // An empty category is the value of the first option and lifts this filter.
    m_filters.category = category;
    rebuild();
    emit filtersChanged();
}

void PriceBookPageState::chooseStock(const QString &key)
{
    static const QStringList keys{QStringLiteral("all"), QStringLiteral("below"), QStringLiteral("above"),
                                  QStringLiteral("instock"), QStringLiteral("out")};
    // An unknown key leaves the current filter as it is.
    if (!keys.contains(key))
        return;
    m_filters.stock = key;
    rebuild();
    emit filtersChanged();
}

void PriceBookPageState::setPriceCondition(const QString &key)
{
    m_filters.condition = key;
    rebuild();
    emit filtersChanged();
}

void PriceBookPageState::setCompareColumn(const QString &key)
{
    m_filters.column = key;
    rebuild();
    emit filtersChanged();
}

void PriceBookPageState::clearFilters()
{
    // The search text is not reset, so the table stays narrowed to what is typed.
    m_filters.category.clear();
    m_filters.stock = QStringLiteral("all");
    m_filters.condition.clear();
    m_filters.column.clear();
    rebuild();
    emit filtersChanged();
}

// ---- a price change

void PriceBookPageState::setSavingPrice(bool on)
{
    if (m_savingPrice == on)
        return;
    m_savingPrice = on;
    emit savingPriceChanged();
}

void PriceBookPageState::editPrice(const QString &skuId)
{
    // One change at a time, on a row that is shown.
    if (m_savingPrice || !rowById(skuId))
        return;
    // Set before the launch so that a second press is turned away at once. Each exit of
    // doEditPrice() taken while the page lives has to set it back, or no price could be edited
    // again.
    setSavingPrice(true);
    launch(doEditPrice(skuId));
}

// Runs one price change from dialog to patched row. It loops only when the save met another
// person's change; any other result leaves the loop.
QCoro::Task<> PriceBookPageState::doEditPrice(QString skuId)
{
    const auto ticket = m_saveSlot.begin(this);
    const QPointer<PriceBookPageState> self(this);
    // The row and the book as they were when the line was pressed.
    const Json row = *rowById(skuId);
    // Row and book id are copies, since a load may replace both members while the dialog is open.
    // editPrice() has already checked that the row exists.
    const QString bookId = m_currentId;
    const bool named = bookId != kDefault;
    const bool beforeVat = R::pricesBeforeVat(row);

    WarehousePriceBookPriceDialogState::Seed seed;
    seed.title = kvs(at(row, "name"));
    seed.named = named;
    seed.costText = Fmt::money(kvn(at(row, "cost")).toDouble());
    const double lastIn = kvn(at(row, "last_in_cost"));
    seed.lastInText = lastIn <= 0 ? QStringLiteral("—") : Fmt::money(lastIn);
    const Json &sale = at(row, "sale_price");
    seed.generalText = Fmt::money(sale.is_null() ? kvn(at(row, "price")).toDouble() : kvn(sale).toDouble());
    if (named) {
        seed.priceLabel = t(QStringLiteral("Giá trong \"%1\" (%2)"))
                              .arg(bookName(), beforeVat ? t(QStringLiteral("chưa gồm VAT")) : t(QStringLiteral("đã gồm VAT")));
        const Json &own = at(row, "book_price");
        // Without an own price the field starts empty instead of showing the general price as if
        // it had been set here.
        seed.priceText = own.is_null() ? QString() : kvNumText(kvn(own));
    } else {
        seed.priceLabel = t(QStringLiteral("Đơn giá cấu hình"));
        seed.priceText = kvNumText(kvn(at(row, "price")));
    }
    // Not subject to VAT stays an empty field, never "0".
    const std::optional<double> vat = R::vatOf(row);
    seed.vatText = vat ? kvNumText(*vat) : QString();
    seed.includesVat = !beforeVat;

    // Kept apart from the row copy because a refused save moves it on to the other person's
    // version.
    Json version = at(row, "version");
    // The slot joins book and SKU, as in "default|42", so the same SKU in two books has two keys,
    // and a later press on this row finds the same key again.
    const std::shared_ptr<RequestKey> key = priceKey(bookId + QLatin1Char('|') + skuId);
    // The senders capture this pointer instead of the page, so sending does not depend on the page
    // being alive.
    ApiServiceWarehouseApi *api = &m_warehouse;
    // Another person's change met on the way: the dialog opens again, and leaving it keeps theirs.
    bool refused = false;
    for (;;) {
        auto asking = m_shell.dialogs().ask(WarehousePriceBookPriceDialogState::request(seed));
        const std::optional<QVariantMap> answer = co_await asking;
        // Comes before the ticket test, whose branch calls a member of the page.
        if (!self)
            co_return;
        // A plain cancel sends no priceSaved. After a refused save it does, with false, because
        // that attempt ended without being saved.
        if (!ticket || !answer) {
            setSavingPrice(false);
            if (refused)
                emit priceSaved(false);
            co_return;
        }
        const bool clear = answer->value(QStringLiteral("clear")).toBool();
        const double price = answer->value(QStringLiteral("price")).toDouble();
        const std::optional<double> newVat = R::rateOf(answer->value(QStringLiteral("vat")));
        const bool includes = answer->value(QStringLiteral("includesVat")).toBool();

        // The change goes through the press rule: a change whose reply was lost is sent again first under
        // its key, and if it landed this one goes on from the version it left, so it is never taken for
        // another person's.
        Json body = Json::object();
        KeyedWrite::Sender send;
        if (named) {
            body["book_id"] = sstr(bookId);
            body["sku_id"] = sstr(skuId);
            // Null removes the own price; otherwise the amount is rounded to a whole number,
            // 12500.5 to 12501. The row patched after the save is rounded the same way.
            body["price"] = clear ? Json(nullptr) : Json(std::int64_t(std::llround(price)));
            body["version"] = version;
            // Reads its values from the body it is handed, not from the locals here, because that
            // body may carry a newer version put in by rebase.
            send = [api](Json sent, QString requestKey) -> QCoro::Task<Json> {
                const Json &amount = at(sent, "price");
                std::optional<qint64> value;
                if (!amount.is_null())
                    value = amount.get<std::int64_t>();
                co_return co_await api->setPriceBookEntry(kvs(at(sent, "book_id")), value, kvs(at(sent, "sku_id")),
                                                          at(sent, "version"), std::move(requestKey));
            };
        } else {
            // The body is built without the SKU id, so this sender captures it.
            body = R::generalPriceBody(price, newVat, includes, version);
            send = [api, skuId](Json sent, QString requestKey) -> QCoro::Task<Json> {
                co_return co_await api->updateSku(skuId, std::move(sent), std::move(requestKey));
            };
        }
        // Keeps the change and swaps only the version: a body made for version 5 goes out with 6
        // if the earlier change landed as 6.
        auto rebase = [body, send](const Json &, const Json &landed) -> std::optional<KeyedWrite> {
            Json next = body;
            next["version"] = at(landed, "version");
            return KeyedWrite{next, send};
        };
        // Carried out of the catch so that the steps below can check page and ticket first, and
        // can still turn the failure into a success.
        std::optional<ApiException> failure;
        Json reply;
        try {
            auto sent = key->write(KeyedWrite{body, send}, rebase);
            const WriteOutcome out = co_await sent;
            reply = out.reply;
        } catch (const ApiException &e) {
            failure = e;
        }
        if (!self)
            co_return;
        if (!ticket) {
            setSavingPrice(false);
            co_return;
        }
        // The row may have been reloaded meanwhile; the change goes to the row of the same SKU and book.
        Json *target = nullptr;
        // The target stays null if another book is shown by now or the SKU is no longer listed.
        // The save still counts; only the patching of the table is skipped.
        if (bookId == m_currentId) {
            for (Json &r : m_rows) {
                if (kvs(at(r, "id")) == skuId)
                    target = &r;
            }
        }
        // A change sent before the press rule kept keys may still find its price there: it was saved.
        if (failure && isStaleSave(*failure) && R::holdsChange(failure->current, named, clear, price, newVat, includes)) {
            // The server's current row stands in for the reply, so its version reaches the row
            // below, and with the failure reset the rest runs as for a normal save.
            reply = failure->current;
            failure.reset();
        }
        if (failure && isStaleSave(*failure) && failure->current.is_object()) {
            // Someone else changed this price meanwhile: the line shows theirs, and the dialog opens again
            // with what the person typed, saying what the other person set; saving it goes on from theirs.
            if (target) {
                *target = failure->current;
                rebuild();
            }
            // If the row was opened at version 7 and the other person's save made it 8, the next
            // round sends 8 and is no longer stale for that change.
            version = at(failure->current, "version");
            const Json &theirs = named ? at(failure->current, "book_price") : at(failure->current, "price");
            seed.note = theirs.is_null() ? t(QStringLiteral("Người khác vừa bỏ giá riêng này. Giá bạn nhập vẫn còn: bấm Lưu giá để ghi, hoặc Hủy để giữ như họ."))
                                         : t(QStringLiteral("Người khác vừa đổi giá này thành %1. Giá bạn nhập vẫn còn: bấm Lưu giá để ghi đè, hoặc Hủy để giữ giá của họ."))
                                               .arg(Fmt::money(kvn(theirs).toDouble()));
            // The dialog is seeded with the typed values, not the stored ones; a cleared price
            // comes back as an empty field.
            seed.priceText = clear ? QString() : kvNumText(price);
            seed.vatText = newVat ? kvNumText(*newVat) : QString();
            seed.includesVat = includes;
            refused = true;
            // m_savingPrice stays on through the next round, so no second edit can start in
            // between.
            continue;
        }
        // Released before priceSaved goes out, so a listener can start the next edit at once.
        setSavingPrice(false);
        if (failure) {
            // With an unknown outcome the row is left as it was, and the key stays in m_priceKeys
            // for the next press on this row.
            m_shell.messenger().toast(outcomeUnknown(*failure)
                                          ? t(QStringLiteral("Chưa rõ giá đã lưu chưa. Bấm sửa giá lần nữa: lần lưu trước được gửi lại trước, không bị tính là của người khác."))
                                          : whCleanError(failure->message),
                                      true);
            emit priceSaved(false);
            co_return;
        }
        if (target) {
            if (named) {
                // With the entry gone, rebuild() finds no own price and shows the general one in
                // grey.
                if (clear)
                    target->erase("book_price");
                else
                    (*target)["book_price"] = std::int64_t(std::llround(price));
            } else {
                *target = R::withGeneralPrice(*target, price, newVat, includes);
            }
            // The next edit of this row starts from the new version; with the old one it would be
            // refused as stale because of this very save.
            if (reply.is_object() && !at(reply, "version").is_null())
                (*target)["version"] = at(reply, "version");
            rebuild();
        }
        m_shell.messenger().toast(t(QStringLiteral("Đã cập nhật giá")), false);
        emit priceSaved(true);
        co_return;
    }
}

std::shared_ptr<RequestKey> PriceBookPageState::priceKey(const QString &slot)
{
    // Looking up a new slot inserts an empty pointer, which is filled on the spot. The caller gets
    // its own share, so the key lasts through a save even if the page goes away.
    std::shared_ptr<RequestKey> &key = m_priceKeys[slot];
    if (!key)
        key = std::make_shared<RequestKey>(QStringLiteral("pbp_"));
    return key;
}
