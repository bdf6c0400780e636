// ctest-label: view
// The keyboard feeding a PIN pad: which keys give which token, and both ways of fitting it to a pad
// (the wrapping focus scope and the attached form) in a real window.
#include "pin_key_capture.h"
#include "support/view_harness.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QtTest/QTest>

namespace {
// Two pads side by side, one inside the wrapping PinKeyCapture and one a plain FocusScope with the
// attached handler. Each handler assigns a new array made with concat, so the root's lists keep
// the tokens in the order they came. Separate lists show which pad heard a key.
const QByteArray kPads = R"(
import QtQuick
import Tillora.Widgets
Item {
    width: 600; height: 400
    property var wrapped: []
    property var attached: []
    PinKeyCapture {
        objectName: "capture"
        width: 200; height: 200
        onKey: (token) => parent.wrapped = parent.wrapped.concat([token])
        Rectangle { width: 100; height: 100 }
    }
    FocusScope {
        objectName: "attachedPad"
        x: 300; width: 200; height: 200
        PinKeyCapture.onKey: (token) => parent.attached = parent.attached.concat([token])
        TextInput { objectName: "padInput"; width: 100; height: 30 }
        Item { objectName: "padButton"; y: 40; width: 100; height: 30; activeFocusOnTab: true }
    }
}
)";
} // namespace

// tokensOfKeys checks the translation from key event to token on its own, without a window. The
// other two tests send keys to a real window and check that the tokens reach the right pad.
class TestPinKeyCapture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tokensOfKeys_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<QString>("token");
        const int press = QEvent::KeyPress;
        QTest::newRow("digit") << press << int(Qt::Key_7) << 0 << "7" << false << "7";
        QTest::newRow("zero") << press << int(Qt::Key_0) << 0 << "0" << false << "0";
        QTest::newRow("keypad digit") << press << int(Qt::Key_3) << int(Qt::KeypadModifier) << "3" << false << "3";
        // Auto-repeat counts as more presses, so holding a digit enters it again and again.
        QTest::newRow("held digit repeats") << press << int(Qt::Key_5) << 0 << "5" << true << "5";
        // A release gives an empty token, otherwise every keystroke would enter its digit twice.
        QTest::newRow("digit released") << int(QEvent::KeyRelease) << int(Qt::Key_7) << 0 << "7" << false << "";
        QTest::newRow("backspace") << press << int(Qt::Key_Backspace) << 0 << "\b" << false << "back";
        QTest::newRow("delete") << press << int(Qt::Key_Delete) << 0 << "\x7f" << false << "back";
        QTest::newRow("return") << press << int(Qt::Key_Return) << 0 << "\r" << false << "enter";
        QTest::newRow("keypad enter") << press << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << false
                                      << "enter";
        QTest::newRow("letter") << press << int(Qt::Key_A) << 0 << "a" << false << "";
        // Looks like a digit and has a numeric value, yet it must not end up in a PIN.
        QTest::newRow("superscript two") << press << int(Qt::Key_twosuperior) << 0 << "²" << false << "";
        QTest::newRow("escape") << press << int(Qt::Key_Escape) << 0 << "\x1b" << false << "";
        // The key code is that of 1, but the text holds two characters, so the code alone does not
        // make a digit.
        QTest::newRow("two characters") << press << int(Qt::Key_1) << 0 << "12" << false << "";
    }
    void tokensOfKeys()
    {
        QFETCH(int, type);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, repeat);
        QFETCH(QString, token);
        // Type and modifiers travel through the table as plain ints and are cast back here to
        // build the event.
        const QKeyEvent event(QEvent::Type(type), key, Qt::KeyboardModifiers(modifiers), text, repeat);
        QCOMPARE(PinKeyCapture::tokenFor(event), token);
    }

    void wrapperTakesTheFocusAndDeliversTokens()
    {
        ViewHarness view;
        QVERIFY2(view.loadQml(kPads), qPrintable(view.lastError()));
        QQuickItem *capture = view.find(QStringLiteral("capture"));
        // Nothing in the test gives the capture the focus; it has to take it by itself once the
        // window is up.
        QTRY_VERIFY(capture->hasActiveFocus());
        QTest::keyClick(view.window(), Qt::Key_4, Qt::NoModifier);
        QTest::keyClick(view.window(), Qt::Key_A, Qt::NoModifier);
        QTest::keyPress(view.window(), Qt::Key_2, Qt::NoModifier);
        // A second press with no release in between acts as a held key. With the keyPress before
        // it this gives two tokens, and the release after it adds none.
        QTest::sendKeyEvent(QTest::Press, view.window(), Qt::Key_2, QStringLiteral("2"), Qt::NoModifier);
        QTest::keyRelease(view.window(), Qt::Key_2, Qt::NoModifier);
        QTest::keyClick(view.window(), Qt::Key_Delete);
        QTest::keyClick(view.window(), Qt::Key_Enter, Qt::KeypadModifier);
        // 4 gives its digit, A gives nothing, the held 2 counts twice, Delete gives back and the
        // keypad's Enter gives enter.
        const QStringList expected{"4", "2", "2", "back", "enter"};
        QCOMPARE(view.item()->property("wrapped").toStringList(), expected);
        QCOMPARE(view.takeWarnings(), QStringList());
    }

    void attachedFormHearsKeysNobodyInsideTook()
    {
        ViewHarness view;
        QVERIFY(view.loadQml(kPads));
        // A text input inside the pad keeps its own typing.
        view.find(QStringLiteral("padInput"))->forceActiveFocus();
        QTest::keyClick(view.window(), Qt::Key_1);
        QCOMPARE(view.find(QStringLiteral("padInput"))->property("text").toString(), QStringLiteral("1"));
        // The input accepted the key, so it never travelled up to the pad around it.
        QCOMPARE(view.item()->property("attached").toStringList(), QStringList());
        // Anything else focused inside passes the keys up to the pad.
        view.find(QStringLiteral("padButton"))->forceActiveFocus();
        QTest::keyClick(view.window(), Qt::Key_9);
        QTest::keyClick(view.window(), Qt::Key_Backspace);
        QTest::keyClick(view.window(), Qt::Key_B);
        QTest::keyClick(view.window(), Qt::Key_Return);
        // The B in the sequence leaves no token, so four keys make three.
        const QStringList expected{"9", "back", "enter"};
        QCOMPARE(view.item()->property("attached").toStringList(), expected);
        // Unaccepted keys climb from the focused item through its parents, and the wrapping pad is
        // not among them, so it hears nothing.
        QCOMPARE(view.item()->property("wrapped").toStringList(), QStringList());
    }
};

QTEST_MAIN(TestPinKeyCapture)
#include "tst_pin_key_capture.moc"
