#pragma once
// The online module's shared vocabulary, used by every section: the channels (provider keys) with
// their display name, colour and icon, the order workflow statuses with their label and colour, and
// the tolerant readers through which the sections read every server reply (they never fail: a missing
// key or a value of another type reads as "", 0, an empty object or an empty list).
#include "utils/json.h"
#include "utils/json_read.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace OnlineColors {
inline constexpr QRgb accent = 0x0891B2;  // the selected entry, tab and card; links
inline constexpr QRgb neutral = 0x677084; // secondary text; channels and statuses outside the tables
inline constexpr QRgb amber = 0xB45309;
inline constexpr QRgb teal = 0x0891B2;
inline constexpr QRgb violet = 0x7C3AED;
inline constexpr QRgb blue = 0x2563EB;
inline constexpr QRgb green = 0x047857;
inline constexpr QRgb red = 0xB91C1C;
} // namespace OnlineColors

struct ProviderMeta
{
    QString name; // a brand name: shown untranslated
    QRgb color = OnlineColors::neutral;
    QString icon; // a name of OnlineIcon
};

struct WorkflowMeta
{
    QString label; // the Vietnamese source text, translated where it is shown
    QRgb color = OnlineColors::neutral;
};

// The key is lower-cased before the look-up. Any other key: the key as given (or "Kênh khác" when it
// is empty) in the neutral grey with the globe.
ProviderMeta providerMeta(const QString &key);
// Looked up exactly. Any other status: the status as given (or "—" when empty) in the neutral grey.
WorkflowMeta workflowMeta(const QString &status);
// The statuses of the table, in workflow order.
const QStringList &workflowStatuses();

// The text of any value: "" for null, a text as it is, 12 as "12", true as "true".
QString oStr(const Json &value);
// A number as it is; otherwise oStr's text parsed as a number; 0 when that fails.
JsonNumber oNum(const Json &value);
// oNum's integer part (towards zero, saturating).
qint64 oInt(const Json &value);
// A copy of an object; an empty object for anything else.
Json oMap(const Json &value);
// The objects of an array, copied, in order (every other element skipped); empty for anything else.
Json oList(const Json &value);
// The same with the objects moved out, for rows made where the reply was decoded.
Json oList(Json &&value);
// oList of an object's `key`, its objects moved out.
Json oListUnder(Json &reply, const char *key);

// A failure's text as the sections show it: the first "Exception: " removed.
QString onlineFailureText(const QString &message);

// For the views: `OnlineVocabulary.provider(key)` gives {name, color, icon}, `workflow(status)` gives
// {label, color} (label untranslated: OnlinePill translates it).
class OnlineVocabulary : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor neutral READ neutral CONSTANT)
public:
    using QObject::QObject;
    QColor accent() const { return QColor(OnlineColors::accent); }
    QColor neutral() const { return QColor(OnlineColors::neutral); }
    Q_INVOKABLE static QVariantMap provider(const QString &key);
    Q_INVOKABLE static QVariantMap workflow(const QString &status);
};
