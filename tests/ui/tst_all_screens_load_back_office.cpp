// ctest-label: view
// The back-office modules other than settings, the warehouse and purchasing: every view loads cleanly and
// keeps its main action in sight.
#include "support/all_screens_checks.h"

class TestAllScreensLoadBackOffice : public AllScreensChecks
{
    Q_OBJECT

public:
    TestAllScreensLoadBackOffice() : AllScreensChecks(ScreenArea::BackOffice) {}
};

QTEST_MAIN(TestAllScreensLoadBackOffice)
#include "tst_all_screens_load_back_office.moc"
