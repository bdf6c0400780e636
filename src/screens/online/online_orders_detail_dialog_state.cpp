/*
 * Loads one online order and the staff list, turns the order's JSON into rows, totals and action
 * buttons, and sends the pressed action through the shared order writes. A press passes the guards
 * in run(), assign() or printLabel(). Writes then collect their result or failure in an Ended
 * record, and finishWrite() turns that record into a toast, a fresh copy of the order and the
 * release of the busy flag. The getters compute from m_order on each call, so replacing m_order
 * must be followed by orderChanged. The second dialog supplies the reason that a cancel or refund
 * needs before it is sent.
 */
#include "online_orders_detail_dialog_state.h"

#include "api_client.h"
#include "l10n.h"
#include "online_orders_labels.h"
#include "online_shared.h"
#include "providers/auth_provider.h"
#include "services/api/auth_api.h"
#include "services/api/online_api.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "utils/fmt.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <cmath>
#include <optional>

namespace {

// The label is a source text that is translated here on each call, so rows built again after a
// language change come out in the new language.
QVariantMap ordersKvRow(const char16_t *label, const QString &value)
{
    return QVariantMap{{QStringLiteral("label"), t(QString::fromUtf16(label))}, {QStringLiteral("value"), value}};
}

// Key, style and icon go through QLatin1String and must stay plain ASCII; the label is UTF-16
// because it holds Vietnamese letters. An entry without an icon carries "" rather than lacking the
// field.
QVariantMap ordersActionEntry(const char *key, const char16_t *label, const char *style, const char *icon = "")
{
    return QVariantMap{{QStringLiteral("key"), QLatin1String(key)},
                       {QStringLiteral("label"), t(QString::fromUtf16(label))},
                       {QStringLiteral("style"), QLatin1String(style)},
                       {QStringLiteral("icon"), QLatin1String(icon)}};
}

bool ordersAbsent(const Json &value) { return value.is_null(); }

} // namespace

QString onlineQuantityText(double qty)
{
    // NaN and infinity would otherwise reach the number formatting as text such as "nan".
    if (!std::isfinite(qty))
        return QStringLiteral("0");
    // Rounding comes before the whole-number test, so 1.9996 becomes 2 and shows without decimals,
    // while 2.5 stays a fraction.
    const double rounded = std::round(qty * 1000.0) / 1000.0;
    if (rounded == std::trunc(rounded))
        return Fmt::int0(rounded);
    QString text = QString::number(rounded, 'f', 3);
    // The value has a non-zero digit among its three decimals here, so the loop stops before it
    // reaches the point: "2.500" becomes "2.5", and then "2,5" after the replacement.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

// Without shared writes the dialog makes its own, so m_writes is not null afterwards and the
// actions use it unchecked. Own writes end with their last holder, whereas the list's keep the key
// of a lost reply for the next dialog.
OnlineOrdersDetailDialogState::OnlineOrdersDetailDialogState(ApiServiceOnlineApi &api, ApiServiceAuthApi *users,
                                                             AppShell *shell, AuthProvider *session, QString orderId,
                                                             std::shared_ptr<OnlineOrderWrites> writes, QObject *parent)
    : DialogState(parent), m_api(api), m_usersApi(users), m_shell(shell), m_session(session),
      m_orderId(std::move(orderId)), m_writes(writes ? std::move(writes) : std::make_shared<OnlineOrderWrites>(api))
{
    // Nothing is read again for a new language. The rows and buttons are translated inside their
    // getters, so announcing the order as changed is enough to rebuild them.
    onLanguageChanged(this, [this] {
        emit textsChanged();
        emit orderChanged();
    });
    // Reading starts at construction; m_loading is true from the start, so the first view is
    // "loading" and not an empty order.
    launch(load());
}

DialogRequest<bool> OnlineOrdersDetailDialogState::request(ApiServiceOnlineApi &api, ApiServiceAuthApi *users,
                                                           AppShell &shell, AuthProvider &session, QString orderId,
                                                           std::shared_ptr<OnlineOrderWrites> writes)
{
    // The dialog is made when the returned factory runs, which may be after this call. The shell
    // and the session are held by guarded pointers and arrive as null if they are gone by then;
    // the two API objects are held directly and must outlive the factory and the dialog.
    QPointer<AppShell> shellPtr(&shell);
    QPointer<AuthProvider> sessionPtr(&session);
    return {QString(kKey), [&api, users, shellPtr, sessionPtr, orderId, writes] {
                return new OnlineOrdersDetailDialogState(api, users, shellPtr.data(), sessionPtr.data(), orderId, writes);
            }};
}

QString OnlineOrdersDetailDialogState::bodyView() const
{
    // Loading is tested before the error because load() keeps the old error text until a read
    // succeeds. A retry therefore shows "loading" and not the previous failure.
    if (m_loading)
        return QStringLiteral("loading");
    return m_error.isEmpty() ? QStringLiteral("content") : QStringLiteral("error");
}

QString OnlineOrdersDetailDialogState::providerKey() const { return oStr(at(m_order, "provider")); }
QString OnlineOrdersDetailDialogState::shopDomain() const { return oStr(at(m_order, "shop_domain")); }

QString OnlineOrdersDetailDialogState::codeText() const
{
    // The order code is preferred and the id stands in for it: an empty code with id "123" gives
    // "#123". With neither, the text is empty, without a lone "#".
    QString code = oStr(at(m_order, "external_order_code"));
    if (code.isEmpty())
        code = oStr(at(m_order, "external_order_id"));
    return code.isEmpty() ? QString() : QLatin1Char('#') + code;
}

QString OnlineOrdersDetailDialogState::statusLabel() const
{
    return workflowMeta(oStr(at(m_order, "workflow_status"))).label;
}

QColor OnlineOrdersDetailDialogState::statusColor() const
{
    return QColor(workflowMeta(oStr(at(m_order, "workflow_status"))).color);
}

QStringList OnlineOrdersDetailDialogState::tabLabels() const
{
    return {t(QStringLiteral("Thông tin đơn hàng")), t(QStringLiteral("Thông tin vận chuyển"))};
}

QVariantList OnlineOrdersDetailDialogState::infoRows() const
{
    const Json customer = oMap(at(m_order, "customer"));
    QVariantList out;
    const std::pair<const char16_t *, const char *> rows[] = {
        {u"Khách hàng", "name"}, {u"Điện thoại", "phone"}, {u"Địa chỉ", "address"}};
    for (const auto &[label, key] : rows) {
        const QString value = oStr(at(customer, key));
        if (!value.isEmpty())
            out.append(ordersKvRow(label, value));
    }
    return out;
}

QVariantList OnlineOrdersDetailDialogState::items() const
{
    QVariantList out;
    for (const Json &item : oList(at(m_order, "items"))) {
        const double qty = oNum(at(item, "qty")).toDouble();
        const double price = oNum(at(item, "unit_price")).toDouble();
        // A line counts as unlinked when both ids are null; either one alone is enough to link it.
        const bool unlinked = ordersAbsent(at(item, "sku_id")) && ordersAbsent(at(item, "menu_item_id"));
        // The quantity as it is: a line of 2,5 kg is not two of them.
        out.append(QVariantMap{{QStringLiteral("name"), oStr(at(item, "name"))},
                               {QStringLiteral("unlinkedText"), unlinked ? t(QStringLiteral("Chưa liên kết SKU")) : QString()},
                               {QStringLiteral("qtyText"), QLatin1Char('x') + onlineQuantityText(qty)},
                               {QStringLiteral("amountText"), Fmt::money(qty * price)}});
    }
    return out;
}

QVariantList OnlineOrdersDetailDialogState::totals() const
{
    // Goods are summed here from the lines before any discount, while the amount to pay is the
    // order's own "total" and is not derived from the rows above it. Two at 50000 and one at 30000
    // give goods of 130000; a discount of 10000 adds a row of -10000, and the last row still shows
    // whatever "total" holds.
    double goods = 0;
    for (const Json &item : oList(at(m_order, "items")))
        goods += oNum(at(item, "qty")).toDouble() * oNum(at(item, "unit_price")).toDouble();
    const double discount = oNum(at(m_order, "discount")).toDouble();
    const auto row = [](const char *label, double value, bool strong) {
        return QVariantMap{{QStringLiteral("label"), QString::fromUtf8(label)},
                           {QStringLiteral("value"), Fmt::money(value)},
                           {QStringLiteral("strong"), strong}};
    };
    QVariantList out{row("Tổng tiền hàng", goods, false)};
    if (discount > 0)
        out.append(row("Giảm giá", -discount, false));
    out.append(row("Tổng thanh toán", oNum(at(m_order, "total")).toDouble(), true));
    return out;
}

QString OnlineOrdersDetailDialogState::unmappedText() const
{
    // The count comes from the order itself and is not recounted from the lines. It is inserted
    // after the translation, so the translated source text stays the same for every number.
    const qint64 unmapped = oInt(at(m_order, "unmapped_items"));
    if (unmapped <= 0)
        return QString();
    return t(QStringLiteral("Đơn có %1 dòng hàng chưa liên kết SKU — cần đối chiếu ở mục Hàng hóa trước khi chốt."))
        .arg(unmapped);
}

QVariantList OnlineOrdersDetailDialogState::shippingRows() const
{
    const Json shipping = oMap(at(m_order, "shipping"));
    QVariantList out;
    const QString carrier = oStr(at(shipping, "carrier"));
    if (!carrier.isEmpty())
        out.append(ordersKvRow(u"Đơn vị vận chuyển", carrier));
    // A single number sent as text is shown too; anything else that is not a list is not.
    const Json &numbers = at(shipping, "tracking_numbers");
    // Empty entries are dropped before joining, so "A1", "" and "B2" give "A1, B2" without a stray
    // comma.
    QStringList tracking;
    if (numbers.is_array()) {
        for (const Json &n : numbers) {
            const QString text = oStr(n);
            if (!text.isEmpty())
                tracking << text;
        }
    } else if (numbers.is_string() && !oStr(numbers).isEmpty()) {
        tracking << oStr(numbers);
    }
    if (!tracking.isEmpty())
        out.append(ordersKvRow(u"Mã vận đơn", tracking.join(QStringLiteral(", "))));
    // statusLabel() returns the untranslated source label, because the status pill translates it
    // itself; this row has to do so here.
    out.append(ordersKvRow(u"Trạng thái giao", t(statusLabel())));
    const QString assignee = oStr(at(m_order, "assignee_name"));
    if (!assignee.isEmpty())
        out.append(ordersKvRow(u"Người xử lý", assignee));
    return out;
}

QString OnlineOrdersDetailDialogState::printWaybillLabel() const { return t(QStringLiteral("In tem vận đơn")); }

QVariantList OnlineOrdersDetailDialogState::actions() const
{
    // run() checks a pressed key against this list, so what is left out here is also refused
    // there. "processed" and "preparing" share their two steps. A status without a branch still
    // gets assign, print and, unless it is cancelled or refunded, cancel; a delivered order
    // therefore offers both refund and cancel.
    const QString status = oStr(at(m_order, "workflow_status"));
    QVariantList out;
    if (status == u"pending") {
        out.append(ordersActionEntry("confirm", u"Xác nhận đơn", "filled"));
    } else if (status == u"processed" || status == u"preparing") {
        out.append(ordersActionEntry("preparing", u"Chuẩn bị hàng", "outlined"));
        out.append(ordersActionEntry("ready_to_ship", u"Sẵn sàng giao", "filled"));
    } else if (status == u"ready_to_ship") {
        out.append(ordersActionEntry("mark_shipping", u"Giao cho ĐVVC", "filled"));
    } else if (status == u"shipping") {
        out.append(ordersActionEntry("close", u"Hoàn tất giao", "filled"));
    } else if (status == u"delivered") {
        out.append(ordersActionEntry("refund", u"Trả hàng/Hoàn tiền", "dangerOutlined"));
    }
    out.append(ordersActionEntry("assign", u"Phân công", "outlined", "person"));
    out.append(ordersActionEntry("print", u"In tem", "outlined", "print"));
    if (status != u"cancelled" && status != u"return_refund")
        out.append(ordersActionEntry("cancel", u"Hủy đơn", "dangerText"));
    return out;
}

QVariantList OnlineOrdersDetailDialogState::users() const
{
    QVariantList out;
    for (const Json &user : m_users)
        out.append(QVariantMap{{QStringLiteral("id"), oStr(at(user, "id"))}, {QStringLiteral("name"), oStr(at(user, "name"))}});
    return out;
}

void OnlineOrdersDetailDialogState::selectTab(int index)
{
    // The two accepted indexes are those of tabLabels(); a further tab needs this range widened
    // too.
    if (index < 0 || index > 1 || index == m_tab)
        return;
    m_tab = index;
    emit tabChanged();
}

void OnlineOrdersDetailDialogState::retry()
{
    if (!done())
        launch(load());
}

QCoro::Task<> OnlineOrdersDetailDialogState::load()
{
    // The ticket is tested after each wait, before any member is touched. Once it no longer holds,
    // this read has lost its claim on the dialog and must leave without writing its answer.
    const auto ticket = m_loadSlot.begin(this);
    m_loading = true;
    emit statusChanged();
    Json order;
    try {
        auto reading = m_api.getOnlineOperation(m_orderId);
        order = co_await reading;
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        // m_order is left as it was, but the error text switches the view to "error" and makes
        // run(), assign() and printLabel() refuse until a later read succeeds.
        m_error = onlineFailureText(e.message);
        m_loading = false;
        emit statusChanged();
        co_return;
    }
    if (!ticket)
        co_return;
    // The staff list is optional: with no users API, or when its read fails, the order is still
    // shown.
    Json users = Json::array();
    if (m_usersApi) {
        try {
            auto reading = m_usersApi->getUsers();
            users = co_await reading;
        } catch (const ApiException &) {
            users = Json::array(); // the menu stays empty
        }
        if (!ticket)
            co_return;
    }
    // Both answers are stored together after the last wait, and every field is set before the
    // first signal, so a listener that reads bodyView during orderChanged already sees the final
    // state.
    m_order = oMap(order);
    m_users = oList(users);
    m_loading = false;
    m_error.clear();
    emit orderChanged();
    emit statusChanged();
}

void OnlineOrdersDetailDialogState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void OnlineOrdersDetailDialogState::toast(const QString &text, bool isError)
{
    // The shell may be gone before a write ends; the message is then dropped.
    if (m_shell)
        m_shell->messenger().toast(text, isError);
}

void OnlineOrdersDetailDialogState::run(const QString &key)
{
    // One guard covers a running write, a read under way, a closed dialog and a failed load, where
    // m_order may be empty or out of date.
    if (m_busy || m_loading || done() || !m_error.isEmpty())
        return;
    static const std::pair<const char *, const char16_t *> kSteps[] = {
        {"confirm", u"Đã xác nhận đơn"},       {"preparing", u"Đang chuẩn bị hàng"},
        {"ready_to_ship", u"Đã chuyển sẵn sàng giao"}, {"mark_shipping", u"Đã bàn giao vận chuyển"},
        {"close", u"Đã hoàn tất giao"},
    };
    // The list is computed afresh from the current order, so a key from a bar that has since
    // changed does nothing: "confirm" is ignored once the order is in "shipping".
    bool offered = false;
    for (const QVariant &a : actions())
        offered = offered || a.toMap().value(QStringLiteral("key")).toString() == key;
    if (!offered)
        return;
    for (const auto &[action, success] : kSteps) {
        if (key == QLatin1String(action)) {
            launch(transition(key, t(QString::fromUtf16(success))));
            return;
        }
    }
    // "assign" is offered in the bar but has no branch here, because it needs a staff member and
    // comes in through assign().
    if (key == u"refund" || key == u"cancel")
        launch(withReason(key == u"refund"));
    else if (key == u"print")
        printLabel();
}

void OnlineOrdersDetailDialogState::printLabel()
{
    if (m_busy || m_loading || done() || !m_error.isEmpty())
        return;
    // A hook, when set, replaces the default printing entirely and needs no shell. The default
    // path gets the shared writes, so an earlier print whose reply was lost is settled there.
    if (m_hooks.printLabel)
        launch(m_hooks.printLabel(m_order));
    else if (m_shell)
        launch(printOrderLabel(m_writes, *m_shell, m_order, QPointer<QObject>(this)));
}

void OnlineOrdersDetailDialogState::assign(const QString &userId)
{
    if (m_busy || m_loading || done() || !m_error.isEmpty())
        return;
    launch(assignTo(userId));
}

QCoro::Task<> OnlineOrdersDetailDialogState::readBack()
{
    // This runs inside finishWrite() and has no ticket of its own, so a guarded pointer tells
    // whether the dialog outlived the wait. Unlike load(), it leaves m_loading and m_error alone,
    // which keeps the order on screen during the read.
    QPointer<OnlineOrdersDetailDialogState> self(this);
    try {
        auto reading = m_api.getOnlineOperation(m_orderId);
        Json order = co_await reading;
        if (!self)
            co_return;
        m_order = oMap(order);
        // The writes learn the version just read, so the next press does not carry an older one.
        m_writes->learnOrder(m_order);
        emit orderChanged();
    } catch (const ApiException &) {
        // The order stays as it was shown; the press that comes next settles the write first.
    }
}

// The record is taken by value because a coroutine may still use it long after the caller's
// expression has ended. The branches exclude one another, and their order matters: the most
// specific failure is tested first.
QCoro::Task<> OnlineOrdersDetailDialogState::finishWrite(Ended ended, RequestSlot::Ticket ticket)
{
    bool ok = false;
    if (ended.result) {
        // ok reports the write and not the read after it, so a failed reload still ends in
        // actionDone(true).
        ok = true;
        toast(ended.success, false);
        // The order as it is now, with its new set of actions.
        auto reading = load();
        co_await reading;
        if (!ticket)
            co_return;
    } else if (ended.failure && ended.failure->statusCode == -1) {
        // Another write of the list is on its way, so this press only gets a message, with no read
        // back.
        toast(onlineFailureText(ended.failure->message), true);
    } else if (ended.failure && outcomeUnknown(*ended.failure)) {
        // The reply was lost: show the order as the server has it; the next press settles this one first.
        auto reading = readBack();
        co_await reading;
        if (!ticket)
            co_return;
        // The order on screen decides. After a lost "confirm", an order that still reads "pending"
        // does not match the target and gets the unknown-outcome text as an error; one that
        // reached the target gets the normal success toast. If the read back failed, the order as
        // it stood before is what gets tested.
        ok = ended.made && ended.made(m_order);
        toast(ok ? ended.success : ended.unknownText, !ok);
    } else if (ended.failure && isStaleSave(*ended.failure)) {
        // The refusal brings the server's current copy, so no further read is needed. ended.had
        // was copied before the write, which is why the old and new order can still be compared
        // after m_order is replaced.
        m_order = oMap(ended.failure->current);
        m_writes->learnOrder(m_order);
        emit orderChanged();
        toast(onlineOrderChangedText(ended.had, m_order), true);
    } else if (ended.failure) {
        toast(onlineFailureText(ended.failure->message), true);
    }
    // The buttons stay blocked through the reload or read back, so a press cannot act on the old
    // order. Busy is cleared before the signal so that a listener can start the next action at
    // once.
    setBusy(false);
    emit actionDone(ok);
}

QCoro::Task<> OnlineOrdersDetailDialogState::transition(QString action, QString success)
{
    const auto ticket = m_actionSlot.begin(this);
    setBusy(true);
    Ended ended;
    // A copy, because m_order may be replaced before the outcome is explained to the user.
    ended.had = m_order;
    ended.success = success;
    // onlineStepTarget() gives "" for a key that is not a step, which would match an order without
    // a status; run() passes only the keys of its step table.
    const QString target = onlineStepTarget(action);
    ended.made = [target](const Json &order) { return oStr(at(order, "workflow_status")) == target; };
    ended.unknownText = onlineStepUnknownText();
    try {
        auto moving = OnlineOrderWrites::step(m_writes, m_orderId, action, m_writes->versionOf(m_orderId, at(m_order, "version")));
        ended.result = co_await moving;
    } catch (const ApiException &e) {
        // C++ forbids co_await inside a catch handler, so the failure is stored here and handled
        // by finishWrite() after the block.
        ended.failure = e;
    }
    if (!ticket)
        co_return;
    auto finishing = finishWrite(std::move(ended), ticket);
    co_await finishing;
}

QCoro::Task<> OnlineOrdersDetailDialogState::assignTo(QString userId)
{
    const auto ticket = m_actionSlot.begin(this);
    setBusy(true);
    Ended ended;
    ended.had = m_order;
    ended.success = t(QStringLiteral("Đã phân công"));
    // An assignment does not move the status, so the staff member's id is what shows that it was
    // made.
    ended.made = [userId](const Json &order) { return oStr(at(order, "assignee_id")) == userId; };
    ended.unknownText = onlineWriteUnknownText();
    try {
        auto assigning = OnlineOrderWrites::assign(m_writes, m_orderId, userId, m_writes->versionOf(m_orderId, at(m_order, "version")));
        ended.result = co_await assigning;
    } catch (const ApiException &e) {
        ended.failure = e;
    }
    if (!ticket)
        co_return;
    auto finishing = finishWrite(std::move(ended), ticket);
    co_await finishing;
}

QCoro::Task<> OnlineOrdersDetailDialogState::withReason(bool refund)
{
    const auto ticket = m_actionSlot.begin(this);
    // The button stays blocked from the reason prompt on: one cancel or refund at a time.
    setBusy(true);
    // Giving up at any prompt ends here: nothing has been sent, the buttons are released and
    // actionDone still reports, so a listener is not left waiting.
    const auto finishNothing = [this] {
        setBusy(false);
        emit actionDone(false);
    };
    if (!m_shell) {
        finishNothing();
        co_return;
    }
    auto asking = m_shell->dialogs().ask(OnlineOrdersReasonDialogState::request(refund));
    const std::optional<QString> reason = co_await asking;
    if (!ticket)
        co_return;
    // This tests whether the prompt was answered, not whether text was typed: a confirmed empty
    // reason goes on and is sent as "".
    if (!reason) {
        finishNothing();
        co_return;
    }
    Json body = Json::object();
    body["reason"] = sstr(reason->trimmed());
    // Without the right, someone who holds it confirms with their PIN; the server decides.
    const QString right = refund ? QStringLiteral("refund") : QStringLiteral("void");
    if (m_session && !m_session->hasPermission(right)) {
        auto pinAsk = requestManagerPin(*m_shell, refund ? t(QStringLiteral("Hoàn tiền đơn online.")) : t(QStringLiteral("Hủy đơn online.")));
        const std::optional<QString> pin = co_await pinAsk;
        if (!ticket)
            co_return;
        if (!pin) {
            finishNothing();
            co_return;
        }
        body["security_pin"] = sstr(*pin);
    }
    Ended ended;
    ended.had = m_order;
    ended.success = refund ? t(QStringLiteral("Đã tạo hoàn tiền")) : t(QStringLiteral("Đã hủy đơn"));
    const QString target = refund ? QStringLiteral("return_refund") : QStringLiteral("cancelled");
    ended.made = [target](const Json &order) { return oStr(at(order, "workflow_status")) == target; };
    ended.unknownText = onlineWriteUnknownText();
    // The version is taken after the prompts, so an answer the shared writes learned while they
    // were open still counts.
    const Json version = m_writes->versionOf(m_orderId, at(m_order, "version"));
    try {
        if (refund) {
            auto refunding = OnlineOrderWrites::refund(m_writes, m_orderId, body, version);
            ended.result = co_await refunding;
        } else {
            auto cancelling = OnlineOrderWrites::cancel(m_writes, m_orderId, body, version);
            ended.result = co_await cancelling;
        }
    } catch (const ApiException &e) {
        ended.failure = e;
    }
    if (!ticket)
        co_return;
    // A lost earlier press already made it with another reason: say which, send nothing more.
    if (ended.result && ended.result->alreadyDone) {
        const QString earlier = oStr(at(ended.result->earlierBody, "reason"));
        // The earlier body is compared with the trimmed text, the same form that was sent. An
        // equal reason keeps the ordinary success text; if the earlier press said "out of stock"
        // and this one "duplicate", the toast names "out of stock", the reason on record.
        if (earlier != reason->trimmed()) {
            ended.success = refund ? t(QStringLiteral("Đơn đã hoàn tiền từ lần bấm trước (lý do: “%1”).")).arg(earlier)
                                   : t(QStringLiteral("Đơn đã hủy từ lần bấm trước (lý do: “%1”).")).arg(earlier);
        }
    }
    auto finishing = finishWrite(std::move(ended), ticket);
    co_await finishing;
}

OnlineOrdersReasonDialogState::OnlineOrdersReasonDialogState(bool refund, QObject *parent)
    : DialogState(parent), m_refund(refund)
{
}

DialogRequest<QString> OnlineOrdersReasonDialogState::request(bool refund)
{
    return {QString(kKey), [refund] { return new OnlineOrdersReasonDialogState(refund); }};
}

QString OnlineOrdersReasonDialogState::title() const
{
    return m_refund ? t(QStringLiteral("Lý do hoàn tiền")) : t(QStringLiteral("Lý do hủy đơn"));
}
QString OnlineOrdersReasonDialogState::hint() const { return t(QStringLiteral("Nhập lý do…")); }
QString OnlineOrdersReasonDialogState::closeLabel() const { return t(QStringLiteral("Đóng")); }
QString OnlineOrdersReasonDialogState::confirmLabel() const { return t(QStringLiteral("Xác nhận")); }

void OnlineOrdersReasonDialogState::setText(const QString &text)
{
    // Setting the same text again emits nothing, so a two-way binding with the input field settles
    // instead of echoing.
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

// Blank input ends the dialog with an empty string, which withReason() accepts as an answer,
// unlike closing it without one.
void OnlineOrdersReasonDialogState::confirm() { finish(QVariant(m_text.trimmed())); }
