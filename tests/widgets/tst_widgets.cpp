// ctest-label: view
#include "aspect_safe_image.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

// Checks the aspect-fit arithmetic directly and two QML widgets by building them from source text.
// Each QML test makes its own engine, adds qrc:/ to the import path so that the Tillora modules
// resolve, and hands it to load for the root item. No window is opened, so the checks read item
// properties rather than pixels.
class TestWidgets : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Returns null when the text does not compile or its root is not an item. The engine must
    // outlive the result, so callers declare it first.
    std::unique_ptr<QQuickItem> load(QQmlEngine &engine, const QByteArray &qml)
    {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl());
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(component.create()));
        if (!item)
            qWarning().noquote() << component.errorString();
        return item;
    }

private slots:
    void initTestCase() {}

    void fitRect_data()
    {
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<QRectF>("rect");
        // The scale is the smaller of 40/200 and 40/100, giving 40x20; the 20 px left over is
        // split, so y is 10.
        QTest::newRow("wide image in a square") << QSizeF(200, 100) << QSizeF(40, 40) << QRectF(0, 10, 40, 20);
        QTest::newRow("tall image in a wide box") << QSizeF(50, 100) << QSizeF(120, 40) << QRectF(50, 0, 20, 40);
        // The scale may exceed 1: the smaller of 60/10 and 30/10 is 3, and x is (60 - 30) / 2 =
        // 15.
        QTest::newRow("small image grows to fit") << QSizeF(10, 10) << QSizeF(60, 30) << QRectF(15, 0, 30, 30);
        QTest::newRow("empty image") << QSizeF() << QSizeF(60, 30) << QRectF();
    }
    void fitRect()
    {
        QFETCH(QSizeF, image);
        QFETCH(QSizeF, box);
        QFETCH(QRectF, rect);
        QCOMPARE(AspectSafeImage::fitRect(image, box), rect);
    }

    // Exactly the given box; the picture when it loads, the fallback when there is none or it is broken.
    void thumbnailShowsPictureOrFallback_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("picture");
        QTest::newRow("picture") << "logo.png" << true;
        QTest::newRow("broken file") << "broken.png" << false;
        QTest::newRow("no picture") << "" << false;
    }
    void thumbnailShowsPictureOrFallback()
    {
        QFETCH(QString, file);
        QFETCH(bool, picture);
        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(QDir(m_dir.path()).filePath(QStringLiteral("logo.png"))));
        {
            // The inner block closes and flushes this file before the thumbnail reads it.
            QFile broken(QDir(m_dir.path()).filePath(QStringLiteral("broken.png")));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("not a png");
        }
        // An empty name must stay an empty source; joined to the directory it would name the
        // directory itself.
        const QString source = file.isEmpty() ? QString() : QUrl::fromLocalFile(QDir(m_dir.path()).filePath(file)).toString();
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        auto item = load(engine, "import QtQuick\nimport Tillora.Widgets\nAspectSafeThumbnail {\n"
                                 " width: 40; height: 40; source: \"" + source.toUtf8() + "\"\n"
                                 " fallback: Component { Text { objectName: \"fallbackText\"; text: \"Partner\" } }\n}");
        QVERIFY(item);
        QCOMPARE(item->width(), 40.0);
        QCOMPARE(item->height(), 40.0);
        auto *shown = item->findChild<AspectSafeImage *>();
        QVERIFY(shown);
        // No event loop runs between creation and these checks, so the image must already have
        // loaded or failed by now.
        QCOMPARE(shown->ready(), picture);
        QCOMPARE(shown->isVisible(), picture);
        QCOMPARE(shown->radius(), 4.0);
        // The fallback must not even be instantiated beside a picture; hiding it would not pass.
        QCOMPARE(item->findChild<QQuickItem *>(QStringLiteral("fallbackText")) != nullptr, !picture);
    }

    void scanIconTakesItsSize()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        auto item = load(engine, "import QtQuick\nimport Tillora.Widgets\nScanIconButton { size: 24; color: \"teal\";"
                                 " label: \"Quét\"; scanCallback: function(code) {} }");
        QVERIFY(item);
        QCOMPARE(item->width(), 24.0);
        QCOMPARE(item->height(), 24.0);
        QVERIFY(!item->acceptedMouseButtons());
    }
};

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
