// ctest-label: view
// The warehouse and purchasing: every view loads cleanly and keeps its main action in sight.
#include "support/all_screens_checks.h"

class TestAllScreensLoadStock : public AllScreensChecks
{
    Q_OBJECT

public:
    TestAllScreensLoadStock() : AllScreensChecks(ScreenArea::Stock) {}
};

QTEST_MAIN(TestAllScreensLoadStock)
#include "tst_all_screens_load_stock.moc"
