// ctest-label: view
// The settings pages and their dialogs: every view loads cleanly and keeps its main action in sight.
#include "support/all_screens_checks.h"

class TestAllScreensLoadSettings : public AllScreensChecks
{
    Q_OBJECT

public:
    TestAllScreensLoadSettings() : AllScreensChecks(ScreenArea::Settings) {}
};

QTEST_MAIN(TestAllScreensLoadSettings)
#include "tst_all_screens_load_settings.moc"
