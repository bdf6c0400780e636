/*
 * Reduces the app settings to two flags about the guest-device PIN and runs the change of that
 * PIN. The load drops the document once the flags are derived. A change goes through a check of
 * the typed digits, the manager PIN prompt and the post, in that order, and a stop at any stage
 * keeps the typed text. Only after success are the flags updated and the field emptied.
 */
#include "devices_panel_state.h"

#include "api_client.h"
#include "l10n.h"
#include "screens/settings/staff_rules.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "settings_branches_rules.h"
#include "ui/app_shell.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

DevicesPanelState::DevicesPanelState(ApiService &api, AppShell &shell, QObject *parent)
    : SettingsPanelState(parent), m_api(api), m_shell(shell)
{
    setLoading(true);
}

QString DevicesPanelState::currentPinText() const
{
    return m_pinSet ? QStringLiteral("••••") : t(QStringLiteral("(chưa đặt)"));
}

void DevicesPanelState::editNewPin(const QString &text)
{
    // Ends the round trip when the view writes back the text it has just been given.
    if (text == m_newPin)
        return;
    m_newPin = text;
    emit newPinChanged();
}

void DevicesPanelState::changePin()
{
    if (!m_saveRunning && isOpen())
        launch(save());
}

void DevicesPanelState::toast(const QString &text, bool error) { m_shell.messenger().toast(text, error); }

void DevicesPanelState::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

QCoro::Task<> DevicesPanelState::load()
{
    const auto ticket = begin(m_loadSlot);
    // A previous error stays until this load ends.
    setLoading(true);
    Json settings;
    QString failure;
    bool failed = false;
    try {
        auto read = m_api.settings().getAppSettings();
        settings = co_await read;
    } catch (const ApiException &e) {
        failed = true;
        failure = e.message;
    }
    if (!ticket)
        co_return;
    if (failed) {
        setError(StaffRules::failureText(failure));
        setLoading(false);
        co_return;
    }
    // Only whether a PIN is set is kept; the document (with the PIN in it) goes with this frame.
    const bool set = DevicePinRules::pinSet(settings);
    const bool warning = DevicePinRules::defaultWarning(settings);
    // The two flags share one signal, so they are compared and assigned together; bindings then
    // never see one new and one old value.
    if (set != m_pinSet || warning != m_defaultWarning) {
        m_pinSet = set;
        m_defaultWarning = warning;
        emit pinStateChanged();
    }
    clearError();
    setLoading(false);
}

QCoro::Task<> DevicesPanelState::save()
{
    if (m_saveRunning)
        co_return;
    const auto ticket = begin(m_saveSlot);
    const QString pin = m_newPin.trimmed();
    switch (DevicePinRules::check(pin)) {
    case DevicePinRules::Check::NotFourDigits:
        toast(t(QStringLiteral("PIN phải đúng 4 chữ số")), true);
        co_return;
    case DevicePinRules::Check::Weak:
        toast(t(QStringLiteral("Mật khẩu quá dễ đoán (0000/1111/1234…). Hãy chọn 4 số khác.")), true);
        co_return;
    case DevicePinRules::Check::Ok:
        break;
    }
    // Set only after the digit check, so a refused PIN leaves the button usable. There is no await
    // between the test at the top and this line, so a second run cannot slip in between.
    m_saveRunning = true;
    auto asked = requestManagerPin(m_shell, t(QStringLiteral("Đổi mật khẩu (PIN) mở khóa thiết bị khách.")));
    const std::optional<QString> securityPin = co_await asked;
    if (!ticket)
        co_return;
    if (!securityPin) {
        // Without a manager PIN nothing is posted and no message appears. m_saving was not raised
        // yet, as it covers the request alone and not the prompt.
        m_saveRunning = false;
        co_return;
    }
    Json body = Json::object();
    // The PIN stays text from the field to the request body, so a leading zero survives: 0427 held
    // as a number would become 427.
    body["ipad_staff_pin"] = sstr(pin);
    body["security_pin"] = sstr(*securityPin);
    setSaving(true);
    QString failure;
    bool failed = false;
    try {
        auto sent = m_api.settings().saveAppSettings(std::move(body));
        co_await sent;
    } catch (const ApiException &e) {
        failed = true;
        failure = e.message;
    }
    if (!ticket)
        co_return;
    m_saveRunning = false;
    setSaving(false);
    if (failed) {
        // The field keeps what was typed.
        toast(StaffRules::failureText(failure), true);
        co_return;
    }
    // Replacing one ordinary PIN with another changes neither flag nor the masked text, so no
    // signal is sent then.
    if (!m_pinSet || m_defaultWarning) {
        m_pinSet = true;
        m_defaultWarning = false;
        emit pinStateChanged();
    }
    // Goes through the setter so that newPinChanged is emitted and the view's field empties too.
    editNewPin(QString());
    toast(t(QStringLiteral("Đã đổi PIN thiết bị khách")), false);
}
