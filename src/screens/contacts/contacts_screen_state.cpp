/*
 * Drives the contacts list: user choices go into fields, load() asks the server for the partners,
 * and refilter() turns the partners held into table rows. Type, status and search changes go
 * through load(), while ranges, row selection and applied columns need only refilter().
 * Overlapping loads are told apart by a ticket, so just the newest one writes its reply into the
 * shared partners and counts. Chips, columns and detail are built anew at each read, so a change
 * shows once its signal is emitted. Forms open through openForm(), which first settles an earlier
 * save left without an answer.
 */
#include "contacts_screen_state.h"

#include "api_client.h"
#include "contacts_rules.h"
#include "l10n.h"
#include "partner_form_dialog_state.h"
#include "services/api/contacts_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "utils/debouncer.h"
#include "utils/fmt.h"
#include "utils/free_off_thread.h"
#include "utils/json_read.h"

#include <QPointer>

#include <chrono>

namespace {

// Serves both as the order of the type chips and as the list of accepted keys for the start type
// and chooseType().
const QStringList kContactsTypes = {QStringLiteral("customer"), QStringLiteral("supplier"), QStringLiteral("both"),
                                    QStringLiteral("staff"), QStringLiteral("all")};

QString contactsTypeLabel(const QString &key)
{
    if (key == u"supplier")
        return t(QStringLiteral("Nhà cung cấp"));
    if (key == u"both")
        return t(QStringLiteral("Khách hàng + NCC"));
    if (key == u"staff")
        return t(QStringLiteral("Nhân viên"));
    if (key == u"all")
        return t(QStringLiteral("Tất cả"));
    // Reached for "customer", the one key of kContactsTypes not tested above; a type added to that
    // list needs its own branch or it would show this label.
    return t(QStringLiteral("Khách hàng"));
}


// Trimming decides only whether the value counts as empty: "  " becomes "Chưa có", while " An " is
// passed on with its spaces.
QVariantMap contactsPair(const QString &label, const QString &value, bool wide = false)
{
    const QString v = value.trimmed();
    return {{QStringLiteral("label"), label},
            {QStringLiteral("value"), v.isEmpty() ? t(QStringLiteral("Chưa có")) : value},
            {QStringLiteral("wide"), wide}};
}

// Unlike contactsPair() it puts nothing in place of an empty value, so callers pass a text that is
// ready to show.
QVariantMap contactsMetric(const QString &label, const QString &value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

} // namespace

ContactsScreenState::ContactsScreenState(ApiService &api, AppShell &shell, QString startType,
                                         TilloraModuleTopBarState *topBar, QObject *parent)
    : QObject(parent),
      m_api(api),
      m_shell(shell),
      m_topBar(topBar),
      m_rows({QByteArrayLiteral("partnerId"), QByteArrayLiteral("cells"), QByteArrayLiteral("selected")}),
      m_type(kContactsTypes.contains(startType) ? startType : QStringLiteral("customer")),
      m_columns(defaultContactsColumns()),
      m_debouncer(std::make_unique<Debouncer>(std::chrono::milliseconds(220)))
{
    m_partnerWrites = std::make_shared<PartnerWrites>();
    // The screen state becomes the top bar's parent, so the bar is deleted along with it.
    if (m_topBar)
        m_topBar->setParent(this);
    // Seeds the comparison in notifyBody(). m_loading starts true and nothing is loaded, so this
    // is "loading" and the first load() announces no body change when it begins.
    m_shownBody = bodyView();
    // Labels are translated when read, so the signals make the view read them again. Cell texts
    // are stored in the rows already translated, which is why refilter() has to rebuild them.
    onLanguageChanged(this, [this] {
        emit textsChanged();
        emit filtersChanged();
        emit columnsChanged();
        emit chooserChanged();
        emit errorTextChanged();
        refilter();
    });
}

ContactsScreenState::~ContactsScreenState()
{
    // A pending search never runs and a reply under way is dropped.
    m_debouncer->dispose();
    m_guard.invalidate();
}

QString ContactsScreenState::errorMessage() const
{
    return m_error.isEmpty() ? QString() : t(QStringLiteral("Không tải được danh bạ (%1)")).arg(m_error);
}

// m_loaded stays true after the first success, so a later reload that fails keeps the table on
// screen and shows its failure through the status and error text alone. Before start() the answer
// is "loading", since m_loading starts true.
QString ContactsScreenState::bodyView() const
{
    if (m_loaded)
        return QStringLiteral("content");
    if (!m_loading && !m_error.isEmpty())
        return QStringLiteral("error");
    return QStringLiteral("loading");
}

// Call after any change to m_loaded, m_loading or m_error: the view is derived from these three,
// and the signal goes out only when the derived name differs from the last one announced.
void ContactsScreenState::notifyBody()
{
    const QString now = bodyView();
    if (now == m_shownBody)
        return;
    m_shownBody = now;
    emit bodyViewChanged();
}

QVariantList ContactsScreenState::typeChips() const
{
    QVariantList out;
    for (const QString &key : kContactsTypes) {
        QString label = contactsTypeLabel(key);
        if (key != u"all") {
            // With a count of 12 the chip reads "Khách hàng (12)"; a type the server sent no count
            // for shows "(0)". The "all" chip carries no count.
            const Json &count = at(m_counts, key.toUtf8().constData());
            label += QStringLiteral(" (") + (count.is_null() ? QStringLiteral("0") : jsonValueText(count)) + u')';
        }
        out.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), label},
                               {QStringLiteral("selected"), key == m_type}});
    }
    return out;
}

QVariantList ContactsScreenState::statusChips() const
{
    QVariantList out;
    const QList<std::pair<QString, QString>> chips = {{QStringLiteral("all"), QStringLiteral("Tất cả")},
                                                      {QStringLiteral("active"), QStringLiteral("Đang hoạt động")},
                                                      {QStringLiteral("inactive"), QStringLiteral("Ngưng hoạt động")}};
    for (const auto &[key, label] : chips)
        out.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), t(label)},
                               {QStringLiteral("selected"), key == m_statusFilter}});
    return out;
}

QVariantList ContactsScreenState::columns() const
{
    QVariantList out;
    // Walks the full column list rather than m_columns, so the order in which columns were ticked
    // has no effect on the table.
    for (const ContactsColumn &c : contactsColumns()) {
        if (!m_columns.contains(c.key))
            continue;
        out.append(QVariantMap{{QStringLiteral("key"), c.key},
                               {QStringLiteral("label"), c.key == u"email" ? c.label : t(c.label)},
                               {QStringLiteral("width"), c.width},
                               {QStringLiteral("right"), c.right}});
    }
    return out;
}

// Sums the same columns that columns() returns; both must pick by the same test or the header and
// the width would disagree.
int ContactsScreenState::tableWidth() const
{
    int sum = 0;
    for (const ContactsColumn &c : contactsColumns()) {
        if (m_columns.contains(c.key))
            sum += c.width;
    }
    return sum;
}

QVariantList ContactsScreenState::chooserColumns() const
{
    QVariantList out;
    for (const ContactsColumn &c : contactsColumns())
        out.append(QVariantMap{{QStringLiteral("key"), c.key},
                               {QStringLiteral("label"), c.key == u"email" ? c.label : t(c.label)},
                               {QStringLiteral("checked"), m_chooser.contains(c.key)}});
    return out;
}

QVariantList ContactsScreenState::detailTabs() const
{
    QVariantList out;
    const QList<std::pair<QString, QString>> tabs = {{QStringLiteral("info"), QStringLiteral("Thông tin")},
                                                     {QStringLiteral("address"), QStringLiteral("Địa chỉ nhận hàng")},
                                                     {QStringLiteral("orders"), QStringLiteral("Lịch sử đặt hàng")},
                                                     {QStringLiteral("debt"), QStringLiteral("Nợ cần thu từ khách")},
                                                     {QStringLiteral("points"), QStringLiteral("Lịch sử tích điểm")}};
    for (const auto &[key, label] : tabs)
        out.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), t(label)}});
    return out;
}

// The pointer leads into m_partners and is good only until that list is replaced, so use it at
// once and never keep it across a co_await. It searches all loaded partners, not just the filtered
// ones, so a selection hidden by a range still has its detail.
const Json *ContactsScreenState::selectedPartner() const
{
    // Without this, an empty selection would match a partner whose id is missing, as partnerText()
    // gives "" for it.
    if (m_selectedId.isEmpty())
        return nullptr;
    for (const Json &p : m_partners) {
        if (partnerText(p, "id") == m_selectedId)
            return &p;
    }
    return nullptr;
}

QVariantMap ContactsScreenState::detail() const
{
    const Json *found = selectedPartner();
    if (!found)
        return {};
    const Json &p = *found;
    const auto s = [&p](const char *key) { return partnerText(p, key); };
    const QString name = s("name");
    QVariantMap out;
    out[QStringLiteral("id")] = s("id");
    out[QStringLiteral("name")] = name.isEmpty() ? t(QStringLiteral("Khách chưa đặt tên")) : name;
    out[QStringLiteral("code")] = contactsCell(p, QStringLiteral("code"));
    // The first character after leading spaces, in upper case: " lan" gives "L", and a blank name
    // gives "?".
    out[QStringLiteral("initial")] = name.trimmed().isEmpty() ? QStringLiteral("?") : name.trimmed().left(1).toUpper();
    out[QStringLiteral("avatarUrl")] = contactsAssetUrl(m_api.baseUrl(), s("avatar"));
    out[QStringLiteral("info")] = QVariantList{
        contactsPair(t(QStringLiteral("Điện thoại")), s("phone")),
        contactsPair(QStringLiteral("Email"), s("email")),
        contactsPair(t(QStringLiteral("Sinh nhật")), s("birthday")),
        contactsPair(t(QStringLiteral("Công ty")), s("company")),
        contactsPair(t(QStringLiteral("Mã số thuế")), s("tax_code")),
        contactsPair(t(QStringLiteral("Địa chỉ")), s("address"), true),
        contactsPair(t(QStringLiteral("Ghi chú")), s("note"), true),
    };
    // Only these four texts decide whether there is an address; a partner with nothing but ward or
    // province codes counts as having none, and the "address" key is then left out of the map.
    const bool noAddress = s("address").trimmed().isEmpty() && s("address_detail").trimmed().isEmpty()
                           && s("address_ward").trimmed().isEmpty() && s("address_province").trimmed().isEmpty();
    out[QStringLiteral("addressEmpty")] = noAddress ? t(QStringLiteral("Chưa có địa chỉ nhận hàng riêng")) : QString();
    if (!noAddress) {
        // Falls back to the full address line when the detailed part is empty, so the first row
        // can repeat the last one.
        const QString detailLine = s("address_detail").isEmpty() ? s("address") : s("address_detail");
        out[QStringLiteral("address")] = QVariantList{
            contactsPair(t(QStringLiteral("Địa chỉ")), detailLine, true),
            contactsPair(t(QStringLiteral("Phường/Xã")), s("address_ward")),
            contactsPair(t(QStringLiteral("Tỉnh/Thành phố")), s("address_province")),
            contactsPair(t(QStringLiteral("Mã phường/xã")), s("ward_code")),
            contactsPair(t(QStringLiteral("Mã tỉnh/thành")), s("province_code")),
            contactsPair(t(QStringLiteral("Dòng đầy đủ")), s("address"), true),
        };
    }
    const QString tier = s("loyalty_tier");
    out[QStringLiteral("points")] = QVariantList{
        contactsMetric(t(QStringLiteral("Điểm hiện tại")), Fmt::int0(partnerNumber(p, "loyalty_points"))),
        contactsMetric(t(QStringLiteral("Hạng thành viên")), tier.isEmpty() ? t(QStringLiteral("Chưa có")) : tier),
        contactsMetric(t(QStringLiteral("Tổng đơn")), Fmt::int0(partnerNumber(p, "total_orders"))),
        contactsMetric(t(QStringLiteral("Tổng mua")), Fmt::money(partnerNumber(p, "total_spent"))),
    };
    const QString insight = s("profile_summary");
    out[QStringLiteral("insight")] =
        contactsPair(t(QStringLiteral("Sở thích / insight")), insight.isEmpty() ? t(QStringLiteral("Chưa đủ dữ liệu")) : insight, true);
    out[QStringLiteral("ordersText")] = t(QStringLiteral("Chưa có lịch sử đặt hàng chi tiết"));
    // The debt is the server's to say: shown when it sends it, never assumed to be nothing.
    const bool debtSent = present(p, "current_debt");
    out[QStringLiteral("debt")] =
        debtSent ? QVariantList{contactsMetric(t(QStringLiteral("Nợ hiện tại")), contactsCell(p, QStringLiteral("currentDebt"))),
                                contactsMetric(t(QStringLiteral("Số ngày nợ")), contactsCell(p, QStringLiteral("debtDays")))}
                 : QVariantList{};
    // Exactly one of the two is filled: the debt metrics when the server sent the value, this text
    // when it did not.
    out[QStringLiteral("debtText")] = debtSent ? QString() : t(QStringLiteral("Máy chủ chưa gửi số liệu công nợ của liên hệ này"));
    return out;
}

void ContactsScreenState::setPermissionCheck(std::function<bool(const QString &)> check)
{
    m_permitted = std::move(check);
    emit permissionsChanged();
}

// The new debouncer must not be null, since setQuery() and the destructor use it unchecked. The
// old one is disposed first so that a search waiting on it does not run.
void ContactsScreenState::setSearchDebouncer(std::unique_ptr<Debouncer> debouncer)
{
    m_debouncer->dispose();
    m_debouncer = std::move(debouncer);
}

// Only the first call loads, so the view may call it again without a second request; later
// refreshes go through reload().
void ContactsScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    launch(load());
}

void ContactsScreenState::reload() { launch(load()); }

// An unknown key changes nothing. Choosing the current type again is not filtered out and loads
// afresh.
void ContactsScreenState::chooseType(const QString &key)
{
    if (!kContactsTypes.contains(key))
        return;
    m_type = key;
    emit filtersChanged();
    launch(load());
}

void ContactsScreenState::chooseStatus(const QString &key)
{
    if (key != u"all" && key != u"active" && key != u"inactive")
        return;
    m_statusFilter = key;
    emit filtersChanged();
    launch(load());
}

void ContactsScreenState::setQuery(const QString &text)
{
    if (text == m_query)
        return;
    m_query = text;
    emit queryChanged();
    // The callback runs after the pause, when the screen may be gone, so it holds a guarded
    // pointer instead of a bare this.
    const QPointer<ContactsScreenState> self(this);
    m_debouncer->call([self] {
        if (self)
            launch(self->load());
    }, QStringLiteral("contacts-search"));
}

void ContactsScreenState::submitQuery() { launch(load()); }

void ContactsScreenState::setRange(const QString &which, const QString &text)
{
    // An unknown name gives a null field and is ignored. The text is stored as typed, so the input
    // shows what the user wrote; refilter() reads the number from it.
    QString *field = which == u"spentFrom"    ? &m_spentFrom
                     : which == u"spentTo"    ? &m_spentTo
                     : which == u"pointsFrom" ? &m_pointsFrom
                     : which == u"pointsTo"   ? &m_pointsTo
                                              : nullptr;
    if (!field || *field == text)
        return;
    *field = text;
    emit rangesChanged();
    refilter();
}

void ContactsScreenState::tapRow(const QString &id)
{
    // With "7" selected, tapping "7" clears the selection and tapping "9" moves it there.
    m_selectedId = id == m_selectedId ? QString() : id;
    m_detailTab = QStringLiteral("info");
    emit selectionChanged();
    // The selected flag is part of each row's data, so the rows must be rebuilt for the highlight
    // to move.
    refilter();
}

void ContactsScreenState::chooseDetailTab(const QString &key)
{
    if (key == m_detailTab)
        return;
    m_detailTab = key;
    emit selectionChanged();
}

void ContactsScreenState::openColumnChooser()
{
    // The chooser works on a copy, so ticks leave the table alone until applyColumns() and are
    // discarded when the chooser is opened again.
    m_chooser = m_columns;
    emit chooserChanged();
}

void ContactsScreenState::toggleChooserColumn(const QString &key)
{
    if (m_chooser.contains(key)) {
        // With 4 ticked one may go, with 3 none may. The signal is sent although nothing changed,
        // so that the view reads the list again and restores the tick.
        if (m_chooser.size() <= 3) {
            emit chooserChanged(); // the box stays ticked
            return;
        }
        m_chooser.removeAll(key);
    } else {
        m_chooser.append(key);
    }
    emit chooserChanged();
}

void ContactsScreenState::applyColumns()
{
    // The working set is empty until the chooser has been opened, so this also keeps a stray call
    // from emptying the table.
    if (m_chooser.size() < 3)
        return;
    m_columns = m_chooser;
    emit columnsChanged();
    refilter();
}

// Rebuilds m_shown and all rows from the partners already held, without a request. Call it after a
// change to the partners, status, search text, ranges, columns, selection or language, since the
// rows keep finished texts and flags.
void ContactsScreenState::refilter()
{
    ContactsFilter filter;
    filter.status = m_statusFilter;
    filter.query = m_query.trimmed();
    filter.spentFrom = contactsRangeBound(m_spentFrom);
    filter.spentTo = contactsRangeBound(m_spentTo);
    filter.pointsFrom = contactsRangeBound(m_pointsFrom);
    filter.pointsTo = contactsRangeBound(m_pointsTo);
    m_shown = filterContacts(m_partners, filter);
    QStringList keys;
    // Same walk and same test as columns(), so the cell at index i belongs under the header at
    // index i.
    for (const ContactsColumn &c : contactsColumns()) {
        if (m_columns.contains(c.key))
            keys.append(c.key);
    }
    QList<QVariantMap> rows;
    rows.reserve(m_shown.size());
    for (const Json &p : m_shown) {
        QStringList cells;
        for (const QString &key : keys)
            cells.append(contactsCell(p, key));
        const QString id = partnerText(p, "id");
        rows.append(QVariantMap{{QStringLiteral("partnerId"), id},
                                {QStringLiteral("cells"), cells},
                                {QStringLiteral("selected"), !m_selectedId.isEmpty() && id == m_selectedId}});
    }
    m_rows.replaceAll(std::move(rows));
}

// Takes a ticket, awaits the reply and applies it only if no newer load has started. An
// ApiException is caught and becomes the error state, while the partners and counts of the last
// good load stay in place.
QCoro::Task<> ContactsScreenState::load()
{
    const int ticket = m_guard.next();
    const QPointer<ContactsScreenState> self(this);
    // True already on the first load, so the signal is sent only when a later load starts from
    // rest.
    if (!m_loading) {
        m_loading = true;
        emit loadingChanged();
    }
    m_status = LoadStatus::Loading;
    emit statusChanged();
    notifyBody();
    refilter(); // the search text typed so far takes effect now
    // Thousands of partners: their records are made where the reply was decoded.
    struct Read {
        QList<Json> partners;
        Json counts = Json::object();
    };
    // The reply is collected here and not in the members, so a load that turns out to be outdated
    // leaves the screen's data untouched.
    auto read = std::make_shared<Read>();
    std::optional<QString> failure;
    try {
        // The raw pointer holds because read lives in this coroutine until the awaited call has
        // ended.
        std::function<void(Json &&)> take = [into = read.get()](Json &&reply) {
            into->partners = TilloraApiClient::objectsUnder(reply, "partners");
            // Counts that are missing or not an object leave the empty object in place, and the
            // chips then show 0.
            if (auto counts = reply.find("counts"); counts != reply.end() && counts->is_object())
                into->counts = std::move(*counts);
        };
        // The flag is true for "inactive" as well as "all"; which of the returned partners are
        // shown is settled by refilter().
        auto reading = m_api.contacts().readPartners(m_type, m_query.trimmed(), m_statusFilter != u"active",
                                                     std::move(take));
        co_await reading;
    } catch (const ApiException &e) {
        failure = contactsFailureText(e.message);
    }
    // self is tested first because m_guard is a member and may be gone. An outdated load leaves
    // m_loading and the status alone, as they now belong to the newer load, but still reports
    // loadFinished.
    if (!self || !m_guard.isCurrent(ticket)) {
        freeOffThread(std::move(read));
        if (self)
            emit loadFinished();
        co_return;
    }
    m_loading = false;
    if (failure) {
        m_error = *failure;
        m_status = LoadStatus::Failed;
    } else {
        // The old list may hold thousands of records, so it is handed over to be freed off this
        // thread.
        freeOffThread(std::exchange(m_partners, std::move(read->partners)));
        m_counts = std::move(read->counts);
        m_loaded = true;
        m_error.clear();
        m_status = LoadStatus::Ready;
        // Must follow the replacement of m_partners: a selected partner absent from the new reply,
        // for instance after a change of type, is deselected.
        if (!m_selectedId.isEmpty() && !selectedPartner())
            m_selectedId.clear();
        // The type chips carry the new counts, and the detail is read from the new partners even
        // when the selected id is the same.
        emit filtersChanged();
        emit selectionChanged();
    }
    emit loadingChanged();
    emit statusChanged();
    emit errorTextChanged();
    notifyBody();
    refilter();
    emit loadFinished();
}

void ContactsScreenState::addPartner()
{
    if (!canCreate()) {
        m_shell.messenger().toast(t(QStringLiteral("Bạn không có quyền thực hiện thao tác này")), true);
        return;
    }
    launch(openForm(std::nullopt));
}

void ContactsScreenState::editPartner(const QString &id)
{
    if (!canEdit()) {
        m_shell.messenger().toast(t(QStringLiteral("Bạn không có quyền thực hiện thao tác này")), true);
        return;
    }
    // Looks among the loaded partners; an id that is not there opens nothing.
    for (const Json &p : m_partners) {
        if (partnerText(p, "id") == id) {
            launch(openForm(p));
            return;
        }
    }
}

// The partner is taken by value, since m_partners may be replaced by a load while this coroutine
// waits. After each await the ticket is checked before any member is touched.
QCoro::Task<> ContactsScreenState::openForm(std::optional<Json> partner)
{
    // One form at a time: a second double tap while it opens does nothing.
    if (m_formOpen)
        co_return;
    const auto ticket = m_formSlot.begin(this);
    m_formOpen = true;
    // A shared copy keeps the write state alive for the dialog and for this coroutine, independent
    // of the member.
    const std::shared_ptr<PartnerWrites> writes = m_partnerWrites;
    if (writes->key.inDoubt()) {
        // The last form's save had no answer: settled first, so this form opens on what it made.
        std::optional<Json> landed;
        try {
            auto settling = writes->key.resolve();
            landed = co_await settling;
        } catch (const ApiException &) {
            if (!ticket)
                co_return;
            // The earlier save is still unsettled, so no form opens; the lock is released so the
            // user can try again.
            m_formOpen = false;
            emit formClosed();
            m_shell.messenger().toast(t(QStringLiteral("Chưa rõ lần lưu liên hệ trước đã được ghi chưa. Kiểm tra kết nối rồi thử lại.")), true);
            co_return;
        }
        if (!ticket)
            co_return;
        if (landed) {
            m_shell.messenger().toast(t(QStringLiteral("Lần lưu liên hệ trước đã được ghi (phản hồi bị mất); danh bạ đã tải lại.")));
            auto reloading = load();
            co_await reloading;
            if (!ticket)
                co_return;
            // The copy passed in was taken before the lost save was known to have landed, so it is
            // looked up again by id in the reloaded list. For a new partner there is nothing to
            // look up and the blank form opens.
            if (partner) {
                const QString id = partnerText(*partner, "id");
                partner.reset();
                for (const Json &p : m_partners) {
                    if (partnerText(p, "id") == id)
                        partner = p;
                }
                if (!partner) {
                    // Gone (or no longer listed here): nothing to open.
                    m_formOpen = false;
                    emit formClosed();
                    co_return;
                }
            }
        }
    }
    auto asked = m_shell.dialogs().ask(PartnerFormDialogState::request(
        m_api, m_shell, std::move(partner), permitted(QStringLiteral("contacts.delete")), writes));
    const std::optional<bool> changed = co_await asked;
    if (!ticket)
        co_return;
    // Released before the reload, so another form can be opened while the list is still loading.
    m_formOpen = false;
    emit formClosed();
    // A dialog that ends without a result, or with false, changed nothing here and costs no
    // request.
    if (changed && *changed)
        co_await load();
}
