#pragma once
// The sections of the settings navigator, in the order they are offered, and the layout rules of the
// navigator and of its panels' frame.
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

struct SettingsSection {
    QString key;
    QString label;       // Vietnamese source text; t() before showing
    QString description; // the same
    QString icon;        // a SettingsIcon name
};

namespace SettingsSections {
// All twelve, for every user and build: the panels and the server decide what a user may change.
const QList<SettingsSection> &all();
// The section's entry; null for an unknown key.
const SettingsSection *find(const QString &key);
// Where the navigator opens, every time.
inline const QString kFirst = QStringLiteral("users");
} // namespace SettingsSections

namespace SettingsLayout {
// The side rail from this width of the navigator on, the chip strip below it.
inline constexpr double kRailMinWidth = 820;
inline constexpr int kRailWidth = 270;
inline constexpr int kChipStripHeight = 64;
inline bool railShown(double width) { return width >= kRailMinWidth; }

// A panel's header: below this width the title takes a line of its own, from it on its box is
// kTitleBoxWidth wide and shares the line with the buttons while they fit.
inline constexpr double kHeaderWrapWidth = 620;
inline constexpr int kTitleBoxWidth = 260;
inline constexpr int kTitleSize = 18;
inline constexpr double kHeaderSpacing = 8;
inline bool titleOnOwnLine(double headerWidth) { return headerWidth < kHeaderWrapWidth; }
inline double titleBoxWidth(double headerWidth) { return titleOnOwnLine(headerWidth) ? headerWidth : kTitleBoxWidth; }

// Where the header's items go: in order, on as few lines as they fit, each line aligned to the right
// end and its items centred on it; the lines kHeaderSpacing apart, as the items within a line.
struct HeaderPlan {
    QList<double> x;
    QList<double> y;
    double height = 0;
};
HeaderPlan headerPlan(const QList<double> &widths, const QList<double> &heights, double available);

// The add button needs both its label and its action.
inline bool addButtonShown(const QString &label, bool hasAction) { return hasAction && !label.isEmpty(); }

// What a panel's body shows: loading wins over an error, and an error, even an empty one, over the
// content.
enum class Body { Spinner, Message, Content };
inline Body body(bool loading, bool hasError)
{
    return loading ? Body::Spinner : hasError ? Body::Message : Body::Content;
}
} // namespace SettingsLayout

// The rules for QML: `SettingsRules.railShown(width)` ...
class SettingsRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int railWidth READ railWidth CONSTANT)
    Q_PROPERTY(int chipStripHeight READ chipStripHeight CONSTANT)
    Q_PROPERTY(int titleSize READ titleSize CONSTANT)
public:
    enum Body { Spinner, Message, Content };
    Q_ENUM(Body)

    using QObject::QObject;

    int railWidth() const { return SettingsLayout::kRailWidth; }
    int chipStripHeight() const { return SettingsLayout::kChipStripHeight; }
    int titleSize() const { return SettingsLayout::kTitleSize; }

    Q_INVOKABLE static bool railShown(double width) { return SettingsLayout::railShown(width); }
    Q_INVOKABLE static bool titleOnOwnLine(double headerWidth) { return SettingsLayout::titleOnOwnLine(headerWidth); }
    Q_INVOKABLE static double titleBoxWidth(double headerWidth) { return SettingsLayout::titleBoxWidth(headerWidth); }
    // {x: [...], y: [...], height} of SettingsLayout::headerPlan.
    Q_INVOKABLE static QVariantMap headerPlan(const QList<double> &widths, const QList<double> &heights,
                                              double available);
    Q_INVOKABLE static bool addButtonShown(const QString &label, bool hasAction)
    {
        return SettingsLayout::addButtonShown(label, hasAction);
    }
    Q_INVOKABLE static int body(bool loading, bool hasError) { return int(SettingsLayout::body(loading, hasError)); }
};
