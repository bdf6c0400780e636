/*
 * Runs the promotion settings panel: it loads the programs and the lists to pick from, holds the
 * form being edited, and sends switches, deletes and saves after a manager PIN. setForm() stores
 * the form together with a baseline, and the difference between the two is the unsaved work. A
 * write marks the panel busy, waits for the PIN, goes through a request key shared by the writes
 * of one program, and tests its ticket before touching the panel again. When the server holds a
 * newer version, a switch is tried again on it, while a save merges the person's changes into it
 * and hands back to the person what both sides changed.
 */
#include "promotion_settings_panel_state.h"

#include "loyalty_settings_panel_state.h"

#include "api_client.h"
#include "l10n.h"
#include "models/retail_models.h"
#include "services/api/auth_api.h"
#include "services/api/pos_api.h"
#include "services/api/retail_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "services/settings_doc_save.h"
#include "ui/app_shell.h"
#include "utils/fmt.h"
#include "utils/json_read.h"
#include "utils/search.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"
#include "widgets/dialogs/search_pick_field_state.h"

#include <algorithm>
#include <utility>

using PromotionRules::Form;

namespace {

// Source text only; askPinWhileBusy() passes it through t() for each request.
const QString kPinLabel = QStringLiteral("PIN tài khoản đang đăng nhập / Admin");

QString withoutException(QString message)
{
    // Eleven is the length of the prefix "Exception: ". Only a leading one is cut, so the same
    // words inside a message stay.
    if (message.startsWith(QLatin1String("Exception: ")))
        message.remove(0, 11);
    return message;
}

// Anything but an array gives an empty list. load() depends on this: a list whose request failed
// is still null when it arrives here.
QList<QVariantMap> objectsOf(const Json &list)
{
    QList<QVariantMap> out;
    if (!list.is_array())
        return out;
    for (const Json &e : list)
        if (e.is_object())
            out << toVariant(e).toMap();
    return out;
}

// Keeps the order of the table; an empty filter lets every entry through.
QVariantList choices(const QList<std::pair<QString, QString>> &table, const QStringList &only = {})
{
    QVariantList out;
    for (const auto &[key, label] : table)
        if (only.isEmpty() || only.contains(key))
            out << QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), label}};
    return out;
}

// Form's sets are ascending, and without repeats and in one order they compare equal when they
// hold the same numbers: 3 then 1 is the same set as 1 then 3. A value that is not a number counts
// as 0.
QList<int> numbers(const QVariantList &list)
{
    QList<int> out;
    for (const QVariant &v : list)
        if (!out.contains(v.toInt()))
            out << v.toInt();
    std::sort(out.begin(), out.end());
    return out;
}

QVariantList variants(const QList<int> &list)
{
    QVariantList out;
    for (int n : list)
        out << n;
    return out;
}

} // namespace

// The names given to the row model have to match the keys refreshRows() fills in; a new column
// needs both.
PromotionSettingsPanelState::PromotionSettingsPanelState(ApiService &api, AppShell &shell, QObject *parent)
    : SettingsPanelState(parent), m_api(api), m_shell(shell), m_rows(new MapRowsModel({"voucherId", "title", "valueLine", "scopeLine", "scheduleLabel", "serverScopeLabel",
                                                 "active", "editing", "orderIcon"},
                                                this)),
      m_skuPick(new SearchPickFieldState(shell, t(QStringLiteral("SKU áp dụng")), t(QStringLiteral("Tìm tên / SKU / mã vạch")), this)),
      m_loyalty(new LoyaltySettingsPanelState(api, shell, this))
{
    // Set already here, so the panel shows as loading before load() has run.
    setLoading(true);
    // Goes through setField() instead of writing the form directly, so that a newly picked SKU
    // also drops the chosen lot.
    connect(m_skuPick, &SearchPickFieldState::picked, this, [this](const QString &id) { setField(QStringLiteral("skuId"), id); });
    // The field shows the form's SKU whenever the form changes.
    connect(this, &PromotionSettingsPanelState::formChanged, this, [this] {
        // The form marks "no SKU" with empty text, whereas the field expects no value at all.
        m_skuPick->setValue(m_form.skuId.isEmpty() ? std::nullopt : std::optional<QString>(m_form.skuId));
    });
}

QString PromotionSettingsPanelState::countText() const { return QString::number(m_raw.size()) + QStringLiteral(" CTKM"); }

// The keys are the ones setField() and setNumberSet() accept, so the view can write back under the
// name it read. The version is not handed out and cannot be set from the view.
QVariantMap PromotionSettingsPanelState::form() const
{
    const Form &f = m_form;
    return {{"name", f.name}, {"code", f.code}, {"value", f.value}, {"minTotal", f.minTotal},
            {"startsAt", f.startsAt}, {"endsAt", f.endsAt}, {"timeStart", f.timeStart}, {"timeEnd", f.timeEnd},
            {"note", f.note}, {"branches", f.branches}, {"customerGroups", f.customerGroups}, {"staffIds", f.staffIds},
            {"comboSkus", f.comboSkus}, {"comboGroups", f.comboGroups}, {"comboQty", f.comboQty},
            {"complianceNote", f.complianceNote}, {"approvalReference", f.approvalReference},
            {"internalUse", f.internalUse}, {"programType", f.programType}, {"scope", f.scope}, {"type", f.type},
            {"skuId", f.skuId}, {"lotNo", f.lotNo}, {"active", f.active}, {"birthdayMode", f.birthdayMode},
            {"usageLimit", f.usageLimit}, {"months", variants(f.months)}, {"monthDays", variants(f.monthDays)},
            {"weekdays", variants(f.weekdays)}};
}

QVariantList PromotionSettingsPanelState::scopeChoices() const { return choices(PromotionRules::scopeLabels()); }

QVariantList PromotionSettingsPanelState::typeChoices() const
{
    // In the order the scope offers them.
    QVariantList out;
    for (const QString &key : PromotionRules::typeOptions(m_form.scope))
        out << QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), PromotionRules::typeLabel(key)}};
    return out;
}

QString PromotionSettingsPanelState::valueLabel() const { return PromotionRules::valueLabel(m_form.scope, m_form.type); }
QString PromotionSettingsPanelState::advisoryText() const { return PromotionRules::advisoryText(m_form, m_threshold); }

// Lots of the form's current SKU, without repeats, since several records can carry the same lot
// number. With no lots loaded, the "every lot" entry is still offered.
QVariantList PromotionSettingsPanelState::lotChoices() const
{
    QStringList lots;
    for (const QVariantMap &l : m_lots) {
        const QString no = l.value("lot_no").toString();
        if (l.value("item_type").toString() == u"sku" && l.value("item_id").toString() == m_form.skuId && !no.isEmpty()
            && !lots.contains(no))
            lots << no;
    }
    std::sort(lots.begin(), lots.end());
    // The empty key stands for every lot of the SKU. It equals the cleared lotNo, so this entry is
    // the selected one after a change of SKU.
    QVariantList out{QVariantMap{{QStringLiteral("key"), QString()}, {QStringLiteral("label"), t(QStringLiteral("Tất cả lot của SKU"))}}};
    for (const QString &no : lots)
        out << QVariantMap{{QStringLiteral("key"), no}, {QStringLiteral("label"), no}};
    return out;
}

// The single way in for texts, switches and choices. Blank text for a choice such as the type or
// the usage limit falls back to that field's default in Form.
void PromotionSettingsPanelState::setField(const QString &key, const QVariant &value)
{
    // The change is made on a copy and compared at the end, so writing the same value again emits
    // nothing. One key can alter several fields, as the scope does, and the view still hears of it
    // once.
    Form f = m_form;
    const QString s = value.toString();
    if (key == u"scope") {
        PromotionRules::changeScope(f, s);
    } else if (key == u"type") {
        f.type = s.isEmpty() ? QStringLiteral("pct") : s;
    } else if (key == u"skuId") {
        f.skuId = s;
        // A lot belongs to one SKU, so it cannot outlive a new pick. Picking the same SKU again
        // clears it too.
        f.lotNo.clear();
    } else if (key == u"active") {
        f.active = value.toBool();
    } else if (key == u"internalUse") {
        f.internalUse = value.toBool();
    } else if (key == u"birthdayMode") {
        f.birthdayMode = s.isEmpty() ? QStringLiteral("off") : s;
    } else if (key == u"usageLimit") {
        f.usageLimit = s.isEmpty() ? QStringLiteral("unlimited") : s;
    } else if (key == u"programType") {
        f.programType = s.isEmpty() ? QStringLiteral("PRODUCTION_USE") : s;
    } else {
        // Maps each plain text key to the Form member it fills; built once. A new text field needs
        // an entry here and one in form(). A key that is not listed is ignored without a signal.
        static const QHash<QString, QString Form::*> texts{
            {"name", &Form::name}, {"code", &Form::code}, {"value", &Form::value}, {"minTotal", &Form::minTotal},
            {"startsAt", &Form::startsAt}, {"endsAt", &Form::endsAt}, {"timeStart", &Form::timeStart},
            {"timeEnd", &Form::timeEnd}, {"note", &Form::note}, {"branches", &Form::branches},
            {"customerGroups", &Form::customerGroups}, {"staffIds", &Form::staffIds}, {"comboSkus", &Form::comboSkus},
            {"comboGroups", &Form::comboGroups}, {"comboQty", &Form::comboQty}, {"complianceNote", &Form::complianceNote},
            {"approvalReference", &Form::approvalReference}, {"lotNo", &Form::lotNo}};
        const auto it = texts.constFind(key);
        if (it == texts.constEnd())
            return;
        f.*(*it) = s;
    }
    if (f == m_form)
        return;
    m_form = std::move(f);
    emit formChanged();
}

void PromotionSettingsPanelState::setNumberSet(const QString &key, const QVariantList &list)
{
    // A key other than "months" and "monthDays" is taken as the weekdays, and numberSetSummary()
    // follows the same rule. Keep the two choices alike, or the summary would describe another set
    // than the one changed.
    QList<int> Form::*member = key == u"months" ? &Form::months : key == u"monthDays" ? &Form::monthDays : &Form::weekdays;
    m_form.*member = numbers(list);
    emit formChanged();
}

QString PromotionSettingsPanelState::numberSetSummary(const QString &key) const
{
    return PromotionRules::setSummary(key, key == u"months" ? m_form.months : key == u"monthDays" ? m_form.monthDays : m_form.weekdays);
}

QString PromotionSettingsPanelState::numberLabel(const QString &key, int n) const { return PromotionRules::setItemLabel(key, n); }

QString *PromotionSettingsPanelState::textField(const QString &kind)
{
    // as_const picks the const overload below; without it this function would call itself forever.
    // Casting the const away is valid because the object is not const here.
    return const_cast<QString *>(std::as_const(*this).textField(kind));
}

// Names the id sets that are kept as comma-separated text and edited by a picker. For another kind
// the result is null, which idSet() and setIdSet() test before using it.
const QString *PromotionSettingsPanelState::textField(const QString &kind) const
{
    if (kind == u"comboSkus")
        return &m_form.comboSkus;
    if (kind == u"comboGroups")
        return &m_form.comboGroups;
    if (kind == u"branches")
        return &m_form.branches;
    if (kind == u"staffIds")
        return &m_form.staffIds;
    return nullptr;
}

// Brings four different sources into rows of one shape, so a single picker can show them. An
// unknown kind has no source and gives an empty list.
QVariantList PromotionSettingsPanelState::idOptions(const QString &kind) const
{
    QList<QVariantMap> source;
    QString idKey = QStringLiteral("id");
    QStringList labelKeys;
    if (kind == u"comboSkus") {
        source = m_skus;
        labelKeys = {QStringLiteral("name"), QStringLiteral("barcode")};
    } else if (kind == u"comboGroups") {
        // There is no separate list of categories: they are gathered from the loaded SKUs, in the
        // order first met. The trimmed category text is both the id and the label.
        QStringList seen;
        for (const QVariantMap &s : m_skus) {
            const QString cat = s.value("category").toString().trimmed();
            if (!cat.isEmpty() && !seen.contains(cat)) {
                seen << cat;
                source << QVariantMap{{QStringLiteral("cat"), cat}};
            }
        }
        idKey = QStringLiteral("cat");
        labelKeys = {QStringLiteral("cat")};
    } else if (kind == u"branches") {
        source = m_branches;
        labelKeys = {QStringLiteral("name"), QStringLiteral("id")};
    } else if (kind == u"staffIds") {
        source = m_users;
        labelKeys = {QStringLiteral("name"), QStringLiteral("username"), QStringLiteral("id")};
    }
    const QString server = m_api.baseUrl();
    QVariantList out;
    for (const QVariantMap &o : source) {
        const QString id = o.value(idKey).toString();
        // "hasImage" says whether the source has an image key at all, even an empty one, so the
        // view can tell a kind with pictures from one without. The address itself may still be
        // empty.
        QVariantMap row{{QStringLiteral("id"), id},
                        {QStringLiteral("label"), PromotionRules::optionLabel(&o, labelKeys, id)},
                        {QStringLiteral("subtitle"), kind == u"comboSkus" ? PromotionRules::optionSubtitle(o) : QString()},
                        {QStringLiteral("hasImage"), o.contains(QStringLiteral("image"))},
                        {QStringLiteral("image"), PromotionRules::imageUrl(server, o.value("image").toString())}};
        // Covers every label field and not just the one shown, so a SKU listed by its name is also
        // found by its barcode.
        QStringList search;
        for (const QString &k : labelKeys)
            search << o.value(k).toString();
        row.insert(QStringLiteral("search"), search.join(u' '));
        out << row;
    }
    return out;
}

QVariantList PromotionSettingsPanelState::filterIdOptions(const QString &kind, const QString &query) const
{
    const QVariantList all = idOptions(kind);
    // Tests the folded query, so input that folds to nothing shows the whole list instead of
    // filtering by it.
    if (foldSearch(query).isEmpty())
        return all;
    QVariantList out;
    for (const QVariant &v : all)
        if (searchMatchesAny({v.toMap().value("search").toString()}, query))
            out << v;
    return out;
}

QStringList PromotionSettingsPanelState::idSet(const QString &kind) const
{
    const QString *field = textField(kind);
    return field ? PromotionRules::csv(*field) : QStringList();
}

// An empty set has its own wording per kind: for branches and staff it means no restriction, for
// the combo lists it is an invitation to choose.
QString PromotionSettingsPanelState::idSetSummary(const QString &kind) const
{
    const QStringList ids = idSet(kind);
    if (ids.isEmpty()) {
        if (kind == u"comboSkus")
            return t(QStringLiteral("Chọn 1 hoặc nhiều SKU"));
        if (kind == u"comboGroups")
            return t(QStringLiteral("Chọn nhóm hàng (tùy chọn)"));
        if (kind == u"branches")
            return t(QStringLiteral("Toàn hệ thống"));
        return t(QStringLiteral("Tất cả nhân viên"));
    }
    // Ids are looked up among the options loaded now; one without an option is shown as it is.
    // With only b1 known as "Kho A", the text "b1, b9" reads "Kho A, b9". That also covers a list
    // whose request failed.
    QHash<QString, QString> labels;
    for (const QVariant &v : idOptions(kind))
        labels.insert(v.toMap().value("id").toString(), v.toMap().value("label").toString());
    QStringList parts;
    for (const QString &id : ids)
        parts << labels.value(id, id);
    return parts.join(QStringLiteral(", "));
}

void PromotionSettingsPanelState::setIdSet(const QString &kind, const QStringList &ids)
{
    QString *field = textField(kind);
    if (!field)
        return;
    const QString joined = PromotionRules::joinIds(ids);
    // Compares texts, not sets. A field holding "b,a" is rewritten as "a, b" when the same two ids
    // are chosen, and that counts as a change.
    if (*field == joined)
        return;
    *field = joined;
    emit formChanged();
}

// Starts a new baseline: right after this the form has no unsaved work. The editing id has to be
// in place before refreshRows(), which uses it to mark the row being edited.
void PromotionSettingsPanelState::setForm(Form form, QString editingId)
{
    m_form = std::move(form);
    m_formBase = m_form;
    m_editingId = std::move(editingId);
    emit formChanged();
    refreshRows();
}

void PromotionSettingsPanelState::reset()
{
    // A new program lets go of a draft whose create is in doubt: the list shows it when it landed, and
    // the next program is a create of its own.
    if (m_createKey->inDoubt()) {
        // A new object takes the old key's place instead of the old one being cleared, because a
        // save that is still waiting holds its own shared pointer to it.
        m_createKey = std::make_shared<RequestKey>(QStringLiteral("vch_"));
        reload();
    }
    m_editRaw = Json();
    setForm(Form(), QString());
}

// Compares with the form as it was last filled, so typing a change and undoing it leaves nothing
// unsaved.
bool PromotionSettingsPanelState::hasUnsavedWork() const
{
    return !(m_form == m_formBase) || m_loyalty->hasUnsavedWork();
}

void PromotionSettingsPanelState::closed() { m_loyalty->close(); }

// Returns a copy, or an empty object when the id is not in the list. doToggle() and doRemove()
// then find an empty id and stop.
Json PromotionSettingsPanelState::rawVoucher(const QString &id) const
{
    for (const Json &raw : m_raw)
        if (textOf(raw, "id") == id)
            return raw;
    return Json::object();
}

void PromotionSettingsPanelState::loadIntoForm(const QString &voucherId)
{
    // Filling the form with another program abandons an uncertain draft just as reset() does; the
    // reload shows the program if that create did land.
    if (m_createKey->inDoubt()) {
        m_createKey = std::make_shared<RequestKey>(QStringLiteral("vch_"));
        reload();
    }
    // The copy is what doSave() measures the person's changes from. It must stay as it was when
    // the form was filled, even if the list is reloaded meanwhile.
    m_editRaw = rawVoucher(voucherId);
    setForm(PromotionRules::formFromVoucher(m_editRaw), voucherId);
}

// Rebuilds every row. Needed after a load and also after setForm(), because the "editing" mark
// depends on m_editingId and not on the programs.
void PromotionSettingsPanelState::refreshRows()
{
    QList<QVariantMap> rows;
    for (const Json &raw : m_raw) {
        const RetailVoucher v = RetailVoucher::fromJson(raw);
        QString valueLine = PromotionRules::typeLabel(v.type) + QStringLiteral(": ") + v.valueLabel();
        if (v.minTotal.toDouble() > 0)
            valueLine += QStringLiteral(" · ") + t(QStringLiteral("từ")) + u' ' + Fmt::money(v.minTotal.toDouble());
        // For a single SKU the line names it, by id when the name is missing; other scopes show
        // their general label.
        const QString scopeLine = v.scope == u"sku" ? (v.skuName.isEmpty() ? v.skuId : v.skuName) : PromotionRules::scopeLabel(v.scope);
        rows << QVariantMap{{"voucherId", v.id}, {"title", v.displayName()}, {"valueLine", valueLine},
                            {"scopeLine", scopeLine}, {"scheduleLabel", v.scheduleLabel},
                            {"serverScopeLabel", v.scopeLabel}, {"active", v.active},
                            {"editing", !m_editingId.isEmpty() && v.id == m_editingId}, {"orderIcon", v.scope == u"order"}};
    }
    m_rows->replaceAll(std::move(rows));
}

void PromotionSettingsPanelState::toast(const QString &text, bool error) { m_shell.messenger().toast(text, error); }

// Saving counts only while busy, so setBusy(false) ends both states. The busy state is what makes
// toggle(), remove() and save() ignore a press.
void PromotionSettingsPanelState::setBusy(bool busy, bool saving)
{
    if (m_busy == busy && m_saving == (busy && saving))
        return;
    m_busy = busy;
    m_saving = busy && saving;
    emit savingChanged();
}

// Replaces the programs and the lists but not the form, so a reload during an edit keeps what the
// person has typed.
QCoro::Task<> PromotionSettingsPanelState::load()
{
    // Tested after the last wait and before results are stored, so a load that no longer holds its
    // slot leaves the members alone. Until then the answers stay in local variables.
    const auto ticket = begin(m_loadSlot);
    setLoading(true);
    clearError();
    // All six at once; only the programs and the SKUs are needed to show the panel.
    auto vouchersCall = m_api.retail().getVouchers();
    auto skusCall = m_api.retail().getSkus();
    auto lotsCall = m_api.retail().getRetailLots();
    auto branchesCall = m_api.auth().getBranches();
    auto usersCall = m_api.auth().getUsers();
    auto configCall = m_api.pos().getOperationsConfig();
    // Keeps the first message of the two required requests. Each call is awaited in its own try
    // block, so one failure does not skip the waits for the others.
    QString failure;
    Json vouchers, skus, lots, branches, users, config;
    try {
        vouchers = co_await vouchersCall;
    } catch (const ApiException &e) {
        failure = e.message;
    }
    try {
        skus = co_await skusCall;
    } catch (const ApiException &e) {
        if (failure.isEmpty())
            failure = e.message;
    }
    try {
        // A failure here is not reported: the value stays null and becomes an empty list, and the
        // panel works with fewer choices. The same holds for the branches, the users and the
        // configuration.
        lots = co_await lotsCall;
    } catch (const ApiException &) {
    }
    try {
        branches = co_await branchesCall;
    } catch (const ApiException &) {
    }
    try {
        users = co_await usersCall;
    } catch (const ApiException &) {
    }
    try {
        config = co_await configCall;
    } catch (const ApiException &) {
    }
    if (!ticket)
        co_return;
    // Returns before anything is replaced, so an earlier successful load stays in the members
    // beside the error.
    if (!failure.isEmpty()) {
        setError(withoutException(failure));
        setLoading(false);
        co_return;
    }
    m_raw.clear();
    if (vouchers.is_array())
        for (const Json &v : vouchers)
            if (v.is_object())
                m_raw << v;
    m_skus = objectsOf(skus);
    m_lots = objectsOf(lots);
    m_branches = objectsOf(branches);
    m_users = objectsOf(users);
    QList<SearchPickOption> skuOptions;
    for (const QVariantMap &sku : std::as_const(m_skus))
        skuOptions << SearchPickOption{sku.value("id").toString(), sku.value("name").toString()};
    m_skuPick->setOptions(std::move(skuOptions));
    // Each level is tested before it is entered. A failed request or an unexpected shape ends in
    // an empty object, which means no threshold and no legal note.
    const Json promotions = config.is_object() && config.contains("promotions") && config["promotions"].is_object()
                                ? config["promotions"]
                                : Json::object();
    m_threshold = PromotionRules::advisoryThreshold(promotions);
    m_legalText = textOf(promotions, {"legalNoteText", "legal_note_text"});
    m_legalUrl = textOf(promotions, {"legalNoteUrl", "legal_note_url"});
    // Signals come only after the members are filled, because the view's getters read them
    // directly. Loading ends last, when the rows are ready.
    refreshRows();
    emit listChanged();
    emit formChanged(); // the batch options and the advisory follow the new data
    setLoading(false);
}

void PromotionSettingsPanelState::toggle(const QString &voucherId)
{
    if (m_busy)
        return;
    // The record is copied at the press, so the task acts on the card the person saw even if the
    // list is replaced while the PIN is asked for.
    launch(doToggle(rawVoucher(voucherId)));
}

void PromotionSettingsPanelState::remove(const QString &voucherId)
{
    if (m_busy)
        return;
    launch(doRemove(rawVoucher(voucherId)));
}

void PromotionSettingsPanelState::save()
{
    if (m_busy)
        return;
    launch(doSave());
}

// The message is taken by value because it has to live in the coroutine while the dialog is open.
QCoro::Task<std::optional<QString>> PromotionSettingsPanelState::askPinWhileBusy(QString message, bool saving)
{
    // Busy from the press, so a second press waits; a cancelled PIN stands the panel down again.
    const QPointer<PromotionSettingsPanelState> self(this);
    setBusy(true, saving);
    auto asked = requestManagerPin(m_shell, message, t(kPinLabel));
    // The panel may be destroyed while the dialog is open, so the guarded pointer is tested before
    // the busy state is touched.
    std::optional<QString> pin = co_await asked;
    if (self && !pin)
        setBusy(false);
    // After a given PIN the panel is still busy. The caller has to end that with setBusy(false)
    // once its write is over.
    co_return pin;
}

namespace {

// What a program says as the form sends it: the body without the PIN and the version.
Json programOf(Json body)
{
    // Neither is part of what the program says. Left in, the version would make two copies differ
    // even when their contents agree. Erasing a key that an object lacks does nothing.
    body.erase("security_pin");
    body.erase("version");
    return body;
}

// A stored program as the form would send it back untouched.
Json storedProgram(const Json &raw) { return programOf(PromotionRules::body(PromotionRules::formFromVoucher(raw), QString())); }

// Puts back what programOf() takes off. A null version is left out, as in body().
Json signedBody(Json program, const QString &pin, const Json &version)
{
    if (!version.is_null())
        program["version"] = version;
    program["security_pin"] = sstr(pin);
    return program;
}

// A program as the server answered a write of it (not a delete's {ok, id}).
bool isProgram(const Json &reply) { return reply.is_object() && reply.contains("id") && reply.contains("version"); }

// The places of a program in the form's words.
const QHash<QString, QString> &programLabels()
{
    // The keys follow the shape of body(), with a dot between an object and its member. They put a
    // clash into the words of the form, so a field added to body() needs a label here as well.
    static const QHash<QString, QString> labels{
        {QStringLiteral("name"), QStringLiteral("Tên chương trình")},
        {QStringLiteral("code"), QStringLiteral("Mã voucher")},
        {QStringLiteral("scope"), QStringLiteral("Khuyến mại theo")},
        {QStringLiteral("sku_id"), QStringLiteral("SKU áp dụng")},
        {QStringLiteral("lot_no"), QStringLiteral("Lot/Date áp dụng")},
        {QStringLiteral("type"), QStringLiteral("Hình thức khuyến mại")},
        {QStringLiteral("value"), QStringLiteral("Giá trị")},
        {QStringLiteral("min_total"), QStringLiteral("Bill tối thiểu")},
        {QStringLiteral("active"), QStringLiteral("Đang kích hoạt")},
        {QStringLiteral("starts_at"), QStringLiteral("Từ ngày")},
        {QStringLiteral("ends_at"), QStringLiteral("Đến ngày")},
        {QStringLiteral("note"), QStringLiteral("Ghi chú")},
        {QStringLiteral("schedule.months"), QStringLiteral("Tháng áp dụng")},
        {QStringLiteral("schedule.monthDays"), QStringLiteral("Ngày trong tháng")},
        {QStringLiteral("schedule.weekdays"), QStringLiteral("Thứ trong tuần")},
        {QStringLiteral("schedule.timeStart"), QStringLiteral("Giờ bắt đầu")},
        {QStringLiteral("schedule.timeEnd"), QStringLiteral("Giờ kết thúc")},
        {QStringLiteral("schedule.birthdayMode"), QStringLiteral("Sinh nhật khách")},
        {QStringLiteral("schedule.usageLimit"), QStringLiteral("Số lần/khách")},
        {QStringLiteral("scope_config.branches"), QStringLiteral("Chi nhánh")},
        {QStringLiteral("scope_config.customerGroups"), QStringLiteral("Nhóm khách hàng")},
        {QStringLiteral("scope_config.staffIds"), QStringLiteral("Người tạo giao dịch")},
        {QStringLiteral("scope_config.skus"), QStringLiteral("SKU trong combo")},
        {QStringLiteral("scope_config.groups"), QStringLiteral("Nhóm hàng trong combo")},
        {QStringLiteral("scope_config.qty"), QStringLiteral("Số lượng cần mua (N)")},
        {QStringLiteral("is_internal_use"), QStringLiteral("Chương trình dùng NỘI BỘ (không bán cho khách)")},
        {QStringLiteral("program_type"), QStringLiteral("Loại sử dụng nội bộ")},
        {QStringLiteral("compliance_note"), QStringLiteral("Ghi chú tuân thủ (compliance note)")},
        {QStringLiteral("approval_reference"), QStringLiteral("Mã phê duyệt (approval reference)")},
    };
    return labels;
}

// Captures the service and a copy of the id but not the panel, so the sender stays usable when the
// panel has closed. The service itself must outlive the write.
KeyedWrite::Sender updateSender(ApiService *api, const QString &voucherId)
{
    return [api, voucherId](Json body, QString key) { return api->retail().updateVoucher(voucherId, std::move(body), std::move(key)); };
}

// The save to send now, given the program as a landed write left it: the person's changes since
// `from` laid onto it, from its version; none when it is gone or already says all of it.
std::optional<KeyedWrite> editOf(ApiService *api, const Json &record, const Json &from, const Json &program, const QString &pin)
{
    // A landed delete answers without a version and is no program, so there is nothing left to
    // edit.
    if (!isProgram(record))
        return std::nullopt;
    const Json stored = storedProgram(record);
    // Only the person's own changes are laid onto the landed copy. If the value goes from 10 in
    // `from` to 15 in `program`, and the record meanwhile has a new note, the result holds 15 and
    // that note.
    const Json merged = SaveMerge::apply(stored, SaveMerge::diff(from, program));
    if (merged == stored)
        return std::nullopt;
    // The version must be the one of the record just merged onto; the version the form was filled
    // from is already out of date here.
    return KeyedWrite{signedBody(merged, pin, record["version"]), updateSender(api, textOf(record, "id"))};
}

} // namespace

std::shared_ptr<RequestKey> PromotionSettingsPanelState::keyFor(const QString &voucherId)
{
    // operator[] inserts an empty entry for a new id, which is then filled through the reference.
    // Switches, deletes and saves of one program share this key, so a later write meets the
    // outcome of an earlier one that is in doubt.
    std::shared_ptr<RequestKey> &kept = m_voucherKeys[voucherId];
    if (!kept)
        kept = std::make_shared<RequestKey>(QStringLiteral("vch_"));
    return kept;
}

QCoro::Task<> PromotionSettingsPanelState::doToggle(Json raw)
{
    const auto ticket = begin(m_writeSlot);
    const RetailVoucher v = RetailVoucher::fromJson(raw);
    // An unknown program stops here, before the panel is marked busy, so there is nothing to undo.
    if (v.id.isEmpty())
        co_return;
    const QString message = (v.active ? t(QStringLiteral("Tắt chương trình \"%1\".")) : t(QStringLiteral("Bật chương trình \"%1\".")))
                                .arg(v.name);
    auto asked = askPinWhileBusy(message);
    const std::optional<QString> pin = co_await asked;
    // A cancelled PIN needs no clean-up, since askPinWhileBusy() has already ended the busy state.
    if (!ticket || !pin)
        co_return;
    // What was shown: the opposite of the switch as the card showed it, from the version the card showed.
    const bool wanted = !v.active;
    // The functions below capture these locals and not the panel, so the write can run to its end
    // even if the panel is closed meanwhile.
    ApiService *api = &m_api;
    const QString id = v.id;
    const QString pinText = *pin;
    // Builds the request from whichever copy of the program is newest: the card's at first, then
    // the result of an earlier landed write, or the copy that comes with a stale answer.
    const auto switchTo = [api, id, wanted, pinText](const Json &record) -> std::optional<KeyedWrite> {
        // Already as wanted (this press's own earlier switch, or another person's): nothing to send.
        if (!isProgram(record) || RetailVoucher::fromJson(record).active == wanted)
            return std::nullopt;
        Json body = Json::object();
        body["active"] = wanted;
        body["security_pin"] = sstr(pinText);
        body["version"] = record["version"];
        // The sender takes the switch, the PIN and the version from the body it is handed and not
        // from its captures, so the call says exactly what that body says.
        return KeyedWrite{body, [api, id](Json b, QString key) {
                              return api->retail().toggleVoucher(id, b["active"].get<bool>(), qstr(b["security_pin"].get<std::string>()),
                                                                 b["version"], std::move(key));
                          }};
    };
    const std::shared_ptr<RequestKey> key = keyFor(id);
    std::optional<KeyedWrite> next = switchTo(raw);
    QString failure;
    bool unknown = false;
    // Ends when nothing is left to send or a failure is noted. A stale answer is followed up at
    // attempts 0 and 1 and becomes the failure at attempt 2, so there are at most three rounds.
    for (int attempt = 0; next && failure.isEmpty(); ++attempt) {
        try {
            QCoro::Task<WriteOutcome> writing = key->write(*next, [switchTo](const Json &, const Json &landed) { return switchTo(landed); });
            co_await writing;
            next.reset();
        } catch (const ApiException &e) {
            // If the newer copy already has the wanted state, switchTo() gives nothing; the loop
            // then ends without a failure and counts as done.
            unknown = outcomeUnknown(e);
            // Changed since the card was read (a note saved, say): the switch goes onto that version.
            if (isStaleSave(e) && attempt < 2)
                next = switchTo(e.current);
            else
                failure = unknown ? SettingsDocSave::unknownText() : e.message;
        }
    }
    // The request has been sent by now whatever the ticket says; the test only decides whether
    // this panel may still be updated.
    if (!ticket)
        co_return;
    setBusy(false);
    if (!failure.isEmpty())
        toast(withoutException(failure), true);
    // The cards show what the server holds, also after a lost reply.
    if (failure.isEmpty() || unknown)
        reload();
}

QCoro::Task<> PromotionSettingsPanelState::doRemove(Json raw)
{
    const auto ticket = begin(m_writeSlot);
    const RetailVoucher v = RetailVoucher::fromJson(raw);
    if (v.id.isEmpty())
        co_return;
    auto asked = askPinWhileBusy(t(QStringLiteral("XÓA HẲN chương trình \"%1\"? Không thể hoàn tác.")).arg(v.name));
    const std::optional<QString> pin = co_await asked;
    if (!ticket || !pin)
        co_return;
    ApiService *api = &m_api;
    const QString id = v.id;
    const QString pinText = *pin;
    // Takes just the version, because the rest of a delete is the same whether it starts from the
    // card or from the result of an earlier landed write.
    const auto removal = [api, id, pinText](const Json &version) {
        Json body = {{"security_pin", sstr(pinText)}};
        if (!version.is_null())
            body["version"] = version;
        return KeyedWrite{body, [api, id](Json b, QString key) {
                              return api->retail().deleteVoucher(id, qstr(b["security_pin"].get<std::string>()), b.value("version", Json()),
                                                                 std::move(key));
                          }};
    };
    const std::shared_ptr<RequestKey> key = keyFor(id);
    QString failure;
    bool unknown = false, changed = false;
    // Unlike the switch, there is no retry on a newer version: the delete cannot be undone, so the
    // person is asked to look at the changed program first.
    try {
        // An earlier write of this program that landed (a switch, a save) moved its version: the delete
        // goes from there; an earlier delete that landed leaves nothing to send.
        QCoro::Task<WriteOutcome> writing = key->write(removal(at(raw, "version")), [removal](const Json &, const Json &landed) {
            return isProgram(landed) ? std::optional<KeyedWrite>(removal(landed["version"])) : std::nullopt;
        });
        co_await writing;
    } catch (const ApiException &e) {
        unknown = outcomeUnknown(e);
        changed = isStaleSave(e);
        // A delete whose reply was lost and that is repeated finds nothing: it was done.
        if (e.statusCode != 404)
            failure = unknown ? SettingsDocSave::unknownText()
                      : changed ? t(QStringLiteral("Chương trình \"%1\" vừa được người khác sửa; xem lại rồi hãy xóa.")).arg(v.name)
                                : e.message;
    }
    if (!ticket)
        co_return;
    setBusy(false);
    // The list is reloaded here too, so the person sees the changed program, or whether a delete
    // with a lost reply went through.
    if (!failure.isEmpty()) {
        toast(withoutException(failure), true);
        reload();
        co_return;
    }
    // The program is gone, so its key has no further use. The local shared pointer keeps the
    // object alive until this task ends.
    m_voucherKeys.remove(id);
    // The form was editing the deleted program; emptying it keeps the next save from updating an
    // id that no longer exists.
    if (m_editingId == v.id)
        reset();
    reload();
    toast(t(QStringLiteral("Đã xóa \"%1\"")).arg(v.name), false);
}

QCoro::Task<> PromotionSettingsPanelState::doSave()
{
    const auto ticket = begin(m_writeSlot);
    // Checked before the PIN is asked for and before the panel is busy, so an invalid form costs
    // the person no dialog.
    const QString invalid = PromotionRules::validate(m_form);
    if (!invalid.isEmpty()) {
        toast(invalid, true);
        co_return;
    }
    // Copied before the wait, so whether this is a create or an edit, and of which program, is
    // fixed at the press.
    const QString editingId = m_editingId;
    auto asked = askPinWhileBusy(editingId.isEmpty() ? t(QStringLiteral("Tạo chương trình khuyến mại."))
                                                     : t(QStringLiteral("Lưu chỉnh sửa chương trình khuyến mại.")),
                                 true);
    const std::optional<QString> pin = co_await asked;
    if (!ticket || !pin)
        co_return;
    // The form as it was when the PIN came: what is sent.
    const PromotionRules::Form sentForm = m_form;
    const Json sent = PromotionRules::body(sentForm, *pin);
    // Without the PIN and the version, so it can be compared with the result of storedProgram(),
    // which has the same shape.
    const Json program = programOf(sent);
    const QString pinText = *pin;
    // The program as the form was filled (nothing for a new one): the person's changes are measured from it.
    Json base = editingId.isEmpty() ? Json() : storedProgram(m_editRaw);
    ApiService *api = &m_api;
    QString failure;
    bool unknown = false;
    std::optional<Json> clashedWith; // the other person's copy when both changed the same places
    Json clashShown;                 // the form then: the person's values, the other's elsewhere
    QStringList clashes;
    try {
        if (editingId.isEmpty()) {
            // A create whose reply was lost is sent again first; when it proves landed, this press edits
            // the program it made rather than making a second one.
            const std::shared_ptr<RequestKey> key = m_createKey;
            // For a new program the body carries no version. The function passed along with it is
            // for an earlier create that proves to have landed: the changes since that body are
            // then sent as an edit of the program it made.
            KeyedWrite now{sent, [api](Json body, QString k) { return api->retail().createVoucher(std::move(body), std::move(k)); }};
            QCoro::Task<WriteOutcome> writing = key->write(std::move(now), [api, program, pinText](const Json &earlier, const Json &landed) {
                return editOf(api, landed, programOf(earlier), program, pinText);
            });
            co_await writing;
        } else {
            const std::shared_ptr<RequestKey> key = keyFor(editingId);
            // The first try sends the whole form with the version it was filled from. Merging
            // starts only when the server answers that this version is stale.
            std::optional<KeyedWrite> now = KeyedWrite{sent, updateSender(api, editingId)};
            for (int attempt = 0; now; ++attempt) {
                try {
                    // An earlier write of this program that landed (this form's own save, or the card's
                    // switch) is not another person's: this save goes on from what it made.
                    QCoro::Task<WriteOutcome> writing =
                        key->write(*now, [api, base, program, pinText](const Json &earlier, const Json &landed) {
                            // The earlier write may have been the card's switch, whose body holds
                            // no name and does not describe a whole program. The changes are then
                            // measured from the copy the form was filled with; otherwise from the
                            // body sent before.
                            const Json from = at(earlier, "name").is_null() ? base : programOf(earlier);
                            return editOf(api, landed, from, program, pinText);
                        });
                    co_await writing;
                    now.reset();
                } catch (const ApiException &e) {
                    // Other errors, and a stale answer at the third try, go on to the outer
                    // handler, which turns them into the message shown.
                    if (!isStaleSave(e) || attempt >= 2)
                        throw;
                    // Another person saved since the form was filled: their changes stay where this
                    // person changed nothing; where both changed the same place, the person decides.
                    const Json current = storedProgram(e.current);
                    const SaveMerge::Changes changes = SaveMerge::diff(base, program);
                    // A clash needs both sides to have moved the same place. From a value of 10,
                    // the person's 15 against the other's 20 is a clash; the person's 15 against
                    // the other's new note is not, and the merge keeps both.
                    clashes = SaveMerge::conflicts(base, current, changes);
                    const Json merged = SaveMerge::apply(current, changes);
                    if (!clashes.isEmpty()) {
                        // Only local variables are filled here; the form itself is changed after
                        // the ticket has been tested. The merged copy gets the newer version, so
                        // the next press saves on top of the other person's copy.
                        clashShown = merged;
                        clashShown["version"] = e.current["version"];
                        clashedWith = e.current;
                        now.reset();
                        break;
                    }
                    base = current;
                    now = KeyedWrite{signedBody(merged, pinText, e.current["version"]), updateSender(api, editingId)};
                }
            }
        }
    } catch (const ApiException &e) {
        // With a lost reply the save may or may not have landed, so the message says that the
        // outcome is unknown instead of calling it a failure.
        unknown = outcomeUnknown(e);
        failure = unknown ? SettingsDocSave::unknownText() : e.message;
    }
    if (!ticket)
        co_return;
    setBusy(false);
    if (clashedWith) {
        // The form keeps what the person typed and takes the other person's changes elsewhere; it is
        // now an edit of the program as it stands.
        m_editRaw = *clashedWith;
        PromotionRules::Form shown = PromotionRules::formFromVoucher(clashShown);
        // The other person's copy becomes the baseline first, and the merged values are then put
        // into m_form directly. Using setForm() for them would make them the baseline, and
        // hasUnsavedWork() would no longer report the values still waiting to be saved.
        setForm(PromotionRules::formFromVoucher(*clashedWith), editingId);
        m_form = std::move(shown);
        emit formChanged();
        toast(t(QStringLiteral("Chương trình vừa được người khác sửa cùng mục: %1. Form giữ giá trị bạn nhập, các mục khác lấy theo bản mới; bấm lưu lại để ghi giá trị của bạn."))
                  .arg(SaveMerge::inWords(clashes, programLabels()).join(QStringLiteral(", "))),
              true);
        reload();
        co_return;
    }
    if (!failure.isEmpty()) {
        toast(withoutException(failure), true);
        // The list shows what the server holds; the form keeps what was typed for the next press.
        if (unknown)
            reload();
        co_return;
    }
    toast(t(QStringLiteral("Đã lưu chương trình khuyến mại")), false);
    // A finished save leaves the edit and empties the form, so the next save creates a new program
    // unless one is opened again. The reload then brings in the saved program and its new version.
    reset();
    reload();
}
