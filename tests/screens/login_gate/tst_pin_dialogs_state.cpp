// ctest-label: unit
// The PIN pads of the sign-in: the 90 ms submit after the fourth digit (timers injected and fired by
// the test), the fifth digit and Enter ignored, the administrator dialog's checks, and how people are
// shown (role labels, the avatar's letter, who the grid hides).
#include "admin_login_dialog_state.h"
#include "l10n.h"
#include "pin_dialog_state.h"
#include "role_labels.h"
#include "staff_list_model.h"
#include "ui/app_messenger.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// Timers that run when the test says so; a timer whose handle is gone does not run.
class ManualTimers
{
public:
    // One request for a timer. The entry stays in the list after a cancel; only its handle turns
    // null.
    struct Started {
        std::chrono::milliseconds wait;
        std::function<void()> fire;
        // Does not own the object: it becomes null when the dialog that holds the handle destroys
        // it, and that is how a cancel is seen.
        QPointer<QObject> handle;
    };

    // The returned function keeps a pointer to this object, so the ManualTimers must outlive the
    // dialog state. The tests declare it first for that reason.
    PinTimerFactory factory()
    {
        return [this](std::chrono::milliseconds wait, std::function<void()> fire) -> PinTimerHandle {
            auto handle = std::make_unique<QObject>();
            // The list gets the plain pointer before ownership goes to the caller with the return
            // below.
            started.append({wait, std::move(fire), handle.get()});
            return handle;
        };
    }
    // Runs the last timer started; false when it was cancelled.
    bool fireLast()
    {
        if (started.isEmpty() || !started.last().handle)
            return false;
        // The entry is not removed, so started.size() counts every timer ever started, fired and
        // cancelled ones included.
        started.last().fire();
        return true;
    }

    QList<Started> started;
};

User person(const QString &name, const QString &username, const QString &role)
{
    User u;
    u.id = QStringLiteral("u-") + username;
    u.name = name;
    u.username = username;
    u.role = role;
    return u;
}

} // namespace

// Runs the states of both PIN dialogs without a window, feeding them keys by name and reading the
// digit count, the finished signal and the messenger. Time is under the test's control: a state
// starts its delayed submit through the injected factory, and the submit happens only when
// fireLast() is called and the state still holds the handle. The remaining tests are tables for
// role labels, the people hidden from the grid and the avatar's letter. Expected texts are
// Vietnamese unless a test switches the locale, and cleanup() switches it back.
class TestPinDialogsState : public QObject
{
    Q_OBJECT

    static void pressAll(QObject &state, const QStringList &keys)
    {
        // Calling by name lets one helper serve both dialog classes. A failed QVERIFY leaves only
        // this helper, so the test that called it runs on, already marked as failed.
        for (const QString &key : keys)
            QVERIFY(QMetaObject::invokeMethod(&state, "press", Q_ARG(QString, key)));
    }

private Q_SLOTS:
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    void pinDialog_closes90msAfterTheFourthDigit()
    {
        ManualTimers timers;
        PinDialogState state(person(QStringLiteral("Nguyễn Thị Lan"), QStringLiteral("thungan.lan"),
                                    QStringLiteral("cashier")),
                             timers.factory());
        QSignalSpy finished(&state, &DialogState::finished);
        pressAll(state, {"1", "3", "5"});
        QCOMPARE(state.digitCount(), 3);
        // Three digits must not even start a timer.
        QVERIFY(timers.started.isEmpty());

        pressAll(state, {"7"});
        QCOMPARE(state.digitCount(), 4);
        QCOMPARE(timers.started.size(), 1);
        QCOMPARE(timers.started.first().wait, std::chrono::milliseconds(90));
        QCOMPARE(finished.count(), 0); // not before the delay

        // A fifth key, Enter and the erase key change nothing while it waits.
        pressAll(state, {"9", "enter", "back"});
        // Four digits lock this dialog: "back" is ignored as well. The administrator dialog
        // differs, as there "back" cancels the submit.
        QCOMPARE(state.digitCount(), 4);
        QCOMPARE(timers.started.size(), 1);

        QVERIFY(timers.fireLast());
        QCOMPARE(finished.count(), 1);
        // The first argument of the first signal. The extra parentheses keep the commas inside the
        // braces from splitting the macro's arguments.
        QCOMPARE(finished.first().first().toMap(), (QVariantMap{{"pin", "1357"}}));
    }

    void pinDialog_goneBeforeTheDelaySubmitsNothing()
    {
        ManualTimers timers;
        // On the heap, so that it can be destroyed between the fourth digit and the end of the
        // delay. Its timer handle goes with it, and fireLast() then finds a null pointer.
        auto *state = new PinDialogState(User(), timers.factory());
        pressAll(*state, {"1", "2", "3", "4"});
        delete state;
        QVERIFY(!timers.fireLast());
    }

    void pinDialog_eraseAndEnter()
    {
        ManualTimers timers;
        PinDialogState state(User(), timers.factory());
        // "back" on an empty PIN does nothing, then 4, 42, 4 again, and "enter" leaves that one
        // digit. The three keys below make it 4198 and start the timer.
        pressAll(state, {"back", "4", "2", "back", "enter"});
        QCOMPARE(state.digitCount(), 1);
        pressAll(state, {"1", "9", "8"});
        QVERIFY(timers.fireLast());
        QCOMPARE(state.done(), true);
    }

    void pinDialog_whoSignsIn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("badge");
        // The badge is the role's label in capitals. A role without a label shows its own name, so
        // "driver" becomes "DRIVER".
        QTest::newRow("name and role") << "Trần Thị Hoa" << "quanly.hoa" << "manager" << "Đăng nhập Trần Thị Hoa" << "QUẢN LÝ";
        QTest::newRow("no name: the user name") << "" << "bep.tuan" << "kitchen" << "Đăng nhập bep.tuan" << "BẾP";
        QTest::newRow("role without a label") << "Lê Văn Minh" << "phucvu.minh" << "driver" << "Đăng nhập Lê Văn Minh" << "DRIVER";
        // The role here is a single space, not an empty string: a blank role gives no badge
        // either.
        QTest::newRow("no role: no badge") << "Đặng Thu" << "" << " " << "Đăng nhập Đặng Thu" << "";
    }
    void pinDialog_whoSignsIn()
    {
        QFETCH(QString, name);
        QFETCH(QString, username);
        QFETCH(QString, role);
        QFETCH(QString, line);
        QFETCH(QString, badge);
        // No factory is passed, and none is needed, since no key is pressed.
        PinDialogState state(person(name, username, role));
        QCOMPARE(state.signInLine(), line);
        QCOMPARE(state.roleBadge(), badge);
    }

    void admin_submit_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("banner"); // "" when the dialog closes
        QTest::addColumn<QVariantMap>("result");
        // Four digits without a user name do not submit by themselves; the banner comes from
        // confirm().
        QTest::newRow("no user name") << "" << QStringList{"1", "2", "3", "4"} << "Nhập tài khoản quản trị" << QVariantMap();
        QTest::newRow("blank user name") << "   " << QStringList{"1"} << "Nhập tài khoản quản trị" << QVariantMap();
        // The one digit is taken back, so confirm() meets an empty PIN.
        QTest::newRow("no digit") << "quantri.khoa" << QStringList{"5", "back"} << "Nhập mã PIN" << QVariantMap();
        QTest::newRow("user name checked first") << "" << QStringList() << "Nhập tài khoản quản trị" << QVariantMap();
        // The user name loses its outer spaces, and confirm() takes a PIN of two digits: four are
        // needed only for the submit that comes by itself.
        QTest::newRow("a short PIN passes as typed")
            << " quantri.khoa " << QStringList{"9", "0"} << ""
            << QVariantMap{{"username", "quantri.khoa"}, {"pin", "90"}};
        QTest::newRow("four digits") << "admin" << QStringList{"1", "2", "3", "4"} << ""
                                     << QVariantMap{{"username", "admin"}, {"pin", "1234"}};
    }
    void admin_submit()
    {
        QFETCH(QString, username);
        QFETCH(QStringList, keys);
        QFETCH(QString, banner);
        QFETCH(QVariantMap, result);
        AppMessenger messenger;
        ManualTimers timers;
        AdminLoginDialogState state(messenger, timers.factory());
        QSignalSpy finished(&state, &DialogState::finished);
        // Set before the keys, because the fourth digit looks at the user name when it is pressed.
        state.setUsername(username);
        pressAll(state, keys);
        state.confirm();
        QCOMPARE(messenger.shown(), !banner.isEmpty());
        QCOMPARE(messenger.title(), banner);
        // In the four-digit row a timer is started too, but it is not fired here, so the single
        // signal comes from confirm().
        QCOMPARE(finished.count(), banner.isEmpty() ? 1 : 0);
        // Without a signal the spy is empty and first() would not be valid.
        if (banner.isEmpty())
            QCOMPARE(finished.first().first().toMap(), result);
    }

    void admin_fourthDigitSubmitsOnlyWithAUserName()
    {
        AppMessenger messenger;
        ManualTimers timers;
        AdminLoginDialogState state(messenger, timers.factory());
        QSignalSpy finished(&state, &DialogState::finished);
        pressAll(state, {"1", "2", "3", "4"});
        QVERIFY(timers.started.isEmpty()); // no user name: no submit, no banner
        QVERIFY(!messenger.shown());

        // Leaves 123. The user name alone then submits nothing; the 9 makes 1239 and starts the
        // timer, and the 7 is ignored.
        pressAll(state, {"back"});
        state.setUsername(QStringLiteral("quantri.khoa"));
        pressAll(state, {"9", "7"}); // the fourth digit, then one too many
        QCOMPARE(state.digitCount(), 4);
        QCOMPARE(timers.started.size(), 1);
        QCOMPARE(timers.started.first().wait, std::chrono::milliseconds(90));
        QVERIFY(timers.fireLast());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toMap(), (QVariantMap{{"username", "quantri.khoa"}, {"pin", "1239"}}));
    }

    void admin_takingADigitBackCancelsTheSubmit()
    {
        AppMessenger messenger;
        ManualTimers timers;
        AdminLoginDialogState state(messenger, timers.factory());
        state.setUsername(QStringLiteral("admin"));
        pressAll(state, {"1", "2", "3", "4", "back"});
        // The timer is still in the list, but the state has dropped its handle, so nothing runs.
        QVERIFY(!timers.fireLast());
        QVERIFY(!state.done());
    }

    void roleLabels_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("vi");
        QTest::addColumn<QString>("en");
        QTest::newRow("owner: never translated") << "owner" << "Admin" << "Admin";
        QTest::newRow("manager") << "manager" << "Quản lý" << "Manager";
        QTest::newRow("cashier") << "cashier" << "Thu ngân" << "Cashier";
        QTest::newRow("kitchen") << "kitchen" << "Bếp" << "Kitchen";
        QTest::newRow("warehouse") << "warehouse" << "Thủ kho" << "Storekeeper";
        // Shares the owner's label, although the grid treats the two roles differently.
        QTest::newRow("admin: as the owner") << "admin" << "Admin" << "Admin";
        QTest::newRow("waiter") << "waiter" << "Phục vụ" << "Waiter";
        QTest::newRow("no entry: the role itself") << "driver" << "driver" << "driver";
    }
    void roleLabels()
    {
        QFETCH(QString, role);
        QFETCH(QString, vi);
        QFETCH(QString, en);
        QCOMPARE(roleLabel(role), vi);
        L10n::setLocale(QStringLiteral("en"));
        // The same call gives the other language after the switch, so labels follow the locale in
        // use at the time of the call.
        QCOMPARE(roleLabel(role), en);
    }

    void hiddenFromTheGrid_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("owner") << "chu.quan" << "owner" << true;
        QTest::newRow("admin") << "admin" << "manager" << true;
        QTest::newRow("Admin in mixed case") << "AdMiN" << "cashier" << true;
        // Two things hide a person: the role "owner", or the user name "admin" in any letter case.
        // The role "admin" alone does not, and the name has to match as a whole, so "admin2" stays
        // visible.
        QTest::newRow("role admin, other user name") << "quantri.khoa" << "admin" << false;
        QTest::newRow("admin inside a name") << "admin2" << "cashier" << false;
        QTest::newRow("staff") << "thungan.lan" << "cashier" << false;
    }
    void hiddenFromTheGrid()
    {
        QFETCH(QString, username);
        QFETCH(QString, role);
        QFETCH(bool, hidden);
        QCOMPARE(isHiddenFromGrid(person(QStringLiteral("X"), username, role)), hidden);
    }

    void avatarLetter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("letter");
        QTest::newRow("accented name") << "đặng thu" << "" << "Đ";
        QTest::newRow("no name: the user name") << "" << "lan01" << "L";
        // The two bytes are U+0301, a combining acute accent. The visible letter is two code
        // points and both must be kept: taking one character would give a bare "E".
        QTest::newRow("a letter with a combining mark") << QString::fromUtf8("e\xcc\x81mma") << "" << QString::fromUtf8("E\xcc\x81");
        // The fallback when both name and user name are empty.
        QTest::newRow("nothing") << "" << "" << "?";
    }
    void avatarLetter()
    {
        QFETCH(QString, name);
        QFETCH(QString, username);
        QFETCH(QString, letter);
        QCOMPARE(StaffListModel::initialOf(person(name, username, QString())), letter);
    }
};

// A core application is enough, as no test here opens a window.
QTEST_GUILESS_MAIN(TestPinDialogsState)
#include "tst_pin_dialogs_state.moc"
