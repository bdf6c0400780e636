#pragma once
// What the customer display shows, as the main process sends it and the display process reads it
// back: the content (mode, lines, amounts, payment QR, paid flag) and the advertisement playlist.
// Plain values, built once and never changed. The readers are lenient: a missing or odd key takes
// its default, and only an element of "items" that is not an object fails a read.
#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

// A content that cannot be read (an element of "items" that is not an object, or no object at all).
class CustomerDisplayReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class CustomerDisplayMode { Idle, Order, Payment };

QString customerDisplayModeName(CustomerDisplayMode mode);

struct CustomerLine
{
    QString name;
    QString options;
    QString promoText;
    int qty = 1;
    double unitPrice = 0;
    double lineTotal = 0;

    static CustomerLine fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const CustomerLine &) const = default;
};

struct CustomerDisplayData
{
    static inline const QString kStoreName = QStringLiteral("Tillora");
    // The source text; readers and the idle content translate it.
    static inline const QString kDiscountLabel = QStringLiteral("Khuyến mãi / giảm giá");

    CustomerDisplayMode mode = CustomerDisplayMode::Idle;
    QString storeName = kStoreName;
    QList<CustomerLine> items;
    double subtotal = 0;
    double discount = 0;
    double tax = 0;
    // What the guest is asked to pay: the bill's total less what was paid before.
    double total = 0;
    // Paid on this bill before (earlier parts); 0 for none.
    double paidBefore = 0;
    QString discountLabel = kDiscountLabel;
    QString paymentMethod;
    QString qrData;
    QString qrImageUrl;
    bool paid = false;

    // Nothing on screen but the advertisements; the discount label untranslated.
    static CustomerDisplayData idle() { return {}; }
    // Throws CustomerDisplayReadError (see above).
    static CustomerDisplayData fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const CustomerDisplayData &) const = default;
};

struct CustomerAdConfig
{
    static constexpr int kDefaultSecondsPerImage = 20;

    QStringList images;
    int secondsPerImage = kDefaultSecondsPerImage;

    static CustomerAdConfig fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const CustomerAdConfig &) const = default;
};

// The rules of the readers, open for tests.
namespace CustomerDisplayRead {
// The value's text form; `fallback` when absent or null.
QString text(const Json &object, const char *key, const QString &fallback = {});
// A number as it is, else its text parsed as a number; 0 otherwise (and for what is not finite).
double amount(const Json &object, const char *key);
// A number truncated towards zero (kept within int); `fallback` for anything else.
int whole(const Json &object, const char *key, int fallback);
} // namespace CustomerDisplayRead
