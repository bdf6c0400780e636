#include "static_qr_box_state.h"

#include "integration_controls_rules.h"
#include "l10n.h"
#include "platform/file_actions.h"
#include "screens/settings/staff_rules.h"
#include "services/api/catalogue_api.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "services/settings_doc_save.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "utils/image_file_check.h"
#include "utils/json_read.h"
#include "utils/settings_value_utils.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QCryptographicHash>
#include <QFuture>
#include <qcoro/qcorofuture.h>

namespace C = IntegrationControls;

namespace {

// The upload as a write of the save rule: its answer, the picture's address, as JSON.
QCoro::Task<Json> uploadPicture(ApiService *api, QString base64, QString fileName, QString key, QString pin)
{
    QCoro::Task<QString> sending =
        api->catalogue().uploadCatalogueQr(base64, C::uploadMimeType(fileName), fileName, std::move(key), std::move(pin));
    const QString url = co_await sending;
    Json out = Json::object();
    out["url"] = sstr(url);
    co_return out;
}

} // namespace

StaticQrBoxState::StaticQrBoxState(ApiService &api, AppShell &shell, QObject *parent)
    : SettingsPanelState(parent), m_api(api), m_shell(shell), m_saver(std::make_shared<SettingsDocSave>(QStringLiteral("pay_")))
{
}

QString StaticQrBoxState::imageUrl() const
{
    return C::staticQrImageUrl(asText(at(m_payment, "staticQrUrl")), m_api.baseUrl());
}

QString StaticQrBoxState::uploadLabel() const
{
    return t(imageUrl().isEmpty() ? QStringLiteral("Tải ảnh QR lên") : QStringLiteral("Đổi ảnh QR"));
}

bool StaticQrBoxState::bankQrEnabled() const { return C::bankQrOn(m_payment); }

void StaticQrBoxState::setBusy(bool on)
{
    if (m_busy == on)
        return;
    m_busy = on;
    emit busyChanged();
}

void StaticQrBoxState::showFailure(const QString &message)
{
    m_shell.messenger().toast(StaffRules::failureText(message), true);
}

void StaticQrBoxState::setNote(const QString &text)
{
    if (m_note == text)
        return;
    m_note = text;
    emit noteChanged();
}

QCoro::Task<> StaticQrBoxState::load()
{
    const auto ticket = begin(m_loadSlot);
    try {
        QCoro::Task<Json> reading = m_api.settings().getAppSettings();
        const Json settings = co_await reading;
        if (!ticket)
            co_return;
        m_payment = paymentOf(settings);
        m_read = keysOf(m_payment);
        emit paymentChanged();
        setNote(asText(at(m_payment, "staticQrNote")));
    } catch (const ApiException &) {
        // The box keeps what it showed.
    }
}

Json StaticQrBoxState::paymentOf(const Json &settings)
{
    const Json &payment = at(at(settings, "operations_config"), "payment");
    return payment.is_object() ? payment : Json::object();
}

Json StaticQrBoxState::keysOf(const Json &payment)
{
    Json out = Json::object();
    out["staticQrNote"] = sstr(asText(at(payment, "staticQrNote")));
    out["bankQrEnabled"] = C::bankQrOn(payment);
    return out;
}

QCoro::Task<> StaticQrBoxState::savePayment(Json edited, QString pin)
{
    // Read, merge, write: only the key this press changed goes onto the payment settings as the server
    // holds them now; every other key of operations_config goes back as just read.
    ApiService *api = &m_api;
    const std::shared_ptr<SettingsDocSave> saver = m_saver;
    SettingsDocSave::Way way;
    way.read = [api]() { return api->settings().getAppSettings(); };
    way.view = [](const Json &fresh) { return keysOf(paymentOf(fresh)); };
    way.body = [pin](const Json &merged, const Json &fresh) {
        // A key is written only when it changes what the server holds (an absent switch means on).
        const Json before = keysOf(paymentOf(fresh));
        Json patch = Json::object();
        for (auto it = merged.begin(); it != merged.end(); ++it)
            if (at(before, it.key().c_str()) != it.value())
                patch[it.key()] = it.value();
        Json body = C::paymentSaveBody(fresh, patch);
        if (!pin.isEmpty())
            body["security_pin"] = sstr(pin);
        return body;
    };
    way.send = [api](Json body, QString key) { return api->settings().saveAppSettings(std::move(body), std::move(key)); };
    QCoro::Task<SettingsDocSave::Outcome> saving = saver->save(m_read, std::move(edited), std::move(way));
    const SettingsDocSave::Outcome outcome = co_await saving;
    m_read = outcome.saved;
}

void StaticQrBoxState::upload()
{
    if (m_busy || !isOpen())
        return;
    setBusy(true);
    launch(doUpload());
}

QCoro::Task<> StaticQrBoxState::doUpload()
{
    const auto ticket = begin(m_busySlot);
    auto picking = pickImagePathCross(t(QStringLiteral("Chọn ảnh mã QR")));
    const std::optional<QString> path = co_await picking;
    if (!ticket)
        co_return;
    if (!path || path->isEmpty()) {
        setBusy(false);
        co_return;
    }
    // Off the UI thread: a large picture takes a while to read, check and encode.
    auto reading = readPictureForUpload(*path, kReceiptMaxBytes);
    const PictureFileRead read = co_await reading;
    if (!ticket)
        co_return;
    if (!read.error.isEmpty()) {
        setBusy(false);
        showFailure(read.error);
        co_return;
    }
    const QString fileName = C::uploadFileName(*path);
    // The picture is where customers' transfers go: a manager's PIN, as for the bank account.
    auto asking = requestManagerPin(m_shell, t(QStringLiteral("Đổi ảnh QR nhận chuyển khoản.")));
    const std::optional<QString> pin = co_await asking;
    if (!ticket)
        co_return;
    if (!pin) {
        setBusy(false);
        co_return;
    }
    // The key follows what is sent: the same picture under the same name after a lost answer; another
    // picture goes after the lost one is settled. The picture is named by its digest, not carried twice.
    Json sent = Json::object();
    sent["name"] = sstr(fileName);
    sent["digest"] = QCryptographicHash::hash(read.base64, QCryptographicHash::Sha256).toHex().toStdString();
    ApiService *api = &m_api;
    const std::shared_ptr<RequestKey> key = m_uploadKey;
    const auto data = std::make_shared<const QString>(QString::fromLatin1(read.base64));
    // The PIN goes with the write it was given for, a repeat of that write included.
    KeyedWrite now{std::move(sent), [api, data, fileName, pin = *pin](Json, QString k) {
                       return uploadPicture(api, *data, fileName, std::move(k), pin);
                   }};
    std::optional<QString> failure;
    bool unknown = false;
    try {
        QCoro::Task<WriteOutcome> sending = key->write(now, [now](const Json &, const Json &) { return std::optional<KeyedWrite>(now); });
        co_await sending;
    } catch (const ApiException &e) {
        failure = e.message;
        unknown = outcomeUnknown(e);
    }
    if (!ticket)
        co_return;
    setBusy(false);
    if (failure)
        showFailure(unknown ? SettingsDocSave::unknownText() : *failure);
    // The server's address of the picture, whatever the upload answered; after a lost answer too.
    if (!failure || unknown)
        co_await load();
}

void StaticQrBoxState::saveNote()
{
    if (m_busy || !isOpen())
        return;
    setBusy(true);
    launch(doSaveNote(m_note.trimmed()));
}

QCoro::Task<> StaticQrBoxState::doSaveNote(QString note)
{
    const auto ticket = begin(m_busySlot);
    Json edited = m_read;
    edited["staticQrNote"] = sstr(note);
    std::optional<QString> failure;
    try {
        QCoro::Task<> saving = savePayment(std::move(edited));
        co_await saving;
    } catch (const ApiException &e) {
        failure = outcomeUnknown(e) ? SettingsDocSave::unknownText() : e.message;
    }
    if (!ticket)
        co_return;
    setBusy(false);
    if (failure) {
        showFailure(*failure); // the typed note stays
        co_return;
    }
    co_await load();
}

void StaticQrBoxState::setBankQrEnabled(bool on)
{
    if (!isOpen() || m_busy)
        return;
    // Shown at once; the box waits while it saves, so one switch at a time reaches the server.
    m_payment["bankQrEnabled"] = on;
    emit paymentChanged();
    setBusy(true);
    launch(doSwitch(on));
}

QCoro::Task<> StaticQrBoxState::doSwitch(bool on)
{
    const auto ticket = begin(m_busySlot);
    // The switch decides where customers' transfers go: a manager's PIN, as for the bank account.
    auto asking = requestManagerPin(m_shell, on ? t(QStringLiteral("Bật QR ngân hàng (VietQR) cho chuyển khoản."))
                                                : t(QStringLiteral("Tắt QR ngân hàng, dùng ảnh QR cố định cho chuyển khoản.")));
    const std::optional<QString> pin = co_await asking;
    if (!ticket)
        co_return;
    if (!pin) {
        // Nothing was sent: the switch shows what was read.
        m_payment["bankQrEnabled"] = at(m_read, "bankQrEnabled");
        emit paymentChanged();
        setBusy(false);
        co_return;
    }
    Json edited = m_read;
    edited["bankQrEnabled"] = on;
    std::optional<QString> failure;
    try {
        QCoro::Task<> saving = savePayment(std::move(edited), *pin);
        co_await saving;
    } catch (const ApiException &e) {
        failure = outcomeUnknown(e) ? SettingsDocSave::unknownText() : e.message;
    }
    if (!ticket)
        co_return;
    setBusy(false);
    if (failure) {
        showFailure(*failure); // the switch shows the new value until the next read
        co_return;
    }
    co_await load();
}
