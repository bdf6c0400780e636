// ctest-label: view
#include "theme/tillora_theme.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

// Layout sums are checked by direct calls, and what views see through small QML objects in engines
// of their own. The low-end flag and the in-place switch are shared by the whole process, so the
// tests that change them set them back.
class TestTilloraTheme : public QObject
{
    Q_OBJECT
private slots:
    void dialogWidth_data()
    {
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("preferred");
        QTest::addColumn<double>("width");
        // The cap is the window less 32: 500 - 32 = 468, which is below the 560 asked for.
        QTest::newRow("capped") << 500.0 << 560.0 << 468.0;
        QTest::newRow("fits") << 500.0 << 400.0 << 400.0;
        // 20 - 32 is negative, so no cap applies and the preferred width comes back whole; the
        // next row holds the same for a remainder of exactly 0.
        QTest::newRow("tiny window") << 20.0 << 560.0 << 560.0;
        QTest::newRow("exactly the margin") << 32.0 << 300.0 << 300.0;
        // NaN must not spread into the result: the preferred width stands.
        QTest::newRow("not a number") << qQNaN() << 300.0 << 300.0;
    }
    void dialogWidth()
    {
        QFETCH(double, window);
        QFETCH(double, preferred);
        QFETCH(double, width);
        QCOMPARE(TilloraTheme::dialogWidth(window, preferred), width);
    }

    // Cards keep below the 62-pixel strip of the window buttons.
    void dialogPlacement_data()
    {
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("preferred");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("top");
        QTest::newRow("short card centred") << 800.0 << 300.0 << 300.0 << 250.0;
        // 800 - 62 - 18 leaves 720, so the card is cut from 760. Centred it would start at 40,
        // inside the strip, so it is moved down to 62.
        QTest::newRow("tall card under the strip") << 800.0 << 760.0 << 720.0 << 62.0;
        // The turning point: (800 - 676) / 2 is exactly 62, so centring and the strip's limit
        // agree.
        QTest::newRow("just clears when centred") << 800.0 << 676.0 << 676.0 << 62.0;
        // 50 - 62 - 18 is negative, so the height stops at 0, while the top stays at 62 even
        // though the window ends above it.
        QTest::newRow("window shorter than the strip") << 50.0 << 300.0 << 0.0 << 62.0;
    }
    void dialogPlacement()
    {
        QFETCH(double, window);
        QFETCH(double, preferred);
        QFETCH(double, height);
        QFETCH(double, top);
        // dialogTop() needs the height after the cut: centring the uncut 760 would start from 20,
        // not 40.
        const double card = std::min(preferred, TilloraTheme::dialogMaxHeight(window, 18));
        QCOMPARE(card, height);
        QCOMPARE(TilloraTheme::dialogTop(window, card), top);
    }

    void lowEndRemovesTransitionsAndSplashes()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Tillora.Core\nQtObject {\n"
                          " property int duration: TilloraTheme.pageTransitionDuration\n"
                          " property bool splash: TilloraTheme.inkSplash\n"
                          " property color primary: TilloraTheme.primary\n"
                          " property real dialog: TilloraTheme.dialogWidth(500, 560)\n}",
                          QUrl());
        // Declared after the engine, so the object is destroyed before the engine its bindings run
        // in.
        std::unique_ptr<QObject> probe(component.create());
        QVERIFY2(probe, qPrintable(component.errorString()));
        QVERIFY(probe->property("duration").toInt() > 0);
        QVERIFY(probe->property("splash").toBool());
        QCOMPARE(probe->property("primary").value<QColor>(), QColor(QStringLiteral("#0891B2")));
        QCOMPARE(probe->property("dialog").toDouble(), 468.0);

        // The probe is not made again: its bindings must follow the change, which a missing change
        // signal would break even with the right values in C++.
        TilloraTheme::light().setLowEnd(true);
        QCOMPARE(probe->property("duration").toInt(), 0);
        QVERIFY(!probe->property("splash").toBool());
        // Later tests share this theme object, and this also shows that the way back reaches the
        // bindings.
        TilloraTheme::light().setLowEnd(false);
        QVERIFY(probe->property("duration").toInt() > 0);
    }

    // The logo loads from the bundled PNG (440 x 136) at the size asked for, keeping its shape, and
    // without the image-format plugins: a lookup by path loads every one of them and what they link.
    void logo_data()
    {
        QTest::addColumn<QString>("sourceSize");
        QTest::addColumn<bool>("asynchronous");
        QTest::addColumn<QSize>("size");
        QTest::newRow("natural") << QString() << false << QSize(440, 136);
        // The height follows from the width: 600 * 136 / 440 = 185.45, which becomes 185.
        QTest::newRow("wider, on the reader thread") << QStringLiteral("sourceSize.width: 600") << true << QSize(600, 185);
        QTest::newRow("by height") << QStringLiteral("sourceSize.height: 68") << false << QSize(220, 68);
        // Both limits are given and the width is the tighter one: 88 * 136 / 440 = 27.2, so 27 and
        // not 88.
        QTest::newRow("inside a square") << QStringLiteral("sourceSize.width: 88; sourceSize.height: 88") << false << QSize(88, 27);
    }
    void logo()
    {
        QFETCH(QString, sourceSize);
        QFETCH(bool, asynchronous);
        QFETCH(QSize, size);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // An empty `sourceSize` leaves just "; }" at the end, which is still valid QML.
        component.setData(QStringLiteral("import QtQuick\nimport Tillora.Core\nImage { source: TilloraTheme.logo; asynchronous: %1; %2 }")
                              .arg(asynchronous ? QStringLiteral("true") : QStringLiteral("false"), sourceSize)
                              .toUtf8(),
                          QUrl());
        std::unique_ptr<QObject> image(component.create());
        QVERIFY2(image, qPrintable(component.errorString()));
        // The asynchronous row needs the event loop to deliver its image, so the status is polled.
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
        // With no size set on the item, its implicit size is that of the decoded image.
        QCOMPARE(QSize(image->property("implicitWidth").toInt(), image->property("implicitHeight").toInt()), size);
#ifdef Q_OS_LINUX
        // The kernel lists each library mapped into the process here, so a loaded plugin shows by
        // its directory. The list covers the whole process: a plugin loaded by an earlier test
        // would fail this one too.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains("/imageformats/"));
#endif
    }

    // The bundled fonts load and the UI font covers Vietnamese.
    void bundledFontsLoad()
    {
        QVERIFY(TilloraTheme::loadFonts());
        QVERIFY(TilloraTheme::emojiFontReady().result());
        const QStringList families = QFontDatabase::families();
        for (const char *family : {"Be Vietnam Pro", "JetBrains Mono", "Noto Color Emoji"})
            QVERIFY2(families.contains(QLatin1String(family)), family);
        QCOMPARE(QGuiApplication::font().family(), QStringLiteral("Be Vietnam Pro"));
        const QFontMetrics metrics(QFont(QStringLiteral("Be Vietnam Pro")));
        for (const QChar c : QStringLiteral("ạăâđêệôơưữỹ₫"))
            QVERIFY2(metrics.inFont(c), qPrintable(QString(c)));
        QVERIFY(QFontDatabase::isFixedPitch(QStringLiteral("JetBrains Mono")));
    }

    // The emoji font registers in place from the resources: its glyphs still draw, in colour (a
    // registration over data that is gone or still compressed draws nothing, or the UI font's box).
    void emojiDrawsInColour()
    {
        QVERIFY(TilloraTheme::loadFonts());
        QVERIFY(TilloraTheme::emojiFontReady().result());
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        // Pixels that nothing is drawn on keep alpha 0 and are not counted below.
        image.fill(Qt::transparent);
        {
            // The scope ends the painter before the pixels are read.
            QPainter painter(&image);
            QFont font = QGuiApplication::font(); // the UI font, emoji by fallback as in the views
            font.setPixelSize(40);
            painter.setFont(font);
            painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("\U0001F35C"));
        }
        int coloured = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A box or glyph in black or grey has equal red and blue and adds nothing; the
                // alpha limit leaves out faint edge pixels. Each match adds 1, out of 4096 pixels.
                coloured += c.alpha() > 128 && std::abs(c.red() - c.blue()) > 40;
            }
        }
        QVERIFY2(coloured > 100, qPrintable(QString::number(coloured)));
    }

    // Fonts register in place or, turned off or for a plain file, by path; nothing readable, -1.
    void registerFont_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<bool>("registers");
        QTest::newRow("resource in place") << QStringLiteral(":/assets/fonts/JetBrainsMono-Bold.ttf") << true << true;
        QTest::newRow("resource by path") << QStringLiteral(":/assets/fonts/JetBrainsMono-Bold.ttf") << false << true;
        // Needs TILLORA_SOURCE_DIR in the environment; without it the path begins at /assets.
        QTest::newRow("file on disk") << qEnvironmentVariable("TILLORA_SOURCE_DIR") + QStringLiteral("/assets/fonts/JetBrainsMono-Bold.ttf") << true << true;
        QTest::newRow("missing resource") << QStringLiteral(":/assets/fonts/none.ttf") << true << false;
        // This file can be read, so the refusal has to come from the font database and not from
        // opening it.
        QTest::newRow("not a font") << QStringLiteral(":/assets/fonts/OFL-BeVietnamPro.txt") << true << false;
    }
    void registerFont()
    {
        QFETCH(QString, path);
        QFETCH(bool, inPlace);
        QFETCH(bool, registers);
        const bool before = TilloraTheme::useResourceInPlace;
        TilloraTheme::useResourceInPlace = inPlace;
        const int id = TilloraTheme::registerFont(path);
        // Put back before the checks: a failing QCOMPARE returns at once and would leave the
        // switch changed for the tests after it.
        TilloraTheme::useResourceInPlace = before;
        QCOMPARE(id >= 0, registers);
        // Only a successful id has families to ask for; the bold file registers under the plain
        // family name.
        if (registers)
            QCOMPARE(QFontDatabase::applicationFontFamilies(id), QStringList{QStringLiteral("JetBrains Mono")});
    }
};

// Makes the application object before the tests run, which the font calls need.
QTEST_MAIN(TestTilloraTheme)
#include "tst_tillora_theme.moc"
