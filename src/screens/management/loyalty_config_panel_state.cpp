/*
 * Loads the loyalty settings into an editable form, tracks unsaved edits and saves them by merging
 * into the server's current copy. The form being edited sits beside two baselines, the form and
 * the built document as last loaded or saved: the first answers whether work is unsaved, the
 * second is what a save compares against. Edits go to the form and, where the display depends on
 * them, to the row models that QML shows. A load must have succeeded before rows can be added or
 * anything saved.
 */
#include "loyalty_config_panel_state.h"

#include "api_client.h"
#include "l10n.h"
#include "screens/settings/staff_rules.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/save_guard.h"
#include "ui/app_shell.h"
#include "ui/launch.h"
#include "ui/map_rows_model.h"
#include "utils/json_read.h"

#include <algorithm>

namespace L = LoyaltyConfig;

namespace {

// Product and action rows merge one by one by their key; tiers have none and go as one list.
const SaveMerge::Options kLoyaltyMerge{.idKey = "key"};

Json storedConfig(const Json &document) { return L::objectOf(at(document, "loyalty_config")); }

} // namespace

LoyaltyConfigPanelState::LoyaltyConfigPanelState(ApiService &api, AppShell &shell, QObject *parent)
    : SettingsPanelState(parent), m_api(api), m_shell(shell),
      m_tiers(new MapRowsModel({"name", "fromPoints", "earnMultiplier", "discountPct"}, this)),
      m_products(new MapRowsModel({"on", "match", "matchChoices", "value", "multiplier", "extraPoints"}, this)),
      m_actions(new MapRowsModel({"on", "key", "label", "points"}, this))
{
    // Starts as loading, which keeps save() shut until a load has ended.
    setLoading(true);
}

MapRowsModel *LoyaltyConfigPanelState::model(L::List list) const
{
    return list == L::List::Tiers ? m_tiers : list == L::List::Products ? m_products : m_actions;
}

QCoro::Task<> LoyaltyConfigPanelState::load()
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
    // Checked before any member is touched: a load whose ticket no longer holds drops its result
    // and its error alike.
    if (!ticket)
        co_return;
    if (failure) {
        setError(*failure);
        setLoading(false);
        co_return;
    }
    L::Form form = L::read(storedConfig(document));
    // The baseline is built from the form as read, not taken from the raw document, so differences
    // that reading and building bring in by themselves don't count as the person's edits.
    m_base = L::build(form).config;
    m_baseForm = form;
    m_loaded = true;
    // The baselines are set first, because setForm() emits formChanged and a listener that asks
    // for unsaved work then must get "none".
    setForm(std::move(form));
    setLoading(false);
}

void LoyaltyConfigPanelState::setForm(L::Form form)
{
    m_form = std::move(form);
    for (L::List list : {L::List::Tiers, L::List::Products, L::List::Actions})
        showRows(list);
    emit formChanged();
}

void LoyaltyConfigPanelState::showRows(L::List list)
{
    const L::Rows &rows = m_form.rows(list);
    QList<QVariantMap> shown;
    // Shows the stored row together with the text typed into it, so a number still being edited
    // keeps what was typed when the rows are shown again.
    for (qsizetype i = 0; i < rows.rows.size(); ++i)
        shown.append(L::rowView(list, rows.rows[i], rows.typed.value(i)));
    model(list)->replaceAll(std::move(shown));
}

void LoyaltyConfigPanelState::setField(const QString &path, const QVariant &value)
{
    const auto &fields = L::fields();
    const auto field = std::find_if(fields.cbegin(), fields.cend(), [&](const L::Field &f) { return f.path == path; });
    // Unknown paths are ignored, and lists are edited through the row methods instead.
    if (field == fields.cend() || field->kind == L::Kind::Rows)
        return;
    // Brought to the stored type before comparing, so a control that writes back the same value
    // causes no signal.
    const QVariant stored = field->kind == L::Kind::Switch ? QVariant(value.toBool()) : QVariant(value.toString());
    if (m_form.values.value(path) == stored)
        return;
    m_form.values.insert(path, stored);
    emit formChanged();
}

void LoyaltyConfigPanelState::setRowField(const QString &listName, int index, const QString &column, const QVariant &value)
{
    const std::optional<L::List> list = L::listNamed(listName);
    if (!list)
        return;
    L::Rows &rows = m_form.rows(*list);
    const std::optional<L::Kind> kind = L::columnKind(*list, column);
    // The index comes from QML and is checked here, since both rows and typed are indexed directly
    // below.
    if (!kind || index < 0 || index >= rows.rows.size())
        return;
    Json &row = rows.rows[index];
    switch (*kind) {
    case L::Kind::Switch:
        row[column.toStdString()] = value.toBool();
        // Switches and "match" show the rows again at once; other edits leave the model alone, so
        // it isn't replaced at each keystroke.
        showRows(*list);
        break;
    case L::Kind::Whole:
    case L::Kind::Real:
        // Read when the document is built, so that a number that cannot be read is named then.
        rows.typed[index].insert(column, value.toString());
        break;
    default:
        row[column.toStdString()] = value.toString().toStdString();
        if (column == u"match")
            showRows(*list);
        break;
    }
}

void LoyaltyConfigPanelState::addRow(const QString &listName)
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
        // Rows product_1 and product_3 make a count of two; if the new row came as product_3, n
        // starts at 3 and product_4 is tried next. The loop ends because only so many keys can be
        // in use.
        for (qsizetype n = rows.rows.size() + 1; taken(row["key"].get<std::string>()); ++n)
            row["key"] = prefix + std::to_string(n + 1);
    }
    rows.rows.append(std::move(row));
    // rows and typed run in parallel: each insert or removal must be made in both, or typed
    // numbers would land on another row.
    rows.typed.append(QHash<QString, QString>());
    showRows(*list);
}

void LoyaltyConfigPanelState::removeRow(const QString &listName, int index)
{
    const std::optional<L::List> list = L::listNamed(listName);
    if (!list)
        return;
    L::Rows &rows = m_form.rows(*list);
    // The last tier can't be removed, while products and actions may become empty.
    if (index < 0 || index >= rows.rows.size() || (*list == L::List::Tiers && rows.rows.size() <= 1))
        return;
    rows.rows.removeAt(index);
    rows.typed.removeAt(index);
    showRows(*list);
}

bool LoyaltyConfigPanelState::hasUnsavedWork() const { return m_loaded && !(m_form == m_baseForm); }

void LoyaltyConfigPanelState::refresh()
{
    // A reload during a save would replace the form and baselines that the save is about to
    // settle.
    if (m_saving)
        return;
    if (hasUnsavedWork())
        launch(askThenReload());
    else
        reload();
}

QCoro::Task<> LoyaltyConfigPanelState::askThenReload()
{
    const auto ticket = begin(m_askSlot);
    QCoro::Task<bool> asking = askToDropUnsavedWork(m_shell);
    const bool drop = co_await asking;
    // Declining keeps the edits, and so does an answer that comes after the ticket has lapsed.
    if (!ticket || !drop)
        co_return;
    reload();
}

void LoyaltyConfigPanelState::save()
{
    // Only what a completed load put on screen is ever written back.
    if (m_saving || !m_loaded || loading() || failed() || !isOpen())
        return;
    L::Built built = L::build(m_form);
    // Nothing is sent while a field can't be read; the errors are shown together, one to a line.
    if (!built.errors.isEmpty()) {
        m_shell.messenger().toast(built.errors.join(u'\n'), true);
        return;
    }
    // Raised before the launch, so a second press returns at the top. The coroutine gets its own
    // copies of the form and baseline, which later edits can't touch.
    m_saving = true;
    emit savingChanged();
    launch(doSave(m_form, std::move(built.config), m_base));
}

QCoro::Task<> LoyaltyConfigPanelState::doSave(L::Form edited, Json edit, Json base)
{
    const auto ticket = begin(m_saveSlot);
    // Read, merge, write: the server's copy as it is now, read the way this form reads it, with only
    // this person's changes laid on it. The save goes on after the panel was left: only locals here.
    const SaveMerge::Changes changes = SaveMerge::diff(base, edit, kLoyaltyMerge);
    ApiService &api = m_api;
    std::optional<QString> failure;
    QStringList clashes;
    Json merged;
    try {
        QCoro::Task<Json> reading = api.settings().getAppSettings();
        const Json fresh = co_await reading;
        const Json current = L::build(L::read(storedConfig(fresh))).config;
        // Conflicts are found before the merge, while the server's own values can still be
        // compared with the base. They don't stop the save; they are only named in the closing
        // message.
        clashes = SaveMerge::conflicts(base, current, changes, kLoyaltyMerge);
        merged = SaveMerge::apply(current, changes, kLoyaltyMerge);
        Json body = Json::object();
        body["loyalty_config"] = merged;
        QCoro::Task<Json> posting = api.settings().saveAppSettings(std::move(body));
        co_await posting;
    } catch (const ApiException &e) {
        failure = StaffRules::failureText(e.message);
    }
    if (!ticket)
        co_return;
    m_saving = false;
    emit savingChanged();
    if (failure) {
        // The form keeps what was typed, so a second press tries again.
        m_shell.messenger().toast(*failure, true);
        co_return;
    }
    // Compares with the form as it was when save was pressed, to see whether anything was typed
    // since.
    if (m_form == edited) {
        // What the server now holds, another manager's changes included.
        L::Form form = L::read(merged);
        m_base = L::build(form).config;
        m_baseForm = form;
        setForm(std::move(form));
    } else {
        // Edits made while it saved stay, and stay unsaved.
        m_base = edit;
        m_baseForm = std::move(edited);
    }
    m_shell.messenger().toast(
        clashes.isEmpty() ? t(QStringLiteral("Đã lưu cấu hình tích điểm"))
                          : t(QStringLiteral("Đã lưu cấu hình tích điểm; người khác vừa sửa cùng mục %1, đã lưu giá trị của bạn"))
                                .arg(clashes.join(QStringLiteral(", "))));
    emit saved();
}
