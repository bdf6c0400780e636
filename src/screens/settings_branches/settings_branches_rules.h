#pragma once
// The rules of the branches, guest-device and customer-display sections that need no view: reading a
// branch and the body a save sends, checking a new guest-device PIN, and reading, checking and
// writing the customer display's slideshow.
#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace BranchRules {

// A sales module ("fnb", "retail", "kds") counts as on unless the branch's "sales_modules" holds
// exactly false for it; without a "sales_modules" map every module is on.
bool moduleOn(const Json &branch, const char *key);
// asText of a branch's key; "" when absent or not a map.
QString field(const Json &branch, const char *key);
// Name and code as a row shows them ("Tillora Sala  ·  SALA").
QString titleLine(const Json &branch);
// The list's map entries, in the server's order.
QList<Json> branchEntries(const Json &list);

struct BranchDraft {
    QString name;
    QString code;
    QString address;
    QString addressDetail;
    QString addressWard;
    QString addressProvince;
    QString wardCode;
    QString provinceCode;
    // None: the stored state was not one the form understands and was left alone; not sent, so the
    // server keeps it.
    std::optional<bool> active;
    bool fnb = true;
    bool retail = true;
    bool kds = true;
};
// The body of a create or update, every text trimmed, in the server's key order. No "security_pin".
Json branchBody(const BranchDraft &draft);

} // namespace BranchRules

namespace DevicePinRules {

enum class Check { Ok, NotFourDigits, Weak };
// The typed PIN, trimmed: exactly four ASCII digits, and none of the weak ones.
Check check(const QString &typed);
// The 20 refused PINs: four equal digits, the ascending runs, "4321", "1212" and "2580".
const QStringList &weakPins();
// Whether the document says a PIN is set: a non-empty `ipad_staff_pin`, or a server that sends only
// the flag `ipad_staff_pin_set`. The value itself is never kept.
bool pinSet(const Json &settings);
// `ipad_pin_is_default` is exactly true.
bool defaultWarning(const Json &settings);

} // namespace DevicePinRules

namespace CustomerDisplayRules {

inline constexpr int kMaxImages = 12;
inline constexpr qint64 kDefaultSeconds = 20;

struct SlideShow {
    qint64 secondsPerImage = kDefaultSeconds;
    QStringList images;
};
// The slideshow of a `customer_display` value; none when the value is not a map. Seconds: a number
// cut to a whole number (7.9 reads 7), else 20; images: the text form of each element, empty ones
// dropped.
std::optional<SlideShow> readSlideShow(const Json &value);

// The drop-down's choices (15, 20, 25, 30 seconds) and the one the held seconds show, clamped to
// 5..120: -1 when that is none of them.
const QList<int> &secondsChoices();
int secondsChoiceIndex(qint64 seconds);

// A picked file as a data URL, checked before it is uploaded.
struct AdUpload {
    // Neither an image nor a video: dropped without a word.
    bool ignored = false;
    // Vietnamese source text of the refusal; "" when the upload may go.
    QString error;
    QString mimeType;
    // The content exactly as it stood after the comma.
    QString base64;
};
AdUpload checkDataUrl(const QString &dataUrl);
// "customer-display-<ms since the epoch>.<part of the type after its last "/">".
QString uploadName(const QString &mimeType, qint64 msecsSinceEpoch);

enum class ThumbKind { Video, DataImage, Remote };
ThumbKind thumbKind(const QString &address);
// Where a thumbnail's picture comes from: a path beginning "/" joined to the server, anything else
// as it is ("" for a video).
QString thumbSource(const QString &address, const QString &serverUrl);

// The app settings body of a save: {"customer_display": {enabled: true, secondsPerImage, images}}.
Json saveBody(qint64 secondsPerImage, const QStringList &images);

} // namespace CustomerDisplayRules
