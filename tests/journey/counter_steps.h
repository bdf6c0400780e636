#pragma once
// Steps at the retail counter shared by the journeys that sell there.
#include "journey_app.h"

#include <QStringList>
#include <QtTest/QTest>

namespace journey {

// The names of the cart's lines on the till, top first (those scrolled out of view too).
inline QStringList cartNames(const JourneyApp &app)
{
    QStringList names;
    for (int i = 0; app.find(QStringLiteral("cartLine_%1").arg(i)); ++i)
        names << app.textOf(QStringLiteral("cartLineName_%1").arg(i));
    return names;
}

// The scanner: the code and Enter typed into the search field, which empties once the code is taken.
inline bool scan(JourneyApp &app, const char *code)
{
    if (!app.type(QStringLiteral("retailSearch"), QString::fromLatin1(code)))
        return false;
    QTest::keyClick(app.window(), Qt::Key_Return);
    return QTest::qWaitFor([&] { return app.prop(QStringLiteral("retailSearch"), "text").toString().isEmpty(); }, 10000);
}

} // namespace journey
