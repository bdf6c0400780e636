// ctest-label: integration
// The empty-import placeholder on screen: its link saves the template through the system's save
// dialog (a fake one here) and confirms it; its button asks the form to import.
#include "kv_excel_empty_import_state.h"
#include "l10n.h"
#include "platform/machine_interfaces.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"
#include "ui/app_messenger.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

// The save dialog, answered with a path; remembers what it was asked.
class ExcelImportSaveDialog : public FileDialogs
{
public:
    // The test sets this before the click; left unset, the dialog answers nullopt, the same as a
    // user who cancels.
    std::optional<QString> next;
    QString suggested;
    QStringList patterns;
    QCoro::Task<std::optional<QString>> pickOne(QString, QList<FileFilter>) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> pickSavePath(QString, QString name, QList<FileFilter> filters) override
    {
        // Both arguments are stored before the answer is returned, so they can be compared once
        // the save is confirmed. Only the first filter's patterns are kept, and the empty check is
        // needed because first() must not be called on an empty list.
        suggested = name;
        patterns = filters.isEmpty() ? QStringList{} : filters.first().patterns;
        const std::optional<QString> answer = next;
        co_return answer;
    }
};

} // namespace

class TestKvExcelEmptyImportView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The confirmation is compared with Vietnamese text below, so the locale is fixed before any
    // view is built.
    void init() { L10n::setLocale(QStringLiteral("vi")); }

    void linkSavesTheTemplateAndButtonPicks()
    {
        QTemporaryDir dir;
        auto dialog = std::make_shared<ExcelImportSaveDialog>();
        // Chosen without an extension on purpose: "mau" goes in, and both the message and the file
        // on disk must say "mau.xlsx".
        dialog->next = dir.filePath(QStringLiteral("mau"));
        Machine::setFileDialogs(dialog);

        ViewHarness view(sandbox::baseUrl(), QSize(1366, 768));
        runTask(view.scope().auth()->loaded());
        runTask(view.scope().auth()->login(QStringLiteral("kho.nam"), QStringLiteral("7531"), QStringLiteral("sala")));
        QVERIFY2(view.load(QStringLiteral("warehouse/excel-import")), qPrintable(view.lastError()));

        QVERIFY(view.click(QStringLiteral("kvExcelTemplateLink")));
        // The save runs on after the click returns, so this check waits; the plain checks after it
        // rely on the confirmation having appeared.
        QTRY_COMPARE(view.shell().messenger().title(), QStringLiteral("Đã lưu file mẫu vào ") + dir.filePath(QStringLiteral("mau.xlsx")));
        QCOMPARE(dialog->suggested, QStringLiteral("MauFileNhapHang.xlsx"));
        QCOMPARE(dialog->patterns, QStringList{QStringLiteral("*.xlsx")});
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("mau.xlsx"))));

        QQuickItem *placeholder = view.find(QStringLiteral("kvExcelEmptyImport"));
        QVERIFY(placeholder);
        // The item is held as a plain QQuickItem, which has no pick member in C++, so the signal
        // is named by string.
        QSignalSpy picked(placeholder, SIGNAL(pick()));
        QVERIFY(view.click(QStringLiteral("kvExcelPick")));
        QCOMPARE(picked.size(), 1);
        Machine::setFileDialogs(nullptr);
    }
};

QTEST_MAIN(TestKvExcelEmptyImportView)
#include "tst_kv_excel_empty_import_view.moc"
