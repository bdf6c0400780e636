/*
 * Runs the sheet that creates or edits one staff account. The constructor fills the fields and
 * keeps a snapshot of them, the setters change the fields, and confirm() starts the save: check
 * the input, ask for a manager PIN, merge an edit with a fresh read of the account, send, and end
 * the sheet. Uploading a picture is a separate coroutine that only changes the avatar reference,
 * which the next save sends. After every wait both coroutines test their ticket before they touch
 * a member, because the sheet may be gone by then.
 */
#include "user_form_dialog_state.h"

#include "api_client.h"
#include "l10n.h"
#include "platform/file_actions.h"
#include "providers/auth_provider.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/launch.h"
#include "services/save_guard.h"
#include "ui/app_shell.h"
#include "utils/settings_value_utils.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <QVariantMap>
#include <qcoro/qcorofuture.h>

namespace {

// No account, an account that is not a map and an absent key all give "", so the constructor can
// fill the fields of a new account the same way as those of an existing one.
QString userFormField(const std::optional<Json> &account, const char *key)
{
    if (!account || !account->is_object() || !account->contains(key))
        return {};
    return asText(account->at(key));
}

// At most one of the three is set: the encoded bytes, the read error or the size flag.
struct AvatarFileRead {
    QByteArray base64;
    QString error;
    bool tooLarge = false;
};

// Off the UI thread: a 20 MiB picture takes a while to read and encode.
QFuture<AvatarFileRead> readAvatarFile(const QString &path)
{
    // The worker's copy of the pointer keeps the promise alive after this function has returned.
    auto promise = std::make_shared<QPromise<AvatarFileRead>>();
    QFuture<AvatarFileRead> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path] {
        AvatarFileRead read;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            read.error = file.errorString();
        } else if (file.size() > StaffRules::kAvatarMaxBytes) {
            read.tooLarge = true;
        } else {
            // Asks for one byte more than the limit, since the file can grow after size() was
            // checked. The limit is 20,971,520 bytes, so getting 20,971,521 proves the file too
            // large without reading the rest.
            const QByteArray bytes = file.read(StaffRules::kAvatarMaxBytes + 1);
            if (file.error() != QFileDevice::NoError)
                read.error = file.errorString();
            else if (bytes.size() > StaffRules::kAvatarMaxBytes)
                read.tooLarge = true;
            else
                read.base64 = bytes.toBase64();
        }
        // Failures are delivered as a result too, so the waiting upload has one value to take in
        // every case.
        promise->addResult(read);
        promise->finish();
    });
    return future;
}

} // namespace

UserFormDialogState::UserFormDialogState(ApiService &api, AppShell &shell, AuthProvider *session,
                                         UserFormInput input, QObject *parent)
    : DialogState(parent), m_api(api), m_shell(shell), m_session(session), m_input(std::move(input))
{
    const QString storedRole = userFormField(m_input.account, "role");
    m_roleChoices = StaffRules::roleChoices(m_input.roles, storedRole);
    m_name = userFormField(m_input.account, "name");
    m_username = userFormField(m_input.account, "username");
    m_role = StaffRules::initialRole(StaffRules::roleKeys(m_input.roles), storedRole);
    m_lang = L10n::clean(userFormField(m_input.account, "lang"));
    m_avatar = userFormField(m_input.account, "avatar");
    // Judged by the stored role, while isOwner() follows the role now chosen. It therefore stays
    // the same for the life of the sheet, as its CONSTANT property requires.
    m_roleLocked = isEdit() && storedRole == QLatin1String("owner");
    if (isEdit()) {
        const Json active = m_input.account->is_object() && m_input.account->contains("active")
                                ? m_input.account->at("active")
                                : Json();
        // An unknown value shows as off, but m_activeKnown keeps it out of the save until someone
        // sets the switch. A new account skips this block and keeps both defaults, so it starts as
        // active.
        const StaffRules::ActiveRead read = StaffRules::readActive(active);
        m_active = read == StaffRules::ActiveRead::On;
        m_activeKnown = read != StaffRules::ActiveRead::Unknown;
    }
    // m_role must be set before this, as the starting rights depend on it. The callback passes no
    // account and reads m_role when it is called, so it gives the defaults of the role chosen by
    // then, not the account's own rights.
    m_editor = new PermissionEditorState(
        m_input.catalog, StaffRules::initialPerms(m_input.account, m_role, m_input.catalog, m_input.rolePerms),
        [this] { return StaffRules::initialPerms(std::nullopt, m_role, m_input.catalog, m_input.rolePerms); }, this);
    m_editor->setReadOnly(isOwner());
    // The snapshot is trimmed just as save() trims. A stored " Lan " that nobody touched is "Lan"
    // on both sides, so the merge does not take the spaces for an edit.
    m_opened.name = m_name.trimmed();
    m_opened.username = m_username.trimmed();
    m_opened.avatar = m_avatar;
    m_opened.role = m_role;
    m_opened.lang = m_lang;
    if (m_activeKnown)
        m_opened.active = m_active;
    // Read back from the editor, as save() does, so that both sides of the merge come from the
    // same source.
    m_opened.perms = m_editor->selected();
}

DialogRequest<bool> UserFormDialogState::request(ApiService &api, AppShell &shell, AuthProvider *session,
                                                 UserFormInput input)
{
    // The session may end before the factory runs; the guard then yields null, which save() checks
    // for. `api` and `shell` are held by reference and must outlive the request. The sheet gets a
    // copy of `input`, so the factory keeps its own.
    QPointer<AuthProvider> guard(session);
    return {QString(kKey), [&api, &shell, guard, input = std::move(input)] {
                return new UserFormDialogState(api, shell, guard.data(), input);
            }};
}

QString UserFormDialogState::title() const
{
    return isEdit() ? t(QStringLiteral("Sửa nhân viên")) : t(QStringLiteral("Thêm nhân viên"));
}

QString UserFormDialogState::primaryText() const
{
    return isEdit() ? t(QStringLiteral("Lưu")) : t(QStringLiteral("Tạo"));
}

QString UserFormDialogState::pinLabel() const
{
    return isEdit() ? t(QStringLiteral("PIN mới (để trống nếu giữ nguyên)")) : t(QStringLiteral("PIN (4 số)"));
}

QVariantList UserFormDialogState::roleChoices() const
{
    QVariantList out;
    for (const StaffRules::RoleChoice &choice : m_roleChoices)
        out.append(QVariantMap{{QStringLiteral("key"), choice.key}, {QStringLiteral("label"), choice.label}});
    return out;
}

int UserFormDialogState::roleIndex() const
{
    for (qsizetype i = 0; i < m_roleChoices.size(); ++i) {
        if (m_roleChoices[i].key == m_role)
            return int(i);
    }
    // Happens when the role is not among the choices: a new account with an empty role list opens
    // on "cashier", which no entry offers.
    return -1;
}

QVariantList UserFormDialogState::languageChoices() const
{
    return {QVariantMap{{QStringLiteral("key"), QStringLiteral("vi")}, {QStringLiteral("label"), t(QStringLiteral("Tiếng Việt"))}},
            QVariantMap{{QStringLiteral("key"), QStringLiteral("en")}, {QStringLiteral("label"), QStringLiteral("English")}},
            QVariantMap{{QStringLiteral("key"), QStringLiteral("zh")}, {QStringLiteral("label"), QStringLiteral("中文")}}};
}

int UserFormDialogState::langIndex() const
{
    // The numbers are positions in languageChoices() and must change with its order. Any other
    // code falls to 0, Vietnamese.
    return m_lang == QLatin1String("en") ? 1 : m_lang == QLatin1String("zh") ? 2 : 0;
}

QString UserFormDialogState::avatarUrl() const { return StaffRules::assetUrl(m_avatar, m_api.baseUrl()); }

QString UserFormDialogState::avatarLetter() const { return StaffRules::avatarLetter(m_name.trimmed()); }

QString UserFormDialogState::avatarStateText() const
{
    return m_avatar.isEmpty() ? t(QStringLiteral("Chưa có ảnh")) : t(QStringLiteral("Đã chọn ảnh đại diện"));
}

void UserFormDialogState::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

void UserFormDialogState::setUsername(const QString &username)
{
    // The sign-in name is refused here as well as through usernameEditable, so a stray call cannot
    // alter that of an existing account.
    if (isEdit() || m_username == username)
        return;
    m_username = username;
    emit usernameChanged();
}

void UserFormDialogState::editPin(const QString &text)
{
    // The whole text is filtered anew on each call: "12a345" becomes "1234". The comparison with
    // '0' to '9' keeps out the digits of other scripts, which QChar::isDigit() would accept.
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && digits.size() < 4)
            digits.append(c);
    }
    if (digits == m_pin)
        return;
    m_pin = digits;
    emit pinLengthChanged();
}

void UserFormDialogState::chooseRole(const QString &key)
{
    if (m_roleLocked || key.isEmpty())
        return;
    // The role is set first, because isOwner() and the defaults below read it. Passing no account
    // replaces any rights ticked by hand with the role's defaults, even when the current role is
    // picked again.
    m_role = key;
    m_editor->setReadOnly(isOwner());
    m_editor->setSelected(StaffRules::initialPerms(std::nullopt, m_role, m_input.catalog, m_input.rolePerms));
    emit roleChanged();
}

void UserFormDialogState::chooseLanguage(const QString &code)
{
    const QString clean = L10n::clean(code);
    if (clean == m_lang)
        return;
    m_lang = clean;
    emit langChanged();
}

void UserFormDialogState::setActive(bool active)
{
    // An unknown state already shows as off, so comparing m_active alone would swallow a
    // deliberate "off". With m_activeKnown in the test, setActive(false) passes, marks the state
    // as known, and the save sends it.
    if (isOwner() || (m_active == active && m_activeKnown))
        return;
    m_active = active;
    m_activeKnown = true;
    emit activeChanged();
}

void UserFormDialogState::removeAvatar()
{
    // Refused during an upload, whose reply would put a picture back.
    if (m_uploading || m_avatar.isEmpty())
        return;
    m_avatar.clear();
    emit avatarChanged();
}

void UserFormDialogState::pickAvatar()
{
    if (!m_uploading)
        launch(uploadAvatar());
}

void UserFormDialogState::confirm()
{
    // m_saving is still false during the PIN prompt and the fresh read, so m_saveRunning is what
    // stops a second press there.
    if (!m_saveRunning && !done())
        launch(save());
}

void UserFormDialogState::toast(const QString &text) { m_shell.messenger().toast(text, true); }

void UserFormDialogState::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

void UserFormDialogState::setUploading(bool uploading)
{
    if (m_uploading == uploading)
        return;
    m_uploading = uploading;
    emit uploadingChanged();
}

QCoro::Task<> UserFormDialogState::uploadAvatar()
{
    const auto ticket = m_uploadSlot.begin(this);
    // Set before the picker opens, so that pickAvatar() refuses another start while it is showing.
    // Each later return with a live ticket has to clear it again.
    setUploading(true);
    const QString title = t(QStringLiteral("Chọn ảnh đại diện"));
    auto picked = pickImagePathCross(title);
    const std::optional<QString> path = co_await picked;
    if (!ticket)
        co_return;
    if (!path) {
        setUploading(false);
        co_return;
    }
    // A cheap check that spares reading a file that is plainly too large. A missing file has size
    // 0 and passes; the reader then reports why it could not be opened.
    if (QFileInfo(*path).size() > StaffRules::kAvatarMaxBytes) {
        setUploading(false);
        toast(t(QStringLiteral("Ảnh tối đa 20MB")));
        co_return;
    }
    auto reading = readAvatarFile(*path);
    const AvatarFileRead read = co_await reading;
    if (!ticket)
        co_return;
    if (read.tooLarge || !read.error.isEmpty()) {
        setUploading(false);
        toast(read.tooLarge ? t(QStringLiteral("Ảnh tối đa 20MB")) : read.error);
        co_return;
    }
    const QString fileName = StaffRules::fileNameOf(*path);
    QString url;
    try {
        auto sent = m_api.settings().uploadUserAvatar(QString::fromLatin1(read.base64),
                                                      StaffRules::mimeForFileName(fileName), fileName);
        const Json reply = co_await sent;
        if (!ticket)
            co_return;
        url = reply.contains("url") ? asText(reply.at("url")) : QString();
    } catch (const ApiException &e) {
        // A failure also arrives after a wait, so the ticket is tested here as it is on the reply.
        if (!ticket)
            co_return;
        setUploading(false);
        toast(StaffRules::failureText(e.message));
        co_return;
    }
    setUploading(false);
    if (url != m_avatar) {
        m_avatar = url;
        emit avatarChanged();
    }
}

QCoro::Task<> UserFormDialogState::save()
{
    const auto ticket = m_saveSlot.begin(this);
    const QString name = m_name.trimmed();
    const QString username = m_username.trimmed();
    if (name.isEmpty() || username.isEmpty()) {
        toast(t(QStringLiteral("Cần nhập tên và tên đăng nhập")));
        co_return;
    }
    if (!isEdit() && !StaffRules::newPinValid(m_pin)) {
        toast(t(QStringLiteral("Mã PIN phải đúng 4 chữ số")));
        co_return;
    }
    // Set only after the checks, so their early returns need not undo it. From here on, each
    // return before finish() with a live ticket must clear it, or confirm() stays blocked.
    m_saveRunning = true;
    const QString message = (isEdit() ? t(QStringLiteral("Cập nhật nhân viên")) : t(QStringLiteral("Tạo tài khoản")))
        + QStringLiteral(" \"") + name + QStringLiteral("\".");
    auto asked = requestManagerPin(m_shell, message);
    const std::optional<QString> securityPin = co_await asked;
    if (!ticket)
        co_return;
    if (!securityPin) {
        m_saveRunning = false;
        co_return;
    }
    StaffRules::UserDraft draft;
    draft.name = name;
    draft.username = username;
    draft.pin = m_pin.trimmed();
    draft.avatar = m_avatar;
    draft.role = m_role;
    draft.lang = m_lang;
    // Left empty for an unknown state, so the server keeps its own value.
    if (m_activeKnown)
        draft.active = m_active;
    draft.perms = m_editor->selected();
    const QString id = userFormField(m_input.account, "id");
    if (isEdit()) {
        // Read, merge, write: what another manager changed on this account since it opened stays.
        std::optional<Json> fresh;
        QString readFailure;
        try {
            auto read = m_api.settings().getSettingsUsers();
            const Json users = co_await read;
            fresh = StaffRules::findAccount(users, id, username);
        } catch (const ApiException &e) {
            readFailure = StaffRules::failureText(e.message);
        }
        if (!ticket)
            co_return;
        // The read worked but the account is not in the list, for instance because someone deleted
        // it meanwhile. The save stops here, as there is nothing to merge with.
        if (!fresh && readFailure.isEmpty())
            readFailure = t(QStringLiteral("Không tìm thấy nhân viên"));
        if (!readFailure.isEmpty()) {
            m_saveRunning = false;
            toast(readFailure);
            co_return;
        }
        // Say the sheet opened with rights {a, b}, this manager made them {a, c}, and the server
        // now holds {a, b, d}. Adding c and taking b away gives {a, c, d}, so the other manager's
        // d survives.
        draft = StaffRules::mergeDraft(m_opened, draft, *fresh);
    }
    const Json body = StaffRules::userBody(draft, m_input.catalog, *securityPin);
    // The same key for every retry of this save while its outcome is unknown: the server does it once.
    const QString requestKey = m_saveKey.forSend(body);
    setSaving(true);
    QString failure;
    bool unknown = false;
    try {
        if (isEdit()) {
            auto sent = m_api.settings().updateSettingsUser(id, body, requestKey);
            co_await sent;
        } else {
            auto sent = m_api.settings().createSettingsUser(body, requestKey);
            co_await sent;
        }
        if (ticket)
            m_saveKey.answered();
    } catch (const ApiException &e) {
        if (ticket)
            m_saveKey.settle(e);
        // Only noted here, because the read-back below needs co_await, which C++ does not allow
        // inside a catch block.
        failure = e.message;
        unknown = outcomeUnknown(e);
    }
    if (!ticket)
        co_return;
    // A create carries a PIN as well but goes to the read-back: finding the new account with the
    // other sent fields is evidence enough that it was made.
    if (unknown && isEdit() && body.contains("pin")) {
        // A read-back cannot show a PIN: say the outcome is unknown; the next press resends this save
        // under the same key, so the server does it once.
        failure = t(QStringLiteral("Không rõ mã PIN mới đã được lưu chưa. Nhấn Lưu để gửi lại."));
    } else if (unknown) {
        // No answer: the server may have saved it. Read back before the manager presses again.
        auto checked = savedOnServer(body);
        const bool saved = co_await checked;
        if (!ticket)
            co_return;
        // A confirmed save counts as answered, and clearing the failure lets the code run on to
        // finish(). Otherwise the original failure stays and is shown below.
        if (saved) {
            failure.clear();
            m_saveKey.answered();
        }
    }
    if (!failure.isEmpty()) {
        setSaving(false);
        m_saveRunning = false;
        toast(StaffRules::failureText(failure));
        co_return;
    }
    // Only an edit can concern the signed-in person's own account. The session pointer is null
    // when none was given or it has ended.
    if (isEdit() && m_session)
        m_session->syncOwnLanguageIfSelf(id, m_lang);
    // m_saveRunning stays set on success, since the sheet is over and should take no further save.
    finish(true);
}

// `sent` is taken by value so that the coroutine's frame owns a copy across the wait; a reference
// could outlive what it refers to.
QCoro::Task<bool> UserFormDialogState::savedOnServer(Json sent)
{
    // Only locals after the wait: the sheet may be gone by then.
    const QString id = userFormField(m_input.account, "id");
    // A new account has no id yet, so it can only be found by this sign-in name.
    const QString username = sent.contains("username") ? asText(sent.at("username")) : QString();
    ApiServiceSettingsApi &settings = m_api.settings();
    try {
        auto read = settings.getSettingsUsers();
        const Json users = co_await read;
        const std::optional<Json> account = StaffRules::findAccount(users, id, username);
        // A missing account and one that differs both count as not saved: if "en" was sent as the
        // language and the server still has "vi", this is false.
        co_return account && StaffRules::accountHolds(*account, sent);
    } catch (const ApiException &) {
        // A failed read proves nothing either way, so the save is not reported as done and the
        // manager sees the first failure.
        co_return false;
    }
}
