// ctest-label: view
// The registry takes every key; the shell's frame, sign-in, launcher and shared dialogs and widgets
// load cleanly and keep their main action in sight (the other areas: tst_all_screens_load_*.cpp).
#include "support/all_screens_checks.h"
#include "ui/screen_registry.h"

class TestAllScreensLoad : public AllScreensChecks
{
    Q_OBJECT

public:
    TestAllScreensLoad() : AllScreensChecks(ScreenArea::Kit) {}

private Q_SLOTS:
    void everyKeyIsTaken() { QCOMPARE(ScreenRegistry::rejected(), QStringList()); }
};

QTEST_MAIN(TestAllScreensLoad)
#include "tst_all_screens_load.moc"
