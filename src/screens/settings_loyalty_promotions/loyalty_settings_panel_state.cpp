/*
 * Holds the loyalty form between the server's settings document and the view. A load turns the
 * stored config into a form, a base form and a base document; edits go into the form by field path
 * or by list and row index, and the three row models are refilled from it. A save builds a
 * document from the form and hands it over with the base, so that what the person changed can be
 * told from what others changed. Its result becomes the new base. Loading, asking and saving are
 * coroutines that check their ticket after waiting and stop there if it no longer holds.
 */
#include "loyalty_settings_panel_state.h"

#include "api_client.h"
#include "l10n.h"
#include "screens/settings/staff_rules.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "services/save_guard.h"
#include "services/settings_doc_save.h"
#include "ui/app_shell.h"
#include "ui/map_rows_model.h"
#include "utils/json_read.h"

#include <algorithm>

namespace L = LoyaltyConfig;

namespace {

// Every row of the three lists carries its id: saves merge row by row.
const SaveMerge::Options kLoyaltyMerge{.idKey = "id"};

// A stored value that is not an object counts as an empty one, so L::read fills in defaults
// instead of failing.
Json storedConfig(const Json &document) { return L::objectOf(at(document, "loyalty_config")); }

// The rows that changes were made in ("tiers[tier-gold].name" -> "tiers[tier-gold]").
QStringList rowsOf(const QStringList &paths)
{
    // Two changed fields of one row give one entry, in the order first met, so a message names the
    // row once.
    QStringList out;
    for (const QString &path : paths) {
        const QString row = path.left(path.indexOf(u']') + 1);
        if (!out.contains(row))
            out << row;
    }
    return out;
}

} // namespace

LoyaltySettingsPanelState::LoyaltySettingsPanelState(ApiService &api, AppShell &shell, QObject *parent)
    : SettingsPanelState(parent), m_api(api), m_shell(shell),
      m_tiers(new MapRowsModel({"name", "fromPoints", "earnMultiplier", "discountPct"}, this)),
      m_products(new MapRowsModel({"on", "match", "matchChoices", "value", "multiplier", "extraPoints"}, this)),
      m_actions(new MapRowsModel({"on", "key", "label", "points"}, this)),
      m_saver(std::make_shared<SettingsDocSave>(QStringLiteral("loy_")))
{
    // Loading is on from construction, so save() refuses until a first load has finished.
    setLoading(true);
}

MapRowsModel *LoyaltySettingsPanelState::model(L::List list) const
{
    return list == L::List::Tiers ? m_tiers : list == L::List::Products ? m_products : m_actions;
}

QCoro::Task<> LoyaltySettingsPanelState::load()
{
    const auto ticket = begin(m_loadSlot);
    setLoading(true);
    clearError();
    std::optional<QString> failure;
    Json document;
    try {
        QCoro::Task<Json> reading = m_api.settings().getAppSettings();
        document = co_await reading;
    } catch (const ApiException &e) {
        failure = StaffRules::failureText(e.message);
    }
    // The failure is only recorded in the catch and shown after this check, so a load whose ticket
    // has lapsed shows neither its data nor its error.
    if (!ticket)
        co_return;
    if (failure) {
        setError(*failure);
        setLoading(false);
        co_return;
    }
    L::Form form = L::read(storedConfig(document));
    // The base is built from the form, not taken from the raw document: defaults filled in by
    // reading then stand in both base and edit, and do not look like changes the person made.
    m_base = L::build(form).config;
    m_baseForm = form;
    m_loaded = true;
    setForm(std::move(form));
    setLoading(false);
}

void LoyaltySettingsPanelState::setForm(L::Form form)
{
    m_form = std::move(form);
    for (L::List list : {L::List::Tiers, L::List::Products, L::List::Actions})
        showRows(list);
    emit formChanged();
}

void LoyaltySettingsPanelState::showRows(L::List list)
{
    const L::Rows &rows = m_form.rows(list);
    QList<QVariantMap> shown;
    // Typed texts are looked up by the row's own index; value(i) gives an empty hash when there is
    // none, and the row then shows its stored numbers.
    for (qsizetype i = 0; i < rows.rows.size(); ++i)
        shown.append(L::rowView(list, rows.rows[i], rows.typed.value(i)));
    model(list)->replaceAll(std::move(shown));
}

void LoyaltySettingsPanelState::setField(const QString &path, const QVariant &value)
{
    const auto &fields = L::fields();
    const auto field = std::find_if(fields.cbegin(), fields.cend(), [&](const L::Field &f) { return f.path == path; });
    if (field == fields.cend() || field->kind == L::Kind::Rows)
        return;
    // Bringing the value to bool or text first keeps the type per field fixed, so the equality
    // test here and the one in hasUnsavedWork() compare like with like.
    const QVariant stored = field->kind == L::Kind::Switch ? QVariant(value.toBool()) : QVariant(value.toString());
    if (m_form.values.value(path) == stored)
        return;
    m_form.values.insert(path, stored);
    emit formChanged();
}

void LoyaltySettingsPanelState::setRowField(const QString &listName, int index, const QString &column, const QVariant &value)
{
    const std::optional<L::List> list = L::listNamed(listName);
    if (!list)
        return;
    L::Rows &rows = m_form.rows(*list);
    const std::optional<L::Kind> kind = L::columnKind(*list, column);
    if (!kind || index < 0 || index >= rows.rows.size())
        return;
    Json &row = rows.rows[index];
    switch (*kind) {
    case L::Kind::Switch:
        row[column.toStdString()] = value.toBool();
        showRows(*list);
        break;
    case L::Kind::Whole:
    case L::Kind::Real:
        // Read when the document is built, so that a number that cannot be read is named then.
        rows.typed[index].insert(column, value.toString());
        break;
    default:
        row[column.toStdString()] = value.toString().toStdString();
        // The choices shown for a product depend on its match, so the rows are refilled; other
        // text columns leave the models alone.
        if (column == u"match")
            showRows(*list);
        break;
    }
}

void LoyaltySettingsPanelState::addRow(const QString &listName)
{
    const std::optional<L::List> list = L::listNamed(listName);
    if (!list || !m_loaded)
        return;
    L::Rows &rows = m_form.rows(*list);
    Json row = L::newRow(*list, int(rows.rows.size()));
    // A product or action key is how the server tells rows apart: after a removal the count can name
    // a key still in use, so the next free number is taken instead.
    if (*list != L::List::Tiers) {
        const std::string prefix = *list == L::List::Products ? "product_" : "action_";
        const auto taken = [&](const std::string &key) {
            return std::any_of(rows.rows.cbegin(), rows.rows.cend(),
                               [&](const Json &r) { return r.is_object() && r.value("key", Json()) == Json(key); });
        };
        // The first replacement tried is the row count plus two: with two rows n starts at 3, so a
        // taken key becomes "product_4", then "product_5" if that is taken too. The key from
        // L::newRow must be a string, or get throws.
        for (qsizetype n = rows.rows.size() + 1; taken(row["key"].get<std::string>()); ++n)
            row["key"] = prefix + std::to_string(n + 1);
    }
    row["id"] = L::newRowId(*list);
    // `rows` and `typed` are parallel lists and must grow together.
    rows.rows.append(std::move(row));
    rows.typed.append(QHash<QString, QString>());
    showRows(*list);
}

void LoyaltySettingsPanelState::removeRow(const QString &listName, int index)
{
    const std::optional<L::List> list = L::listNamed(listName);
    if (!list)
        return;
    L::Rows &rows = m_form.rows(*list);
    // The index check also covers an empty list; a single remaining tier is refused whatever the
    // index.
    if (index < 0 || index >= rows.rows.size() || (*list == L::List::Tiers && rows.rows.size() <= 1))
        return;
    rows.rows.removeAt(index);
    // Dropping only the row would hand its typed numbers to the row that moves up into its place.
    rows.typed.removeAt(index);
    showRows(*list);
}

// Compares what was typed, not the numbers it stands for: "5" changed to "5.0" in a number field
// counts as unsaved. Before the first load there is nothing to lose.
bool LoyaltySettingsPanelState::hasUnsavedWork() const { return m_loaded && !(m_form == m_baseForm); }

void LoyaltySettingsPanelState::refresh()
{
    if (m_saving)
        return;
    if (hasUnsavedWork())
        launch(askThenReload());
    else
        reload();
}

QCoro::Task<> LoyaltySettingsPanelState::askThenReload()
{
    const auto ticket = begin(m_askSlot);
    QCoro::Task<bool> asking = askToDropUnsavedWork(m_shell);
    const bool drop = co_await asking;
    if (!ticket || !drop)
        co_return;
    reload();
}

void LoyaltySettingsPanelState::save()
{
    // Only what a completed load put on screen is ever written back.
    if (m_saving || !m_loaded || loading() || failed() || !isOpen())
        return;
    // Built before `m_saving` is set, so a number that cannot be read ends here with the form
    // untouched and the button usable.
    L::Built built = L::build(m_form);
    if (!built.errors.isEmpty()) {
        m_shell.messenger().toast(built.errors.join(u'\n'), true);
        return;
    }
    // Set before the coroutine starts, so a second press or a refresh is turned away at once.
    m_saving = true;
    emit savingChanged();
    launch(doSave(m_form, std::move(built.config), m_base));
}

QCoro::Task<> LoyaltySettingsPanelState::doSave(L::Form edited, Json edit, Json base)
{
    const auto ticket = begin(m_saveSlot);
    // Read, merge, write: the server's copy as it is now, read the way this form reads it, with only
    // this person's changes laid on it, and only this key sent. The save goes on after the panel was
    // left: the way it reads and sends holds no pointer to the panel.
    ApiService *api = &m_api;
    // This copy keeps the saver alive if the panel goes first. The ApiService is held by plain
    // pointer and must outlive the save.
    const std::shared_ptr<SettingsDocSave> saver = m_saver;
    SettingsDocSave::Way way;
    way.read = [api]() { return api->settings().getAppSettings(); };
    // The fresh copy goes through the same read and build as the base and the edit, so the three
    // can be compared field by field.
    way.view = [](const Json &fresh) { return L::build(L::read(storedConfig(fresh))).config; };
    way.body = [](const Json &merged, const Json &) {
        Json body = Json::object();
        body["loyalty_config"] = merged;
        return body;
    };
    way.send = [api](Json body, QString key) { return api->settings().saveAppSettings(std::move(body), std::move(key)); };
    way.options = kLoyaltyMerge;
    std::optional<QString> failure;
    SettingsDocSave::Outcome outcome;
    try {
        QCoro::Task<SettingsDocSave::Outcome> saving = saver->save(base, edit, std::move(way));
        outcome = co_await saving;
    } catch (const ApiException &e) {
        failure = outcomeUnknown(e) ? SettingsDocSave::unknownText() : StaffRules::failureText(e.message);
    }
    // Members may be touched only after this check; the lambdas and the saver above do without
    // them.
    if (!ticket)
        co_return;
    m_saving = false;
    emit savingChanged();
    if (failure) {
        // The form keeps what was typed, so a second press tries again.
        m_shell.messenger().toast(*failure, true);
        co_return;
    }
    // `edited` is the form as it was when save was pressed; equality means nothing was typed
    // since, so replacing the form loses nothing.
    if (m_form == edited) {
        // What the server now holds, another manager's changes included.
        L::Form form = L::read(outcome.saved);
        m_base = L::build(form).config;
        m_baseForm = form;
        setForm(std::move(form));
    } else {
        // Edits made while it saved stay, and stay unsaved.
        m_base = edit;
        // The base moves to what was sent, not to the merged result. If 100 was saved and 200
        // typed meanwhile, base holds 100 and form 200, so the next save carries just that change.
        m_baseForm = std::move(edited);
    }
    QStringList told;
    if (!outcome.clashes.isEmpty())
        told << t(QStringLiteral("người khác vừa sửa cùng mục %1, đã lưu giá trị của bạn"))
                    .arg(L::placesInWords(outcome.clashes, outcome.saved).join(QStringLiteral(", ")));
    // Lost rows are named from `edit`, where they still exist, since the saved document no longer
    // has them; clashes are named from the saved document.
    if (!outcome.lost.isEmpty())
        told << t(QStringLiteral("%1 vừa bị người khác xóa nên thay đổi của bạn ở đó không được lưu"))
                    .arg(L::placesInWords(rowsOf(outcome.lost), edit).join(QStringLiteral(", ")));
    m_shell.messenger().toast(told.isEmpty() ? t(QStringLiteral("Đã lưu cấu hình tích điểm"))
                                             : t(QStringLiteral("Đã lưu cấu hình tích điểm")) + QStringLiteral("; ") +
                                                   told.join(QStringLiteral("; ")),
                              !outcome.lost.isEmpty());
    // Also emitted when some changes were lost, as the rest was saved; only a lost change gives
    // the toast the flag used for failures.
    emit saved();
}
