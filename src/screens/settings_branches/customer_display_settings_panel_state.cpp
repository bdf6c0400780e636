/*
 * Keeps a working copy of the display switch, the seconds and the image list, next to a snapshot
 * of what was last read or saved. Loading fills both; edits and uploads touch only the working
 * copy; saving compares the two and posts just the difference, then moves the snapshot forward.
 * The switch lives in the local store and the slideshow in the server's settings, so each has its
 * own snapshot field. Load, upload and save run as coroutines with separate slots, and each tests
 * its ticket after an await before using the panel again.
 */
#include "customer_display_settings_panel_state.h"

#include "api_client.h"
#include "l10n.h"
#include "platform/file_actions.h"
#include "providers/customer_display_controller.h"
#include "providers/second_screen.h"
#include "screens/settings/staff_rules.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/client_log.h"
#include "services/launch.h"
#include "services/local_store.h"
#include "services/save_guard.h"
#include "settings_branches_rules.h"
#include "ui/app_shell.h"
#include "utils/settings_value_utils.h"

#include <QDateTime>
#include <QVariantMap>

namespace {
const QString kDisplayPreference = QStringLiteral("customer_display_enabled");
}

CustomerDisplaySettingsPanelState::CustomerDisplaySettingsPanelState(ApiService &api, AppShell &shell,
                                                     CustomerDisplayController *display, LocalStore *store,
                                                     SecondScreen *screen, QObject *parent, Clock clock)
    : SettingsPanelState(parent),
      m_api(api),
      m_shell(shell),
      m_display(display),
      m_store(store ? store : &LocalStore::instance()),
      m_screen(screen ? screen : &SecondScreen::instance()),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); })),
      m_seconds(CustomerDisplayRules::kDefaultSeconds)
{
    setLoading(true);
}

// Each key is the row's position written as text, not its number of seconds, which matches the
// index chooseSeconds() expects.
QVariantList CustomerDisplaySettingsPanelState::secondsChoices() const
{
    QVariantList out;
    const QList<int> &choices = CustomerDisplayRules::secondsChoices();
    for (qsizetype i = 0; i < choices.size(); ++i)
        out.append(QVariantMap{{QStringLiteral("key"), QString::number(i)},
                               {QStringLiteral("label"), QString::number(choices.at(i)) + QLatin1Char(' ') + t(QStringLiteral("giây"))}});
    return out;
}

int CustomerDisplaySettingsPanelState::secondsIndex() const { return CustomerDisplayRules::secondsChoiceIndex(m_seconds); }

QVariantList CustomerDisplaySettingsPanelState::images() const
{
    QVariantList out;
    const QString server = m_api.baseUrl();
    for (const QString &address : m_images) {
        out.append(QVariantMap{
            {QStringLiteral("address"), address},
            {QStringLiteral("video"), CustomerDisplayRules::thumbKind(address) == CustomerDisplayRules::ThumbKind::Video},
            {QStringLiteral("source"), CustomerDisplayRules::thumbSource(address, server)},
        });
    }
    return out;
}

QString CustomerDisplaySettingsPanelState::imageCountText() const
{
    return QString::number(m_images.size()) + QLatin1Char('/') + QString::number(CustomerDisplayRules::kMaxImages);
}

void CustomerDisplaySettingsPanelState::setDisplayEnabled(bool on)
{
    if (m_displayEnabled == on)
        return;
    m_displayEnabled = on;
    emit displayEnabledChanged();
}

void CustomerDisplaySettingsPanelState::chooseSeconds(int index)
{
    const QList<int> &choices = CustomerDisplayRules::secondsChoices();
    // An index outside the list on either side falls back to the default, so a cleared drop-down
    // still leaves a usable value.
    const qint64 seconds = index >= 0 && index < choices.size() ? choices.at(index) : CustomerDisplayRules::kDefaultSeconds;
    if (seconds == m_seconds)
        return;
    m_seconds = seconds;
    emit secondsChanged();
}

void CustomerDisplaySettingsPanelState::addImage()
{
    if (!m_uploading && isOpen())
        launch(upload());
}

void CustomerDisplaySettingsPanelState::removeImage(int index)
{
    if (index < 0 || index >= m_images.size())
        return;
    // Changes the working copy only; the server's list follows when saveAll() posts.
    m_images.removeAt(index);
    emit imagesChanged();
}

void CustomerDisplaySettingsPanelState::save()
{
    if (canSave() && isOpen())
        launch(saveAll());
}

bool CustomerDisplaySettingsPanelState::hasUnsavedWork() const
{
    // Both sides of the comparison come from saveBody(), so an untouched panel compares equal, and
    // adding a picture and then removing it leaves nothing unsaved. Before the first successful
    // load there is no snapshot to compare with, so nothing counts as unsaved.
    return m_loaded
        && (m_displayEnabled != m_enabledRead
            || m_read != CustomerDisplayRules::saveBody(m_seconds, m_images)["customer_display"]);
}

void CustomerDisplaySettingsPanelState::toast(const QString &text, bool error) { m_shell.messenger().toast(text, error); }

void CustomerDisplaySettingsPanelState::setUploading(bool uploading)
{
    if (m_uploading == uploading)
        return;
    m_uploading = uploading;
    emit uploadingChanged();
}

void CustomerDisplaySettingsPanelState::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
    // canSave is computed from m_saving, so its bindings need this signal as well.
    emit canSaveChanged();
}

QCoro::Task<> CustomerDisplaySettingsPanelState::load()
{
    const auto ticket = begin(m_loadSlot);
    setLoading(true);
    clearError();
    Json value;
    std::optional<QString> preference;
    QString failure;
    bool failed = false;
    try {
        auto read = m_api.settings().getAppSettings();
        const Json settings = co_await read;
        if (!ticket)
            co_return;
        // When the key is missing, value stays null and is handed to showSlideShow() like that.
        if (settings.is_object() && settings.contains("customer_display"))
            value = settings.at("customer_display");
        auto readPreference = m_store->getString(kDisplayPreference);
        preference = co_await readPreference;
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
    // Without a slideshow on the server the working copy stays as it was, the switch included.
    if (showSlideShow(value))
        setDisplayEnabled(preference == QStringLiteral("true"));
    // The snapshot is rebuilt from the fields rather than copied from the server's document.
    // saveAll() builds its edited side the same way, so differences of form in the raw document
    // cannot pass for changes by the manager.
    m_read = CustomerDisplayRules::saveBody(m_seconds, m_images)["customer_display"];
    m_enabledRead = m_displayEnabled;
    setLoading(false);
    // Set once and not cleared by a later failed reload: the snapshot from the earlier load is
    // still there to compare against, so saving stays possible.
    if (!m_loaded) {
        m_loaded = true;
        emit canSaveChanged();
    }
}

QCoro::Task<> CustomerDisplaySettingsPanelState::upload()
{
    // addImage() tests this too, but upload() is public and can be entered without it.
    if (m_uploading)
        co_return;
    const auto ticket = begin(m_uploadSlot);
    if (m_images.size() >= CustomerDisplayRules::kMaxImages) {
        toast(t(QStringLiteral("Tối đa 12 ảnh/video")), true);
        co_return;
    }
    // Raised before the picker opens, so a second press during the choice does nothing. The early
    // returns below that still hold a ticket must lower it again, or the button would stay
    // blocked.
    setUploading(true);
    auto pick = pickAdFileAsDataUrl();
    const std::optional<QString> picked = co_await pick;
    if (!ticket)
        co_return;
    CustomerDisplayRules::AdUpload checked;
    // Starting from ignored lets the case of no picked file leave through the same quiet exit as a
    // file that checkDataUrl() ignores.
    checked.ignored = true;
    if (picked)
        checked = CustomerDisplayRules::checkDataUrl(*picked);
    if (checked.ignored) {
        setUploading(false);
        co_return;
    }
    if (!checked.error.isEmpty()) {
        setUploading(false);
        toast(t(checked.error), true);
        co_return;
    }
    QString url;
    QString failure;
    bool failed = false;
    try {
        const QString name = CustomerDisplayRules::uploadName(checked.mimeType, m_clock());
        auto sent = m_api.settings().uploadCustomerDisplayImage(checked.base64, checked.mimeType, name);
        const Json reply = co_await sent;
        // A reply that is no object or has no url gives an empty string, which is reported further
        // down as an error instead of being added as a blank image.
        url = reply.is_object() && reply.contains("url") ? asText(reply.at("url")).trimmed() : QString();
    } catch (const ApiException &e) {
        failed = true;
        failure = e.message;
    }
    if (!ticket)
        co_return;
    setUploading(false);
    if (failed) {
        toast(StaffRules::failureText(failure), true);
        co_return;
    }
    if (url.isEmpty()) {
        toast(t(QStringLiteral("Server không trả về đường dẫn ảnh")), true);
        co_return;
    }
    // Checked again: a reload meanwhile may have filled the list.
    if (m_images.size() >= CustomerDisplayRules::kMaxImages) {
        toast(t(QStringLiteral("Tối đa 12 ảnh/video")), true);
        co_return;
    }
    m_images.append(url);
    emit imagesChanged();
}

QCoro::Task<> CustomerDisplaySettingsPanelState::saveAll()
{
    if (m_saving)
        co_return;
    const auto ticket = begin(m_saveSlot);
    // What was shown when "Lưu" was pressed.
    const bool on = m_displayEnabled;
    // Taken before the first await, together with the switch, so one save works from one
    // consistent state even if the fields change while it waits.
    const Json edited = CustomerDisplayRules::saveBody(m_seconds, m_images)["customer_display"];
    const SaveMerge::Changes changes = SaveMerge::diff(m_read, edited);
    setSaving(true);
    QString failure;
    try {
        auto write = m_store->setString(kDisplayPreference, on ? QStringLiteral("true") : QStringLiteral("false"));
        co_await write;
        if (!ticket)
            co_return;
        // Moved forward as soon as the preference is written. If a later step fails, the switch no
        // longer counts as unsaved, while slideshow changes still do.
        m_enabledRead = on;
        // When only the switch was touched, the server's settings are neither read nor posted.
        if (!changes.empty()) {
            // Read, merge, write: only the manager's changes go onto the server's copy as it is now.
            auto read = m_api.settings().getAppSettings();
            const Json settings = co_await read;
            if (!ticket)
                co_return;
            // Falls back to an empty object when the server has no usable slideshow, so the
            // changes have something to be laid onto.
            Json fresh = settings.is_object() && settings.contains("customer_display")
                             && settings.at("customer_display").is_object()
                             ? settings.at("customer_display")
                             : Json::object();
            // If the manager changed only the seconds, the images posted are the ones just read
            // from the server, not the ones on the panel.
            Json merged = SaveMerge::apply(std::move(fresh), changes);
            Json body = Json::object();
            body["customer_display"] = merged;
            auto post = m_api.settings().saveAppSettings(std::move(body));
            co_await post;
            if (!ticket)
                co_return;
            // Show what the server now holds, another person's pictures included.
            showSlideShow(merged);
            // Reached only after the post succeeded. A failed post leaves the old snapshot, so the
            // edits stay unsaved and pressing save again finds the same differences.
            m_read = CustomerDisplayRules::saveBody(m_seconds, m_images)["customer_display"];
        }
        // The controller is held by a QPointer, which turns null when the object is destroyed. It
        // is therefore looked up here, and again after the await, rather than kept from the start
        // of the save.
        if (CustomerDisplayController *display = m_display.data()) {
            auto refresh = display->loadConfig();
            co_await refresh;
            if (!ticket)
                co_return;
        }
        if (on) {
            // The window follows the shared controller; a panel made without one has none to show.
            if (CustomerDisplayController *display = m_display.data()) {
                auto open = m_screen->open(display);
                co_await open;
            }
        } else {
            // Runs on every save with the switch off, also when it was off before.
            auto close = m_screen->close();
            co_await close;
        }
    } catch (const ApiException &e) {
        failure = StaffRules::failureText(e.message);
    } catch (const LocalStoreError &e) {
        failure = QString::fromUtf8(e.what());
    } catch (const SecondScreenError &e) {
        failure = t(QString::fromUtf8(e.what()));
    } catch (const std::exception &) {
        // The display program could not be started at all: to the manager it did not come up either.
        ClientLog::reportIgnored(std::current_exception(), QStringLiteral("opening the customer display"));
        // Handlers are tried in order, so this broad one has to stay behind the specific ones, or
        // their own messages would be lost.
        failure = t(QStringLiteral("Màn hình phụ không khởi động được"));
    }
    if (!ticket)
        co_return;
    setSaving(false);
    // The empty string doubles as the success mark, so each handler above must leave some text in
    // failure.
    toast(failure.isEmpty() ? t(QStringLiteral("Đã lưu màn hình phụ")) : failure, !failure.isEmpty());
}

bool CustomerDisplaySettingsPanelState::showSlideShow(const Json &settings)
{
    const auto show = CustomerDisplayRules::readSlideShow(settings);
    if (!show)
        return false;
    // Each field is compared before it is assigned, so a reload that brings the same values emits
    // no signals and the view does not rebuild its image list.
    if (show->secondsPerImage != m_seconds) {
        m_seconds = show->secondsPerImage;
        emit secondsChanged();
    }
    if (show->images != m_images) {
        m_images = show->images;
        emit imagesChanged();
    }
    return true;
}
