/*
 * Runs the dialog in which a menu item is created or changed: a stored item becomes a FormDraft,
 * is shown as fields and rows, and is gathered into a draft again for sending. draftOfItem and
 * showDraft lead in, draft and contentOf lead out, and m_baseContent, the content loaded last, is
 * what unsaved edits and merges are measured against. Upload, translations, saving and closing are
 * coroutines whose ticket is tested after a wait before members are touched, since the form can be
 * gone by then. An update refused as stale is merged with the server's item and shown again; a
 * create left unanswered is looked up on the server and can be repeated under its key.
 */
#include "menu_item_form_state.h"

#include "api_client.h"
#include "l10n.h"
#include "menu_translations_dialog_state.h"
#include "platform/file_actions.h"
#include "services/api/management_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "utils/fmt.h"
#include "utils/image_file_check.h"
#include "utils/json_read.h"
#include "utils/settings_value_utils.h"
#include "widgets/confirm_dialog_state.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"
#include "widgets/dialogs/search_pick_field_state.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <QVariantMap>
#include <qcoro/qcorofuture.h>

#include <cmath>

namespace {

using namespace MenuItemFormRules;

// What the worker hands back to upload(). tooLarge stands apart from error because its message is
// a source text that gets translated, while error is shown as it is; base64 is filled only when
// neither is set.
struct MenuImageRead {
    QByteArray base64;
    QString error;
    bool tooLarge = false;
};

// Off the UI thread: a 20 MiB picture takes a while to read, check and encode. Reads at most one byte past
// the limit, so a file that grew after the size check is still refused.
QFuture<MenuImageRead> readMenuImageFile(const QString &path)
{
    // Shared, because QPromise can only be moved while the pool keeps the task in a copyable
    // std::function. The future is taken before the task starts, as the worker may finish at once.
    auto promise = std::make_shared<QPromise<MenuImageRead>>();
    QFuture<MenuImageRead> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path] {
        MenuImageRead read;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            read.error = file.errorString();
        } else {
            // The limit is 20971520 bytes, so up to 20971521 are asked for: a file of exactly the
            // limit passes the size test below, and one byte more sets tooLarge.
            const QByteArray bytes = file.read(kImageMaxBytes + 1);
            // Asked first, since a failed read gives a short or empty array that would otherwise
            // be judged as if it were the whole picture.
            if (file.error() != QFileDevice::NoError)
                read.error = file.errorString();
            else if (bytes.size() > kImageMaxBytes)
                read.tooLarge = true;
            else if (const QString problem = imageFileProblem(bytes); !problem.isEmpty())
                read.error = problem;
            else
                read.base64 = bytes.toBase64();
        }
        promise->addResult(read);
        promise->finish();
    });
    return future;
}

// Cuts the first "Exception: " out of a message, wherever it stands, and keeps the text on both
// sides: "Exception: Hết phiên" becomes "Hết phiên". A message without it comes back unchanged.
QString menuFormFailure(const QString &message)
{
    static const QString prefix = QStringLiteral("Exception: ");
    const qsizetype at = message.indexOf(prefix);
    return at < 0 ? message : QString(message).remove(at, prefix.size());
}

// Turns pairs into the {key, label} maps the choice lists show, in the given order; the index
// methods below count on that order.
QVariantList menuFormChoices(const QList<std::pair<QString, QString>> &rows)
{
    QVariantList out;
    for (const auto &[key, label] : rows)
        out.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), label}});
    return out;
}

// The position here is the index schedModeIndex reports, and chooseScheduleMode accepts just these
// keys. draftOfItem has its own list of the same keys, so a new mode must be added in both places
// or a stored item with it would open as "always".
const QList<std::pair<QString, QString>> &menuFormScheduleModes()
{
    static const QList<std::pair<QString, QString>> modes{
        {QStringLiteral("always"), QStringLiteral("Bán cả ngày")},
        {QStringLiteral("daily"), QStringLiteral("Theo giờ mỗi ngày")},
        {QStringLiteral("weekly"), QStringLiteral("Theo ngày trong tuần")},
        {QStringLiteral("date"), QStringLiteral("Chỉ một ngày")},
    };
    return modes;
}

} // namespace

// Fills the link and ingredient options before showDraft, because the rows built there hand them
// to their pickers. The preview connections come last, so the first filling of the fields does not
// set off previewChanged through them.
MenuItemFormState::MenuItemFormState(ApiService &api, AppShell &shell, MenuItemFormArgs args, QObject *parent)
    : DialogState(parent), m_api(api), m_shell(shell), m_args(std::move(args))
{
    if (m_args.stored.is_object())
        m_item = AdminMenuItem::fromJson(m_args.stored);
    const std::optional<AdminMenuItem> &item = m_item;
    // The item being edited is left out, so it is not offered as a choice within itself. A new
    // item has no id to compare and sees the whole list.
    for (const AdminMenuItem &other : m_args.items) {
        if (!item || other.id != item->id) {
            m_linkable.append(other);
            m_linkOptions.append({other.id, other.name});
        }
    }
    for (const IngredientRef &ingredient : m_args.ingredients)
        m_ingredientOptions.append({ingredient.id, ingredient.name + QStringLiteral(" (") + ingredient.unit + QLatin1Char(')')});

    // One draft feeds the row keys, the fields and the base content, so a form nobody has touched
    // compares equal to what it was loaded from.
    const FormDraft loaded = draftOfItem(m_args.stored);
    m_keys = std::make_unique<RowKeys>(loaded.groups);
    showDraft(loaded);
    m_baseContent = contentOf(loaded);
    // Goes out with an update so the server can tell whether the item changed since it was loaded;
    // rebase() replaces it with the newer one.
    m_version = item ? item->updatedAt : QString();

    // Whatever the preview shows follows every field.
    for (auto changed : {&MenuItemFormState::nameChanged, &MenuItemFormState::priceChanged,
                         &MenuItemFormState::vatRateChanged, &MenuItemFormState::priceIncludesVatChanged,
                         &MenuItemFormState::emojiChanged, &MenuItemFormState::imageChanged,
                         &MenuItemFormState::descriptionChanged, &MenuItemFormState::ingredientsChanged,
                         &MenuItemFormState::allergensChanged, &MenuItemFormState::categoryIdChanged,
                         &MenuItemFormState::stationChanged})
        connect(this, changed, this, &MenuItemFormState::previewChanged);
}

// Starts from the defaults of a new item and lays a stored one over them. The constructor and
// rebase() both load through here, so two versions of an item get the same defaults and number
// forms and differ only where their data does.
FormDraft MenuItemFormState::draftOfItem(const Json &stored) const
{
    const std::optional<AdminMenuItem> item =
        stored.is_object() ? std::optional(AdminMenuItem::fromJson(stored)) : std::nullopt;
    FormDraft d;
    d.vatRate = QStringLiteral("8");
    d.sla = QStringLiteral("10");
    d.categoryId = m_args.categories.isEmpty() ? QString() : m_args.categories.first().id;
    d.schedMode = QStringLiteral("always");
    d.start = QStringLiteral("00:00");
    d.end = QStringLiteral("23:59");
    d.translations = copyTranslations({});
    d.station = initialStation(item ? item->station : QString(), m_args.stations);
    if (!item)
        return d;
    d.code = item->code;
    d.name = item->name;
    // Rounded to a whole number, halves away from zero (45000.5 gives "45001"), because readPrice
    // refuses text with decimals such as "100.5" and the untouched price could then not be saved.
    d.price = QString::number(qint64(std::llround(item->price.toDouble())));
    d.vatRate = numberText(item->vatRate);
    d.priceIncludesVat = item->priceIncludesVat;
    d.emoji = item->emoji;
    d.sla = QString::number(item->slaMinutes);
    d.image = item->image;
    d.description = item->description;
    d.ingredients = item->ingredients.join(QStringLiteral(", "));
    d.allergens = item->allergens.join(QStringLiteral(", "));
    // An item without a category keeps the first one set above. As the base content is made from
    // this draft too, that filled-in category does not count as an unsaved edit.
    if (!item->categoryId.isEmpty())
        d.categoryId = item->categoryId;
    d.hidden = item->hidden;
    d.availableDineIn = item->availableDineIn;
    d.availableTakeaway = item->availableTakeaway;
    d.selfOrderHidden = item->selfOrderHidden;
    static const QStringList modes{QStringLiteral("always"), QStringLiteral("daily"), QStringLiteral("weekly"),
                                   QStringLiteral("date")};
    // A mode not in the list leaves "always" in place, so the form holds a mode it can show.
    if (modes.contains(item->schedule.mode))
        d.schedMode = item->schedule.mode;
    d.start = item->schedule.start;
    d.end = item->schedule.end;
    d.date = item->schedule.date;
    d.days = item->schedule.days;
    d.translations = copyTranslations(item->translations);
    // Groups and recipe are read from the raw JSON, not the parsed item, because each row carries
    // its stored object along and must send back even the keys the form does not know.
    d.groups = groupsFrom(at(stored, "option_groups"));
    d.recipe = recipeFrom(at(stored, "recipe"));
    return d;
}

// Puts a whole draft on screen, at first load and again after a merge. Fields go through their
// setters, so only those whose value differs send a signal, while the group and recipe rows are
// all taken away and built anew.
void MenuItemFormState::showDraft(const FormDraft &d)
{
    setCode(d.code);
    setName(d.name);
    setPrice(d.price);
    setVatRate(d.vatRate);
    setPriceIncludesVat(d.priceIncludesVat);
    setEmoji(d.emoji);
    setSla(d.sla);
    setImage(d.image);
    setDescription(d.description);
    setIngredients(d.ingredients);
    setAllergens(d.allergens);
    chooseCategory(d.categoryId);
    chooseStation(d.station);
    setHidden(d.hidden);
    setAvailableDineIn(d.availableDineIn);
    setAvailableTakeaway(d.availableTakeaway);
    // The setter speaks of being shown and the draft of being hidden, hence the negation; without
    // it each load would flip the flag.
    setShownOnTablet(!d.selfOrderHidden);
    if (m_schedMode != d.schedMode) {
        m_schedMode = d.schedMode;
        emit schedModeChanged();
    }
    setStart(d.start);
    setEnd(d.end);
    setDate(d.date);
    if (m_days != d.days) {
        m_days = d.days;
        emit daysChanged();
    }
    m_translations = d.translations;
    // The keys are gathered into a list of their own before the first removal, because remove()
    // changes the very rows being walked. The recipe rows below are cleared the same way.
    for (const QString &key : [this] {
             QStringList keys;
             for (QObject *row : m_groups.rows())
                 keys << row->property("key").toString();
             return keys;
         }())
        m_groups.remove(key);
    for (const QString &key : [this] {
             QStringList keys;
             for (QObject *row : m_recipe.rows())
                 keys << row->property("key").toString();
             return keys;
         }())
        m_recipe.remove(key);
    for (const GroupDraft &group : d.groups)
        appendGroup(group);
    for (const RecipeDraft &line : d.recipe)
        appendRecipe(line);
}

// The save body without the PIN and, as none is passed to itemBody, without the version. What
// remains depends on the form's values alone, so two contents can be compared, diffed and merged.
Json MenuItemFormState::contentOf(const FormDraft &d)
{
    Json body = itemBody(d, QString());
    body.erase("security_pin");
    return body;
}

MenuItemFormState::~MenuItemFormState() = default;

// The request builds the form later, from its own copy of the arguments; api and shell are held by
// reference and must outlive it.
DialogRequest<bool> MenuItemFormState::request(ApiService &api, AppShell &shell, MenuItemFormArgs args)
{
    return {QString(kKey), [&api, &shell, args = std::move(args)] { return new MenuItemFormState(api, shell, args); }};
}

// Gives true when the form finished with a save. A dialog closed without an answer gives no value
// and counts as false. A save that lands after closing is reported through onSaved instead.
QCoro::Task<bool> openMenuItemForm(ApiService &api, AppShell &shell, MenuItemFormArgs args)
{
    auto asked = shell.dialogs().ask(MenuItemFormState::request(api, shell, std::move(args)));
    const std::optional<bool> saved = co_await asked;
    const bool done = saved.value_or(false);
    co_return done;
}

QString MenuItemFormState::title() const
{
    return isEdit() ? QStringLiteral("Sửa món") : QStringLiteral("Thêm món mới");
}

QString MenuItemFormState::primaryText() const
{
    return isEdit() ? QStringLiteral("Lưu thay đổi") : QStringLiteral("Tạo món");
}

QString MenuItemFormState::imageUrl() const { return absoluteImageUrl(m_image, m_args.serverUrl); }

QVariantList MenuItemFormState::categoryChoices() const
{
    QList<std::pair<QString, QString>> rows;
    for (const AdminCategory &c : m_args.categories)
        rows.append({c.id, categoryLabel(c)});
    return menuFormChoices(rows);
}

// Matches the row order of categoryChoices, as both walk the same list; -1 when the item's
// category is not among them.
int MenuItemFormState::categoryIndex() const
{
    for (qsizetype i = 0; i < m_args.categories.size(); ++i) {
        if (m_args.categories[i].id == m_categoryId)
            return int(i);
    }
    return -1;
}

QVariantList MenuItemFormState::stationChoices() const
{
    QList<std::pair<QString, QString>> rows;
    for (const Json &s : m_args.stations) {
        if (stationActive(s))
            rows.append({asText(at(s, "code")), asText(at(s, "name"))});
    }
    return menuFormChoices(rows);
}

// Counts active stations only, to agree with stationChoices, which lists no others. With kitchen
// active, grill inactive and bar active, "bar" is 1, not 2. An inactive or unknown station gives
// -1.
int MenuItemFormState::stationIndex() const
{
    int index = 0;
    for (const Json &s : m_args.stations) {
        if (!stationActive(s))
            continue;
        if (asText(at(s, "code")) == m_station)
            return index;
        ++index;
    }
    return -1;
}

QVariantList MenuItemFormState::scheduleModes() const { return menuFormChoices(menuFormScheduleModes()); }

int MenuItemFormState::schedModeIndex() const
{
    const auto &modes = menuFormScheduleModes();
    for (qsizetype i = 0; i < modes.size(); ++i) {
        if (modes[i].first == m_schedMode)
            return int(i);
    }
    // Index 0 is "always", the same fallback draftOfItem uses for a mode it does not know.
    return 0;
}

QString MenuItemFormState::pvPrice() const { return Fmt::money(shownPrice(m_price, m_vatRate, m_priceIncludesVat)); }

// Empty parts are left out before joining, so the separator stands only between two texts.
QString MenuItemFormState::pvMeta() const
{
    QStringList parts;
    const QString category = categoryName(m_args.categories, m_categoryId);
    if (!category.isEmpty())
        parts << category;
    const QString station = stationLabel(m_args.stations, m_station);
    if (!station.isEmpty())
        parts << station;
    return parts.join(QStringLiteral(" · "));
}

// A copy of everything on screen at this moment; later typing does not reach it, which lets save()
// wait for a PIN and still send what was checked. The rows are asked for their own drafts, and the
// static casts hold because appendRecipe and appendGroup are what fill the two lists.
FormDraft MenuItemFormState::draft() const
{
    FormDraft d;
    d.code = m_code;
    d.name = m_name;
    d.price = m_price;
    d.vatRate = m_vatRate;
    d.emoji = m_emoji;
    d.sla = m_sla;
    d.image = m_image;
    d.description = m_description;
    d.ingredients = m_ingredients;
    d.allergens = m_allergens;
    d.priceIncludesVat = m_priceIncludesVat;
    d.translations = m_translations;
    d.categoryId = m_categoryId;
    d.station = m_station;
    d.hidden = m_hidden;
    d.availableDineIn = m_availableDineIn;
    d.availableTakeaway = m_availableTakeaway;
    d.selfOrderHidden = m_selfOrderHidden;
    d.schedMode = m_schedMode;
    d.start = m_start;
    d.end = m_end;
    d.date = m_date;
    d.days = m_days;
    for (QObject *row : m_recipe.rows())
        d.recipe.append(static_cast<MenuRecipeRow *>(row)->draft());
    for (QObject *row : m_groups.rows())
        d.groups.append(static_cast<MenuOptionGroupRow *>(row)->draft());
    return d;
}

// --- fields

#define MENU_FORM_SETTER(Setter, member, signal)                                                                  \
    void MenuItemFormState::Setter(const QString &text)                                                           \
    {                                                                                                             \
        if (member == text)                                                                                       \
            return;                                                                                               \
        member = text;                                                                                            \
        emit signal();                                                                                            \
    }
// An equal value returns without a signal, so showDraft can run through every setter and disturb
// only what differs. The texts are stored as typed, unchecked: reading and refusing numbers waits
// for refusalOf, and a category or station that is not among the choices is kept.
MENU_FORM_SETTER(setCode, m_code, codeChanged)
MENU_FORM_SETTER(setName, m_name, nameChanged)
MENU_FORM_SETTER(setPrice, m_price, priceChanged)
MENU_FORM_SETTER(setVatRate, m_vatRate, vatRateChanged)
MENU_FORM_SETTER(setEmoji, m_emoji, emojiChanged)
MENU_FORM_SETTER(setSla, m_sla, slaChanged)
MENU_FORM_SETTER(setImage, m_image, imageChanged)
MENU_FORM_SETTER(setDescription, m_description, descriptionChanged)
MENU_FORM_SETTER(setIngredients, m_ingredients, ingredientsChanged)
MENU_FORM_SETTER(setAllergens, m_allergens, allergensChanged)
MENU_FORM_SETTER(setStart, m_start, startChanged)
MENU_FORM_SETTER(setEnd, m_end, endChanged)
MENU_FORM_SETTER(setDate, m_date, dateChanged)
MENU_FORM_SETTER(chooseCategory, m_categoryId, categoryIdChanged)
MENU_FORM_SETTER(chooseStation, m_station, stationChanged)
#undef MENU_FORM_SETTER

#define MENU_FORM_FLAG(Setter, member, signal)                                                                    \
    void MenuItemFormState::Setter(bool on)                                                                       \
    {                                                                                                             \
        if (member == on)                                                                                         \
            return;                                                                                               \
        member = on;                                                                                              \
        emit signal();                                                                                            \
    }
MENU_FORM_FLAG(setPriceIncludesVat, m_priceIncludesVat, priceIncludesVatChanged)
MENU_FORM_FLAG(setHidden, m_hidden, hiddenChanged)
MENU_FORM_FLAG(setAvailableDineIn, m_availableDineIn, availableDineInChanged)
MENU_FORM_FLAG(setAvailableTakeaway, m_availableTakeaway, availableTakeawayChanged)
#undef MENU_FORM_FLAG

void MenuItemFormState::setShownOnTablet(bool shown)
{
    // The member holds the opposite of the argument: for shown = true and a member already false,
    // false == !true holds and nothing is sent.
    if (m_selfOrderHidden == !shown)
        return;
    m_selfOrderHidden = !shown;
    emit selfOrderHiddenChanged();
}

// A key that is not in the list is ignored. Times, date and days stay as they are, so going to
// another mode and back finds them again.
void MenuItemFormState::chooseScheduleMode(const QString &mode)
{
    for (const auto &[key, label] : menuFormScheduleModes()) {
        if (key == mode && mode != m_schedMode) {
            m_schedMode = mode;
            emit schedModeChanged();
        }
    }
}

// Days are the texts "0" to "6"; others are ignored. A day switched on goes to the end, so the
// list keeps the order of pressing: from "1", "3", pressing "1" twice leaves "3", "1".
void MenuItemFormState::toggleDay(const QString &day)
{
    static const QStringList valid{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                   QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
    if (!valid.contains(day))
        return;
    if (m_days.contains(day))
        m_days.removeAll(day);
    else
        m_days.append(day);
    emit daysChanged();
}

// --- rows

void MenuItemFormState::appendGroup(const GroupDraft &group)
{
    // The choices are added one at a time through appendChoice, because each needs a picker of its
    // own, filled and connected.
    auto *row = new MenuOptionGroupRow(group);
    m_groups.append(row);
    for (const ChoiceDraft &choice : group.choices)
        appendChoice(row, choice);
}

void MenuItemFormState::appendChoice(MenuOptionGroupRow *group, const ChoiceDraft &choice)
{
    auto *pick = new SearchPickFieldState(m_shell, t(QStringLiteral("Chọn món đi kèm")), t(QStringLiteral("Chọn món đi kèm")));
    pick->setOptions(m_linkOptions);
    // The row gets the address of m_linkable, not a copy, so that list must outlive the rows. It
    // is filled in the constructor before the first row is made, and rebase() leaves it alone.
    auto *row = new MenuOptionChoiceRow(choice, pick, &m_linkable);
    connect(pick, &SearchPickFieldState::picked, row, &MenuOptionChoiceRow::link);
    group->choices()->append(row);
}

void MenuItemFormState::appendRecipe(const RecipeDraft &line)
{
    auto *pick = new SearchPickFieldState(m_shell, t(QStringLiteral("Nguyên liệu")), t(QStringLiteral("Nguyên liệu")));
    pick->setOptions(m_ingredientOptions);
    // Recipe lines bring no key from the server, so the form numbers them "r1", "r2" and so on.
    // The counter only goes up, even when showDraft rebuilds the rows, so the key of a removed
    // line does not come back for another.
    auto *row = new MenuRecipeRow(QStringLiteral("r") + QString::number(++m_recipeKeys), line, pick);
    connect(pick, &SearchPickFieldState::picked, row, &MenuRecipeRow::setIngredient);
    m_recipe.append(row);
}

// A new group opens with one empty choice to fill in. Left blank it does no harm to a save: the
// body takes only named groups with at least one choice that is sent, and a new choice linking no
// item is not.
void MenuItemFormState::addGroup()
{
    GroupDraft group;
    group.key = m_keys->nextGroupKey();
    ChoiceDraft first;
    first.key = m_keys->nextChoiceKey();
    group.choices.append(first);
    appendGroup(group);
}

void MenuItemFormState::removeGroup(const QString &groupKey) { m_groups.remove(groupKey); }

void MenuItemFormState::addChoice(const QString &groupKey)
{
    // An unknown group key finds nothing, the cast of null stays null, and no choice is made.
    if (auto *group = qobject_cast<MenuOptionGroupRow *>(m_groups.find(groupKey))) {
        ChoiceDraft choice;
        choice.key = m_keys->nextChoiceKey();
        appendChoice(group, choice);
    }
}

void MenuItemFormState::removeChoice(const QString &groupKey, const QString &choiceKey)
{
    auto *group = qobject_cast<MenuOptionGroupRow *>(m_groups.find(groupKey));
    if (!group || !group->choices()->remove(choiceKey))
        return;
    // Taking away the last choice puts an empty one with a new key in its place, so the group
    // still has a row to fill in.
    if (group->choices()->count() == 0)
        addChoice(groupKey);
}

void MenuItemFormState::addRecipeLine()
{
    RecipeDraft line;
    // Starts at 1, so picking the ingredient is enough for a line that can be sent.
    line.qty = QStringLiteral("1");
    appendRecipe(line);
}

void MenuItemFormState::removeRecipeLine(const QString &lineKey) { m_recipe.remove(lineKey); }

// --- translations

void MenuItemFormState::openTranslations()
{
    if (!done())
        launch(askTranslations());
}

QCoro::Task<> MenuItemFormState::askTranslations()
{
    const auto ticket = m_translationsSlot.begin(this);
    auto asked = m_shell.dialogs().ask(MenuTranslationsDialogState::request(
        m_api.management(), m_shell, m_name.trimmed(), m_description.trimmed(), copyTranslations(m_translations)));
    const std::optional<QVariantMap> answer = co_await asked;
    // The ticket is tested first because done() touches the form, which may no longer exist. A
    // dialog left without an answer keeps the translations as they were; an answer changes only
    // the form, and reaches the server with the next save.
    if (!ticket || !answer || done())
        co_return;
    m_translations = translationsFrom(fromVariant(*answer));
}

// --- picture

void MenuItemFormState::removeImage()
{
    // Refused during an upload, whose end would put a picture back over the removal.
    if (!m_uploading)
        setImage(QString());
}

void MenuItemFormState::pickImage()
{
    // m_picking covers the time the file chooser is open and m_uploading the reading and sending
    // after it; together they keep a second upload from starting beside the first.
    if (!m_uploading && !m_picking && !done())
        launch(upload());
}

QCoro::Task<> MenuItemFormState::upload()
{
    const auto ticket = m_uploadSlot.begin(this);
    m_picking = true;
    auto picked = pickImagePathCross(t(QStringLiteral("Chọn ảnh món")));
    const std::optional<QString> path = co_await picked;
    if (!ticket)
        co_return;
    // Cleared as soon as the chooser answers, so the early returns below leave the button usable.
    // Nothing waits between here and setUploading(true), so no second press can slip in.
    m_picking = false;
    if (!path || path->isEmpty())
        co_return;
    const QFileInfo info(*path);
    // A file gone since it was chosen: nothing to say.
    if (!info.exists())
        co_return;
    // A cheap test before anything is read; the worker tests the size again on the bytes it really
    // got.
    if (info.size() > kImageMaxBytes) {
        toast(QStringLiteral("Ảnh tối đa 20MB"));
        co_return;
    }
    setUploading(true);
    auto reading = readMenuImageFile(*path);
    const MenuImageRead read = co_await reading;
    if (!ticket)
        co_return;
    // From setUploading(true) on, each way out with a living form must switch it off again, or
    // picking and removing a picture would stay blocked.
    if (read.tooLarge || !read.error.isEmpty()) {
        setUploading(false);
        if (read.tooLarge)
            toast(QStringLiteral("Ảnh tối đa 20MB"));
        else
            toastText(read.error);
        co_return;
    }
    const QString fileName = fileNameOf(*path);
    QString url;
    try {
        auto sent = m_api.management().uploadMenuImage(QString::fromLatin1(read.base64), mimeForFileName(fileName),
                                                       fileName);
        const Json reply = co_await sent;
        if (!ticket)
            co_return;
        url = reply.contains("url") ? asText(reply.at("url")) : QString();
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        setUploading(false);
        toastText(menuFormFailure(e.message));
        co_return;
    }
    // Set before the upload is marked as ended, so whoever reacts to uploadingChanged already
    // finds the new address.
    setImage(url);
    setUploading(false);
}

// --- save

void MenuItemFormState::confirm()
{
    if (!m_saveRunning && !done())
        launch(save());
}

// Checks the draft, settles any create still in doubt, asks for the PIN, sends, and then sorts the
// outcome: saved, stale, failed or unknown. After each wait the ticket comes first; with the form
// gone, only locals may be used.
QCoro::Task<> MenuItemFormState::save()
{
    const auto ticket = m_saveSlot.begin(this);
    const FormDraft form = draft();
    // Comes before m_saveRunning is set, so a refusal needs no clearing up and the person can
    // correct the field and press again.
    if (const std::optional<Refusal> refused = refusalOf(form)) {
        toast(refused->message);
        co_return;
    }
    // Blocks a second press from here on, the PIN dialog and the look at the server included.
    // m_saving is set later, when the request itself goes out.
    m_saveRunning = true;
    const bool edit = isEdit();
    const Json content = contentOf(form);
    Json body;
    // The comparison leaves the PIN out, so it asks only whether the form still says the same. The
    // kept body holds the PIN given then, and nobody is asked for it again.
    if (!edit && m_createKey.inDoubt() && content == m_pendingContent) {
        // The press whose answer never came, once more: the same request under the same key, which the
        // server answers with the dish it made then, if it made one.
        body = m_pendingCreate;
    } else {
        if (!edit && m_createKey.inDoubt()) {
            // What is sent changed since the create whose answer never came: look before sending.
            auto checked = savedOnServer(m_pendingContent);
            const bool made = co_await checked;
            if (!ticket)
                co_return;
            if (made) {
                m_createKey.answered();
                toast(QStringLiteral("Món đã được tạo ở lần lưu trước; mở lại món để sửa tiếp"));
                landed();
                co_return;
            }
        }
        const QString message = (edit ? t(QStringLiteral("Cập nhật món")) : t(QStringLiteral("Tạo món mới")))
            + QStringLiteral(" \"") + form.name.trimmed() + QStringLiteral("\".");
        auto asked = requestManagerPin(m_shell, message);
        const std::optional<QString> pin = co_await asked;
        if (!ticket)
            co_return;
        // Nothing was sent and m_saving is not yet set, so freeing m_saveRunning is enough to
        // allow another try.
        if (!pin || done()) {
            m_saveRunning = false;
            co_return;
        }
        body = itemBody(form, *pin, edit ? std::optional<QString>(m_version) : std::nullopt);
    }
    const QString key = edit ? QString() : m_createKey.forSend(body);
    // Kept apart from the form, which may be closed and gone before the answer comes.
    const std::function<void()> onSaved = m_args.onSaved;
    setSaving(true);
    // The error is carried out of the handler because C++ allows no co_await inside a catch block,
    // and the unknown outcome below has to wait for a look at the server.
    std::optional<ApiException> failure;
    try {
        if (edit) {
            auto sent = m_api.management().updateMenuItem(m_item->id, body);
            co_await sent;
        } else {
            auto sent = m_api.management().createMenuItem(body, key);
            co_await sent;
        }
    } catch (const ApiException &e) {
        failure = e;
    }
    // The form is gone: only the locals failure and onSaved are used, so a save that succeeded
    // still reaches whoever opened the form.
    if (!ticket) {
        if (!failure && onSaved)
            onSaved();
        co_return;
    }
    // The key has to learn how each create ended, since the next press asks it through inDoubt()
    // whether to repeat, look first or start afresh.
    if (!edit) {
        if (failure)
            m_createKey.settle(*failure);
        else
            m_createKey.answered();
    }
    if (failure && !edit && outcomeUnknown(*failure)) {
        // No answer: the server may have made the dish. Read back; until it shows, the next press
        // sends this same request under the same key.
        m_pendingCreate = body;
        // Kept before the wait: the body is for repeating the request, the content for telling
        // whether the form has changed since and for finding the dish on the server.
        m_pendingContent = content;
        auto checked = savedOnServer(content);
        const bool saved = co_await checked;
        if (!ticket) {
            if (saved && onSaved)
                onSaved();
            co_return;
        }
        // Found on the server, so the failure is dropped and the code below goes on as after a
        // normal answer.
        if (saved) {
            m_createKey.answered();
            failure.reset();
        }
    }
    // The item changed on the server since it was loaded. The form is freed and shows the merged
    // state; nothing is sent again by itself, the person looks it over and presses save.
    if (failure && isStaleSave(*failure)) {
        setSaving(false);
        m_saveRunning = false;
        if (!done())
            rebase(failure->current);
        co_return;
    }
    if (failure) {
        setSaving(false);
        m_saveRunning = false;
        toastText(menuFormFailure(failure->message));
        co_return;
    }
    if (done()) {
        if (onSaved)
            onSaved();
        co_return;
    }
    // Neither m_saving nor m_saveRunning is cleared after a success, so a further press on the
    // closing form starts no second save.
    landed();
}

// Compares what would be sent, not what was typed: a price changed from "45000" to "45.000" reads
// as the same number and is no edit.
bool MenuItemFormState::hasUnsavedEdits() const { return contentOf(draft()) != m_baseContent; }

void MenuItemFormState::requestClose()
{
    if (!done())
        launch(askClose());
}

QCoro::Task<> MenuItemFormState::askClose()
{
    const auto ticket = m_closeSlot.begin(this);
    // A save under way keeps running and lands by itself.
    if (m_saving || !hasUnsavedEdits()) {
        emit closeApproved();
        co_return;
    }
    auto asked = m_shell.dialogs().ask(ConfirmDialogState::request(
        t(QStringLiteral("Bỏ thay đổi chưa lưu?")), t(QStringLiteral("Những gì bạn đã nhập cho món này sẽ mất. Vẫn đóng?")),
        t(QStringLiteral("Bỏ thay đổi")), t(QStringLiteral("Ở lại")), true));
    const std::optional<bool> sure = co_await asked;
    // Only an explicit yes closes. No answer, or a no, leaves the form open with everything typed.
    if (ticket && sure && *sure && !done())
        emit closeApproved();
}

// An open form finishes with true, which openMenuItemForm returns to its caller. One already
// closed has given its answer, so onSaved is the way left to tell that the item was saved.
void MenuItemFormState::landed()
{
    if (done()) {
        if (m_args.onSaved)
            m_args.onSaved();
        return;
    }
    finish(true);
}

// Merges three contents: the one loaded, the server's new one and the form's. If the base has name
// "Phở" and price 45000, another person saved "Phở bò" and this one typed 50000, the form then
// shows "Phở bò" at 50000 and the notice names only the name field. The person's changes are taken
// first, before the base and the fields they are measured by are replaced.
void MenuItemFormState::rebase(const Json &current)
{
    const SaveMerge::Options byKey{"key"};
    const SaveMerge::Changes mine = SaveMerge::diff(m_baseContent, contentOf(draft()), byKey);
    const AdminMenuItem fresh = AdminMenuItem::fromJson(current);
    const Json freshContent = contentOf(draftOfItem(current));
    const auto labelsOf = [](const QStringList &paths) {
        QStringList out;
        for (const QString &path : paths) {
            // Cuts a path down to its top key: "option_groups[g1].name" loses all from the first
            // dot, then from the bracket, leaving "option_groups". Several changes under one key
            // thus give one label.
            const QString top = path.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('['), 0, 0);
            const QString label = t(fieldLabel(top));
            if (!out.contains(label))
                out << label;
        }
        return out;
    };
    const QStringList theirs = labelsOf(SaveMerge::topKeys(SaveMerge::diff(m_baseContent, freshContent, byKey)));
    const QStringList both = labelsOf(SaveMerge::conflicts(m_baseContent, freshContent, mine, byKey));
    const Json merged = SaveMerge::apply(freshContent, mine, byKey);
    // Begins as the server's whole item, so keys the save body lacks stay, and the merged values
    // are laid over it.
    Json shown = current;
    for (auto it = merged.begin(); it != merged.end(); ++it)
        shown[it.key()] = it.value();
    m_item = fresh;
    m_args.stored = current;
    m_version = fresh.updatedAt;
    // The base becomes the server's content, not the merged one, so the person's own changes still
    // count as unsaved and are carried along if the next save is stale as well.
    m_baseContent = freshContent;
    const FormDraft d = draftOfItem(shown);
    // The merged rows can hold groups from both sides, so the keys in use are collected anew
    // before another row can be added.
    m_keys = std::make_unique<RowKeys>(d.groups);
    showDraft(d);
    // The list is empty when the version moved on but nothing the form sends differs; the notice
    // then names no fields.
    QString notice = theirs.isEmpty()
        ? t(QStringLiteral("Món vừa được cập nhật ở nơi khác. Đã tải bản mới và giữ phần bạn sửa; kiểm tra rồi lưu lại."))
        : t(QStringLiteral("Món vừa được người khác lưu (%1). Đã tải bản mới và giữ phần bạn sửa; kiểm tra rồi lưu lại."))
              .arg(theirs.join(QStringLiteral(", ")));
    if (!both.isEmpty())
        notice += QLatin1Char(' ') + t(QStringLiteral("Cả hai cùng sửa: %1 — đang giữ giá trị của bạn.")).arg(both.join(QStringLiteral(", ")));
    m_notice = notice;
    emit noticeChanged();
    m_shell.messenger().toast(notice, true);
}

// Looks for a dish that an unanswered create may have made: an id not in the list the form opened
// with, and the same name, code and price. Takes its content by value, so the coroutine keeps its
// own copy while it waits. False means not found or that the menu could not be read, so it does
// not prove that nothing was made.
QCoro::Task<bool> MenuItemFormState::savedOnServer(Json sent)
{
    // Only locals after the wait: the form may be gone by then.
    QSet<QString> known;
    // Gathered before the wait, while m_args can still be reached. Without these ids, an older
    // dish of the same name, code and price would pass for the new one.
    for (const AdminMenuItem &item : m_args.items)
        known.insert(item.id);
    ApiServiceManagementApi &management = m_api.management();
    try {
        auto read = management.getMenuManage();
        const Json menu = co_await read;
        for (const Json &row : at(menu, "items")) {
            const AdminMenuItem item = AdminMenuItem::fromJson(row);
            if (!known.contains(item.id) && sstr(item.name) == sent.value("name", std::string())
                && sstr(item.code) == sent.value("code", std::string())
                && item.price.toInt() == sent.value("price", qint64(-1)))
                co_return true;
        }
    } catch (const ApiException &) {
    }
    co_return false;
}

void MenuItemFormState::setSaving(bool on)
{
    if (m_saving == on)
        return;
    m_saving = on;
    emit savingChanged();
}

void MenuItemFormState::setUploading(bool on)
{
    if (m_uploading == on)
        return;
    m_uploading = on;
    emit uploadingChanged();
}

// For source texts, which are translated here; messages from the server or from reading a file go
// straight to toastText. Both stay silent once the form is done.
void MenuItemFormState::toast(const QString &sourceText) { toastText(t(sourceText)); }

void MenuItemFormState::toastText(const QString &text)
{
    if (!done())
        m_shell.messenger().toast(text, true);
}
