#pragma once
// Every key of the screen registry makes its view offscreen, with its state, without a QML warning;
// no dialog card reaches under the window buttons, which lie above everything; at the common touch
// terminal's sizes every page's and dialog's main action is in the window and in sight without scrolling,
// and every scrolled area that holds more than it shows says so.
//
// The keys are checked by area, a test file each (tests/ui/tst_all_screens_load*.cpp), so the areas run
// side by side: one file for all would be the suite's longest test. The loads go a batch of views at a
// time, and one wait for late warnings (the views' refused reads retried and failed) serves the batch.
#include <QObject>
#include <QString>
#include <QStringList>

enum class ScreenArea {
    Kit,        // the shell's frame, sign-in, launcher and the shared dialogs and widgets
    Counter,    // table service, the retail counter, checkout, shifts and the kitchen
    Guests,     // the guests' kiosks and the customer display
    Settings,   // the settings pages and their dialogs
    Stock,      // the warehouse and purchasing
    BackOffice, // the other back-office modules, and any key no other area names
};

// The area a registry key belongs to, by the part before its first "/".
ScreenArea screenAreaOf(const QString &key);

class AllScreensChecks : public QObject
{
    Q_OBJECT

public:
    explicit AllScreensChecks(ScreenArea area) : m_area(area) {}

private:
    QStringList keys() const;
    const ScreenArea m_area;

private Q_SLOTS:
    void cleanupTestCase();
    void loads_data();
    void loads();
    void dialogsClearWindowButtons_data();
    void dialogsClearWindowButtons();
    void mainActionInSight_data();
    void mainActionInSight();
};
