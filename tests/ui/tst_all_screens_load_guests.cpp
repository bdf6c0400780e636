// ctest-label: view
// The guests' kiosks and the customer display: every view loads cleanly and keeps its main action in sight.
#include "support/all_screens_checks.h"

class TestAllScreensLoadGuests : public AllScreensChecks
{
    Q_OBJECT

public:
    TestAllScreensLoadGuests() : AllScreensChecks(ScreenArea::Guests) {}
};

QTEST_MAIN(TestAllScreensLoadGuests)
#include "tst_all_screens_load_guests.moc"
