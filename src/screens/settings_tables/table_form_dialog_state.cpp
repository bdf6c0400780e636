/*
 * Holds the fields of the table form as typed text and takes them through checks, a manager PIN
 * prompt and a create or update request. Trimming and parsing wait until save(), so the preview
 * follows the raw input. Since save() pauses several times, it tests its ticket before touching
 * members again after a wait. When a create ends with status 0, savedOnServer() looks for the
 * table in the server's list before a failure is shown.
 */
#include "table_form_dialog_state.h"

#include "api_client.h"
#include "floor_plan_rules.h"
#include "l10n.h"
#include "services/api/pos_api.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "ui/language.h"
#include "utils/json_read.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

using namespace FloorPlanRules;

TableFormDialogState::TableFormDialogState(ApiService &api, AppShell &shell, std::optional<Json> table, QObject *parent)
    : DialogState(parent), m_api(api), m_shell(shell), m_table(std::move(table))
{
    // The fields are copies, so typing never alters m_table, which save() later uses as the
    // baseline for finding what changed.
    if (m_table) {
        m_zone = idText(*m_table, "zone");
        m_code = idText(*m_table, "code");
        m_seats = idText(*m_table, "seats");
    } else {
        m_seats = QStringLiteral("4");
    }
    // The preview texts are translated too, so the field signal has to go out along with the one
    // for the title and button.
    onLanguageChanged(this, [this] {
        emit textsChanged();
        emit fieldsChanged();
    });
}

DialogRequest<bool> TableFormDialogState::request(ApiService &api, AppShell &shell, std::optional<Json> table)
{
    // The factory may run after this function has returned, so it holds pointers to the services,
    // which must outlive it, and its own copy of the table.
    ApiService *a = &api;
    AppShell *s = &shell;
    return {QString(kKey), [a, s, table] { return new TableFormDialogState(*a, *s, table); }};
}

QString TableFormDialogState::title() const { return isEdit() ? t(QStringLiteral("Sửa bàn")) : t(QStringLiteral("Thêm bàn")); }

QString TableFormDialogState::primaryText() const { return isEdit() ? t(QStringLiteral("Lưu")) : t(QStringLiteral("Tạo")); }

QString TableFormDialogState::previewCode() const
{
    const QString code = m_code.trimmed();
    return t(QStringLiteral("Bàn %1")).arg(code.isEmpty() ? QStringLiteral("—") : code);
}

QString TableFormDialogState::previewSeats() const
{
    const QString seats = m_seats.trimmed();
    // This shows the text as typed, not the parsed number: "6.5" appears here unchanged even
    // though save() refuses it.
    return t(QStringLiteral("%1 chỗ")).arg(seats.isEmpty() ? QStringLiteral("0") : seats);
}

void TableFormDialogState::setZone(const QString &zone)
{
    // Setting the same text again sends no signal, so a view that writes its bound value back does
    // not start a loop.
    if (m_zone == zone)
        return;
    m_zone = zone;
    emit fieldsChanged();
}

void TableFormDialogState::setCode(const QString &code)
{
    if (m_code == code)
        return;
    m_code = code;
    emit fieldsChanged();
}

void TableFormDialogState::setSeats(const QString &seats)
{
    if (m_seats == seats)
        return;
    m_seats = seats;
    emit fieldsChanged();
}

void TableFormDialogState::confirm()
{
    if (!m_busy && !done())
        launch(save());
}

void TableFormDialogState::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

void TableFormDialogState::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

QCoro::Task<> TableFormDialogState::save()
{
    const auto ticket = m_saveSlot.begin(this);
    const QString zone = m_zone.trimmed();
    const QString code = m_code.trimmed();
    // The field checks return before m_busy is set, so the person can correct the input and press
    // again at once.
    if (zone.isEmpty() || code.isEmpty()) {
        setErrorText(t(QStringLiteral("Cần nhập khu vực và số bàn")));
        co_return;
    }
    // Another number than the one typed is never saved in its place.
    const std::optional<int> seats = seatsOf(m_seats);
    if (!seats) {
        setErrorText(t(QStringLiteral("Số chỗ ngồi phải là số nguyên, ví dụ 4")));
        co_return;
    }
    // Set before the first wait, so confirm() ignores further presses while the PIN prompt is
    // open.
    m_busy = true;
    const QString message = isEdit() ? t(QStringLiteral("Cập nhật bàn \"%1\".")).arg(code)
                                     : t(QStringLiteral("Tạo bàn \"%1\".")).arg(code);
    auto asked = requestManagerPin(m_shell, message);
    const std::optional<QString> pin = co_await asked;
    if (!ticket)
        co_return;
    // Cancelling the prompt only releases the button; the fields and any earlier error line stay
    // as they are.
    if (!pin) {
        m_busy = false;
        co_return;
    }
    Json body = Json::object();
    body["zone"] = zone.toStdString();
    body["code"] = code.toStdString();
    body["seats"] = *seats;
    if (isEdit()) {
        // Only what the manager changed: the server keeps the rest as another manager may have left it.
        if (zone == idText(*m_table, "zone").trimmed())
            body.erase("zone");
        // Both sides are trimmed, here as for the zone, so a stored "A3 " and a typed "A3" count
        // as equal and the code is left out.
        if (code == idText(*m_table, "code").trimmed())
            body.erase("code");
        // Seats are left out only when stored as an integer of the same value; a stored 6.0 or "6"
        // does not qualify, so a typed 6 is sent.
        if (m_table->contains("seats") && m_table->at("seats").is_number_integer() && m_table->at("seats").get<int>() == *seats)
            body.erase("seats");
    }
    body["security_pin"] = pin->toStdString();
    setErrorText(QString());
    setSaving(true);
    QString failure;
    bool unknown = false;
    // A create keeps its key while its outcome is unknown: a retry never makes a second table.
    const QString requestKey = isEdit() ? QString() : m_createKey.forSend(body);
    try {
        if (isEdit()) {
            auto sent = m_api.settings().updateTable(idText(*m_table, "id"), body);
            co_await sent;
        } else {
            auto sent = m_api.settings().createTable(body, requestKey);
            co_await sent;
            // The key belongs to the current attempt, so an outdated one must not mark it as
            // answered.
            if (ticket)
                m_createKey.answered();
        }
    } catch (const ApiException &e) {
        if (ticket)
            m_createKey.settle(e);
        static const QString prefix = QStringLiteral("Exception: ");
        // Only a leading prefix is cut, so "Exception: abc" is shown as "abc" and other messages
        // pass unchanged.
        failure = e.message.startsWith(prefix) ? e.message.mid(prefix.size()) : e.message;
        unknown = e.statusCode == 0;
    }
    if (!ticket)
        co_return;
    if (unknown) {
        auto check = savedOnServer(body);
        const bool saved = co_await check;
        if (!ticket)
            co_return;
        // Clearing the text turns the outcome into a success, because the test below looks at
        // nothing else.
        if (saved)
            failure.clear();
    }
    if (!failure.isEmpty()) {
        m_busy = false;
        setSaving(false);
        setErrorText(failure);
        co_return;
    }
    // m_busy and m_saving stay set on this path, so a press while the sheet is closing cannot
    // start another save.
    finish(true);
}

QCoro::Task<bool> TableFormDialogState::savedOnServer(Json body)
{
    try {
        auto read = m_api.pos().getTables();
        const Json tables = co_await read;
        const QString code = QString::fromStdString(body["code"].get<std::string>());
        const QString zone = QString::fromStdString(body["zone"].get<std::string>());
        const qint64 seats = body["seats"].get<qint64>();
        for (const Json &table : tables) {
            if (!table.is_object() || idText(table, "code") != code || idText(table, "zone") != zone)
                continue;
            // The stored number is cut to its integer part first, so 4.0 matches a sent 4.
            if (at(table, "seats").is_number() && qint64(at(table, "seats").get<double>()) == seats)
                co_return true;
        }
    } catch (const ApiException &) {
    }
    // A list that could not be read ends here as well, so an unconfirmed save does not count as
    // done.
    co_return false;
}
