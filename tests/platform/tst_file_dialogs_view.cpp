// ctest-label: view
// The file pickers through Qt's own dialog in a real window (offscreen), on the modules
// scripts/setup-deps installs: the open and the save dialog show with their title (the save dialog
// with the suggested name), and a cancel gives none.
#include "platform/machine_interfaces.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>

#include <optional>

namespace {

QQuickItem *fileDialogItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name && root->isVisible())
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = fileDialogItem(child, name))
            return found;
    return nullptr;
}

struct FileDialogOutcome {
    bool ended = false;
    std::optional<QString> path;
    QString failure;
};

QCoro::Task<> fileDialogRun(QuickFileDialogs &dialogs, bool save, FileDialogOutcome &out)
{
    const QList<FileFilter> filters{FileFilter{QStringLiteral("Excel"), {QStringLiteral("*.xlsx")}}};
    try {
        if (save)
            out.path = co_await dialogs.pickSavePath(QStringLiteral("Xuất file"), QStringLiteral("NhapHang.xlsx"), filters);
        else
            out.path = co_await dialogs.pickOne(QStringLiteral("Chọn file dữ liệu"), filters);
    } catch (const MachineError &e) {
        out.failure = e.message;
    }
    out.ended = true;
}

} // namespace

class TestFileDialogsView : public QObject
{
    Q_OBJECT

private slots:
    void opensAndCancels_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("title");
        QTest::newRow("open") << false << QStringLiteral("Chọn file dữ liệu");
        QTest::newRow("save") << true << QStringLiteral("Xuất file");
    }
    void opensAndCancels()
    {
        QFETCH(bool, save);
        QFETCH(QString, title);
        QQmlEngine engine;
        QQuickWindow window;
        window.resize(1366, 768);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QuickFileDialogs dialogs(&engine, &window);
        FileDialogOutcome outcome;
        auto running = fileDialogRun(dialogs, save, outcome);

        QTRY_VERIFY2(fileDialogItem(window.contentItem(), QStringLiteral("fileDialogListView")) || outcome.ended,
                     qPrintable(outcome.failure));
        QVERIFY2(!outcome.ended, qPrintable(outcome.failure));
        QCOMPARE(fileDialogItem(window.contentItem(), QStringLiteral("dialogTitleBarLabel"))->property("text").toString(), title);
        if (save) {
            QQuickItem *name = fileDialogItem(window.contentItem(), QStringLiteral("fileNameTextField"));
            QVERIFY(name);
            QCOMPARE(name->property("text").toString(), QStringLiteral("NhapHang.xlsx"));
        }

        QTest::keyClick(&window, Qt::Key_Escape);
        QTRY_VERIFY(outcome.ended);
        QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
        QCOMPARE(outcome.path, std::nullopt);
        QTRY_VERIFY(!fileDialogItem(window.contentItem(), QStringLiteral("fileDialogListView")));
    }

    // A dialog that cannot load says why instead of ending the program.
    void aDialogThatCannotLoadIsAMessage()
    {
        QQmlEngine engine;
        // An engine that finds no QML modules at all stands for a machine without the dialog's.
        engine.setImportPathList({});
        engine.setPluginPathList({});
        QQuickWindow window;
        QuickFileDialogs dialogs(&engine, &window);
        FileDialogOutcome outcome;
        auto running = fileDialogRun(dialogs, false, outcome);
        QTRY_VERIFY(outcome.ended);
        QVERIFY2(outcome.failure.startsWith(QStringLiteral("Không mở được hộp chọn file: ")), qPrintable(outcome.failure));
        QCOMPARE(outcome.path, std::nullopt);
    }
};

QTEST_MAIN(TestFileDialogsView)
#include "tst_file_dialogs_view.moc"
