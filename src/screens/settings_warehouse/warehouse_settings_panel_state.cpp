/*
 * Runs the warehouse settings panel: the warehouse list with its form, the retail stock settings
 * and the price books. load() fills all three, and successful warehouse and book writes call
 * reload() to bring back the server's copy. Warehouse and book writes go through a RequestKey, so
 * one whose reply was lost is settled before the next; retail choices are merged into a fresh read
 * instead. Edits are compared with the copy last read (m_formRead, m_retailRead), which decides
 * what counts as unsaved. Coroutines check their ticket or a QPointer after waiting, before they
 * touch the panel.
 */
#include "warehouse_settings_panel_state.h"

#include "api_client.h"
#include "l10n.h"
#include "price_book_name_dialog_state.h"
#include "services/api/settings_api.h"
#include "services/api/warehouse_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "ui/map_rows_model.h"
#include "utils/json_read.h"
#include "utils/settings_value_utils.h"
#include "widgets/confirm_dialog_state.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QPointer>

namespace R = WarehouseSettingsRules;

namespace {

// The record whose `id`, as text, is `id`.
const Json *recordById(const QList<Json> &records, const QString &id)
{
    // The pointer goes into the caller's list, so it holds only until that list changes. Null when
    // no record matches; the first one wins on duplicates.
    for (const Json &r : records) {
        if (asText(at(r, "id")) == id)
            return &r;
    }
    return nullptr;
}

} // namespace

// The retail defaults stand as both the edited and the last read copy, so they differ by nothing.
// They are for display only: toggleRetailSync() and pickRetail() refuse until load() has set
// m_retailLoaded.
WarehouseSettingsPanelState::WarehouseSettingsPanelState(ApiService &api, AppShell &shell, QObject *parent)
    : SettingsPanelState(parent), m_api(api), m_shell(shell),
      m_tiles(new MapRowsModel({"warehouseId", "name", "kitchen", "subtitle", "badges", "active", "selected"}, this)),
      m_bookRows(new MapRowsModel({"bookId", "name", "countText", "inactive", "builtin"}, this)),
      m_retail(R::defaultRetailConfig()), m_retailRead(m_retail)
{
    setLoading(true);
}

WarehouseSettingsPanelState::~WarehouseSettingsPanelState() = default;

void WarehouseSettingsPanelState::toast(const QString &text, bool error) { m_shell.messenger().toast(text, error); }

// ---- loading

QCoro::Task<> WarehouseSettingsPanelState::load()
{
    // Three reads in a row, and only the first is required: without warehouses the load ends in an
    // error, while failed price books or retail settings let it go on. The ticket is tested after
    // each wait, so a superseded load leaves the members alone.
    const auto ticket = begin(m_loadSlot);
    setLoading(true);
    ApiService &api = m_api;
    Json warehouses;
    try {
        auto reading = api.warehouse().getWarehouses();
        warehouses = co_await reading;
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        // The lists, the selection and the form keep what they held.
        setError(R::withoutException(e.message));
        setLoading(false);
        emit loadFinished();
        co_return;
    }
    if (!ticket)
        co_return;
    Json books = Json::array();
    try {
        auto reading = api.warehouse().getPriceBooks();
        books = co_await reading;
    } catch (const ApiException &) {
        // Silent: the panel opens with no price book.
    }
    if (!ticket)
        co_return;
    // Stays unset when the read fails, which the step below tells apart from a document that
    // merely lacks the key and gets the defaults.
    std::optional<Json> retail;
    try {
        auto reading = api.settings().getAppSettings();
        const Json settings = co_await reading;
        const Json &stored = at(settings, "retail_config");
        // Read: the section may save. A document without the key holds the defaults.
        retail = stored.is_object() ? R::normalizeRetailConfig(stored) : R::defaultRetailConfig();
    } catch (const ApiException &) {
        // Silent; the section stays as it was (and cannot save before a read succeeded).
    }
    if (!ticket)
        co_return;

    // From here on nothing waits, so the lists, the selection and the retail settings change
    // together. Entries that are not objects are dropped.
    m_warehouses.clear();
    for (const Json &w : warehouses) {
        if (w.is_object())
            m_warehouses << w;
    }
    m_books.clear();
    for (const Json &b : books) {
        if (b.is_object())
            m_books << b;
    }
    // A save running keeps its own changes; it lays them onto the server's copy when it answers.
    if (retail && !m_retailSaving) {
        m_retail = *retail;
        m_retailRead = *retail;
        m_retailLoaded = true;
    }
    m_listed = true;
    clearError();
    setLoading(false);
    // A selected warehouse that is gone from the new list loses its selection. If its form holds
    // unsaved edits they stay, and the next save then takes the create path.
    if (!m_selectedId.isEmpty() && !warehouseById(m_selectedId))
        m_selectedId.clear();
    // The selected warehouse is read again, unless the person is typing in its form.
    if (!hasUnsavedWork())
        applySelection(m_selectedId);
    // After the selection is settled, because each tile carries its own selected flag.
    rebuildTiles();
    rebuildBooks();
    emit listChanged();
    emit retailChanged();
    emit loadFinished();
}

// ---- the warehouse list and form

const Json *WarehouseSettingsPanelState::warehouseById(const QString &id) const { return recordById(m_warehouses, id); }

// Builds every row anew from m_warehouses and m_selectedId, so it has to run after either of them
// changes.
void WarehouseSettingsPanelState::rebuildTiles()
{
    QList<QVariantMap> rows;
    for (const Json &w : m_warehouses) {
        const QString id = asText(at(w, "id"));
        const bool kitchen = R::typeOf(w) == QLatin1String("kitchen");
        const QString code = asText(at(w, "code"));
        QStringList badges;
        for (const QString &key : R::channelsOf(w))
            badges << t(R::channelLabel(key));
        // The subtitle falls back to the id when there is no code: a retail warehouse with id 7
        // reads "Kho retail · K1" with code K1 and "Kho retail · 7" without one.
        rows << QVariantMap{
            {QStringLiteral("warehouseId"), id},
            {QStringLiteral("name"), asText(at(w, "name"))},
            {QStringLiteral("kitchen"), kitchen},
            {QStringLiteral("subtitle"), (kitchen ? t(QStringLiteral("Kho bếp")) : t(QStringLiteral("Kho retail")))
                                             + QStringLiteral(" · ") + (code.isEmpty() ? id : code)},
            {QStringLiteral("badges"), badges},
            {QStringLiteral("active"), R::activeOf(w)},
            {QStringLiteral("selected"), !m_selectedId.isEmpty() && id == m_selectedId},
        };
    }
    m_tiles->replaceAll(std::move(rows));
}

// An empty or unknown id clears the selection and gives the blank form, which is the state for
// creating a warehouse. The form counts as unchanged afterwards, so edits in it are gone; load()
// checks for unsaved work before calling this.
void WarehouseSettingsPanelState::applySelection(const QString &id)
{
    const Json *record = id.isEmpty() ? nullptr : warehouseById(id);
    m_selectedId = record ? id : QString();
    setForm(record ? R::formOf(*record) : R::WarehouseForm{});
    m_formRead = m_form;
}

void WarehouseSettingsPanelState::setForm(const R::WarehouseForm &form)
{
    m_form = form;
    emit formChanged();
}

// Compares values instead of keeping a flag, so a text typed back to what was read counts as no
// change.
bool WarehouseSettingsPanelState::hasUnsavedWork() const { return !(m_form == m_formRead); }

// Ignored during a save, whose answer is still to be laid onto the form that is open now.
void WarehouseSettingsPanelState::selectWarehouse(const QString &id)
{
    if (m_saving)
        return;
    launch(doSelect(id));
}

// Two questions may hold the selection back: whether an earlier create landed, and whether unsaved
// edits may be dropped. The form and the tiles change only after both are answered.
QCoro::Task<> WarehouseSettingsPanelState::doSelect(QString id)
{
    const auto ticket = begin(m_selectSlot);
    // A create in doubt is settled before the form takes another warehouse: otherwise the next create
    // would be taken for its correction.
    if (m_selectedId.isEmpty()) {
        // Only the create form has this doubt to settle. False means the outcome is still unknown
        // or the panel is gone, so the form stays as it is.
        auto settling = settleCreate();
        const bool settled = co_await settling;
        if (!ticket || !settled)
            co_return;
    }
    if (hasUnsavedWork() && id != m_selectedId) {
        auto asking = askToDropUnsavedWork(m_shell);
        const bool drop = co_await asking;
        // m_saving is tested again because a save may have started while the question was open.
        if (!ticket || !drop || m_saving)
            co_return;
    }
    applySelection(id);
    rebuildTiles();
}

QVariantList WarehouseSettingsPanelState::channelTiles() const
{
    QVariantList out;
    for (const R::Channel &c : R::allChannels()) {
        out << QVariantMap{{QStringLiteral("key"), c.key},
                           {QStringLiteral("label"), t(c.label)},
                           {QStringLiteral("checked"), m_form.channels.contains(c.key)}};
    }
    return out;
}

// This setter and the ones for code and sort stay silent on unchanged text, so a field writing
// back the value it was just given does not start another round of formChanged.
void WarehouseSettingsPanelState::setFormName(const QString &text)
{
    if (text == m_form.name)
        return;
    m_form.name = text;
    emit formChanged();
}

void WarehouseSettingsPanelState::setFormCode(const QString &text)
{
    if (text == m_form.code)
        return;
    m_form.code = text;
    emit formChanged();
}

void WarehouseSettingsPanelState::setFormSort(const QString &text)
{
    if (text == m_form.sort)
        return;
    m_form.sort = text;
    emit formChanged();
}

// Whatever is not "kitchen" becomes "retail", and an empty type is ignored. For a new warehouse
// the ticked channels are replaced by the defaults of the type; a saved warehouse keeps its
// channels and only the type changes.
void WarehouseSettingsPanelState::setFormType(const QString &type)
{
    if (type.isEmpty())
        return;
    R::WarehouseForm f = m_form;
    f.type = type == QLatin1String("kitchen") ? type : QStringLiteral("retail");
    if (m_selectedId.isEmpty())
        f.channels = R::defaultChannels(f.type);
    setForm(f);
}

void WarehouseSettingsPanelState::setFormActive(bool on)
{
    if (on == m_form.active)
        return;
    m_form.active = on;
    emit formChanged();
}

void WarehouseSettingsPanelState::toggleChannel(const QString &key)
{
    m_form.channels = R::toggledChannel(m_form.channels, key);
    emit formChanged();
}

void WarehouseSettingsPanelState::setSaving(bool on)
{
    if (m_saving == on)
        return;
    m_saving = on;
    emit savingChanged();
}

// The name is checked before m_saving is raised, so a refused press has nothing to undo. Once
// raised, the flag is lowered by doSave() on each of its ways out, except when the panel no longer
// exists.
void WarehouseSettingsPanelState::save()
{
    // One save at a time, from the press through the PIN to the answer.
    if (m_saving)
        return;
    if (m_form.name.trimmed().isEmpty()) {
        toast(t(QStringLiteral("Nhập tên kho")), true);
        return;
    }
    setSaving(true);
    launch(doSave());
}

// Asks for the PIN, sends the form under the key of this warehouse, then sorts out the answer. A
// failure may turn out to be a change already saved, a create that landed without its correction,
// a clash with someone else's save, an unknown outcome or a plain refusal. Edits stay in the form
// after each real failure.
QCoro::Task<> WarehouseSettingsPanelState::doSave()
{
    const auto ticket = begin(m_saveSlot);
    // Goes null if the panel is destroyed while the PIN prompt or the request is open, so it is
    // tested before any member is used.
    const QPointer<WarehouseSettingsPanelState> self(this);
    // What is sent is the form as it was pressed.
    const R::WarehouseForm form = m_form;
    const QString id = m_selectedId;
    const QString name = form.name.trimmed();
    const QString message = id.isEmpty() ? t(QStringLiteral("Tạo kho \"%1\".")).arg(name)
                                         : t(QStringLiteral("Cập nhật kho \"%1\".")).arg(name);
    auto asking = requestManagerPin(m_shell, message);
    const std::optional<QString> pin = co_await asking;
    if (!self)
        co_return;
    if (!ticket) {
        // The busy flag is released even though this run is no longer the current one; otherwise
        // save() would ignore later presses.
        setSaving(false);
        co_return;
    }
    if (!pin) {
        setSaving(false);
        toast(t(QStringLiteral("Đã hủy lưu cấu hình kho")), true);
        emit warehouseSaved(false);
        co_return;
    }
    const Json body = R::warehouseBody(form, *pin);
    // The senders capture this pointer and not the panel, so they can finish after the panel is
    // gone. The API object has to outlive them.
    ApiServiceWarehouseApi *warehouses = &m_api.warehouse();
    // A shared copy, which keeps the key alive through the wait even if the panel and its map are
    // destroyed.
    const std::shared_ptr<RequestKey> key = warehouseKey(id);
    // Builds an update for a given warehouse. It serves the direct update and the rebase below,
    // where a create turns into an update.
    const auto update = [warehouses](const QString &target, Json sent) {
        KeyedWrite::Sender send = [warehouses, target](Json b, QString k) -> QCoro::Task<Json> {
            co_return co_await warehouses->updateWarehouse(target, std::move(b), std::move(k));
        };
        return KeyedWrite{std::move(sent), send};
    };
    KeyedWrite now = id.isEmpty() ? KeyedWrite{body, [warehouses](Json b, QString k) -> QCoro::Task<Json> {
                                                   co_return co_await warehouses->createWarehouse(std::move(b), std::move(k));
                                               }}
                                  : update(id, body);
    // A save whose reply was lost and that did land: this press goes on from what it made (a create
    // becomes an update of the new warehouse), so the person's own change is never "another person's".
    const auto landed = std::make_shared<std::optional<Json>>();
    // Example: an earlier create landed as warehouse 12 at version 1. This press then goes out as
    // an update of 12 with version 1 and its own body. The reply is also noted in `landed`, so a
    // correction that fails can still be tied to the warehouse that was made.
    auto rebase = [update, body, id, landed](const Json &, const Json &reply) -> std::optional<KeyedWrite> {
        *landed = reply;
        Json next = body;
        // The body still carries the version from before the landed write, which the server would
        // take for a stale save.
        next["version"] = at(reply, "version");
        return update(id.isEmpty() ? asText(at(reply, "id")) : id, std::move(next));
    };
    // Remembered before sending, so that settleCreate() has the request to repeat if the reply is
    // lost.
    if (id.isEmpty())
        m_pendingCreate = now;
    // Carried out of the catch so that success and failure pass through the same checks of the
    // panel, the key and the ticket.
    std::optional<ApiException> failure;
    try {
        auto sent = key->write(now, rebase);
        co_await sent;
    } catch (const ApiException &e) {
        failure = e;
    }
    if (!self)
        co_return;
    // No longer in doubt means the create was answered, with a success or a refusal, and there is
    // nothing left to repeat.
    if (id.isEmpty() && !key->inDoubt())
        m_pendingCreate.reset();
    // Before the ticket test, so the form is released even when this answer is no longer shown.
    setSaving(false);
    if (!ticket)
        co_return;
    // A repeat of an update whose reply was lost finds its own change there: it was saved.
    if (failure && isStaleSave(*failure) && R::alreadySaved(body, failure->current))
        failure.reset();
    if (failure && id.isEmpty() && landed->has_value()) {
        // The create landed and its correction did not: the form now edits the warehouse it made.
        m_selectedId = asText(at(**landed, "id"));
        m_formRead = R::formOf(**landed);
        // Only the version is taken over from the landed warehouse. The person's texts stay, and
        // since m_selectedId is now set the next press updates that warehouse instead of creating
        // a second one.
        R::WarehouseForm mine = m_form;
        mine.version = m_formRead.version;
        setForm(mine);
        reload();
    }
    if (failure) {
        if (isStaleSave(*failure) && failure->current.is_object()) {
            // Someone saved this warehouse meanwhile: the person's changes are laid onto their copy, and a
            // second press saves that onto its version.
            for (Json &w : m_warehouses) {
                if (asText(at(w, "id")) == id)
                    w = failure->current;
            }
            const R::WarehouseForm current = R::formOf(failure->current);
            // Both calls need the form as it was first read for comparison, so m_formRead may move
            // to the other person's copy only after them. From then on, what differs from
            // m_formRead is the person's own part.
            const QStringList both = R::clashes(m_formRead, m_form, current);
            const R::WarehouseForm merged = R::mergeForm(m_formRead, m_form, current);
            m_formRead = current;
            setForm(merged);
            rebuildTiles();
            QString text = t(QStringLiteral("Kho vừa được người khác sửa. Xem lại rồi bấm Lưu lần nữa để ghi nội dung đang nhập."));
            if (!both.isEmpty()) {
                QStringList names;
                for (const QString &label : both)
                    names << t(label);
                text += QLatin1Char(' ') + t(QStringLiteral("Cả hai cùng sửa: %1.")).arg(names.join(QStringLiteral(", ")));
            }
            toast(text, true);
        } else if (outcomeUnknown(*failure)) {
            toast(t(QStringLiteral("Chưa rõ máy chủ đã lưu kho chưa. Bấm Lưu lần nữa: yêu cầu cũ được gửi lại trước, không tạo trùng.")), true);
        } else {
            // A plain refusal: the server's message is shown and the form stays open for a
            // correction.
            toast(R::withoutException(failure->message), true);
        }
        emit warehouseSaved(false);
        co_return;
    }
    toast(t(QStringLiteral("Đã lưu cấu hình kho")), false);
    // The empty id brings back the blank form and leaves nothing unsaved, so the load started
    // below is free to refresh the form too.
    applySelection({});
    rebuildTiles();
    emit warehouseSaved(true);
    reload();
}

// True means the caller may go on: no create was in doubt, or the repeat was answered, whether it
// landed or was refused. False means the outcome is still unknown or the panel is gone.
QCoro::Task<bool> WarehouseSettingsPanelState::settleCreate()
{
    // The empty id stands for creating, so this is the same key that doSave() uses for a new
    // warehouse.
    const std::shared_ptr<RequestKey> key = warehouseKey({});
    if (!key->inDoubt() || !m_pendingCreate)
        co_return true;
    const QPointer<WarehouseSettingsPanelState> self(this);
    const KeyedWrite earlier = *m_pendingCreate;
    bool landed = false;
    try {
        // No rebase is given, because only the earlier create is to be settled and no newer change
        // follows it.
        auto settling = key->write(earlier, nullptr);
        co_await settling;
        landed = true;
    } catch (const ApiException &) {
    }
    if (!self)
        co_return false;
    // Judged by the key and not by `landed`, since a refusal also ends the doubt without making a
    // warehouse.
    if (key->inDoubt()) {
        toast(t(QStringLiteral("Chưa rõ máy chủ đã lưu kho chưa. Bấm Lưu lần nữa: yêu cầu cũ được gửi lại trước, không tạo trùng.")), true);
        co_return false;
    }
    m_pendingCreate.reset();
    if (landed) {
        toast(t(QStringLiteral("Kho tạo ở lần bấm trước đã được lưu.")), false);
        reload();
    }
    co_return true;
}

// One key per warehouse id, made on first use and kept in the map, so a doubt left by one press is
// still known at the next. The empty id holds the key for creates.
std::shared_ptr<RequestKey> WarehouseSettingsPanelState::warehouseKey(const QString &id)
{
    std::shared_ptr<RequestKey> &key = m_warehouseKeys[id];
    if (!key)
        key = std::make_shared<RequestKey>(QStringLiteral("wh_"));
    return key;
}

void WarehouseSettingsPanelState::openWarehouseScreen()
{
    m_shell.navigator().open(QStringLiteral("warehouse"));
}

// ---- retail stock settings

bool WarehouseSettingsPanelState::retailSync() const
{
    // Only an explicit false turns the sync off; a missing or non-boolean value counts as on. So
    // {"sync": false} gives false, while {} gives true.
    const Json &sync = at(m_retail, "sync");
    return !(sync.is_boolean() && !sync.get<bool>());
}

QVariantList WarehouseSettingsPanelState::retailWarehouseOptions() const
{
    // The entry with the empty key comes first and means no fixed warehouse. warehouseIndex()
    // relies on it being at 0. Kitchens are left out.
    QVariantList out{QVariantMap{{QStringLiteral("key"), QString()}, {QStringLiteral("label"), t(QStringLiteral("Theo kênh bán"))}}};
    for (const Json &w : m_warehouses) {
        if (R::typeOf(w) == QLatin1String("kitchen"))
            continue;
        out << QVariantMap{{QStringLiteral("key"), asText(at(w, "id"))}, {QStringLiteral("label"), asText(at(w, "name"))}};
    }
    return out;
}

QVariantList WarehouseSettingsPanelState::retailBookOptions() const
{
    QVariantList out;
    for (const Json &b : m_books) {
        // Inactive books are hidden, except a built-in one, which stays available as a choice.
        if (R::bookInactive(b) && !asFlag(at(b, "builtin")))
            continue;
        out << QVariantMap{{QStringLiteral("key"), asText(at(b, "id"))}, {QStringLiteral("label"), asText(at(b, "name"))}};
    }
    return out;
}

// The position within retailWarehouseOptions(), so both must see the same list. With the keys "",
// "3", "8", a stored "8" gives 2, and a stored "5", which is not offered, falls back to 0.
int WarehouseSettingsPanelState::warehouseIndex(const char *section) const
{
    const QString id = asText(at(at(m_retail, section), "warehouse_id"));
    const QVariantList options = retailWarehouseOptions();
    for (int i = 0; i < options.size(); ++i) {
        if (options.at(i).toMap().value(QStringLiteral("key")).toString() == id)
            return i;
    }
    return 0;
}

int WarehouseSettingsPanelState::bookIndex(const char *section) const
{
    const QVariantList options = retailBookOptions();
    // The stored book is tried first, then "default". With the keys "default", "4", a stored "4"
    // gives 1 and a stored "9" gives 0; -1 is left for a list that has neither.
    for (const QString &id : {asText(at(at(m_retail, section), "price_book_id")), QStringLiteral("default")}) {
        for (int i = 0; i < options.size(); ++i) {
            if (options.at(i).toMap().value(QStringLiteral("key")).toString() == id)
                return i;
        }
    }
    return -1;
}

void WarehouseSettingsPanelState::toggleRetailSync()
{
    if (!m_retailLoaded)
        return;
    const bool sync = !retailSync();
    m_retail["sync"] = sync;
    // Turning the sync on overwrites the fnb section with the standalone one. Turning it off
    // changes neither, so both start from the same values and can then part.
    if (sync)
        m_retail["fnb"] = m_retail["standalone"];
    emit retailChanged();
    saveRetail();
}

void WarehouseSettingsPanelState::pickRetail(const QString &section, const QString &field, const QString &value)
{
    // Nothing is saved over the server's copy before it was read.
    if (!m_retailLoaded || (section != QLatin1String("standalone") && section != QLatin1String("fnb")))
        return;
    // While the sync is on, fnb follows standalone and takes no choice of its own.
    if (section == QLatin1String("fnb") && retailSync())
        return;
    const std::string key = sstr(section);
    Json sec = m_retail[key].is_object() ? m_retail[key] : Json::object();
    // An empty warehouse is stored as it is, the "Theo kênh bán" choice, while an empty book
    // becomes "default". An unknown field returns before the section is written back or saved.
    if (field == QLatin1String("warehouse"))
        sec["warehouse_id"] = sstr(value);
    else if (field == QLatin1String("book"))
        sec["price_book_id"] = sstr(value.isEmpty() ? QStringLiteral("default") : value);
    else
        return;
    m_retail[key] = sec;
    if (retailSync() && section == QLatin1String("standalone"))
        m_retail["fnb"] = sec;
    emit retailChanged();
    saveRetail();
}

void WarehouseSettingsPanelState::saveRetail()
{
    // One save at a time; a change made meanwhile goes in a save of its own right after.
    if (m_retailSaving) {
        // doSaveRetail() looks at this flag after its write and goes round again.
        m_retailPending = true;
        return;
    }
    m_retailSaving = true;
    emit retailChanged();
    launch(doSaveRetail());
}

// Each round reads the server's settings, lays the local changes on them and writes the result,
// until nothing new was chosen during the write. Failure ends the loop and leaves the choices on
// screen.
QCoro::Task<> WarehouseSettingsPanelState::doSaveRetail()
{
    const auto ticket = begin(m_retailSlot);
    ApiService &api = m_api;
    for (;;) {
        // Lowered right before the snapshot with no wait in between, so a choice made during the
        // requests below raises it again and is not missed.
        m_retailPending = false;
        const Json edited = m_retail;
        // Only what differs from the last read copy is carried over. Example with the sync off:
        // the person moves standalone from warehouse 1 to 2 while someone else gives fnb another
        // book; the written document holds both changes.
        const SaveMerge::Changes changes = SaveMerge::diff(m_retailRead, edited);
        std::optional<QString> failure;
        Json saved;
        try {
            // Read, merge, write: what another person saved in the other section meanwhile stays.
            auto reading = api.settings().getAppSettings();
            const Json fresh = co_await reading;
            if (!ticket)
                co_return;
            const Json &stored = at(fresh, "retail_config");
            const Json current = stored.is_object() ? R::normalizeRetailConfig(stored) : R::defaultRetailConfig();
            saved = SaveMerge::apply(current, changes);
            Json body = Json::object();
            body["retail_config"] = saved;
            auto posting = api.settings().saveAppSettings(std::move(body));
            co_await posting;
        } catch (const ApiException &e) {
            failure = R::withoutException(e.message);
        }
        if (!ticket)
            co_return;
        if (failure) {
            // The choice stays on screen and goes with the next change.
            m_retailSaving = false;
            emit retailChanged();
            toast(*failure, true);
            emit retailSaved(false);
            co_return;
        }
        // The server's copy with the changes made while this save ran laid on top.
        const SaveMerge::Changes meanwhile = SaveMerge::diff(edited, m_retail);
        // The base moves on only after a successful write. After a failure it stays, so the next
        // difference still contains the choice that was not saved.
        m_retailRead = saved;
        m_retail = SaveMerge::apply(saved, meanwhile);
        emit retailChanged();
        // A choice changed and put back during the write leaves both copies equal but the flag
        // raised, which costs one more round.
        if (!m_retailPending && m_retail == m_retailRead)
            break;
    }
    m_retailSaving = false;
    emit retailChanged();
    emit retailSaved(true);
}

// ---- price books

const Json *WarehouseSettingsPanelState::bookById(const QString &id) const { return recordById(m_books, id); }

void WarehouseSettingsPanelState::rebuildBooks()
{
    QList<QVariantMap> rows;
    for (const Json &b : m_books) {
        // A count of 12 shows as " · 12 giá riêng"; a book without prices of its own gets an empty
        // text.
        const int count = R::bookItemCount(b);
        rows << QVariantMap{
            {QStringLiteral("bookId"), asText(at(b, "id"))},
            {QStringLiteral("name"), asText(at(b, "name"))},
            // Not translated.
            {QStringLiteral("countText"), count > 0 ? QStringLiteral(" · %1 giá riêng").arg(count) : QString()},
            {QStringLiteral("inactive"), R::bookInactive(b)},
            {QStringLiteral("builtin"), asFlag(at(b, "builtin"))},
        };
    }
    m_bookRows->replaceAll(std::move(rows));
}

void WarehouseSettingsPanelState::setBookBusy(bool on)
{
    if (m_bookBusy == on)
        return;
    m_bookBusy = on;
    emit bookBusyChanged();
}

void WarehouseSettingsPanelState::createPriceBook()
{
    if (m_bookBusy)
        return;
    // Raised before the dialog opens and held until the write is answered, so a second press
    // cannot open another dialog. The empty id selects the create path of doEditBook().
    setBookBusy(true);
    launch(doEditBook({}));
}

// True also promises that the book is in the list, which lets callers dereference bookById() as
// long as nothing has waited since.
bool WarehouseSettingsPanelState::bookChangeable(const QString &id) const
{
    // One write at a time; the built-in book is never changed here.
    const Json *book = bookById(id);
    return !m_bookBusy && book && !asFlag(at(*book, "builtin"));
}

void WarehouseSettingsPanelState::renamePriceBook(const QString &id)
{
    if (!bookChangeable(id))
        return;
    setBookBusy(true);
    launch(doEditBook(id));
}

// Settles a create left in doubt, asks for the name, then leaves the write to doWriteBook(). Each
// early exit with the panel still there lowers the busy flag itself.
QCoro::Task<> WarehouseSettingsPanelState::doEditBook(QString id)
{
    const auto ticket = begin(m_bookSlot);
    const QPointer<WarehouseSettingsPanelState> self(this);
    if (id.isEmpty() && m_bookKey->inDoubt() && m_pendingBookCreate) {
        // A create in doubt goes again first, as it was and under its key; the book asked for now is
        // another one.
        const KeyedWrite earlier = *m_pendingBookCreate;
        const std::shared_ptr<RequestKey> key = m_bookKey;
        bool landed = false;
        try {
            auto settling = key->write(earlier, nullptr);
            co_await settling;
            landed = true;
        } catch (const ApiException &) {
        }
        if (!self)
            co_return;
        if (key->inDoubt()) {
            setBookBusy(false);
            toast(t(QStringLiteral("Chưa rõ bảng giá tạo lần trước đã lưu chưa. Bấm lại để gửi lại đúng yêu cầu đó, không tạo trùng.")), true);
            co_return;
        }
        m_pendingBookCreate.reset();
        // The earlier book turned out to be saved, so this press stops here and the person sees it
        // in the list before naming another.
        if (landed) {
            setBookBusy(false);
            toast(t(QStringLiteral("Bảng giá tạo ở lần bấm trước đã được lưu.")), false);
            reload();
            co_return;
        }
        if (!ticket) {
            setBookBusy(false);
            co_return;
        }
    }
    const Json *found = id.isEmpty() ? nullptr : bookById(id);
    // Copied because a reload during the dialog may replace m_books. After the wait `found` only
    // tells a rename from a create and is not dereferenced.
    const Json book = found ? *found : Json();
    auto asking = m_shell.dialogs().ask(PriceBookNameDialogState::request(
        id.isEmpty() ? QStringLiteral("Tạo bảng giá") : QStringLiteral("Đổi tên bảng giá"),
        found ? asText(at(book, "name")) : QString()));
    const std::optional<QString> name = co_await asking;
    if (!self)
        co_return;
    // The dialog can end with an empty name, which is treated like a cancel.
    if (!ticket || !name || name->trimmed().isEmpty()) {
        setBookBusy(false);
        co_return;
    }
    Json body = Json::object();
    if (found) {
        body["id"] = sstr(id);
        body["name"] = sstr(name->trimmed());
        // The status goes back as it was read, so a rename does not switch the book on or off. A
        // book without a version is sent without one.
        body["status"] = at(book, "status");
        if (!at(book, "version").is_null())
            body["version"] = at(book, "version");
    } else {
        body["name"] = sstr(name->trimmed());
    }
    // Takes over the busy flag as well, and lowers it once the write is answered.
    co_await doWriteBook(std::move(body), !found);
}

void WarehouseSettingsPanelState::setPriceBookActive(const QString &id, bool on)
{
    if (!bookChangeable(id))
        return;
    // Not null, as bookChangeable() has just found it and nothing has waited since.
    const Json *book = bookById(id);
    Json body = Json::object();
    body["id"] = sstr(id);
    body["name"] = at(*book, "name");
    body["status"] = on ? "active" : "inactive";
    if (!at(*book, "version").is_null())
        body["version"] = at(*book, "version");
    setBookBusy(true);
    launch(doWriteBook(std::move(body), false));
}

// Shared by create, rename and the active switch. The caller has already raised the busy flag. The
// body is taken by value, so it lives as long as the coroutine.
QCoro::Task<> WarehouseSettingsPanelState::doWriteBook(Json body, bool create)
{
    const auto ticket = begin(m_bookSlot);
    const QPointer<WarehouseSettingsPanelState> self(this);
    ApiServiceWarehouseApi *warehouses = &m_api.warehouse();
    KeyedWrite::Sender send = [warehouses](Json sent, QString key) -> QCoro::Task<Json> {
        co_return co_await warehouses->savePriceBook(std::move(sent), std::move(key));
    };
    // All creates share one key; a change uses the key of its book, the same one doDeleteBook()
    // takes.
    const std::shared_ptr<RequestKey> key = create ? m_bookKey : bookKey(asText(at(body, "id")));
    // A change of this book whose reply was lost is sent again first; if it landed, this one goes on
    // from the version it left.
    auto rebase = [body, send](const Json &, const Json &landed) -> std::optional<KeyedWrite> {
        Json next = body;
        // Example: a rename sent at version 3 lost its reply but landed as version 4. The change
        // made now was built on 3 and goes out with 4.
        next["version"] = at(landed, "version");
        return KeyedWrite{next, send};
    };
    // Kept for doEditBook(), which repeats exactly this request if its reply is lost.
    if (create)
        m_pendingBookCreate = KeyedWrite{body, send};
    std::optional<ApiException> failure;
    try {
        // A create gets an empty rebase: it makes a separate book and has no landed version to
        // continue from.
        auto sent = key->write(KeyedWrite{body, send}, create ? RequestKey::Rebase() : RequestKey::Rebase(rebase));
        co_await sent;
    } catch (const ApiException &e) {
        failure = e;
    }
    if (!self)
        co_return;
    if (create && !key->inDoubt())
        m_pendingBookCreate.reset();
    // Lowered whatever the outcome, and before the ticket test, so the book actions are available
    // again even when this result is not shown.
    setBookBusy(false);
    if (!ticket)
        co_return;
    if (failure) {
        toast(outcomeUnknown(*failure) ? t(QStringLiteral("Chưa rõ bảng giá đã lưu chưa. Bấm lại để gửi lại đúng yêu cầu đó, không ghi trùng."))
                                       : R::withoutException(failure->message),
              true);
        // A book someone changed meanwhile is shown as it is now.
        if (isStaleSave(*failure))
            reload();
        co_return;
    }
    reload();
}

// Rename, switch and delete of one book meet in this key, so a change in doubt is settled before
// the next one, whichever kind it is.
std::shared_ptr<RequestKey> WarehouseSettingsPanelState::bookKey(const QString &id)
{
    std::shared_ptr<RequestKey> &key = m_bookKeys[id];
    if (!key)
        key = std::make_shared<RequestKey>(QStringLiteral("pb_"));
    return key;
}

void WarehouseSettingsPanelState::deletePriceBook(const QString &id)
{
    if (!bookChangeable(id))
        return;
    setBookBusy(true);
    launch(doDeleteBook(id));
}

QCoro::Task<> WarehouseSettingsPanelState::doDeleteBook(QString id)
{
    const auto ticket = begin(m_bookSlot);
    const QPointer<WarehouseSettingsPanelState> self(this);
    // Name and version are copied before the question opens. The version is thus the one the
    // person was looking at, even if the list is reloaded meanwhile.
    const QString name = asText(at(*bookById(id), "name"));
    const Json version = at(*bookById(id), "version");
    auto asking = m_shell.dialogs().ask(ConfirmDialogState::request(
        t(QStringLiteral("Xóa bảng giá")),
        t(QStringLiteral("Xóa \"%1\"? Mọi giá riêng trong bảng này sẽ mất, sản phẩm quay về giá chung.")).arg(name),
        t(QStringLiteral("Xóa")), t(QStringLiteral("Hủy")), true));
    const std::optional<bool> sure = co_await asking;
    if (!self)
        co_return;
    // A dialog closed without an answer counts as a no.
    if (!ticket || !sure || !*sure) {
        setBookBusy(false);
        co_return;
    }
    ApiServiceWarehouseApi *warehouses = &m_api.warehouse();
    // Deleted at the version read, so a book renamed or switched since is not deleted unseen; through
    // the book's key, so a change of it still in doubt is settled first.
    Json body = Json::object();
    // Sets this body apart from a rename under the same key; the sender below passes on only the
    // version.
    body["delete"] = true;
    body["version"] = version;
    KeyedWrite::Sender send = [warehouses, id](Json sent, QString key) -> QCoro::Task<Json> {
        co_await warehouses->deletePriceBook(id, at(sent, "version"), std::move(key));
        // A sender has to return Json, and the answer to a delete is not used, so an empty object
        // stands in.
        co_return Json::object();
    };
    auto rebase = [body, send](const Json &, const Json &landed) -> std::optional<KeyedWrite> {
        Json next = body;
        next["version"] = at(landed, "version");
        return KeyedWrite{next, send};
    };
    const std::shared_ptr<RequestKey> key = bookKey(id);
    std::optional<ApiException> failure;
    try {
        auto sent = key->write(KeyedWrite{body, send}, rebase);
        co_await sent;
    } catch (const ApiException &e) {
        failure = e;
    }
    if (!self)
        co_return;
    setBookBusy(false);
    if (!ticket)
        co_return;
    if (failure) {
        toast(outcomeUnknown(*failure) ? t(QStringLiteral("Chưa rõ bảng giá đã xóa chưa. Bấm Xóa lần nữa để gửi lại đúng yêu cầu đó."))
                                       : isStaleSave(*failure) ? t(QStringLiteral("Bảng giá vừa được người khác sửa nên chưa xóa. Xem lại rồi xóa lần nữa nếu vẫn muốn."))
                                                               : R::withoutException(failure->message),
              true);
        // With the outcome unknown the list stays as it is, so the book can be picked for another
        // try. After a success or any other failure it is read again.
        if (outcomeUnknown(*failure))
            co_return;
    }
    reload();
}
