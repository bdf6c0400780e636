// ctest-label: integration
// The account sheet against the sandbox: what it opens with (role, language, "active", the owner's
// locks), what a save sends (PIN rules, no PIN when none was typed, keys sorted, an "active" it did
// not understand left out), one save for a double press, a lost reply read back instead of sent
// again, a refused save keeping the sheet, the signed-in user's language following his own edit,
// the avatar upload limits, and no PIN in any log line.
#include "api_client.h"
#include "l10n.h"
#include "platform/file_actions.h"
#include "platform/machine_interfaces.h"
#include "staff_test_session.h"
#include "user_form_dialog_state.h"
#include "users_panel_state.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

using testjson::js;
using testjson::text;

namespace {

struct FormPickedFile : FileDialogs {
    std::optional<QString> path;
    QCoro::Task<std::optional<QString>> pickOne(QString, QList<FileFilter>) override { co_return path; }
};

QStringList formLog;
void formLogHandler(QtMsgType, const QMessageLogContext &, const QString &message) { formLog << message; }

} // namespace

class TestUserFormDialogState : public QObject, protected StaffTestSession
{
    Q_OBJECT

    UserFormInput m_input;

    // The lists as the panel has them, and the account of `username` when given.
    UserFormInput inputFor(const QString &username = {})
    {
        UsersPanelState panel(*m_api, *m_shell, nullptr);
        panel.reload();
        [[maybe_unused]] const bool loaded = QTest::qWaitFor([&panel] { return !panel.loading(); }, 5000);
        UserFormInput input;
        input.catalog = panel.catalog();
        input.roles = panel.roles();
        input.rolePerms = panel.rolePerms();
        if (!username.isEmpty())
            input.account = staffAccount(username);
        sandbox::clearRequests();
        return input;
    }
    std::unique_ptr<UserFormDialogState> sheetFor(UserFormInput input)
    {
        return std::make_unique<UserFormDialogState>(*m_api, *m_shell, m_scope->auth(), std::move(input));
    }
    static void fillNew(UserFormDialogState &sheet, const QString &pin)
    {
        sheet.setName(QStringLiteral(" Đỗ Tâm "));
        sheet.setUsername(QStringLiteral(" thungan.tam "));
        sheet.editPin(pin);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
    }
    void init()
    {
        sandbox::reset();
        openStaffSession();
        L10n::setLocale(QStringLiteral("vi"));
    }
    void cleanup()
    {
        Machine::setFileDialogs(nullptr);
        releaseSignIn();
    }

    void opensWith_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("activeUnknown");
        QTest::addColumn<int>("choices");
        QTest::newRow("new account") << "" << "cashier" << "vi" << true << false << 7;
        QTest::newRow("language compared exactly") << R"({"id": "x", "role": "cashier", "lang": "EN", "active": true})"
                                                   << "cashier" << "vi" << true << false << 7;
        QTest::newRow("zh") << R"({"id": "x", "role": "manager", "lang": "zh", "active": 1})" << "manager" << "zh" << true
                            << false << 7;
        QTest::newRow("unknown role kept and offered") << R"({"id": "x", "role": "bar", "active": false})" << "bar" << "vi"
                                                       << false << false << 8;
        QTest::newRow("active as text true") << R"({"id": "x", "role": "cashier", "active": "true"})" << "cashier"
                                             << "vi" << false << true << 7;
        QTest::newRow("active absent") << R"({"id": "x", "role": "cashier"})" << "cashier" << "vi" << false << true << 7;
    }
    void opensWith()
    {
        QFETCH(QString, account);
        QFETCH(QString, role);
        QFETCH(QString, lang);
        QFETCH(bool, active);
        QFETCH(bool, activeUnknown);
        QFETCH(int, choices);
        UserFormInput input = inputFor();
        if (!account.isEmpty())
            input.account = Json::parse(account.toStdString());
        auto sheet = sheetFor(input);
        QCOMPARE(sheet->role(), role);
        QCOMPARE(sheet->roleChoices().size(), choices);
        QCOMPARE(sheet->roleChoices()[sheet->roleIndex()].toMap().value("key").toString(), role);
        QCOMPARE(sheet->lang(), lang);
        QCOMPARE(sheet->active(), active);
        QCOMPARE(sheet->activeUnknown(), activeUnknown);
        QCOMPARE(sheet->usernameEditable(), account.isEmpty());
        QCOMPARE(sheet->pinLabel(), account.isEmpty() ? QStringLiteral("PIN (4 số)")
                                                      : QStringLiteral("PIN mới (để trống nếu giữ nguyên)"));
    }

    // New: 123 refused without asking for a PIN; 0123 accepted. Body: trimmed, sorted, the PIN once.
    void createsAccount()
    {
        auto sheet = sheetFor(inputFor());
        QSignalSpy finished(sheet.get(), &DialogState::finished);
        fillNew(*sheet, QStringLiteral("123"));
        sheet->confirm();
        QTRY_VERIFY(!m_staffToasts.isEmpty());
        QCOMPARE(m_staffToasts.last(), std::make_pair(QStringLiteral("Mã PIN phải đúng 4 chữ số"), true));
        QVERIFY(m_dialogs->asked.isEmpty());

        sheet->setName(QString());
        sheet->editPin(QStringLiteral("0123"));
        sheet->confirm();
        QCOMPARE(m_staffToasts.last(), std::make_pair(QStringLiteral("Cần nhập tên và tên đăng nhập"), true));

        fillNew(*sheet, QStringLiteral("0a1b2c3d4")); // digits only, at most four
        QCOMPARE(sheet->pinLength(), 4);
        sheet->editor()->toggle(QStringLiteral("cash.drawer")); // off
        sheet->editor()->toggle(QStringLiteral("kds.view"));    // on
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        sandbox::delayRoute("POST", QStringLiteral("/api/settings/users"), 200);
        sheet->confirm();
        sheet->confirm(); // pressed twice
        QTRY_VERIFY(sheet->saving());
        sheet->confirm(); // and again while it saves
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0], QVariant(true));
        QCOMPARE(askedDialogs(), QStringList{ManagerPinDialogState::kKey});
        QCOMPARE(askedMessage(0), QStringLiteral("Tạo tài khoản \"Đỗ Tâm\"."));
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/settings/users"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sandbox::bodyOf(sent[0]), js(R"({"name": "Đỗ Tâm", "username": "thungan.tam", "avatar": "", "role": "cashier",
            "lang": "vi", "active": true, "perms": ["invoice", "kds.view", "pos.discount", "pos.sell", "refund",
            "shift.close", "shift.open", "void"], "pin": "0123", "security_pin": "8642"})"));
        QCOMPARE(text(staffAccount(QStringLiteral("thungan.tam"))["role"]), QStringLiteral("cashier"));
    }

    // Editing: no PIN typed sends none; the unknown role stays; "active" not understood is left out
    // until switched; rights not touched are the server's as they are at the save (the sheet's copy
    // here is older); a role change replaces the account's own permissions with the role's.
    void editKeepsWhatItDidNotTouch()
    {
        UserFormInput input = inputFor(QStringLiteral("thungan.lan"));
        (*input.account)["active"] = "true";
        (*input.account)["perms"] = {"void", "pos.sell"};
        auto sheet = sheetFor(input);
        QSignalSpy finished(sheet.get(), &DialogState::finished);
        QCOMPARE(sheet->editor()->selected(), (StaffRules::PermSet{"void", "pos.sell"}));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        sheet->confirm();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(askedMessage(0), QStringLiteral("Cập nhật nhân viên \"Nguyễn Thị Lan\"."));
        Json body = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/settings/users/u-thungan/update"))[0]);
        QVERIFY(!body.contains("pin"));
        QVERIFY(!body.contains("active"));
        QCOMPARE(body["perms"], js(R"(["cash.drawer", "invoice", "pos.discount", "pos.sell", "refund", "shift.close",
            "shift.open", "void"])"));
        QCOMPARE(staffAccount(QStringLiteral("thungan.lan"))["active"], Json(true));

        sandbox::clearRequests();
        input = inputFor(QStringLiteral("thungan.lan"));
        sheet = sheetFor(input);
        QSignalSpy again(sheet.get(), &DialogState::finished);
        sheet->chooseRole(QStringLiteral("waiter"));
        QCOMPARE(sheet->editor()->selected(), StaffRules::PermSet{"pos.sell"});
        sheet->setActive(false);
        sheet->editPin(QStringLiteral("9753"));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        sheet->confirm();
        QTRY_COMPARE(again.size(), 1);
        body = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/settings/users/u-thungan/update"))[0]);
        QCOMPARE(body["role"], Json("waiter"));
        QCOMPARE(body["active"], Json(false));
        QCOMPARE(body["perms"], js(R"(["pos.sell"])"));
        QCOMPARE(body["pin"], Json("9753"));
    }

    void editsTheOwner()
    {
        auto sheet = sheetFor(inputFor(QStringLiteral("admin")));
        QVERIFY(sheet->roleLocked());
        QVERIFY(sheet->isOwner());
        QVERIFY(sheet->editor()->readOnly());
        QCOMPARE(sheet->editor()->title(), QStringLiteral("Phân quyền: Admin toàn quyền"));
        sheet->chooseRole(QStringLiteral("cashier"));
        sheet->setActive(false);
        QCOMPARE(sheet->role(), QStringLiteral("owner"));
        QVERIFY(sheet->active());
        QSignalSpy finished(sheet.get(), &DialogState::finished);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        sheet->confirm();
        // Only an owner edits the owner: the manager's PIN is refused and the sheet stays.
        QTRY_VERIFY(!m_staffToasts.isEmpty());
        QCOMPARE(m_staffToasts.last(), std::make_pair(QStringLiteral("Chỉ Admin mới sửa được tài khoản Admin"), true));
        QVERIFY(!sheet->saving());
        QCOMPARE(finished.size(), 0);
        const Json body = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/settings/users/u-admin/update"))[0]);
        QCOMPARE(body["perms"].size(), 26u); // every catalog key
        QCOMPARE(body["role"], Json("owner"));
    }

    // The reply of a create was lost: the sheet reads the accounts back, finds it, and closes.
    void lostReplyReadBack()
    {
        auto sheet = sheetFor(inputFor());
        QSignalSpy finished(sheet.get(), &DialogState::finished);
        fillNew(*sheet, QStringLiteral("4711"));
        sandbox::script({{"method", "POST"}, {"path", "/api/settings/users"}, {"drop_reply", true}});
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        sheet->confirm();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 15000);
        QCOMPARE(finished[0][0], QVariant(true));
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/settings/users")).size(), 1);
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/settings/users")).size(), 1);
        QVERIFY(m_staffToasts.isEmpty());

        // Lost before the server saw it: the sheet says so and stays, ready to send again.
        sandbox::clearRequests();
        auto second = sheetFor(inputFor());
        QSignalSpy stays(second.get(), &DialogState::finished);
        second->setName(QStringLiteral("Vy"));
        second->setUsername(QStringLiteral("vy2"));
        second->editPin(QStringLiteral("4713"));
        sandbox::script({{"method", "POST"}, {"path", "/api/settings/users"}, {"drop", true}});
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        second->confirm();
        QTRY_VERIFY_WITH_TIMEOUT(!m_staffToasts.isEmpty(), 15000);
        QVERIFY(m_staffToasts.last().second);
        QVERIFY(!second->saving());
        QCOMPARE(stays.size(), 0);
        QVERIFY(staffAccount(QStringLiteral("vy2")).is_null());
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        second->confirm();
        QTRY_COMPARE(stays.size(), 1);
        QVERIFY(!staffAccount(QStringLiteral("vy2")).is_null());
    }

    // A PIN change whose reply was lost: a read-back cannot show the PIN, so the sheet says the
    // outcome is unknown and stays; the next press sends the same request key and the server does the
    // change once. The old PIN no longer signs in, the new one does.
    void lostPinChangeStaysUnknown()
    {
        auto sheet = sheetFor(inputFor(QStringLiteral("thungan.lan")));
        QSignalSpy finished(sheet.get(), &DialogState::finished);
        sheet->editPin(QStringLiteral("9753"));
        const QString path = QStringLiteral("/api/settings/users/u-thungan/update");
        sandbox::script({{"method", "POST"}, {"path", path.toStdString()}, {"drop_reply", true}});
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        sheet->confirm();
        QTRY_VERIFY_WITH_TIMEOUT(!m_staffToasts.isEmpty(), 15000);
        QCOMPARE(m_staffToasts.last(),
                 std::make_pair(QStringLiteral("Không rõ mã PIN mới đã được lưu chưa. Nhấn Lưu để gửi lại."), true));
        QCOMPARE(finished.size(), 0);
        QVERIFY(!sheet->saving());

        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        sheet->confirm();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0], QVariant(true));
        const QList<Json> sent = sandbox::logged("POST", path);
        QCOMPARE(sent.size(), 2);
        QVERIFY(!text(sent[0]["headers"]["idempotency-key"]).isEmpty());
        QCOMPARE(sent[0]["headers"]["idempotency-key"], sent[1]["headers"]["idempotency-key"]);
        const auto signIn = [](const char *pin) {
            return sandbox::request("POST", QStringLiteral("/api/login"),
                                    Json{{"username", "thungan.lan"}, {"pin", pin}, {"branch_id", "sala"}})
                .status;
        };
        QCOMPARE(signIn("1357"), 401);
        QCOMPARE(signIn("9753"), 200);
    }

    // Two managers meet on one account: this sheet renames Lan while another manager takes "void"
    // from her. Both changes survive the save.
    void anotherManagersChangeSurvives()
    {
        auto sheet = sheetFor(inputFor(QStringLiteral("thungan.lan")));
        Json other = staffAccount(QStringLiteral("thungan.lan"));
        Json perms = Json::array();
        for (const Json &p : other["perms"]) {
            if (p != "void")
                perms.push_back(p);
        }
        Json body = {{"name", other["name"]}, {"username", other["username"]}, {"avatar", ""}, {"role", "cashier"},
                     {"lang", "vi"}, {"perms", perms}, {"security_pin", "8642"}};
        runTask(m_api->settings().updateSettingsUser(QStringLiteral("u-thungan"), body));
        sheet->setName(QStringLiteral("Nguyễn Thị Lan Anh"));
        QSignalSpy finished(sheet.get(), &DialogState::finished);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        sheet->confirm();
        QTRY_COMPARE(finished.size(), 1);
        const Json now = staffAccount(QStringLiteral("thungan.lan"));
        QCOMPARE(now["name"], Json("Nguyễn Thị Lan Anh"));
        QVERIFY(now["perms"].dump().find("\"void\"") == std::string::npos);
        QVERIFY(now["perms"].dump().find("cash.drawer") != std::string::npos);
    }

    // An account whose every right was taken away opens empty, and a language change keeps it so.
    void emptyRightsStayEmpty()
    {
        const Json lan = staffAccount(QStringLiteral("thungan.lan"));
        runTask(m_api->settings().updateSettingsUser(QStringLiteral("u-thungan"),
            Json{{"name", lan["name"]}, {"username", lan["username"]}, {"avatar", ""}, {"role", "cashier"},
                 {"lang", "vi"}, {"perms", Json::array()}, {"security_pin", "8642"}}));
        UserFormInput input = inputFor(QStringLiteral("thungan.lan"));
        QCOMPARE((*input.account)["customized"], Json(true));
        auto sheet = sheetFor(input);
        QVERIFY(sheet->editor()->selected().isEmpty());
        QSignalSpy finished(sheet.get(), &DialogState::finished);
        sheet->chooseLanguage(QStringLiteral("en"));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        sheet->confirm();
        QTRY_COMPARE(finished.size(), 1);
        const Json body = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/settings/users/u-thungan/update"))[0]);
        QCOMPARE(body["perms"], Json::array());
    }

    // The signed-in manager edits her own language: the application follows at once.
    void ownLanguageFollows()
    {
        auto sheet = sheetFor(inputFor(QStringLiteral("quanly.hoa")));
        sheet->chooseLanguage(QStringLiteral("en"));
        QSignalSpy finished(sheet.get(), &DialogState::finished);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        sheet->confirm();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(m_scope->auth()->language(), QStringLiteral("en"));
        L10n::setLocale(QStringLiteral("vi"));
    }

    void avatarUpload_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("mime"); // "" refused
        QTest::newRow("exactly 20 MiB") << "PHOTO.PNG" << qint64(20971520) << "image/png";
        QTest::newRow("one byte more") << "big.png" << qint64(20971521) << "";
        QTest::newRow("no ending") << "photo" << qint64(10) << "image/jpeg";
    }
    void avatarUpload()
    {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(QString, mime);
        QTemporaryDir dir;
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
        file.close();
        auto picker = std::make_shared<FormPickedFile>();
        picker->path = file.fileName();
        Machine::setFileDialogs(picker);

        auto sheet = sheetFor(inputFor(QStringLiteral("thungan.lan")));
        sheet->pickAvatar();
        QCOMPARE(sheet->uploading(), !mime.isEmpty());
        sheet->pickAvatar(); // locked while uploading
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->uploading(), 60000); // 20 MiB through a debug build on a busy machine
        const QList<Json> sent = sandbox::logged("POST", QStringLiteral("/api/settings/users/avatar-upload"));
        if (mime.isEmpty()) {
            QCOMPARE(sent.size(), 0);
            QCOMPARE(m_staffToasts.last(), std::make_pair(QStringLiteral("Ảnh tối đa 20MB"), true));
            QCOMPARE(sheet->avatar(), QString());
            return;
        }
        QCOMPARE(sent.size(), 1);
        QCOMPARE(text(sent[0]["json"]["mime_type"]), mime);
        QCOMPARE(text(sent[0]["json"]["original_name"]), name);
        QVERIFY(sheet->avatar().startsWith(QStringLiteral("/api/settings/users/avatars/")));
        QCOMPARE(sheet->avatarUrl(), sandbox::baseUrl() + sheet->avatar());
        QCOMPARE(sheet->avatarStateText(), QStringLiteral("Đã chọn ảnh đại diện"));
        sheet->removeAvatar();
        QCOMPARE(sheet->avatarStateText(), QStringLiteral("Chưa có ảnh"));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        QSignalSpy finished(sheet.get(), &DialogState::finished);
        sheet->confirm();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/settings/users/u-thungan/update"))[0])["avatar"],
                 Json(""));
    }

    // Neither the new staff PIN nor the manager's reaches a log line, whatever the categories.
    void pinsNeverLogged()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        formLog.clear();
        const QtMessageHandler previous = qInstallMessageHandler(formLogHandler);
        // What the start-up hands to the black box and the log, one line per call.
        ApiHooks::traceSink = [](const QString &line) { formLog << line; };
        ApiHooks::apiTrace = [](const ApiTrace &trace) {
            formLog << trace.method + u' ' + trace.path + u' ' + trace.error.value_or(QString());
        };
        auto sheet = sheetFor(inputFor());
        QSignalSpy finished(sheet.get(), &DialogState::finished);
        fillNew(*sheet, QStringLiteral("4826"));
        sheet->setUsername(QStringLiteral("thungan.pin"));
        sheet->editPin(QStringLiteral("5937"));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        sheet->confirm();
        QTRY_COMPARE(finished.size(), 1);
        // And a refused one, whose error travels back through the log.
        auto refused = sheetFor(inputFor());
        fillNew(*refused, QStringLiteral("5938"));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("6420"));
        refused->confirm();
        QTRY_VERIFY(!m_staffToasts.isEmpty());
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        ApiHooks::traceSink = nullptr;
        ApiHooks::apiTrace = nullptr;
        QVERIFY(formLog.filter(QStringLiteral("/api/settings/users")).size() >= 2);
        // Whole numbers only: a random id may hold the same four digits inside it.
        static const QRegularExpression pins(QStringLiteral("(?<![0-9A-Za-z])(5937|5938|8642|6420)(?![0-9A-Za-z])"));
        for (const QString &line : std::as_const(formLog))
            QVERIFY2(!pins.match(line).hasMatch(), qPrintable(line));
    }
};

QTEST_MAIN(TestUserFormDialogState)
#include "tst_user_form_dialog_state.moc"
