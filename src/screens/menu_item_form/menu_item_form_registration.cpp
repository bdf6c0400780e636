// The menu item form as the settings' menu panel opens it, and its translations dialog; the sample
// data below is what `scripts/shot settings/menu-item-form[:edit]` and the all-screens test show.
#include "menu_item_form_state.h"
#include "menu_translations_dialog_state.h"
#include "services/api/management_api.h"
#include "services/api_service.h"
#include "ui/screen_context.h"
#include "ui/screen_registry.h"

namespace {

// The settings' menu panel opens the form through this.
[[maybe_unused]] const bool menuItemFormOpenerSet = [] {
    // The bool exists only so that the lambda runs during static initialisation.
    MenuItemForms::setOpener(&openMenuItemForm);
    return true;
}();

// The texts hold Vietnamese letters, so they go through fromUtf8() and not a Latin-1 conversion.
AdminMenuItem menuFormSampleDish(const char *id, const char *name, qint64 price, const char *categoryId)
{
    AdminMenuItem item;
    item.id = QString::fromUtf8(id);
    item.name = QString::fromUtf8(name);
    item.price = price;
    item.categoryId = QString::fromUtf8(categoryId);
    return item;
}

// Both variants share the same lists; edit only adds the stored record, so without it there are
// things to choose from but no item to show.
MenuItemFormArgs menuFormSampleArgs(const QString &serverUrl, bool edit)
{
    MenuItemFormArgs args;
    args.serverUrl = serverUrl;
    args.categories = {{QStringLiteral("cat-mon-nuoc"), QStringLiteral("Món nước"), QStringLiteral("🍜"), false},
                       {QStringLiteral("cat-tra"), QStringLiteral("Trà & Trà sữa"), QStringLiteral("🧋"), false},
                       {QStringLiteral("cat-sinh-to"), QStringLiteral("Sinh tố & Nước ép"), QStringLiteral("🥤"), false}};
    // The third station is inactive (active 0), so initialStation() passes over it: with this list
    // an item stored with "grill" would get "kitchen", the first active one.
    args.stations = {Json{{"id", "st-kitchen"}, {"code", "kitchen"}, {"name", "Bếp nóng"}, {"active", 1}},
                     Json{{"id", "st-bar"}, {"code", "bar"}, {"name", "Quầy bar"}, {"active", 1}},
                     Json{{"id", "st-grill"}, {"code", "grill"}, {"name", "Bếp nướng (tạm nghỉ)"}, {"active", 0}}};
    // The stored recipe below names "ing-thit-bo", so an id changed here must be changed there
    // too.
    args.ingredients = {{QStringLiteral("ing-banh-pho"), QStringLiteral("Bánh phở tươi"), QStringLiteral("g")},
                        {QStringLiteral("ing-thit-bo"), QStringLiteral("Thịt bò thăn"), QStringLiteral("g")},
                        {QStringLiteral("ing-tra-den"), QStringLiteral("Trà đen"), QStringLiteral("g")}};
    // The stored combo below links "m-tra-dao" and "m-nuoc-cam". A choice row finds its item and
    // price by comparing ids, so the two places must agree.
    args.items = {menuFormSampleDish("m-bun-bo", "Bún bò Huế", 65000, "cat-mon-nuoc"),
                  menuFormSampleDish("m-tra-dao", "Trà đào cam sả", 39000, "cat-tra"),
                  menuFormSampleDish("m-nuoc-cam", "Nước cam vắt", 39000, "cat-sinh-to")};
    if (edit) {
        // The two groups cover both kinds of choice: the Size options have no ref_item_id, so they
        // are kept by name, while the combo options link items. Keys g3, o4 and o5 have the
        // generated form, so a RowKeys built from this record hands out numbers from 6 on. The
        // text is parsed at run time, and a syntax error in it throws.
        args.stored = Json::parse(R"({
            "id": "m-bun-bo", "code": "MN03", "name": "Bún bò Huế", "emoji": "🍜",
            "image": "/assets/menu/m-bun-bo.png", "description": "Nước dùng sả, giò heo, chả cua",
            "price": 65000, "vat_rate": 8, "price_includes_vat": false, "category_id": "cat-mon-nuoc",
            "station": "kitchen", "sla_minutes": 12, "ingredients": ["bún", "thịt bò", "sả"],
            "allergens": ["cua"], "schedule": {"mode": "weekly", "start": "06:00", "end": "14:00",
            "days": ["1", "3", "5"]},
            "recipe": [{"inventory_item_id": "ing-thit-bo", "qty": 120}],
            "option_groups": [
              {"key": "size", "name": "Size", "position": "top", "mode": "price", "min": 1, "max": 1,
               "options": [{"key": "m", "name": "Tô thường", "type": "free", "price": 0},
                           {"key": "l", "name": "Tô đặc biệt", "type": "paid", "price": 15000}]},
              {"key": "g3", "name": "Đồ uống kèm", "position": "bottom", "mode": "combo", "min": 0, "max": 1,
               "options": [{"key": "o4", "name": "Trà đào cam sả", "ref_item_id": "m-tra-dao"},
                           {"key": "o5", "name": "Nước cam vắt", "ref_item_id": "m-nuoc-cam"}]}],
            "translations": {"en": {"name": "Hue beef noodle soup", "description": ""}}})");
    }
    return args;
}

const ScreenRegistration menuItemFormRegistration({
    .key = QString(MenuItemFormState::kKey),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/MenuItemForm/MenuItemFormSheet.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &args) -> QObject * {
        // An absent or unknown variant gives the form without a stored item.
        const bool edit = args.value(QStringLiteral("variant")).toString() == QLatin1String("edit");
        return new MenuItemFormState(context.api(), context.shell(),
                                     menuFormSampleArgs(context.api().baseUrl(), edit));
    },
    .shotVariants = {QStringLiteral("edit")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        // makeState reads this argument back, so its name must be the same in both places. The
        // co_return that follows makes the lambda a coroutine, which its Task return type needs.
        shot.args.insert(QStringLiteral("variant"), shot.variant);
        co_return;
    },
});

const ScreenRegistration menuTranslationsRegistration({
    .key = QString(MenuTranslationsDialogState::kKey),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/MenuItemForm/MenuTranslationsDialog.qml")),
    .kind = ViewKind::Dialog,
    .makeState = [](const ScreenContext &context, const QVariantMap &) -> QObject * {
        // Only English is given, with an empty description. The arguments are ignored, so the
        // dialog opens on the same sample dish each time.
        MenuItemFormRules::Translations given{{QStringLiteral("en"), {QStringLiteral("Hue beef noodle soup"), {}}}};
        return new MenuTranslationsDialogState(context.api().management(), context.shell(), QStringLiteral("Bún bò Huế"),
                                               QStringLiteral("Nước dùng sả, giò heo, chả cua"), given);
    },
});

} // namespace
