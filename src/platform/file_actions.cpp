/*
 * Moves files, links and sounds between the app and the desktop. Picked files come back as a path
 * or as a base64 data URL, export bytes are written to a temporary folder and handed to the
 * system's default program, and links and notification sounds are checked before they leave the
 * app. Dialogs, toasts, the default handler and the audio player are all reached through Machine.
 * The pick functions turn the exceptions they catch into a log entry, a toast and an empty result,
 * while openBytes throws to its caller and openExternalUrl answers false.
 */
#include "platform/file_actions.h"

#include "l10n.h"
#include "platform/log_hook.h"
#include "platform/sound_cache.h"
#include "utils/log_categories.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>

namespace {

// One string serves twice in pickImagePathCross: shown as is in the filter's label and split into
// the filter's pattern list, so the two cannot drift apart.
const QString kImagePatterns = QStringLiteral("*.jpg;*.jpeg;*.png;*.webp;*.gif;*.bmp;*.tif;*.tiff;*.heic;*.heif");

// Empty parts are skipped, so a stray or trailing semicolon cannot add an empty pattern:
// "*.jpg;;*.png;" gives two entries.
QStringList patterns(const QString &joined)
{
    return joined.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// `action` goes both into the title, in brackets, and into its own field, so entries of different
// pickers can be told apart.
void logPickerFailure(const QString &action, const QString &message, const QString &typeName)
{
    LogHookEntry entry;
    entry.eventType = QStringLiteral("plugin_error");
    entry.level = QStringLiteral("warn");
    entry.title = QStringLiteral("Chọn file/ảnh thất bại (") + action + QLatin1Char(')');
    entry.message = message;
    entry.action = action;
    entry.exceptionType = typeName;
    LogHook::write(entry);
}

// A pick that failed is said, never a press that does nothing (a refused size was said where it
// was found).
void toastPickFailure(const MachineError &e)
{
    // The toast hook can be unset, so it is tested before any branch calls it. "FileTooLarge" is
    // left out because pickDataUrl has already shown that text before throwing.
    if (!Machine::toast || e.typeName == u"FileTooLarge")
        return;
    // The branches differ in how much they add: an unavailable dialog shows its message alone, a
    // read error gets a "cannot read the file" lead, and anything else is reported as a dialog
    // that did not open.
    if (e.typeName == u"DialogUnavailable")
        Machine::toast(e.message, true);
    else if (e.typeName == u"FileSystemException")
        Machine::toast(t(QStringLiteral("Không đọc được tệp")) + QLatin1Char(' ') + e.message, true);
    else
        Machine::toast(t(QStringLiteral("Không mở được hộp chọn file")) + QStringLiteral(": ") + e.message, true);
}

// Wraps the text in a MachineError so that both kinds of exception go through the same choice of
// wording; the call resolves to the overload above, not to this one.
void toastPickFailure(const std::exception &e)
{
    toastPickFailure(MachineError(QString::fromUtf8(e.what())));
}

// Shared body of the receipt and ad pickers. An empty result means either a cancelled dialog or a
// failure already logged and toasted, so callers need not report it again. The parameters are
// taken by value because the coroutine still uses them after the dialog's wait, when a caller's
// temporaries may be gone.
QCoro::Task<std::optional<QString>> pickDataUrl(QString title, QList<FileFilter> filters, DataUrlKind kind,
                                                qint64 maxBytes, QString action)
{
    try {
        const std::optional<QString> path = co_await Machine::fileDialogs().pickOne(title, filters);
        if (!path || path->trimmed().isEmpty())
            co_return std::nullopt;
        const QFileInfo info(path->trimmed());
        // Checked before the file is opened, so an oversized file is never loaded into memory. A
        // file of exactly maxBytes passes. The limit counts the raw bytes; the base64 text is
        // about a third longer, so 3 MB on disk becomes about 4 MB of text.
        if (info.size() > maxBytes) {
            const QString text = t(QStringLiteral("Tệp quá lớn, tối đa")) + QLatin1Char(' ')
                + QString::number(maxBytes / (1024 * 1024)) + QStringLiteral(" MB: ") + info.fileName();
            if (Machine::toast)
                Machine::toast(text, true);
            // Caught by the handler below in this same function: it is logged there and not
            // toasted a second time.
            throw MachineError(text, QStringLiteral("FileTooLarge"));
        }
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            throw MachineError(info.fileName() + QStringLiteral(": ") + file.errorString(), QStringLiteral("FileSystemException"));
        const QByteArray bytes = file.readAll();
        // readAll returns only bytes and cannot signal a failure, so the error state is asked
        // afterwards; without this a read broken off midway would pass as a complete file.
        if (file.error() != QFileDevice::NoError)
            throw MachineError(info.fileName() + QStringLiteral(": ") + file.errorString(), QStringLiteral("FileSystemException"));
        co_return QStringLiteral("data:") + mediaTypeFor(info.fileName(), kind) + QStringLiteral(";base64,")
            + QString::fromLatin1(bytes.toBase64());
    } catch (const MachineError &e) {
        logPickerFailure(action, e.message, e.typeName);
        toastPickFailure(e);
    } catch (const std::exception &e) {
        logPickerFailure(action, QString::fromUtf8(e.what()), QStringLiteral("std::exception"));
        toastPickFailure(e);
    }
    co_return std::nullopt;
}

// Logged as an error, where a failed pick is only a warning. The entry holds the cleaned file
// name, not the folder it was saved in.
void logOpenFailure(const QString &cleanName, const QString &message, const QString &typeName)
{
    LogHookEntry entry;
    entry.eventType = QStringLiteral("plugin_error");
    entry.level = QStringLiteral("error");
    entry.title = QStringLiteral("Mở/chia sẻ file xuất thất bại");
    entry.message = message;
    entry.action = QStringLiteral("open_export");
    entry.exceptionType = typeName;
    entry.extra = Json{{"file", sstr(cleanName)}};
    LogHook::write(entry);
}

} // namespace

// Returns only the trimmed path: unlike pickDataUrl it neither opens the file nor checks its size,
// so that is left to the caller.
QCoro::Task<std::optional<QString>> pickImagePathCross(QString title)
{
    QList<FileFilter> filters;
    filters << FileFilter{QStringLiteral("Anh (") + kImagePatterns + QLatin1Char(')'), patterns(kImagePatterns)};
    try {
        const auto path = co_await Machine::fileDialogs().pickOne(title, filters);
        if (!path || path->trimmed().isEmpty())
            co_return std::nullopt;
        co_return path->trimmed();
    } catch (const MachineError &e) {
        logPickerFailure(QStringLiteral("pick_image_path"), e.message, e.typeName);
        toastPickFailure(e);
    } catch (const std::exception &e) {
        logPickerFailure(QStringLiteral("pick_image_path"), QString::fromUtf8(e.what()), QStringLiteral("std::exception"));
        toastPickFailure(e);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> pickReceiptAsDataUrl()
{
    QList<FileFilter> filters;
    filters << FileFilter{QStringLiteral("Ảnh/PDF"), patterns(QStringLiteral("*.jpg;*.jpeg;*.png;*.webp;*.gif;*.pdf"))}
            << FileFilter{QStringLiteral("Tất cả"), {QStringLiteral("*.*")}};
    co_return co_await pickDataUrl(QStringLiteral("Chọn ảnh hóa đơn"), filters, DataUrlKind::Receipt,
                                   kReceiptMaxBytes, QStringLiteral("pick_receipt"));
}

QCoro::Task<std::optional<QString>> pickAdFileAsDataUrl()
{
    QList<FileFilter> filters;
    filters << FileFilter{QStringLiteral("Media Files"),
                          patterns(QStringLiteral("*.jpg;*.jpeg;*.png;*.webp;*.gif;*.mp4;*.mov;*.avi;*.mkv"))}
            << FileFilter{QStringLiteral("All files"), {QStringLiteral("*.*")}};
    co_return co_await pickDataUrl(QStringLiteral("Chọn hình ảnh hoặc video quảng cáo"), filters,
                                   DataUrlKind::AdMedia, kAdMediaMaxBytes, QStringLiteral("pick_ad_media"));
}

// Judges by the extension alone, in any letter case; the content is not looked at. `kind` decides
// which extra types count: PDF only for receipts, video only for ads.
QString mediaTypeFor(const QString &fileName, DataUrlKind kind)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (ext == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    if (ext == QLatin1String("gif"))
        return QStringLiteral("image/gif");
    if (kind == DataUrlKind::Receipt) {
        if (ext == QLatin1String("pdf"))
            return QStringLiteral("application/pdf");
    } else {
        if (ext == QLatin1String("mp4"))
            return QStringLiteral("video/mp4");
        if (ext == QLatin1String("mov"))
            return QStringLiteral("video/quicktime");
        if (ext == QLatin1String("avi"))
            return QStringLiteral("video/x-msvideo");
        if (ext == QLatin1String("mkv"))
            return QStringLiteral("video/x-matroska");
    }
    // jpg and jpeg have no test of their own and arrive here, together with every extension not
    // matched above.
    return QStringLiteral("image/jpeg");
}

// Makes one plain file name out of any text, never empty and without path separators. The order
// matters: separators are replaced first, then leading dots are removed, so "../../x.pdf" becomes
// ".._.._x.pdf" and then "_.._x.pdf", which cannot climb out of the target folder.
QString cleanExportFileName(const QString &name)
{
    QString out = name;
    out.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    // Characters that Windows refuses in names, and control characters. Each becomes one
    // underscore: "C:\a.pdf" is "C:_a.pdf" after the separators and "C__a.pdf" here.
    static const QRegularExpression refused(QStringLiteral("[<>:\"|?*\\x{0000}-\\x{001F}]"));
    out.replace(refused, QStringLiteral("_"));
    qsizetype dots = 0;
    while (dots < out.size() && out.at(dots) == QLatin1Char('.'))
        ++dots;
    out.remove(0, dots);
    // Reached by an empty name and by one made only of dots, such as "..".
    if (out.isEmpty())
        return QStringLiteral("document");
    // A file system takes 255 bytes of UTF-8 for a name: a long title is cut at a whole character
    // (its marks kept with it), the extension kept.
    constexpr qsizetype kMaxNameBytes = 255;
    if (out.toUtf8().size() <= kMaxNameBytes)
        return out;
    const qsizetype dot = out.lastIndexOf(QLatin1Char('.'));
    // A tail longer than 16 characters, dot included, is taken as part of the title rather than an
    // extension. This also keeps `room` well above zero, since 16 UTF-16 units take at most 48
    // bytes.
    const QString ext = dot > 0 && out.size() - dot <= 16 ? out.mid(dot) : QString();
    const QString base = out.left(out.size() - ext.size());
    const qsizetype room = kMaxNameBytes - ext.toUtf8().size();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, base);
    qsizetype cut = 0;
    qsizetype bytes = 0;
    // After each pass base.left(cut) takes exactly `bytes` bytes, never more than `room`. With
    // ".pdf" the room is 251; a title of three-byte letters stops after 83 of them (249 bytes),
    // and the name ends at 253. toNextBoundary gives -1 at the end, which stops the loop.
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        const qsizetype size = QStringView(base).mid(cut, next - cut).toUtf8().size();
        if (bytes + size > room)
            break;
        bytes += size;
        cut = next;
    }
    // Trimmed after the cut, so no space is left hanging before the extension.
    return base.left(cut).trimmed() + ext;
}

bool isOpenableExport(const QString &fileName)
{
    // Documents (the e-invoice XML, office files and zipped bundles of the back office) and images;
    // never programs, scripts, shortcuts or macro-enabled documents.
    static const QStringList allowed{
        QStringLiteral("pdf"),  QStringLiteral("xlsx"), QStringLiteral("xls"),  QStringLiteral("csv"),
        QStringLiteral("html"), QStringLiteral("txt"),  QStringLiteral("xml"),  QStringLiteral("doc"),
        QStringLiteral("docx"), QStringLiteral("zip"),  QStringLiteral("png"),  QStringLiteral("jpg"),
        QStringLiteral("jpeg"), QStringLiteral("webp"), QStringLiteral("gif")};
    // Only what follows the last dot counts: "bill.pdf.exe" is judged as "exe" and refused. A name
    // without a dot is refused too.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && allowed.contains(fileName.mid(dot + 1).toLower());
}

// Returns the saved file's path once a program has accepted it. When the file was saved but not
// opened it throws, with the path in the message so that the user can still find it.
QCoro::Task<QString> openBytes(QByteArray bytes, QString fileName)
{
    // The X's are replaced by random characters, so two exports with the same name get separate
    // folders.
    QTemporaryDir dir(QDir(QDir::tempPath()).filePath(QStringLiteral("tillora_XXXXXX")));
    if (!dir.isValid())
        throw MachineError(dir.errorString(), QStringLiteral("FileSystemException"));
    // The folder has to outlive this function: the other program may read the file long after
    // `dir` is destroyed.
    dir.setAutoRemove(false);

    const QString clean = cleanExportFileName(fileName);
    const QString path = QDir::toNativeSeparators(QDir(dir.path()).filePath(clean));
    QFile file(QDir(dir.path()).filePath(clean));
    // write may only fill a buffer, so a full disk can show up first at flush; all three steps
    // must succeed before the file counts as saved.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw MachineError(file.errorString(), QStringLiteral("FileSystemException"));
    // Closed before the handler is asked, so the other program does not meet a file still held
    // open for writing.
    file.close();

    QString failure;
    QString failureType;
    // Tests the cleaned name, the one really on disk, not the name that was passed in. An empty
    // name is saved as "document", has no extension and ends here as refused.
    if (!isOpenableExport(clean)) {
        // A name from the server must not make the system run a program or script.
        failure = QStringLiteral("file type is not opened automatically");
        failureType = QStringLiteral("RefusedFileType");
    } else if (!Machine::defaultHandler().open(QUrl::fromLocalFile(file.fileName()))) {
        failure = QStringLiteral("no default handler accepted the file");
        failureType = QStringLiteral("OpenFailed");
    }
    if (!failure.isEmpty()) {
        logOpenFailure(clean, failure, failureType);
        throw MachineError(t(QStringLiteral("Đã lưu file nhưng không mở được")) + QStringLiteral(" (") + clean
                               + QStringLiteral("). ") + t(QStringLiteral("File nằm ở:")) + QLatin1Char(' ') + path,
                           failureType);
    }
    co_return path;
}

namespace {

// Web addresses with a host; mail and phone addresses with a recipient. A mail address may carry only
// the usual header fields: some mail programs attach a local file named in the address.
bool isOpenableLink(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("tel")) {
        // An optional leading plus, then digits, spaces, brackets, dots and hyphens with at least
        // one digit. "+84 (28) 123" passes; "---" and dial codes such as "*21" do not.
        static const QRegularExpression number(QStringLiteral(R"(^\+?[0-9 ().-]*[0-9][0-9 ().-]*$)"));
        return url.host().isEmpty() && !url.hasQuery() && number.match(url.path()).hasMatch();
    }
    if (scheme == QLatin1String("mailto")) {
        // The recipient must stand in the path; one given only as a "to" field in the query is not
        // enough.
        if (!url.host().isEmpty() || url.path().trimmed().isEmpty())
            return false;
        static const QStringList fields{QStringLiteral("subject"), QStringLiteral("body"), QStringLiteral("cc"),
                                        QStringLiteral("bcc"), QStringLiteral("to")};
        const QUrlQuery query(url);
        for (const auto &item : query.queryItems()) {
            // One unknown field refuses the whole address, so "?subject=Hi&attach=x" is not opened
            // even though its subject is allowed.
            if (!fields.contains(item.first.toLower()))
                return false;
        }
        return true;
    }
    // Any other scheme ends here, "file" included, and so does an address without a scheme.
    return false;
}

} // namespace

// Never opens what isOpenableLink refuses. A refusal is logged as information and a missing
// handler as a warning; both give false, so the caller has to tell the user.
QCoro::Task<bool> openExternalUrl(QString url)
{
    if (url.isEmpty())
        co_return false;
    // Strict mode makes a malformed address invalid instead of repairing it, so what is checked is
    // what was given.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!isOpenableLink(parsed)) {
        qCInfo(lcPlatform).noquote() << "openExternalUrl refused:" << url;
        co_return false;
    }
    if (!Machine::defaultHandler().open(parsed)) {
        qCWarning(lcPlatform).noquote() << "openExternalUrl failed: no handler accepted" << url;
        co_return false;
    }
    co_return true;
}

QString notificationSoundAddress(const QString &baseUrl, const QString &name)
{
    // With no dot, slash, percent or question mark allowed, a name cannot leave the sounds folder
    // or add a query; such a name gives an empty address.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9 _-]+$"));
    if (name.isEmpty() || !plainName.match(name).hasMatch())
        return {};
    QString base = baseUrl;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/assets/sounds/notifications/") + name + QStringLiteral(".ogg");
}

int soundVolumePercent(double volume)
{
    // Must come before the clamp: NaN passes through std::clamp unchanged, and converting it to
    // int is undefined behaviour.
    if (std::isnan(volume))
        return 0;
    // Rounds to the nearest percent: 0.456 gives 46, 1.7 is held to 100 and -1 to 0.
    return static_cast<int>(std::round(std::clamp(volume, 0.0, 1.0) * 100));
}

// A sound is an extra, so an unusable name, a missing player or an exception thrown by play ends
// quietly for the caller. The address is built first, so a bad name does not wait for the player.
QCoro::Task<> playNotificationSound(QString baseUrl, QString name, double volume)
{
    const QString address = notificationSoundAddress(baseUrl, name);
    if (address.isEmpty())
        co_return;
    // The player loads off the UI thread; it is asked again after the wait, in case it was replaced.
    QCoro::Task<bool> asked = Machine::audioPlayer().ready();
    const bool present = co_await asked;
    if (!present) {
        // Silent without a player; said once a run.
        if (Machine::firstReportOfMissingPlayer()) {
            LogHookEntry entry;
            entry.eventType = QStringLiteral("plugin_error");
            entry.level = QStringLiteral("warn");
            entry.title = QStringLiteral("Không phát được âm thanh thông báo");
            entry.message = QStringLiteral("no sound decoder in this build; notification sounds are off");
            entry.action = QStringLiteral("notification_sound");
            entry.exceptionType = QStringLiteral("MissingPlayer");
            LogHook::write(entry);
        }
        co_return;
    }
    QString source = address;
    // The shared pointer is held across the wait below, so the cache stays alive even if the
    // installed one is replaced meanwhile. Without a cache the player gets the remote address.
    if (const std::shared_ptr<SoundCache> cache = SoundCache::installed()) {
        // A burst of one event rings its sound once, from the local copy.
        if (!cache->mayStart(address))
            co_return;
        // Asked only after mayStart, so a suppressed repeat does not request the file either. An
        // empty answer leaves `source` at the remote address.
        const QString local = co_await cache->localFile(address);
        if (!local.isEmpty())
            source = local;
    }
    try {
        Machine::audioPlayer().play(source, soundVolumePercent(volume));
    } catch (const std::exception &e) {
        qCWarning(lcPlatform).noquote() << "notification sound failed:" << e.what();
    }
}
