#include "static_qr_box_state.h"

#include "integration_controls_rules.h"
#include "l10n.h"
#include "platform/file_actions.h"
#include "screens/settings/staff_rules.h"
#include "services/api/catalogue_api.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "ui/launch.h"
#include "utils/image_file_check.h"
#include "utils/json_read.h"
#include "utils/settings_value_utils.h"

#include <QCryptographicHash>
#include <QFuture>
#include <qcoro/qcorofuture.h>

namespace C = IntegrationControls;

StaticQrBoxState::StaticQrBoxState(ApiService &api, AppShell &shell, QObject *parent)
    : SettingsPanelState(parent), m_api(api), m_shell(shell)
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
        const Json &payment = at(at(settings, "operations_config"), "payment");
        m_payment = payment.is_object() ? payment : Json::object();
        emit paymentChanged();
        setNote(asText(at(m_payment, "staticQrNote")));
    } catch (const ApiException &) {
        // The box keeps what it showed.
    }
}

QCoro::Task<> StaticQrBoxState::savePayment(Json patch)
{
    QCoro::Task<Json> reading = m_api.settings().getAppSettings();
    const Json fresh = co_await reading;
    Json body = C::paymentSaveBody(fresh, patch);
    QCoro::Task<Json> saving = m_api.settings().saveAppSettings(std::move(body));
    co_await saving;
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
    // The key follows what is sent: the same picture under the same name after a lost answer.
    Json sent = Json::object();
    sent["name"] = sstr(fileName);
    sent["digest"] = QCryptographicHash::hash(read.base64, QCryptographicHash::Sha256).toHex().toStdString();
    const QString key = m_uploadKey.forSend(sent);
    std::optional<QString> failure;
    bool unknown = false;
    try {
        QCoro::Task<QString> sending = m_api.catalogue().uploadCatalogueQr(QString::fromLatin1(read.base64),
                                                                           C::uploadMimeType(fileName), fileName, key);
        co_await sending;
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        m_uploadKey.settle(e);
        failure = e.message;
        unknown = outcomeUnknown(e);
    }
    if (!ticket)
        co_return;
    setBusy(false);
    if (failure)
        showFailure(*failure);
    else
        m_uploadKey.answered();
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
    Json patch = Json::object();
    patch["staticQrNote"] = sstr(note);
    try {
        co_await savePayment(std::move(patch));
    } catch (const ApiException &e) {
        if (!ticket)
            co_return;
        setBusy(false);
        showFailure(e.message); // the typed note stays
        co_return;
    }
    if (!ticket)
        co_return;
    setBusy(false);
    co_await load();
}

void StaticQrBoxState::setBankQrEnabled(bool on)
{
    if (!isOpen() || m_busy)
        return;
    m_payment["bankQrEnabled"] = on;
    emit paymentChanged();
    if (m_switchSaving) {
        m_switchWanted = on;
        return;
    }
    m_switchSaving = true;
    launch(doSwitch(on));
}

QCoro::Task<> StaticQrBoxState::doSwitch(bool on)
{
    const auto ticket = begin(m_switchSlot);
    bool saving = on;
    bool saved = false;
    for (;;) {
        Json patch = Json::object();
        patch["bankQrEnabled"] = saving;
        std::optional<QString> failure;
        try {
            co_await savePayment(std::move(patch));
        } catch (const ApiException &e) {
            failure = e.message;
        }
        if (!ticket)
            co_return;
        saved = !failure;
        if (failure)
            showFailure(*failure); // the switch shows the new value until the next read
        // Switched again while this one saved: the newest value goes next.
        if (m_switchWanted && *m_switchWanted != saving) {
            saving = *m_switchWanted;
            m_switchWanted.reset();
            continue;
        }
        m_switchWanted.reset();
        break;
    }
    m_switchSaving = false;
    if (saved)
        co_await load();
}
