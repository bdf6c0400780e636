/*
 * Holds the texts of a menu item per language while the translations dialog is open, lets them be
 * typed or filled by the server, and hands them back as the dialog's answer. All reading and
 * writing goes through one list of code and entry pairs, which starts as a copy of the caller's
 * translations, so a cancel changes nothing outside. Confirming trims that list and finishes with
 * it as a map. While a translation request runs, confirming and starting another are both ignored.
 */
#include "menu_translations_dialog_state.h"

#include "api_client.h"
#include "l10n.h"
#include "services/api/management_api.h"
#include "services/launch.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "utils/json_read.h"
#include "utils/settings_value_utils.h"

namespace {

struct MenuTranslationLanguage {
    const char *code;
    const char *flag;
    const char *label;
};

const MenuTranslationLanguage kMenuTranslationLanguages[] = {
    {"vi", "🇻🇳", "Tiếng Việt"}, {"en", "🇬🇧", "English"}, {"zh", "🇨🇳", "中文"},
    {"ja", "🇯🇵", "日本語"},      {"ko", "🇰🇷", "한국어"},
};

} // namespace

MenuTranslationsDialogState::MenuTranslationsDialogState(ApiServiceManagementApi &api, AppShell &shell, QString name,
                                                         QString description,
                                                         MenuItemFormRules::Translations translations,
                                                         QObject *parent)
    : DialogState(parent), m_api(api), m_shell(shell), m_name(std::move(name)), m_description(std::move(description)),
      m_fields(MenuItemFormRules::copyTranslations(translations))
{
    // This is a reference into the list, so the fills below change the dialog's own copy. It needs
    // a non-empty list whose first entry is the Vietnamese one.
    MenuTranslation &vi = m_fields.first().second;
    // Only an empty text is filled from the form, so a stored Vietnamese name that differs from
    // the form's name stays.
    if (vi.name.isEmpty())
        vi.name = m_name;
    if (vi.description.isEmpty())
        vi.description = m_description;
}

DialogRequest<QVariantMap> MenuTranslationsDialogState::request(ApiServiceManagementApi &api, AppShell &shell,
                                                                QString name, QString description,
                                                                MenuItemFormRules::Translations translations)
{
    // The texts are captured by copy but the API and shell by reference, so those two must outlive
    // the request.
    return {QString(kKey), [&api, &shell, name, description, translations] {
                return new MenuTranslationsDialogState(api, shell, name, description, translations);
            }};
}

QVariantList MenuTranslationsDialogState::fields() const
{
    QVariantList out;
    // The table fixes which languages are shown and in what order; one without an entry in the
    // list gets empty texts.
    for (const MenuTranslationLanguage &lang : kMenuTranslationLanguages) {
        const QString code = QString::fromLatin1(lang.code);
        MenuTranslation entry;
        for (const auto &[c, e] : m_fields) {
            if (c == code)
                entry = e;
        }
        out.append(QVariantMap{{QStringLiteral("code"), code},
                               {QStringLiteral("flag"), QString::fromUtf8(lang.flag)},
                               {QStringLiteral("label"), QString::fromUtf8(lang.label)},
                               {QStringLiteral("name"), entry.name},
                               {QStringLiteral("description"), entry.description}});
    }
    return out;
}

MenuItemFormRules::Translations MenuTranslationsDialogState::value() const
{
    MenuItemFormRules::Translations out;
    for (const auto &[code, entry] : m_fields)
        out.append({code, MenuTranslation{entry.name.trimmed(), entry.description.trimmed()}});
    return out;
}

// The map is keyed by language code, so the list's order is not carried over.
QVariantMap MenuTranslationsDialogState::toVariant(const MenuItemFormRules::Translations &translations)
{
    QVariantMap out;
    for (const auto &[code, entry] : translations) {
        out.insert(code, QVariantMap{{QStringLiteral("name"), entry.name},
                                     {QStringLiteral("description"), entry.description}});
    }
    return out;
}

// Typing emits no fieldsChanged, and an unknown code changes nothing.
void MenuTranslationsDialogState::setName(const QString &code, const QString &text)
{
    for (auto &[c, entry] : m_fields) {
        if (c == code)
            entry.name = text;
    }
}

void MenuTranslationsDialogState::setDescription(const QString &code, const QString &text)
{
    for (auto &[c, entry] : m_fields) {
        if (c == code)
            entry.description = text;
    }
}

void MenuTranslationsDialogState::autoTranslate()
{
    if (!m_translating && !done())
        launch(translate());
}

void MenuTranslationsDialogState::confirm()
{
    if (!m_translating)
        finish(toVariant(value()));
}

void MenuTranslationsDialogState::setTranslating(bool on)
{
    if (m_translating == on)
        return;
    m_translating = on;
    emit translatingChanged();
}

QCoro::Task<> MenuTranslationsDialogState::translate()
{
    const auto ticket = m_translateSlot.begin(this);
    setTranslating(true);
    Json body = Json::object();
    // The name and description sent are those the dialog opened with; edits made here travel in
    // the translations.
    body["name"] = sstr(m_name);
    body["description"] = sstr(m_description);
    body["translations"] = MenuItemFormRules::translationsJson(value());
    try {
        auto sent = m_api.translateMenuItem(body);
        const Json reply = co_await sent;
        // Checked before any member is touched after the wait: a request that no longer holds its
        // ticket must leave the texts and the flag alone.
        if (!ticket)
            co_return;
        for (auto &[code, entry] : m_fields) {
            // A language whose reply is not an object keeps its texts, while an object lacking a
            // key clears that text: {"en": {"name": "Soup"}} sets the English name and empties the
            // English description.
            const Json &one = at(reply, code.toUtf8().constData());
            if (!one.is_object())
                continue;
            entry.name = one.contains("name") ? asText(one.at("name")) : QString();
            entry.description = one.contains("description") ? asText(one.at("description")) : QString();
        }
        emit fieldsChanged();
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        // The prefix is cut from the message, so "Exception: No network" is shown as "No network".
        static const QString prefix = QStringLiteral("Exception: ");
        m_shell.messenger().toast(e.message.startsWith(prefix) ? e.message.mid(prefix.size()) : e.message, true);
    }
    // Success and a caught API error both end here, which lets the dialog be confirmed again.
    setTranslating(false);
}
