#pragma once
// The build flavour: which application this build is and which modules it offers.
#include <QSet>
#include <QString>

#include <optional>

// The screen layout family; station is the only one in use.
enum class AppLayout { station };

// "AppLayout." followed by the value name.
QString appLayoutText(AppLayout layout);

struct AppFlavor {
    QString applicationId;
    QString applicationVersion;
    int buildNumber = 0;
    std::optional<QSet<QString>> hiddenModules;
    AppLayout layout = AppLayout::station;

    // False only for a module key that this build hides.
    bool showsModule(const QString &key) const;

    // Before start-up replaces it: id "tillora", version "0", build 0, nothing hidden.
    static AppFlavor neutral();
    // The desktop build, set by the entry point before anything else runs.
    static AppFlavor desktop();

    // The process-wide flavour; neutral until setCurrent.
    static const AppFlavor &current();
    static void setCurrent(AppFlavor flavor);
};
