#include "platform/file_actions.h"
#include "platform/log_hook.h"
#include "platform/mpv_player.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A picker that answers at once: `answer` is the chosen path, an empty optional stands for a
// cancelled dialog, and `fail` makes the pick end in a MachineError.
struct FakeDialogs : FileDialogs {
    std::optional<QString> answer;
    bool fail = false;
    QString title;
    QList<FileFilter> filters;
    // Being a coroutine, it doesn't throw at the call: the exception is kept in the task and comes
    // out where the task is awaited. The title and filters are stored before the failure, so they
    // can be read after either outcome.
    QCoro::Task<std::optional<QString>> pickOne(QString t, QList<FileFilter> f) override
    {
        title = t;
        filters = f;
        if (fail)
            throw MachineError(QStringLiteral("no portal"), QStringLiteral("PlatformException"));
        co_return answer;
    }
};

// Notes each URL before giving its verdict, so a refused open still counts in `opened`. That lets
// a test tell "the handler said no" from "the handler was not asked".
struct FakeHandler : DefaultHandler {
    QList<QUrl> opened;
    bool accept = true;
    bool open(const QUrl &url) override
    {
        opened << url;
        return accept;
    }
};

// `played` and `volumes` grow together, one entry each per play(), so equal indexes belong to the
// same call. `present` is what available() reports; play() itself doesn't look at it.
struct FakePlayer : AudioPlayer {
    bool present = true;
    QStringList played;
    QList<int> volumes;
    bool available() override { return present; }
    void play(const QString &address, int volumePercent) override
    {
        played << address;
        volumes << volumePercent;
    }
};

// QCoro::waitFor does not return from a task that ends in an exception: catch it inside a coroutine.
QCoro::Task<QString> openBytesFailure(QByteArray bytes, QString name)
{
    // `bytes` and `name` are taken by value, so they live in this coroutine's own frame for as
    // long as openBytes may be suspended.
    try {
        co_await openBytes(bytes, name);
    } catch (const MachineError &e) {
        co_return e.message;
    }
    // An empty result means nothing was thrown; callers compare the start of the message with a
    // non-empty text, so an unexpected success fails their check.
    co_return QString();
}

} // namespace

// QtTest runs every test function and data row on one object of this class, so members keep their
// values between rows unless init() resets them. `m_dir` is not reset: files made by one row stay
// there for the next unless a test removes them.
class TestFileActions : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Shared with Machine: the tests keep their own pointer so they can change a fake's answers
    // and read its records after it has been installed.
    std::shared_ptr<FakeDialogs> m_dialogs;
    std::shared_ptr<FakeHandler> m_handler;
    std::shared_ptr<FakePlayer> m_player;
    QList<LogHookEntry> m_logged;
    QStringList m_toasts;

    // Writes over a file of the same name left by an earlier row. The path comes back even if the
    // file could not be opened. On return the QFile is destroyed, which flushes and closes it, so
    // the caller can read the bytes at once.
    QString makeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(m_dir.path()).filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        return path;
    }

private slots:
    // Called by QtTest before each test function and again before each data row, so counts such as
    // "one log entry" start from zero every time.
    void init()
    {
        m_dialogs = std::make_shared<FakeDialogs>();
        m_handler = std::make_shared<FakeHandler>();
        m_player = std::make_shared<FakePlayer>();
        Machine::setFileDialogs(m_dialogs);
        Machine::setDefaultHandler(m_handler);
        Machine::setAudioPlayer(m_player);
        m_logged.clear();
        m_toasts.clear();
        // Both hooks capture `this` and are global, which is why cleanup() has to clear them.
        LogHook::sink = [this](const LogHookEntry &e) { m_logged << e; };
        Machine::toast = [this](const QString &m, bool isError) {
            // A failed QVERIFY returns from the lambda only, so a toast that is not an error marks
            // the test as failed and is not added to the list.
            QVERIFY(isError);
            m_toasts << m;
        };
    }
    // Runs after each row, also when a check has failed. Without it the global hooks would go on
    // pointing into this object after main() has destroyed it. The fakes stay in Machine until the
    // next init() puts new ones in their place.
    void cleanup()
    {
        LogHook::sink = nullptr;
        Machine::toast = nullptr;
    }

    void cleanExportFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("clean");
        // The leading dots go and the slash turns into "_", so a name that climbs out of its
        // folder ends as a plain file name: "../Báo" becomes "_Báo". The colon and the question
        // mark are replaced one for one.
        QTest::newRow("slash before leading dots") << QStringLiteral("../Báo cáo:Q1?.xlsx")
                                                   << QStringLiteral("_Báo cáo_Q1_.xlsx");
        QTest::newRow("leading dots") << "..hidden.txt" << "hidden.txt";
        // When nothing is left after the dots are stripped, the name falls back to "document", as
        // it does for an empty one.
        QTest::newRow("dots only") << "..." << "document";
        QTest::newRow("empty") << "" << "document";
        // Each reserved character gives its own "_", with no merging: ":" and "\" side by side
        // make the two in "C__Windows".
        QTest::newRow("backslash path") << "C:\\Windows\\x.pdf" << "C__Windows_x.pdf";
        QTest::newRow("reserved characters") << "a<b>c\"d|e*f.csv" << "a_b_c_d_e_f.csv";
        QTest::newRow("control characters") << QStringLiteral("r\tn\n\x01.txt") << "r_n__.txt";
        QTest::newRow("inner dots kept") << "bao.cao.2026.pdf" << "bao.cao.2026.pdf";
        // 200 Vietnamese letters of 3 bytes each: cut to 83 of them (249 bytes) and ".pdf".
        QTest::newRow("long title") << QString(200, QChar(0x1EBF)) + ".pdf" << QString(83, QChar(0x1EBF)) + ".pdf";
        // A letter with its combining mark (1 + 2 bytes) is never split from it: 83 pairs and ".xlsx".
        QTest::newRow("combining marks") << QStringLiteral("e\u0301").repeated(100) + ".xlsx"
                                          << QStringLiteral("e\u0301").repeated(83) + ".xlsx";
        // The limit of 255 bytes is inclusive: a name of that length is untouched, and one byte
        // more loses just its last character.
        const QString exactly(255, 'a');
        QTest::newRow("255 bytes kept") << exactly << exactly;
        QTest::newRow("256 bytes, no extension") << exactly + "b" << exactly;
    }
    void cleanExportFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, clean);
        // The slot has the same name as the function under test and would hide it inside the
        // class; the leading `::` reaches the free function.
        QCOMPARE(::cleanExportFileName(name), clean);
    }

    void openBytesSavesAndOpensDocuments()
    {
        // A name that needs cleaning is used on purpose: the result shows that openBytes cleans it
        // before it builds the path, so the file can't land outside its folder.
        const QString path = QCoro::waitFor(openBytes(QByteArray("a,b\n1,2\n"), QStringLiteral("../Báo cáo:Q1?.csv")));
        const QFileInfo info(path);
        QCOMPARE(info.fileName(), QStringLiteral("_Báo cáo_Q1_.csv"));
        QVERIFY(info.absolutePath().startsWith(QDir(QDir::tempPath()).filePath(QStringLiteral("tillora_"))));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("a,b\n1,2\n"));
        QCOMPARE(m_handler->opened, QList<QUrl>{QUrl::fromLocalFile(info.absoluteFilePath())});
        QVERIFY(m_logged.isEmpty());
        // Each export gets its own folder.
        const QString second = QCoro::waitFor(openBytes(QByteArray("x"), QStringLiteral("_Báo cáo_Q1_.csv")));
        // The second name is the cleaned form of the first, so only separate folders keep the two
        // exports from overwriting each other.
        QVERIFY(QFileInfo(second).absolutePath() != info.absolutePath());
    }

    // What the back office exports opens with the system's handler: documents, zip bundles, images.
    void openBytesOpensExportTypes_data()
    {
        QTest::addColumn<QString>("name");
        // The upper-case entry shows that the extension is matched without regard to case. None of
        // these names needs cleaning, so each must come back unchanged.
        for (const char *name : {"hoa-don.xml", "HOA-DON.XML", "bao-cao.doc", "bao-cao.docx", "xuat.zip",
                                 "bang-ke.xlsx", "bang-ke.xls", "in.pdf", "anh.png"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void openBytesOpensExportTypes()
    {
        QFETCH(QString, name);
        const QString path = QCoro::waitFor(openBytes(QByteArray("<x/>"), name));
        QCOMPARE(QFileInfo(path).fileName(), name);
        QCOMPARE(m_handler->opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())});
        QVERIFY(m_logged.isEmpty());
    }

    // A name from the server must never make the system run something: only documents and images open.
    void openBytesRefusesRunnableTypes_data()
    {
        QTest::addColumn<QString>("name");
        // Macro formats such as docm and xlsm are refused although docx and xlsx open, and "xsl"
        // is refused although it is one swapped letter away from "xls".
        for (const char *ext : {"exe", "bat", "cmd", "ps1", "vbs", "js", "msi", "lnk", "scr", "hta", "EXE", "sh",
                                "jar", "docm", "xlsm", "xsl"})
            QTest::newRow(ext) << QStringLiteral("report.") + QLatin1String(ext);
        // A name without a type is refused too: what isn't recognised doesn't open. In the two
        // rows after it the last extension decides, so "invoice.pdf.exe" counts as exe, not pdf.
        QTest::newRow("no extension") << "report";
        QTest::newRow("double extension") << "invoice.pdf.exe";
        QTest::newRow("zip then script") << "bundle.zip.vbs";
    }
    void openBytesRefusesRunnableTypes()
    {
        QFETCH(QString, name);
        const QString message = QCoro::waitFor(openBytesFailure(QByteArray("MZ"), name));
        // The refusal comes before the system is involved: the handler was not even asked.
        QVERIFY(m_handler->opened.isEmpty());
        const QString prefix = QStringLiteral("Đã lưu file nhưng không mở được (") + name + QStringLiteral("). File nằm ở: ");
        QVERIFY2(message.startsWith(prefix), qPrintable(message));
        // What follows the prefix is the path of the saved file, which the user needs to find it
        // by hand.
        const QString path = message.mid(prefix.size());
        QVERIFY(QFile::exists(path)); // the saved file stays
        QCOMPARE(m_logged.size(), 1);
        QCOMPARE(m_logged[0].eventType, QStringLiteral("plugin_error"));
        QCOMPARE(m_logged[0].level, QStringLiteral("error"));
        QCOMPARE(m_logged[0].title, QStringLiteral("Mở/chia sẻ file xuất thất bại"));
        QCOMPARE(m_logged[0].action.value_or(QString()), QStringLiteral("open_export"));
        // The dumped text is compared whole, so the entry may hold the file name and nothing else;
        // adding the full path or another key would break this.
        QCOMPARE(qstr(m_logged[0].extra.dump()), qstr(Json({{"file", sstr(name)}}).dump()));
    }

    void openBytesReportsAHandlerThatRefuses()
    {
        m_handler->accept = false;
        const QString message = QCoro::waitFor(openBytesFailure(QByteArray("%PDF"), QStringLiteral("hoa-don.pdf")));
        // Here the type is allowed and the handler was asked once, unlike in the refused types
        // above, yet the user gets the same message and the log one entry.
        QCOMPARE(m_handler->opened.size(), 1);
        QVERIFY2(message.startsWith(QStringLiteral("Đã lưu file nhưng không mở được (hoa-don.pdf). File nằm ở: ")),
                 qPrintable(message));
        QCOMPARE(m_logged.size(), 1);
    }

    void openExternalUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        // Web addresses, mailto and tel may open, with the scheme in either case; the other
        // schemes here, and text without one, are turned down. A refusal is a plain false, not an
        // exception.
        QTest::newRow("https") << "https://shop.example/p?q=1" << true;
        QTest::newRow("http upper-case scheme") << "HTTP://shop.example" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("file") << "file:///C:/Windows/System32/calc.exe" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom scheme") << "ms-settings:privacy" << false;
        QTest::newRow("no scheme") << "shop.example" << false;
        QTest::newRow("smb share") << "smb://host/share" << false;
        QTest::newRow("mailto") << "mailto:ketoan@shop.example" << true;
        QTest::newRow("mailto with subject and body") << "mailto:ketoan@shop.example?subject=H%C3%B3a%20%C4%91%C6%A1n&body=x"
                                                      << true;
        QTest::newRow("mailto upper-case scheme") << "MAILTO:ketoan@shop.example" << true;
        // Subject and body are accepted in a mailto query, but a field naming a local file makes
        // the whole address refused.
        QTest::newRow("mailto asking to attach a file") << "mailto:a@shop.example?attach=C:/Users/pos/prefs.json" << false;
        QTest::newRow("mailto without recipient") << "mailto:" << false;
        QTest::newRow("tel") << "tel:+84901234567" << true;
        // Percent escapes are accepted in a number: "%20" stands for the space between "(028)" and
        // "3822-1234". Letters are not.
        QTest::newRow("tel with separators") << "tel:(028)%203822-1234" << true;
        QTest::newRow("tel without number") << "tel:" << false;
        QTest::newRow("tel with letters") << "tel:call-me" << false;
        QTest::newRow("sms") << "sms:+84901234567" << false;
    }
    void openExternalUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        QCOMPARE(QCoro::waitFor(::openExternalUrl(url)), opened);
        // A refused address must not reach the handler at all; the returned false alone would not
        // show that.
        QCOMPARE(m_handler->opened.size(), opened ? 1 : 0);
    }

    void openExternalUrlGivesFalseWhenTheSystemRefuses()
    {
        // The address passes the scheme check, so the false comes from the handler and is handed
        // on. openBytes, by contrast, throws when the handler refuses.
        m_handler->accept = false;
        QCOMPARE(QCoro::waitFor(::openExternalUrl(QStringLiteral("https://shop.example"))), false);
    }

    void soundAddress_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        // The base's final slash must not be doubled in the result. In the next row the base has
        // none and one is put in.
        QTest::newRow("trailing slash") << "https://pos.example/" << "new_order"
                                        << "https://pos.example/assets/sounds/notifications/new_order.ogg";
        QTest::newRow("spaces and dashes") << "http://192.168.1.5:3000" << "Bell 2-b"
                                           << "http://192.168.1.5:3000/assets/sounds/notifications/Bell 2-b.ogg";
        // An empty address means the name was rejected. A dot, a slash, an empty name and a letter
        // outside ASCII all lead there, so a sound's name can't point to another path on the
        // server.
        QTest::newRow("dot") << "https://pos.example" << "a.b" << "";
        QTest::newRow("slash") << "https://pos.example" << "../x" << "";
        QTest::newRow("empty") << "https://pos.example" << "" << "";
        QTest::newRow("accented") << "https://pos.example" << "chuông" << "";
    }
    void soundAddress()
    {
        QFETCH(QString, base);
        QFETCH(QString, name);
        QFETCH(QString, address);
        QCOMPARE(notificationSoundAddress(base, name), address);
        // The same rows drive playback: a valid name reaches the player with exactly this address,
        // and a rejected one doesn't reach it.
        QCoro::waitFor(playNotificationSound(base, name, 0.5));
        QCOMPARE(m_player->played, address.isEmpty() ? QStringList() : QStringList{address});
        QVERIFY(m_handler->opened.isEmpty());
    }

    void volumeIsClamped_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<int>("percent");
        QTest::newRow("above one") << 1.7 << 100;
        QTest::newRow("below zero") << -0.2 << 0;
        QTest::newRow("middle") << 0.35 << 35;
        // NaN compares false with both bounds, so a simple clamp could let it through to the
        // conversion to int, where the result is undefined. It has to end as 0, silent.
        QTest::newRow("not a number") << qQNaN() << 0;
    }
    void volumeIsClamped()
    {
        QFETCH(double, volume);
        QFETCH(int, percent);
        QCoro::waitFor(playNotificationSound(QStringLiteral("https://pos.example"), QStringLiteral("ding"), volume));
        QCOMPARE(m_player->volumes, QList<int>{percent});
    }

    // Without a player the program stays silent: nothing is opened, and the log says so once.
    void missingPlayerRunsSilent()
    {
        m_player->present = false;
        // Played three times so that the single log entry below proves the notice is not repeated
        // for each sound.
        for (int i = 0; i < 3; ++i)
            QCoro::waitFor(playNotificationSound(QStringLiteral("https://pos.example"), QStringLiteral("ding"), 1));
        QVERIFY(m_handler->opened.isEmpty());
        QVERIFY(m_player->played.isEmpty());
        QCOMPARE(m_logged.size(), 1);
        QCOMPARE(m_logged[0].exceptionType.value_or(QString()), QStringLiteral("MissingPlayer"));
    }

    void receiptDataUrl_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mediaType");
        QTest::newRow("upper-case JPG") << "HOA_DON.JPG" << "image/jpeg";
        // The "Tất cả" filter lets any file be picked, so a type outside the receipt list can
        // arrive; it is labelled image/jpeg rather than refused.
        QTest::newRow("txt through 'Tất cả'") << "note.txt" << "image/jpeg";
        QTest::newRow("pdf") << "bill.pdf" << "application/pdf";
        QTest::newRow("webp") << "bill.webp" << "image/webp";
        QTest::newRow("video is not a receipt type") << "clip.mp4" << "image/jpeg";
    }
    void receiptDataUrl()
    {
        QFETCH(QString, name);
        QFETCH(QString, mediaType);
        // The spaces around the path must be trimmed or the file would not be found. The length 8
        // is given because the data starts with a zero byte, where a plain C string would end.
        m_dialogs->answer = QStringLiteral("  ") + makeFile(name, QByteArray("\x00\xff\x10hello", 8)) + QStringLiteral(" ");
        const auto url = QCoro::waitFor(pickReceiptAsDataUrl());
        // The base64 text can be checked by hand: 00 ff 10 gives "AP8Q", "hel" gives "aGVs", and
        // the last two bytes "lo" give "bG8=".
        QCOMPARE(url.value_or(QString()),
                 QStringLiteral("data:") + mediaType + QStringLiteral(";base64,") + QStringLiteral("AP8QaGVsbG8="));
        QCOMPARE(m_dialogs->title, QStringLiteral("Chọn ảnh hóa đơn"));
        QCOMPARE(m_dialogs->filters.size(), 2);
        QCOMPARE(m_dialogs->filters[0].label, QStringLiteral("Ảnh/PDF"));
        QCOMPARE(m_dialogs->filters[0].patterns.join(QLatin1Char(';')), QStringLiteral("*.jpg;*.jpeg;*.png;*.webp;*.gif;*.pdf"));
        QCOMPARE(m_dialogs->filters[1].label, QStringLiteral("Tất cả"));
    }

    void adMediaTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mediaType");
        QTest::newRow("mov") << "a.MOV" << "video/quicktime";
        QTest::newRow("avi") << "a.avi" << "video/x-msvideo";
        QTest::newRow("mkv") << "a.mkv" << "video/x-matroska";
        QTest::newRow("mp4") << "a.mp4" << "video/mp4";
        QTest::newRow("gif") << "a.gif" << "image/gif";
        // The two kinds have separate lists: a pdf is known for receipts but falls back to
        // image/jpeg here, just as a video does on the receipt side.
        QTest::newRow("pdf is not an ad type") << "a.pdf" << "image/jpeg";
        QTest::newRow("no extension") << "a" << "image/jpeg";
    }
    void adMediaTypes()
    {
        QFETCH(QString, name);
        QFETCH(QString, mediaType);
        QCOMPARE(mediaTypeFor(name, DataUrlKind::AdMedia), mediaType);
    }

    // Files read whole for upload are capped; a bigger one is refused with a message, not read.
    void oversizedFilesAreRefused_data()
    {
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("accepted");
        // The cap itself is still accepted; one byte more is refused.
        QTest::newRow("receipt at the cap") << true << kReceiptMaxBytes << true;
        QTest::newRow("receipt above the cap") << true << kReceiptMaxBytes + 1 << false;
        QTest::newRow("ad media above the cap") << false << kAdMediaMaxBytes + 1 << false;
    }
    void oversizedFilesAreRefused()
    {
        QFETCH(bool, receipt);
        QFETCH(qint64, size);
        QFETCH(bool, accepted);
        const QString path = makeFile(QStringLiteral("big.png"), {});
        // Extends the empty file to the wanted size, so the test need not build that many bytes in
        // memory itself.
        QVERIFY(QFile::resize(path, size));
        m_dialogs->answer = path;
        // Only the chosen branch is evaluated, so just one picker starts.
        const auto url = QCoro::waitFor(receipt ? pickReceiptAsDataUrl() : pickAdFileAsDataUrl());
        // Removed before the checks, because a failed QCOMPARE returns at once and would leave the
        // large file in the shared folder for the following rows.
        QFile::remove(path);
        QCOMPARE(url.has_value(), accepted);
        QCOMPARE(m_toasts.size(), accepted ? 0 : 1);
        QCOMPARE(m_logged.size(), accepted ? 0 : 1);
        if (!accepted) {
            QVERIFY2(m_toasts[0].contains(QStringLiteral("big.png")), qPrintable(m_toasts[0]));
            QCOMPARE(m_logged[0].action.value_or(QString()), receipt ? QStringLiteral("pick_receipt") : QStringLiteral("pick_ad_media"));
            QCOMPARE(m_logged[0].exceptionType.value_or(QString()), QStringLiteral("FileTooLarge"));
        }
    }

    // A failed pick gives nothing, is logged and is said: never a press that does nothing.
    void pickersGiveNothingAndLogOnFailure()
    {
        m_dialogs->fail = true;
        QVERIFY(!QCoro::waitFor(pickImagePathCross(QStringLiteral("Chọn logo"))).has_value());
        QVERIFY(!QCoro::waitFor(pickAdFileAsDataUrl()).has_value());
        // Both pickers show the same text, ending in the message of the MachineError thrown by the
        // fake. The log entries tell them apart by action.
        QCOMPARE(m_toasts, QStringList(2, QStringLiteral("Không mở được hộp chọn file: no portal")));
        QCOMPARE(m_logged.size(), 2);
        QCOMPARE(m_logged[0].title, QStringLiteral("Chọn file/ảnh thất bại (pick_image_path)"));
        QCOMPARE(m_logged[0].level, QStringLiteral("warn"));
        QCOMPARE(m_logged[0].message, QStringLiteral("no portal"));
        QCOMPARE(m_logged[0].exceptionType.value_or(QString()), QStringLiteral("PlatformException"));
        QCOMPARE(m_logged[1].action.value_or(QString()), QStringLiteral("pick_ad_media"));

        // Second part: the dialog works, but the file is gone by the time it is read. The lists
        // are not cleared in between, so this failure is the third entry, at index 2.
        m_dialogs->fail = false;
        m_dialogs->answer = makeFile(QStringLiteral("gone.png"), "x");
        QFile::remove(*m_dialogs->answer);
        QVERIFY(!QCoro::waitFor(pickReceiptAsDataUrl()).has_value());
        QCOMPARE(m_logged.size(), 3);
        QCOMPARE(m_logged[2].action.value_or(QString()), QStringLiteral("pick_receipt"));
        QCOMPARE(m_toasts.size(), 3);
        QVERIFY2(m_toasts[2].startsWith(QStringLiteral("Không đọc được tệp gone.png: ")), qPrintable(m_toasts[2]));
    }

    void imagePathKeepsTheTitleAndTrimsThePath()
    {
        // Quotes, angle brackets and "&" must reach the dialog as they are: the title is neither
        // escaped nor cut.
        const QString title = QStringLiteral("Chọn ảnh \"logo\" <đối tác> & 'x'");
        // The file need not exist, since this picker returns the path without reading it. The
        // final newline is trimmed along with the spaces.
        m_dialogs->answer = QStringLiteral("  /tmp/a b.png\n");
        QCOMPARE(QCoro::waitFor(pickImagePathCross(title)).value_or(QString()), QStringLiteral("/tmp/a b.png"));
        QCOMPARE(m_dialogs->title, title);
        QCOMPARE(m_dialogs->filters.size(), 1);
        QCOMPARE(m_dialogs->filters[0].patterns.size(), 10);
        // A blank path counts as no choice, the same as a cancelled dialog below. Neither is a
        // failure, so the log stays empty.
        m_dialogs->answer = QStringLiteral("   ");
        QVERIFY(!QCoro::waitFor(pickImagePathCross(title)).has_value());
        m_dialogs->answer.reset();
        QVERIFY(!QCoro::waitFor(pickImagePathCross(title)).has_value());
        QVERIFY(m_logged.isEmpty());
    }

    void playerLibraryOrder()
    {
        qputenv("LIBMPV_LIBRARY_PATH", "/opt/mpv/libmpv.so");
        const QStringList names = MpvPlayer::candidateLibraries();
        // Unset before the checks, as a failed one returns early and would leave the variable set
        // for the tests that follow.
        qunsetenv("LIBMPV_LIBRARY_PATH");
        QCOMPARE(names.first(), QStringLiteral("/opt/mpv/libmpv.so"));
        // The path from the environment goes first, then the DLL names, which are listed on Linux
        // too, ahead of the ".so" names.
        QCOMPARE(names.mid(1, 3), (QStringList{"libmpv-2.dll", "mpv-2.dll", "mpv-1.dll"}));
#ifdef Q_OS_LINUX
        QCOMPARE(names.mid(4), (QStringList{"libmpv.so.2", "libmpv.so.1"}));
#endif
        // A path that leads nowhere must not end the search. Where no libmpv is installed there is
        // nothing to compare, so the check below depends on `found`.
        qputenv("LIBMPV_LIBRARY_PATH", "/nonexistent/libmpv.so");
        MpvPlayer missingFirst(QList<QPair<QByteArray, QByteArray>>{{"ao", "null"}});
        const bool found = missingFirst.available();
        qunsetenv("LIBMPV_LIBRARY_PATH");
        if (found)
            QVERIFY(missingFirst.libraryFile().contains(QStringLiteral("mpv")));
    }

    // The real libmpv of this machine, with a null audio output.
    void realPlayerStartsPlayback()
    {
        {
            // Told to play and dropped before it has loaded: the start, the sound and the end queue up
            // on the player's thread.
            MpvPlayer dropped(QList<QPair<QByteArray, QByteArray>>{{"ao", "null"}});
            // The result is not looked at: what counts is that the destructor at the end of this
            // block copes with work still queued, without a crash or a hang.
            dropped.play(QStringLiteral("https://127.0.0.1:9/assets/sounds/notifications/ding.ogg"), 40);
        }
        MpvPlayer player(QList<QPair<QByteArray, QByteArray>>{{"ao", "null"}});
        // Waits until loading has been tried; from then on available() has to agree with the
        // answer. A missing library skips the test instead of failing it.
        const bool loaded = QCoro::waitFor(player.ready());
        QCOMPARE(player.available(), loaded);
        if (!loaded)
            QSKIP("libmpv is not installed here");
        QVERIFY(!player.libraryFile().isEmpty());
        player.play(QStringLiteral("https://127.0.0.1:9/assets/sounds/notifications/ding.ogg"), 40);
        // "none.ogg" is never created, so this can't produce sound. Neither call is checked for a
        // result; they must return and let the player be destroyed cleanly with playback that
        // fails.
        player.play(QUrl::fromLocalFile(QDir(m_dir.path()).filePath(QStringLiteral("none.ogg"))).toString(), 100);
    }
};

// Starts a QCoreApplication only: the fakes replace the dialogs and the handler, so no display is
// needed, while QCoro::waitFor still gets the event loop it relies on.
QTEST_GUILESS_MAIN(TestFileActions)
#include "tst_file_actions.moc"
