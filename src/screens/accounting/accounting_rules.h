#pragma once
// The accounting panel's rules without the server: readers of the stored values, the payment and
// shift editors' checks, and the household-business tax profile's working data.
#include "utils/json.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace AccountingRules {

// ---- payment and shifts

// The label of a payment method's kind ("Khác" for any other), translated but for "Voucher".
QString kindLabel(const QString &kind);
// The transfer prefix as the bank content uses it: ASCII letters and digits only, upper case.
QString effectivePrefix(const QString &typed);
// A drawer amount typed in whole đồng: digits, or digits grouped by dots in threes ("500.000").
// None for anything else: a comma, a decimal part, an exponent, a sign, an empty text.
std::optional<qint64> parseDrawerCash(const QString &typed);
// The keys of `payment` that name the account customers' transfers go to; a change needs a PIN.
const QStringList &receivingAccountKeys();

// The two sections as the editors fill them: {payment, shifts}, objects (empty when absent).
Json editableSections(const Json &operationsConfig);

// ---- tax profile

// The four default rates: {category, name, vat, pit}, the names translated now.
Json defaultRates();
// "Nhóm N (...)" of a stored revenue group, read as a number (2 held as text is group 2); any value but
// 1, 2 and 3 is group 4.
QString revenueShortLabel(const Json &group);
// The title and description of group card `id` (1 to 4).
QString revenueCardTitle(int id);
QString revenueCardText(int id);
// The head office of a location list: the first object marked, else the first object; null when none.
Json headOffice(const Json &locations);
// A rate typed in percent: digits with one decimal point or comma ("1,5" is 1.5); empty is 0. None
// for anything else (a sign, letters, two separators).
std::optional<double> parseRate(const QString &typed);

// The wizard's working data from a stored profile and the branches:
// {locations, revenueGroup, productScope, scopeValue, confirmNoTax, taxRates, confirmFinal}.
Json initWizard(const Json &profile, const Json &branches);
// The transition date shown: the stored one, else `today` as YYYY-MM-DD.
QString transitionDateOf(const Json &profile, const QDate &today);
// The profile to store, keys in their order.
Json buildProfile(const QString &taxCode, const QString &businessName, const QString &transitionDate, const Json &wizard);

} // namespace AccountingRules
