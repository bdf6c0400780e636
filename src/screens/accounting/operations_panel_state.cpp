/*
 * Loads the settings, integrations, branches and categories, keeps editable copies for the payment
 * and shift editors and for a six-step tax wizard, and saves both through keyed writes. load()
 * sets the stored copies first and fills the editors from them. Getters turn those copies into
 * plain maps for QML; setters change them and emit a signal. A payment save merges the person's
 * changes into a fresh read, while a tax save sends the whole profile with its version; both take
 * the server's reply as the new stored state. Coroutines check their ticket after an await before
 * they touch members again.
 */
#include "operations_panel_state.h"

#include "accounting_rules.h"
#include "api_client.h"
#include "l10n.h"
#include "models/vn_banks.h"
#include "utils/qr_code.h"
#include "services/api/pos_api.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/save_guard.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "services/launch.h"
#include "utils/fmt.h"
#include "utils/json_read.h"
#include "utils/settings_value_utils.h"
#include "screens/settings/settings_panel_state.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QBuffer>
#include <QImage>

namespace R = AccountingRules;

namespace {

// Returns a reference, so a value that is no object is replaced by one shared static empty object
// and not by a temporary that would dangle. The result may refer to the argument itself, which
// must then outlive it.
const Json &objectOr(const Json &value)
{
    static const Json empty = Json::object();
    return value.is_object() ? value : empty;
}

// Cuts the first "Exception: " wherever it stands in the text: "Exception: no network" is shown as
// "no network". Text without it comes back unchanged.
QString failureText(const QString &message)
{
    QString text = message;
    const QString prefix = QStringLiteral("Exception: ");
    if (const qsizetype i = text.indexOf(prefix); i >= 0)
        text.remove(i, prefix.size());
    return text;
}

// Methods merge entry by entry by their key, so another panel's switch of one method stays.
SaveMerge::Options sectionMerge()
{
    SaveMerge::Options o;
    o.idKey = "key";
    return o;
}

// The same names are keys in m_fields and in the stored payment object, so filling, comparing and
// saving can loop over one list. The drawer amount is handled apart, because its editor key is
// "drawerCash" while it is stored as shifts.defaultDrawerCash.
const char *const kBankKeys[] = {"bankName", "bankCode", "bankAccount", "accountName", "transferPrefix"};

// The app settings document saved under the press's key: a repeat after a lost reply gets the first
// answer. Holds nothing of the panel, so a write kept in doubt can be repeated after it has gone.
QCoro::Task<Json> sendSettings(ApiService *api, Json body, QString key)
{
    // `body` and `key` are taken by value, so the coroutine owns them while it is suspended. `api`
    // is a plain pointer and has to outlive the write.
    auto posting = api->writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/settings/app"), std::move(body), std::move(key),
                                   QStringLiteral("Không lưu được cấu hình"));
    Json reply = co_await posting;
    co_return ApiService::mapFrom(std::move(reply));
}

// Gives the words for the paths a merge reports as clashing, such as "payment.bankCode", in the
// notice after a payment save. It is built at each call, so t() runs at that moment.
QHash<QString, QString> paymentLabels()
{
    return {{QStringLiteral("payment.bankName"), t(QStringLiteral("Tên ngân hàng"))},
            {QStringLiteral("payment.bankCode"), t(QStringLiteral("Mã ngân hàng (napas) — dùng để tạo mã QR"))},
            {QStringLiteral("payment.bankAccount"), t(QStringLiteral("Số tài khoản"))},
            {QStringLiteral("payment.accountName"), t(QStringLiteral("Tên chủ tài khoản"))},
            {QStringLiteral("payment.transferPrefix"), t(QStringLiteral("Tiền tố nội dung CK (memo)"))},
            {QStringLiteral("payment.methods"), t(QStringLiteral("Phương thức thanh toán"))},
            {QStringLiteral("shifts.requireOpenShift"), t(QStringLiteral("Bắt buộc mở ca trước khi bán"))},
            {QStringLiteral("shifts.defaultDrawerCash"), t(QStringLiteral("Tiền két gốc mặc định (đ)"))}};
}

// productScope, scopeValue and confirmNoTax share one label, so a clash in any of them is reported
// under the same heading.
QHash<QString, QString> taxLabels()
{
    return {{QStringLiteral("taxCode"), t(QStringLiteral("MST"))},
            {QStringLiteral("businessName"), t(QStringLiteral("Tên Hộ kinh doanh"))},
            {QStringLiteral("transitionDate"), t(QStringLiteral("Ngày bắt đầu kê khai"))},
            {QStringLiteral("locations"), t(QStringLiteral("Chi nhánh & Địa điểm kinh doanh"))},
            {QStringLiteral("revenueGroup"), t(QStringLiteral("Phân loại doanh thu"))},
            {QStringLiteral("productScope"), t(QStringLiteral("Phạm vi & Tỷ lệ thuế suất"))},
            {QStringLiteral("scopeValue"), t(QStringLiteral("Phạm vi & Tỷ lệ thuế suất"))},
            {QStringLiteral("confirmNoTax"), t(QStringLiteral("Phạm vi & Tỷ lệ thuế suất"))},
            {QStringLiteral("taxRates"), t(QStringLiteral("Tỷ lệ thuế suất áp dụng"))}};
}

// Rate rows are known by their sector: given it as their id while merging, so two people's edits of
// different sectors both stay.
Json withRateIds(Json profile)
{
    // `profile` is a copy, so the caller's stays untouched. A row that has an "id" keeps it and a
    // row without a category gets none. The tax merge is called without options, unlike the
    // payment merge with its "key", so this is the field its rows are matched by.
    if (Json *rates = profile.is_object() && profile.contains("taxRates") ? &profile["taxRates"] : nullptr; rates && rates->is_array())
        for (Json &r : *rates)
            if (r.is_object() && !r.contains("id") && r.contains("category"))
                r["id"] = r["category"];
    return profile;
}

// Undoes withRateIds() before a profile goes back into the wizard. An id is dropped when it equals
// the row's category, so a row's own, different id survives.
Json withoutRateIds(Json profile)
{
    if (Json *rates = profile.is_object() && profile.contains("taxRates") ? &profile["taxRates"] : nullptr; rates && rates->is_array())
        for (Json &r : *rates)
            if (r.is_object() && r.contains("id") && r["id"] == at(r, "category"))
                r.erase("id");
    return profile;
}

// The body of a tax save has a version added to the profile; it is taken off again before that
// body is compared with a profile as the wizard built it.
Json profileWithoutVersion(Json profile)
{
    if (profile.is_object())
        profile.erase("version");
    return profile;
}

} // namespace

// The request keys are shared pointers so that a running save can hold its key even after the
// panel has gone. m_today is a function, asked for the date when the wizard is filled, not once at
// construction.
OperationsPanelState::OperationsPanelState(ApiService &api, AppShell &shell, QObject *parent)
    : QObject(parent), m_api(api), m_shell(shell), m_today([] { return QDate::currentDate(); }),
      m_paymentsKey(std::make_shared<RequestKey>(QStringLiteral("ops_"))), m_taxKey(std::make_shared<RequestKey>(QStringLiteral("tax_")))
{
    // setPaymentField() ignores keys that m_fields lacks, so all six editors are entered here,
    // empty, before anything is loaded.
    for (const char *key : kBankKeys)
        m_fields.insert(QString::fromLatin1(key), QString());
    m_fields.insert(QStringLiteral("drawerCash"), QString());
}

QString OperationsPanelState::bodyView() const
{
    // Loading and error take over the body just while there is no operations config to show. Once
    // one is held, a reload or its failure leaves the content in view. If a load succeeds with an
    // empty config, both flags are clear and the content is shown as well.
    if (m_operationsConfig.empty()) {
        if (m_loading)
            return QStringLiteral("loading");
        if (!m_error.isEmpty())
            return QStringLiteral("error");
    }
    return QStringLiteral("content");
}

QVariantList OperationsPanelState::subtabs() const
{
    QVariantList out;
    const auto tab = [&](const QString &key, const QString &label) {
        out.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), t(label)},
                               {QStringLiteral("selected"), key == m_subtab}});
    };
    tab(QStringLiteral("tax_profile"), QStringLiteral("Hồ sơ thuế"));
    tab(QStringLiteral("payments"), QStringLiteral("Thanh toán & Ca"));
    tab(QStringLiteral("einvoice_cfg"), QStringLiteral("HĐĐT (MISA)"));
    return out;
}

QVariantMap OperationsPanelState::einvoice() const
{
    // The connection and its user name come from the "misa" channel of the integrations, the
    // series and template from the "einvoice" part of the print config. An empty value is shown as
    // not set, so a row does not stay blank.
    const bool connected = asFlag(at(m_einvoiceConnection, "enabled"));
    const auto row = [](const QString &label, const QString &value) {
        return QVariantMap{{QStringLiteral("label"), t(label)},
                           {QStringLiteral("value"), value.isEmpty() ? t(QStringLiteral("Chưa thiết lập")) : value}};
    };
    return {
        {QStringLiteral("connected"), connected},
        {QStringLiteral("statusText"), t(connected ? QStringLiteral("Đã liên kết (Đang hoạt động)") : QStringLiteral("Chưa liên kết"))},
        {QStringLiteral("rows"), QVariantList{row(QStringLiteral("Tài khoản kết nối"), asText(at(m_einvoiceConnection, "username"))),
                                              row(QStringLiteral("Ký hiệu hóa đơn"), asText(at(m_einvoiceSettings, "series"))),
                                              row(QStringLiteral("Mẫu số hóa đơn"), asText(at(m_einvoiceSettings, "template")))}},
    };
}

void OperationsPanelState::start()
{
    // A view may call this each time it is shown; the load runs once. After a failed first load it
    // is reload() or refresh() that tries again.
    if (m_started)
        return;
    m_started = true;
    reload();
}

// Loads without asking, so unsaved edits are overwritten; refresh() is the way in that asks first.
void OperationsPanelState::reload() { launch(load()); }

void OperationsPanelState::refresh() { launch(doRefresh()); }

QCoro::Task<> OperationsPanelState::doRefresh()
{
    const auto ticket = m_refreshSlot.begin(this);
    // load() refills the editors and puts the wizard back on step 1, so the question comes before
    // it. A "no" ends here with the edits kept.
    if (hasUnsavedWork()) {
        QCoro::Task<bool> asking = SettingsPanelState::askToDropUnsavedWork(m_shell);
        const bool drop = co_await asking;
        if (!ticket || !drop)
            co_return;
    }
    co_await load();
}

bool OperationsPanelState::hasUnsavedWork() const
{
    // Before the first load the editors hold their empty starting values, which are not edits.
    if (!m_loadedOnce)
        return false;
    // A wizard past its introduction counts as unsaved even with no field changed, since a reload
    // would lose the step too. On the dashboard the step is ignored.
    if (!dashboard() && m_wizardStep > 1)
        return true;
    // Compared as plain digits, the form fillPaymentEditors() writes. With 500000 loaded, "500000"
    // is unchanged, while "500.000" counts as an edit although it is the same amount.
    const QString drawerText = m_fields.value(QStringLiteral("drawerCash")).toString().trimmed();
    if (drawerText != QString::number(m_defaultDrawerCash))
        return true;
    const Json &payment = at(m_sections, "payment");
    for (const char *key : kBankKeys)
        if (m_fields.value(QString::fromLatin1(key)).toString() != asText(at(payment, key)))
            return true;
    // fillPaymentEditors() keeps just the entries that are objects, so the loaded list is filtered
    // the same way. Against the raw list, an entry of another kind would look like an edit.
    Json loadedMethods = Json::array();
    if (const Json &listed = at(payment, "methods"); listed.is_array())
        for (const Json &m : listed)
            if (m.is_object())
                loadedMethods.push_back(m);
    return m_methods != loadedMethods || m_requireOpenShift != asFlag(at(at(m_sections, "shifts"), "requireOpenShift"));
}

void OperationsPanelState::chooseSubtab(const QString &key)
{
    if (m_subtab == key)
        return;
    m_subtab = key;
    emit subtabChanged();
}

QCoro::Task<> OperationsPanelState::load()
{
    const auto ticket = m_loadSlot.begin(this);
    // The loading state is announced before the first request. The replies are gathered in locals,
    // so the earlier data stays whole and visible until all four have come.
    m_loading = true;
    m_error.clear();
    m_status = LoadStatus::Loading;
    emit statusChanged();
    Json settings, integrations, branches, categories;
    try {
        // One after the other; a failure of any of them applies none.
        QCoro::Task<Json> s = m_api.settings().getAppSettings();
        settings = co_await s;
        if (!ticket)
            co_return;
        QCoro::Task<Json> i = m_api.settings().getIntegrations();
        integrations = co_await i;
        if (!ticket)
            co_return;
        QCoro::Task<Json> b = m_api.settings().getSettingsBranches();
        branches = co_await b;
        if (!ticket)
            co_return;
        QCoro::Task<Json> c = m_api.pos().getCategories();
        categories = co_await c;
    } catch (const ApiException &e) {
        // A load whose ticket no longer holds keeps its error to itself too, so it cannot put a
        // failure over a state that is no longer its own.
        if (!ticket)
            co_return;
        m_error = failureText(e.message);
        m_loading = false;
        m_status = LoadStatus::Failed;
        emit statusChanged();
        co_return;
    }
    // Covers the last await. None follows, so the assignments below run in one piece and no other
    // code sees half of them.
    if (!ticket)
        co_return;
    // Stored parts are read through objectOr() or filtered for objects, so a missing or
    // differently typed part becomes an empty one and the getters can read it without further
    // tests.
    m_operationsConfig = objectOr(at(settings, "operations_config"));
    m_sections = R::editableSections(m_operationsConfig);
    m_taxProfile = objectOr(at(settings, "tax_filing_profile"));
    // Sent along with the next tax save, so that a profile changed by someone else since this read
    // is noticed instead of overwritten.
    m_taxVersion = std::int64_t(asInt(at(m_taxProfile, "version")));
    m_taxNotice.clear();
    m_paymentsNotice.clear();
    m_einvoiceSettings = objectOr(at(objectOr(at(settings, "print_config")), "einvoice"));
    m_einvoiceConnection = objectOr(at(objectOr(at(integrations, "channels")), "misa"));
    m_branches = Json::array();
    if (branches.is_array())
        for (const Json &b : branches)
            if (b.is_object())
                m_branches.push_back(b);
    m_categories = Json::array();
    if (categories.is_array())
        for (const Json &c : categories)
            if (c.is_object())
                m_categories.push_back(c);
    // Both calls read the members set above, so they come after them. The Ready status is
    // signalled last, when stored data and editors agree.
    fillPaymentEditors();
    initWizard();
    m_loading = false;
    m_loadedOnce = true;
    m_status = LoadStatus::Ready;
    emit loaded();
    emit statusChanged();
}

// ---- payments

void OperationsPanelState::fillPaymentEditors()
{
    // editableSections() gives both objects even when the config lacks them, so the lookups here
    // find an object, possibly an empty one.
    const Json &payment = m_sections["payment"];
    const Json &shifts = m_sections["shifts"];
    for (const char *key : kBankKeys)
        m_fields.insert(QString::fromLatin1(key), asText(at(payment, key)));
    m_methods = Json::array();
    if (const Json &listed = at(payment, "methods"); listed.is_array())
        for (const Json &m : listed)
            if (m.is_object())
                m_methods.push_back(m);
    m_requireOpenShift = asFlag(at(shifts, "requireOpenShift"));
    m_defaultDrawerCash = asInt(at(shifts, "defaultDrawerCash"));
    // Written without dots, because hasUnsavedWork() and drawerCurrentText() compare the editor's
    // text with exactly this form.
    m_fields.insert(QStringLiteral("drawerCash"), QString::number(m_defaultDrawerCash));
    emit paymentsChanged();
}

QVariantMap OperationsPanelState::paymentFields() const { return m_fields; }

QString OperationsPanelState::transferQrText() const
{
    // Works from the editors, so the QR follows what is typed before it is saved. An unknown bank
    // code or a blank account gives an empty text instead of a QR that leads nowhere.
    const auto bank = vnBankByCode(m_fields.value(QStringLiteral("bankCode")).toString());
    const QString account = m_fields.value(QStringLiteral("bankAccount")).toString().trimmed();
    if (!bank || account.isEmpty())
        return {};
    return transferQrPayload(bank->bin, account);
}

QString OperationsPanelState::transferQrImage() const
{
    const QrMatrix qr = encodeQr(transferQrText());
    if (qr.isNull())
        return {};
    // Four modules of quiet zone, six pixels a module: what a scanner reads off the screen.
    constexpr int quiet = 4;
    constexpr int scale = 6;
    // The side is the modules plus the margin on both sides, times the scale: 25 modules give (25
    // + 8) * 6 = 198 pixels. Format_Grayscale8 uses one byte a pixel, so the image is filled with
    // white and the loops paint just the dark modules.
    QImage image((qr.size + 2 * quiet) * scale, (qr.size + 2 * quiet) * scale, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < qr.size; ++y) {
        for (int x = 0; x < qr.size; ++x) {
            if (!qr.at(x, y))
                continue;
            for (int dy = 0; dy < scale; ++dy) {
                // A module covers a 6 by 6 block shifted by the margin: module (0, 0) starts at
                // pixel 24 of row 24. Each row is asked for through scanLine() because QImage may
                // pad its rows, so they are not one unbroken run of bytes.
                uchar *row = image.scanLine((y + quiet) * scale + dy);
                std::fill_n(row + (x + quiet) * scale, scale, uchar(0));
            }
        }
    }
    // The PNG is written to memory and returned as a data URL, so the view can show it without a
    // file.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

QString OperationsPanelState::transferQrBank() const
{
    const auto bank = vnBankByCode(m_fields.value(QStringLiteral("bankCode")).toString());
    return bank ? bank->name + QStringLiteral(" · BIN ") + bank->bin : QString();
}

QString OperationsPanelState::bankCodeError() const
{
    // An empty code is accepted, as no bank need be set. savePayments() refuses on this same
    // result, so what is marked here and what is refused there cannot differ.
    const QString code = m_fields.value(QStringLiteral("bankCode")).toString().trimmed();
    if (code.isEmpty() || vnBankByCode(code))
        return {};
    return t(QStringLiteral("Mã ngân hàng \"%1\" không có trong danh sách ngân hàng: QR sẽ không chuyển được tiền")).arg(code);
}

QString OperationsPanelState::prefixPreview() const
{
    // Shows the cleaned form beside the typed one: "ab-12" is previewed as "AB12". The save stores
    // the typed text, trimmed but not cleaned.
    return t(QStringLiteral("Tiền tố thực dùng")) + QStringLiteral(": ") +
           R::effectivePrefix(m_fields.value(QStringLiteral("transferPrefix")).toString());
}

QVariantList OperationsPanelState::methods() const
{
    // A row's place here is the index setMethodEnabled() takes, so the order has to stay that of
    // m_methods.
    QVariantList out;
    for (const Json &m : m_methods)
        out.append(QVariantMap{{QStringLiteral("label"), asText(at(m, "label"))},
                               {QStringLiteral("kindLabel"), R::kindLabel(asText(at(m, "kind")))},
                               {QStringLiteral("enabled"), asFlag(at(m, "enabled"))}});
    return out;
}

QString OperationsPanelState::drawerCurrentText() const
{
    // The formatted amount is shown while the editor still holds the loaded number; once the text
    // differs the line is empty.
    if (m_fields.value(QStringLiteral("drawerCash")).toString().trimmed() != QString::number(m_defaultDrawerCash))
        return {};
    return t(QStringLiteral("Hiện tại:")) + u' ' + Fmt::money(double(m_defaultDrawerCash));
}

void OperationsPanelState::setPaymentField(const QString &key, const QString &text)
{
    // An equal text emits nothing, so an editor that writes back what it was just given does not
    // start a round of signals.
    if (!m_fields.contains(key) || m_fields.value(key).toString() == text)
        return;
    m_fields.insert(key, text);
    emit paymentsChanged();
}

void OperationsPanelState::setMethodEnabled(int index, bool on)
{
    // The sign is tested before the cast, which would turn -1 into a huge index. A switch that
    // already reads as asked is left alone, so no key is written that would look like a change to
    // the merge.
    if (index < 0 || std::size_t(index) >= m_methods.size() || asFlag(at(m_methods[std::size_t(index)], "enabled")) == on)
        return;
    m_methods[std::size_t(index)]["enabled"] = on;
    emit paymentsChanged();
}

void OperationsPanelState::setRequireOpenShift(bool on)
{
    if (m_requireOpenShift == on)
        return;
    m_requireOpenShift = on;
    emit paymentsChanged();
}

void OperationsPanelState::setSaving(bool on)
{
    if (m_saving == on)
        return;
    // One flag serves the payment save and the tax finish and blocks both while either is running,
    // so taxChanged goes out beside savingChanged.
    m_saving = on;
    emit savingChanged();
    emit taxChanged();
}

Json OperationsPanelState::editedSections(qint64 drawer) const
{
    // Only what the person changed differs from the loaded sections; the rest stays as read, so
    // the merge leaves other people's values where this person changed nothing.
    Json edited = m_sections;
    Json &payment = edited["payment"];
    for (const char *key : kBankKeys) {
        const QString typed = m_fields.value(QString::fromLatin1(key)).toString();
        // The untrimmed texts are compared, so an untouched field keeps its stored value even if
        // that has spaces around it. A changed one is trimmed, and the bank code is put in upper
        // case too: " vcb " is saved as "VCB".
        if (typed == asText(at(payment, key)))
            continue;
        QString saved = typed.trimmed();
        if (qstrcmp(key, "bankCode") == 0)
            saved = saved.toUpper();
        payment[key] = sstr(saved);
    }
    // Where the config had no methods and none are held, the key stays out; an added empty list
    // would be a change nobody made.
    if (payment.contains("methods") || !m_methods.empty())
        payment["methods"] = m_methods;
    Json &shifts = edited["shifts"];
    // A missing key is written even if nothing was touched: with no stored requireOpenShift and
    // the switch off, false is added. The drawer amount below follows the same rule.
    if (!shifts.contains("requireOpenShift") || asFlag(shifts["requireOpenShift"]) != m_requireOpenShift)
        shifts["requireOpenShift"] = m_requireOpenShift;
    if (!shifts.contains("defaultDrawerCash") || asInt(shifts["defaultDrawerCash"]) != drawer)
        shifts["defaultDrawerCash"] = std::int64_t(drawer);
    return edited;
}

void OperationsPanelState::savePayments()
{
    // m_askingPin covers the time until the PIN dialog is answered and m_saving the time after it,
    // so a second press cannot start a parallel save. Before the first load there are no sections
    // to measure changes from.
    if (m_saving || m_askingPin || !m_loadedOnce)
        return;
    // A code the bank table lacks makes a QR of no bank, or of the old one: not saved.
    if (const QString wrong = bankCodeError(); !wrong.isEmpty()) {
        m_shell.messenger().toast(wrong, true);
        return;
    }
    // Read before the flag is set, so a refused text leaves the panel ready for another press.
    // "500.000" goes on as 500000; "500,000" ends here.
    const std::optional<qint64> drawer = R::parseDrawerCash(m_fields.value(QStringLiteral("drawerCash")).toString());
    if (!drawer) {
        m_shell.messenger().toast(t(QStringLiteral("Tiền két gốc phải là số đồng nguyên không âm, ví dụ 500.000")), true);
        return;
    }
    m_askingPin = true;
    launch(doSavePayments(*drawer));
}

QCoro::Task<> OperationsPanelState::doSavePayments(qint64 drawer)
{
    const auto ticket = m_paymentsSlot.begin(this);
    // Both copies are taken before the first await, so typing during the dialog or the requests
    // does not alter what this save sends.
    const Json base = m_sections;
    const Json edited = editedSections(drawer);
    bool accountChanged = false;
    for (const QString &key : R::receivingAccountKeys()) {
        const std::string k = sstr(key);
        // The values are compared in the form they would be sent, so an account retyped with a
        // space at its end, which trims to the stored one, asks for no PIN.
        if (at(base["payment"], k.c_str()) != at(edited["payment"], k.c_str()))
            accountChanged = true;
    }
    const bool drawerChanged = drawer != m_defaultDrawerCash;
    std::optional<QString> pin;
    if (accountChanged || drawerChanged) {
        // The account customers pay into, and the cash a shift starts with, are a manager's to change.
        QString message = accountChanged ? t(QStringLiteral("Đổi tài khoản ngân hàng nhận chuyển khoản.")) : QString();
        if (drawerChanged)
            message += (message.isEmpty() ? QString() : QStringLiteral(" ")) + t(QStringLiteral("Đổi tiền két gốc mặc định."));
        QCoro::Task<std::optional<QString>> asking = requestManagerPin(m_shell, message);
        pin = co_await asking;
        if (!ticket)
            co_return;
        // No PIN was given: the flag is released so that Save works again. Nothing has been sent,
        // and the editors keep their texts.
        if (!pin) {
            m_askingPin = false;
            co_return;
        }
    }
    m_askingPin = false;
    // Set right after m_askingPin is cleared, with no await between, so there is no moment at
    // which another press gets through.
    setSaving(true);
    // The coroutine holds its own share of the key and of the last body, so both stay alive if the
    // panel goes while a write is under way.
    const std::shared_ptr<RequestKey> key = m_paymentsKey;
    const std::shared_ptr<Json> lastSent = m_paymentsSent;
    ApiService *api = &m_api;
    QStringList clash;
    const KeyedWrite::Sender send = [api](Json b, QString k) { return sendSettings(api, std::move(b), std::move(k)); };
    std::optional<QString> failure;
    Json reply;
    try {
        // The state that this person's changes are measured from. Say 300000 was loaded, a press
        // sent 500000 and its reply was lost, and now 700000 is typed. With the first request
        // settled, `before` holds 500000, as does the server, so 700000 goes out without a clash.
        // A return to 300000 also counts as a change, which it would not against the loaded
        // sections.
        Json before = base;
        if (key->inDoubt() && !lastSent->is_null()) {
            // The earlier press's reply was lost: that very request goes again first, under its key
            // (the server answers as it did). What it saved is this person's own, not another's.
            try {
                auto settling = key->write(KeyedWrite{*lastSent, send}, nullptr);
                co_await settling;
                before = R::editableSections(objectOr(at(*lastSent, "operations_config")));
            } catch (const ApiException &e) {
                // A result that is still unknown goes to the outer catch and ends this press,
                // because a newer write sent now could cross with the first one.
                if (outcomeUnknown(e))
                    throw;
                // Refused: it saved nothing; this press goes on from the sections as loaded.
            }
            if (!ticket)
                co_return;
        }
        // Read, merge, write: what the person changed laid onto the server's copy as it is now; where
        // another person changed the same place, the person's value is sent and the panel says so.
        QCoro::Task<Json> reading = m_api.settings().getAppSettings();
        const Json fresh = co_await reading;
        if (!ticket)
            co_return;
        // This is the server's whole operations config. Just payment and shifts are replaced in it
        // below, so its other sections go back as they were read.
        Json ops = objectOr(at(fresh, "operations_config"));
        // diff() finds what this person changed, conflicts() which of those places another person
        // changed too, and apply() lays the changes on the server's copy. If this person changed
        // bankName and another accountName, `merged` has both new values and `clash` is empty.
        const SaveMerge::Changes changes = SaveMerge::diff(before, edited, sectionMerge());
        const Json current = R::editableSections(ops);
        clash = SaveMerge::conflicts(before, current, changes, sectionMerge());
        const Json merged = SaveMerge::apply(current, changes, sectionMerge());
        // A section that is empty and was not in the config is not added, so a save creates no
        // keys without content.
        for (const char *section : {"payment", "shifts"})
            if (ops.contains(section) || !merged.at(section).empty())
                ops[section] = merged.at(section);
        // A copy of the finished body goes to *lastSent before the write begins: a lost reply
        // needs exactly this request again, and `body` is moved away by the write.
        Json body = Json::object();
        body["operations_config"] = ops;
        // The PIN travels in the same request as the change it covers. It is left out when neither
        // the receiving account nor the drawer amount changed.
        if (pin)
            body["security_pin"] = sstr(*pin);
        *lastSent = body;
        auto writing = key->write(KeyedWrite{std::move(body), send}, nullptr);
        const WriteOutcome out = co_await writing;
        reply = out.reply;
    } catch (const ApiException &e) {
        failure = outcomeUnknown(e)
                      ? t(QStringLiteral("Chưa rõ cấu hình đã được lưu chưa. Bấm Lưu thay đổi lần nữa: yêu cầu trước được gửi lại trước, không ghi đè."))
                      : failureText(e.message);
    }
    if (!ticket)
        co_return;
    // Lifted before the result is reported, so whoever reacts to paymentsSaved finds the panel
    // ready for another save.
    setSaving(false);
    if (failure) {
        // The editors keep what was typed; a second press settles the first, then reads and merges again.
        m_shell.messenger().toast(*failure, true);
        emit paymentsSaved(false);
        co_return;
    }
    // The reply, not the body sent, becomes the new base, so the editors show what the server
    // holds, with other people's edits in it.
    const Json ops = objectOr(at(reply, "operations_config"));
    m_operationsConfig = ops;
    m_sections = R::editableSections(ops);
    // Set before fillPaymentEditors(), whose paymentsChanged then goes out with the notice already
    // in place.
    m_paymentsNotice = clash.isEmpty()
                           ? QString()
                           : t(QStringLiteral("Người khác vừa lưu cấu hình này: đã giữ phần họ sửa. Cả hai cùng sửa (đã lưu giá trị của bạn): %1."))
                                 .arg(SaveMerge::inWords(clash, paymentLabels()).join(QStringLiteral(", ")));
    fillPaymentEditors();
    m_shell.messenger().toast(t(QStringLiteral("Đã lưu cấu hình tài chính")));
    emit paymentsSaved(true);
}

// ---- tax profile

void OperationsPanelState::initWizard()
{
    m_wizardStep = 1;
    fillWizard(m_taxProfile);
    // The base is built the way an edited profile is, not copied from m_taxProfile. Defaults the
    // wizard filled in are thus on both sides of a later merge and do not count as this person's
    // changes.
    m_taxBase = editedProfile();
    emit locationsChanged();
    emit ratesChanged();
    emit taxChanged();
}

// The wizard's fields and working data from a profile.
void OperationsPanelState::fillWizard(const Json &profile)
{
    m_taxCode = asText(at(profile, "taxCode"));
    m_businessName = asText(at(profile, "businessName"));
    m_transitionDate = R::transitionDateOf(profile, m_today());
    m_wizard = R::initWizard(profile, m_branches);
    // The texts are kept beside the numbers, because an entry such as "1,5x" has no number yet
    // must stay in its editor. Both lists run parallel to taxRates: entry i belongs to row i.
    m_vatTexts.clear();
    m_pitTexts.clear();
    for (const Json &r : m_wizard["taxRates"]) {
        m_vatTexts.append(asText(at(r, "vat")));
        m_pitTexts.append(asText(at(r, "pit")));
    }
}

Json OperationsPanelState::editedProfile() const { return R::buildProfile(m_taxCode, m_businessName, m_transitionDate, m_wizard); }

// Another person saved the profile since this wizard read it: their profile is the base now, with
// what this person changed laid on it; the wizard stays on its last step for a look and a new finish.
void OperationsPanelState::takeInOtherProfile(const Json &current)
{
    const Json before = withRateIds(m_taxBase);
    // Has to come before fillWizard(), which overwrites the very fields editedProfile() reads;
    // after it this person's entries would be gone.
    const SaveMerge::Changes mine = SaveMerge::diff(before, withRateIds(editedProfile()));
    // The other's profile as this wizard would have read it, so the places compare like with like.
    fillWizard(current);
    const Json theirs = withRateIds(editedProfile());
    const QStringList clash = SaveMerge::conflicts(before, theirs, mine);
    m_taxProfile = current;
    m_taxProfile["hasProfile"] = false; // in memory: the wizard stays until this person finishes
    // With their version taken over, the next finish is no longer refused as stale, unless someone
    // saves yet again in between.
    m_taxVersion = std::int64_t(asInt(at(current, "version")));
    // Their profile is the base from here on, so a further clash is measured from it and not from
    // the first read.
    m_taxBase = withoutRateIds(theirs);
    // The second fill shows the merged result. If the base had name A and code 1, this person
    // typed name B and the other saved code 2, the wizard now holds B and 2 and `clash` is empty.
    fillWizard(withoutRateIds(SaveMerge::apply(theirs, mine)));
    m_wizardStep = 6;
    m_taxNotice = t(QStringLiteral("Hồ sơ thuế vừa được người khác lưu: đã lấy phần họ sửa, phần bạn nhập vẫn giữ. Xem lại rồi bấm Hoàn thành & Kích hoạt."));
    if (!clash.isEmpty())
        m_taxNotice += u' ' + t(QStringLiteral("Cả hai cùng sửa: %1 — đang giữ giá trị của bạn.")).arg(SaveMerge::inWords(clash, taxLabels()).join(QStringLiteral(", ")));
    emit locationsChanged();
    emit ratesChanged();
    emit taxChanged();
}

// This flag alone chooses between dashboard and wizard. reopenWizard() and takeInOtherProfile()
// clear it in memory to bring up the wizard, without a write to the server.
bool OperationsPanelState::dashboard() const { return asFlag(at(m_taxProfile, "hasProfile")); }

QVariantList OperationsPanelState::stepItems() const
{
    static const char *const labels[] = {"Giới thiệu", "Thông tin", "Chi nhánh", "Doanh thu", "Thuế suất", "Xác nhận"};
    QVariantList out;
    for (int n = 1; n <= 6; ++n) {
        out.append(QVariantMap{{QStringLiteral("number"), n},
                               {QStringLiteral("label"), t(QString::fromUtf8(labels[n - 1]))},
                               {QStringLiteral("mode"), n == m_wizardStep ? QStringLiteral("current")
                                                        : n < m_wizardStep ? QStringLiteral("done")
                                                                           : QStringLiteral("todo")}});
    }
    return out;
}

QVariantMap OperationsPanelState::taxFields() const
{
    return {{QStringLiteral("taxCode"), m_taxCode},
            {QStringLiteral("businessName"), m_businessName},
            {QStringLiteral("transitionDate"), m_transitionDate}};
}

QVariantList OperationsPanelState::locations() const
{
    QVariantList out;
    const Json &list = at(m_wizard, "locations");
    // No entry is skipped, so a row's place is the index that setLocationAddress() and
    // chooseHeadquarters() take.
    if (list.is_array())
        for (const Json &l : list)
            out.append(QVariantMap{{QStringLiteral("name"), asText(at(l, "name"))},
                                   {QStringLiteral("address"), asText(at(l, "address"))},
                                   {QStringLiteral("headquarters"), asFlag(at(l, "isHeadquarters"))}});
    return out;
}

QVariantList OperationsPanelState::revenueCards() const
{
    const qint64 chosen = asInt(at(m_wizard, "revenueGroup"));
    QVariantList out;
    for (int id = 1; id <= 4; ++id)
        out.append(QVariantMap{{QStringLiteral("id"), id},
                               {QStringLiteral("title"), R::revenueCardTitle(id)},
                               {QStringLiteral("text"), R::revenueCardText(id)},
                               {QStringLiteral("selected"), chosen == id}});
    return out;
}

QString OperationsPanelState::productScope() const { return asText(at(m_wizard, "productScope")); }

QVariantList OperationsPanelState::scopeChoices() const
{
    const auto choice = [](const QString &value, const QString &label) {
        return QVariantMap{{QStringLiteral("key"), value}, {QStringLiteral("label"), t(label)}};
    };
    return {choice(QStringLiteral("all"), QStringLiteral("Tất cả thực đơn")),
            choice(QStringLiteral("groups"), QStringLiteral("Chỉ áp dụng cho các danh mục chọn")),
            choice(QStringLiteral("exclude"), QStringLiteral("Tất cả ngoại trừ danh mục chọn"))};
}

int OperationsPanelState::scopeIndex() const
{
    // Looks the scope up in scopeChoices(), so a new order there needs no change here. The result
    // is -1 when the stored scope is none of the choices.
    const QString scope = productScope();
    const QVariantList choices = scopeChoices();
    for (int i = 0; i < choices.size(); ++i)
        if (choices.at(i).toMap().value(QStringLiteral("key")).toString() == scope)
            return i;
    return -1;
}

QVariantList OperationsPanelState::categoryChips() const
{
    QStringList chosen;
    // Ids are compared as text, here and in toggleCategory(), so one stored as the number 7
    // matches "7". A scopeValue that is no array selects nothing.
    if (const Json &v = at(m_wizard, "scopeValue"); v.is_array())
        for (const Json &id : v)
            chosen.append(asText(id));
    QVariantList out;
    for (const Json &c : m_categories) {
        const QString id = asText(at(c, "id"));
        out.append(QVariantMap{{QStringLiteral("id"), id},
                               {QStringLiteral("label"), asText(at(c, "icon")) + u' ' + asText(at(c, "name"))},
                               {QStringLiteral("selected"), chosen.contains(id)}});
    }
    return out;
}

bool OperationsPanelState::confirmNoTax() const { return asFlag(at(m_wizard, "confirmNoTax")); }

QVariantList OperationsPanelState::rateRows() const
{
    QVariantList out;
    const Json &rates = at(m_wizard, "taxRates");
    if (!rates.is_array())
        return out;
    for (std::size_t i = 0; i < rates.size(); ++i) {
        // The typed text is shown, not the number held, so an unfinished entry is not rewritten
        // under the person's hands. value() gives an empty text where a list is shorter than the
        // rates.
        const QString vat = m_vatTexts.value(qsizetype(i));
        const QString pit = m_pitTexts.value(qsizetype(i));
        out.append(QVariantMap{{QStringLiteral("name"), asText(at(rates[i], "name"))},
                               {QStringLiteral("vat"), vat},
                               {QStringLiteral("pit"), pit}});
    }
    return out;
}

QVariantList OperationsPanelState::confirmRows() const
{
    const auto row = [](const QString &label, const QString &value) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
    };
    // With no location marked, headOffice() falls back to the first one, so the row names that
    // one; an empty address is shown as not entered.
    const Json hq = R::headOffice(at(m_wizard, "locations"));
    const QString address = asText(at(hq, "address"));
    return {row(t(QStringLiteral("MST")), m_taxCode.isEmpty() ? t(QStringLiteral("Chưa thiết lập")) : m_taxCode),
            row(t(QStringLiteral("Tên Hộ kinh doanh")), m_businessName),
            row(t(QStringLiteral("Ngày bắt đầu kê khai")), m_transitionDate),
            row(t(QStringLiteral("Phân loại doanh thu")), R::revenueShortLabel(at(m_wizard, "revenueGroup"))),
            row(t(QStringLiteral("Trụ sở chính")),
                asText(at(hq, "name")) + QStringLiteral(" - ") + (address.isEmpty() ? t(QStringLiteral("Chưa nhập")) : address))};
}

bool OperationsPanelState::confirmFinal() const { return asFlag(at(m_wizard, "confirmFinal")); }

QVariantList OperationsPanelState::dashboardRows() const
{
    const auto row = [](const QString &label, const QString &value) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
    };
    // Read from the stored profile, not from the wizard's data as confirmRows() does, so entries
    // not yet saved do not appear on the dashboard.
    const Json hq = R::headOffice(at(m_taxProfile, "locations"));
    return {row(t(QStringLiteral("MST")), asText(at(m_taxProfile, "taxCode"))),
            row(t(QStringLiteral("Tên Hộ kinh doanh")), asText(at(m_taxProfile, "businessName"))),
            row(t(QStringLiteral("Ngày bắt đầu kê khai")), asText(at(m_taxProfile, "transitionDate"))),
            row(t(QStringLiteral("Quy mô doanh thu")), R::revenueShortLabel(at(m_taxProfile, "revenueGroup"))),
            row(t(QStringLiteral("Trụ sở chính")), asText(at(hq, "name")) + QStringLiteral(" - ") + asText(at(hq, "address")))};
}

QVariantList OperationsPanelState::dashboardLocations() const
{
    QVariantList out;
    const Json &list = at(m_taxProfile, "locations");
    if (list.is_array())
        for (const Json &l : list) {
            const QString address = asText(at(l, "address"));
            out.append(QVariantMap{{QStringLiteral("name"), asText(at(l, "name"))},
                                   {QStringLiteral("code"), t(QStringLiteral("Mã địa điểm: %1"))
                                                                 .arg(address.isEmpty() ? t(QStringLiteral("Chưa gán")) : address)},
                                   {QStringLiteral("headquarters"), asFlag(at(l, "isHeadquarters"))}});
        }
    return out;
}

QVariantList OperationsPanelState::dashboardRates() const
{
    QVariantList out;
    const Json &rates = at(m_taxProfile, "taxRates");
    if (rates.is_array())
        for (const Json &r : rates)
            out.append(QVariantMap{{QStringLiteral("name"), asText(at(r, "name"))},
                                   {QStringLiteral("vat"), asText(at(r, "vat")) + u'%'},
                                   {QStringLiteral("pit"), asText(at(r, "pit")) + u'%'}});
    return out;
}

void OperationsPanelState::startWizard()
{
    // This is the way off the introduction, as nextStep() refuses step 1. On any later step the
    // call does nothing, so it cannot throw the person back to step 2.
    if (m_wizardStep != 1)
        return;
    m_wizardStep = 2;
    emit taxChanged();
}

void OperationsPanelState::setTaxField(const QString &key, const QString &text)
{
    // The key picks the member to write; an unknown one leaves the pointer null and the call ends
    // without a change.
    QString *field = key == u"taxCode" ? &m_taxCode : key == u"businessName" ? &m_businessName
                   : key == u"transitionDate" ? &m_transitionDate : nullptr;
    if (!field || *field == text)
        return;
    *field = text;
    emit taxChanged();
}

void OperationsPanelState::setLocationAddress(int index, const QString &text)
{
    Json &list = m_wizard["locations"];
    if (!list.is_array() || index < 0 || std::size_t(index) >= list.size() || !list[std::size_t(index)].is_object())
        return;
    list[std::size_t(index)]["address"] = sstr(text);
    // locationsChanged, sent when the marks or the whole list change, is left out for a typed
    // address.
    emit taxChanged();
}

void OperationsPanelState::chooseHeadquarters(int index)
{
    Json &list = m_wizard["locations"];
    if (!list.is_array() || index < 0 || std::size_t(index) >= list.size())
        return;
    // All marks are cleared before one is set, so at most one location is the head office: with
    // three locations and index 1 the flags become false, true, false.
    for (Json &l : list)
        if (l.is_object())
            l["isHeadquarters"] = false;
    if (list[std::size_t(index)].is_object())
        list[std::size_t(index)]["isHeadquarters"] = true;
    emit locationsChanged();
    emit taxChanged();
}

void OperationsPanelState::chooseRevenueGroup(int id)
{
    if (id < 1 || id > 4)
        return;
    m_wizard["revenueGroup"] = std::int64_t(id);
    emit taxChanged();
}

void OperationsPanelState::chooseScope(const QString &value)
{
    // The values accepted are those scopeChoices() offers; a new choice has to be added in both
    // places.
    if (value != u"all" && value != u"groups" && value != u"exclude")
        return;
    // scopeValue is left as it is, so the chosen categories are found again when the person
    // switches to "all" and back.
    m_wizard["productScope"] = sstr(value);
    emit taxChanged();
}

void OperationsPanelState::toggleCategory(const QString &id)
{
    Json &list = m_wizard["scopeValue"];
    // A missing or differently typed value is made an empty list first, since the loop and
    // push_back() need an array.
    if (!list.is_array())
        list = Json::array();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (asText(*it) == id) {
            // erase() makes `it` invalid, so the function returns here and does not go on with the
            // loop. A second entry with the same id would stay.
            list.erase(it);
            emit taxChanged();
            return;
        }
    list.push_back(sstr(id));
    emit taxChanged();
}

void OperationsPanelState::setConfirmNoTax(bool on)
{
    m_wizard["confirmNoTax"] = on;
    emit taxChanged();
}

void OperationsPanelState::setRate(int index, const QString &which, const QString &text)
{
    Json &rates = m_wizard["taxRates"];
    if (!rates.is_array() || index < 0 || std::size_t(index) >= rates.size() || (which != u"vat" && which != u"pit"))
        return;
    QStringList &texts = which == u"vat" ? m_vatTexts : m_pitTexts;
    // Fills the list up to the row that is written: index 2 on an empty list adds three empty
    // texts, and an empty text reads as 0.
    while (texts.size() <= index)
        texts.append(QString());
    texts[index] = text;
    // A rate that does not read stays as it was until it does; the step does not go on meanwhile.
    if (const std::optional<double> value = R::parseRate(text); value && rates[std::size_t(index)].is_object())
        rates[std::size_t(index)][sstr(which)] = *value;
    emit taxChanged();
}

bool OperationsPanelState::rateValid(const QString &text) const { return R::parseRate(text).has_value(); }

bool OperationsPanelState::ratesValid() const
{
    // Tests the texts and not the numbers in taxRates: after "1,5x" the number there is still the
    // earlier one and would look fine. Empty texts pass as 0.
    for (const QString &text : m_vatTexts + m_pitTexts)
        if (!R::parseRate(text))
            return false;
    return true;
}

void OperationsPanelState::setConfirmFinal(bool on)
{
    m_wizard["confirmFinal"] = on;
    emit taxChanged();
}

void OperationsPanelState::nextStep()
{
    // Step 1 is left through startWizard() and step 6 through finishWizard(), so this moves from
    // steps 2 to 5 and ends at 6.
    if (m_wizardStep < 2 || m_wizardStep >= 6)
        return;
    // The name is required, the tax code is not: confirmRows() shows an empty code as not set.
    // Spaces alone do not count as a name.
    if (m_wizardStep == 2 && m_businessName.trimmed().isEmpty()) {
        m_shell.messenger().toast(t(QStringLiteral("Vui lòng nhập tên Hộ kinh doanh")), true);
        return;
    }
    if (m_wizardStep == 5 && !ratesValid()) {
        m_shell.messenger().toast(t(QStringLiteral("Thuế suất phải là số phần trăm, ví dụ 1,5")), true);
        return;
    }
    ++m_wizardStep;
    emit taxChanged();
}

void OperationsPanelState::backStep()
{
    // From step 2 this leads back to the introduction. What was entered stays, as no step clears
    // it.
    if (m_wizardStep < 2)
        return;
    --m_wizardStep;
    emit taxChanged();
}

void OperationsPanelState::finishWizard()
{
    // The rates are tested again because takeInOtherProfile() can put the wizard on step 6 without
    // passing the check in nextStep(). If a condition is not met, the press does nothing.
    if (m_wizardStep != 6 || !confirmFinal() || m_saving || !ratesValid())
        return;
    setSaving(true);
    // The profile is built now and handed over by value, so typing during the write does not
    // change what is sent.
    launch(doSaveTaxProfile(editedProfile()));
}

QCoro::Task<> OperationsPanelState::doSaveTaxProfile(Json profile)
{
    const auto ticket = m_taxSlot.begin(this);
    const std::shared_ptr<RequestKey> key = m_taxKey;
    ApiService *api = &m_api;
    const KeyedWrite::Sender send = [api](Json b, QString k) { return sendSettings(api, std::move(b), std::move(k)); };
    Json body = Json::object();
    // The version is added to the body and not to `profile`, because the rebase below compares the
    // bare profile and gives it another version.
    body["tax_filing_profile"] = profile;
    body["tax_filing_profile"]["version"] = m_taxVersion;
    // An earlier finish whose reply was lost turned out to have saved: this one goes on from the version
    // it made (nothing more when it held the same profile).
    const RequestKey::Rebase rebase = [profile, send](const Json &earlier, const Json &reply) -> std::optional<KeyedWrite> {
        // Say version 4 was sent, the server stored it as version 5 and the reply was lost. A
        // finish with other data then goes on with 5, as 4 would be refused as stale; with the
        // same data, or no stored profile in the reply, nothing more is written. `profile` and
        // `send` are captured by copy, so this does not depend on the panel.
        const Json &stored = at(reply, "tax_filing_profile");
        if (!stored.is_object() || profileWithoutVersion(at(earlier, "tax_filing_profile")) == profile)
            return std::nullopt;
        Json next = Json::object();
        next["tax_filing_profile"] = profile;
        next["tax_filing_profile"]["version"] = at(stored, "version");
        return KeyedWrite{std::move(next), send};
    };
    m_taxNotice.clear();
    std::optional<ApiException> failure;
    Json reply;
    try {
        auto writing = key->write(KeyedWrite{std::move(body), send}, rebase);
        const WriteOutcome out = co_await writing;
        reply = out.reply;
    } catch (const ApiException &e) {
        // Kept for later, so that the ticket is checked before the failure branch uses members of
        // the panel.
        failure = e;
    }
    if (!ticket)
        co_return;
    setSaving(false);
    if (failure) {
        // The wizard stays on its last step with what was entered: nothing shows as active that the
        // server did not store.
        if (isStaleSave(*failure) && failure->current.is_object()) {
            // takeInOtherProfile() merges this person's entries into the profile the server holds
            // now and explains it in m_taxNotice, so no toast is shown in this case.
            takeInOtherProfile(failure->current);
        } else if (outcomeUnknown(*failure)) {
            m_shell.messenger().toast(t(QStringLiteral("Chưa rõ hồ sơ thuế đã được lưu chưa. Bấm Hoàn thành & Kích hoạt lần nữa: yêu cầu trước được gửi lại trước, không ghi đè.")), true);
        } else {
            m_shell.messenger().toast(failureText(failure->message), true);
        }
        emit taxChanged();
        emit taxProfileSaved(false);
        co_return;
    }
    const Json &stored = at(reply, "tax_filing_profile");
    // The stored profile replaces the one held, and its version serves the next save. A reply
    // without one leaves an empty object, for which dashboard() is false.
    m_taxProfile = stored.is_object() ? stored : Json::object();
    m_taxVersion = std::int64_t(asInt(at(m_taxProfile, "version")));
    if (!dashboard())
        m_wizardStep = 6; // the server kept no finished profile: the wizard stays with its data
    emit taxChanged();
    m_shell.messenger().toast(t(QStringLiteral("Đã lưu hồ sơ kê khai thuế thành công!")));
    emit taxProfileSaved(true);
}

void OperationsPanelState::reopenWizard()
{
    // Refused during a save, whose reply would replace the profile and undo the switch made here.
    if (m_saving)
        return;
    // The change is in memory, so a reload brings the stored profile and its dashboard back.
    // initWizard() then starts at step 1 with the stored values filled in.
    m_taxProfile["hasProfile"] = false;
    initWizard();
}
