// ctest-label: view
// Table service, the retail counter, checkout, shifts and the kitchen: every view loads cleanly and keeps its main action in sight.
#include "support/all_screens_checks.h"

class TestAllScreensLoadCounter : public AllScreensChecks
{
    Q_OBJECT

public:
    TestAllScreensLoadCounter() : AllScreensChecks(ScreenArea::Counter) {}
};

QTEST_MAIN(TestAllScreensLoadCounter)
#include "tst_all_screens_load_counter.moc"
