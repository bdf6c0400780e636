// ctest-label: view
// Presses in the black box: their places, except while something that takes a secret is on screen,
// where the places would spell a PIN; then one line says so.
#include "services/black_box.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestBlackBoxPresses : public QObject
{
    Q_OBJECT
    QQmlEngine m_engine;
    QTemporaryDir m_dir;

    std::unique_ptr<QQuickItem> make(const QByteArray &qml)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\n" + qml, QUrl());
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(component.create()));
        if (!item)
            qWarning() << component.errorString();
        return item;
    }
    QByteArray trail() const
    {
        QFile file(m_dir.filePath(QStringLiteral("bb_main_current.log")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        BlackBox::_reset();
        BlackBox::dirOverride = m_dir.path();
        BlackBox::init(QStringLiteral("main"));
    }
    void cleanup()
    {
        BlackBox::_reset();
        BlackBox::dirOverride.clear();
    }

    void whatTakesASecret_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<bool>("secret");
        QTest::newRow("plain text field") << QByteArray("Item { TextInput {} }") << false;
        QTest::newRow("password field, deep down")
            << QByteArray("Item { Item { Item { TextInput { echoMode: TextInput.Password } } } }") << true;
        QTest::newRow("no echo") << QByteArray("Item { TextInput { echoMode: TextInput.NoEcho } }") << true;
        QTest::newRow("hidden until edited") << QByteArray("Item { TextInput { echoMode: TextInput.PasswordEchoOnEdit } }")
                                             << true;
        QTest::newRow("password field in a hidden page")
            << QByteArray("Item { Item { visible: false; TextInput { echoMode: TextInput.Password } } }") << false;
        QTest::newRow("a pad that says so") << QByteArray("Item { Grid { readonly property bool hidesPresses: true } }")
                                            << true;
        QTest::newRow("a pad hidden") << QByteArray("Item { Grid { visible: false; property bool hidesPresses: true } }")
                                      << false;
    }
    void whatTakesASecret()
    {
        QFETCH(QByteArray, qml);
        QFETCH(bool, secret);
        const auto root = make(qml);
        QVERIFY(root);
        QCOMPARE(BlackBox::secretEntryShown(root.get()), secret);
    }

    void pressesOnAPinPadLeaveNoPlaces()
    {
        const auto root = make("Item { property alias padShown: pad.visible\n"
                               "       Grid { id: pad; visible: false; readonly property bool hidesPresses: true } }");
        QVERIFY(root);
        BlackBox::addPress(root.get(), QPointF(120.4, 80.6)); // the tile that opens the pad
        root->setProperty("padShown", true);
        for (const QPointF at : {QPointF(411, 305), QPointF(515, 305), QPointF(411, 390), QPointF(619, 475)})
            BlackBox::addPress(root.get(), at);
        root->setProperty("padShown", false);
        BlackBox::addPress(root.get(), QPointF(10, 20));
        root->setProperty("padShown", true);
        BlackBox::addPress(root.get(), QPointF(411, 305));

        const QByteArray written = trail();
        const QList<QByteArray> taps = [&] {
            QList<QByteArray> out;
            for (const QByteArray &line : written.split('\n')) {
                if (line.contains(" tap: "))
                    out << line.mid(line.indexOf(" tap: ") + 6);
            }
            return out;
        }();
        QCOMPARE(taps, (QList<QByteArray>{"(120,81)", "PIN entry on screen, places not recorded", "(10,20)",
                                          "PIN entry on screen, places not recorded"}));
    }
};

QTEST_MAIN(TestBlackBoxPresses)
#include "tst_black_box_presses.moc"
