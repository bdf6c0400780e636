/*
 * Keeps one flavour record for the whole process, which current() lends by reference and
 * setCurrent() replaces whole.
 */
#include "app_flavor.h"

namespace {
AppFlavor &currentFlavor()
{
    // Built on first use, so even a call during static initialisation finds it constructed.
    static AppFlavor flavor = AppFlavor::neutral();
    return flavor;
}
} // namespace

QString appLayoutText(AppLayout layout)
{
    switch (layout) {
    case AppLayout::station:
        return QStringLiteral("AppLayout.station");
    }
    return QStringLiteral("AppLayout.station");
}

bool AppFlavor::showsModule(const QString &key) const
{
    return !(hiddenModules && hiddenModules->contains(key));
}

AppFlavor AppFlavor::neutral()
{
    return AppFlavor{QStringLiteral("tillora"), QStringLiteral("0"), 0, std::nullopt, AppLayout::station};
}

AppFlavor AppFlavor::desktop()
{
    return AppFlavor{QStringLiteral("tillora_desktop"), QStringLiteral("2026.09.14.01"), 196,
                     QSet<QString>{QStringLiteral("catalogue")}, AppLayout::station};
}

// A reference held across setCurrent shows the new values afterwards; copy the record to keep the
// old ones.
const AppFlavor &AppFlavor::current() { return currentFlavor(); }

void AppFlavor::setCurrent(AppFlavor flavor) { currentFlavor() = std::move(flavor); }
