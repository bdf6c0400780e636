#pragma once
// The promotion program form without its view: the values a program is written with, the choices each
// scope allows, the checks before a save and the body the server receives.
#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <utility>

namespace PromotionRules {

// The form as typed. Numbers stay text until the save reads them.
struct Form {
    QString name, code, value = QStringLiteral("10"), minTotal = QStringLiteral("0");
    QString startsAt, endsAt, timeStart, timeEnd, note;
    QString branches, customerGroups, staffIds, comboSkus, comboGroups, comboQty = QStringLiteral("2");
    QString complianceNote, approvalReference;
    bool internalUse = false;
    QString programType = QStringLiteral("PRODUCTION_USE");
    QString scope = QStringLiteral("order");
    QString type = QStringLiteral("pct");
    QString skuId, lotNo;
    bool active = true;
    QString birthdayMode = QStringLiteral("off");
    QString usageLimit = QStringLiteral("unlimited");
    QList<int> months, monthDays, weekdays; // ascending; empty: no restriction
    // The `version` of the program being edited as it was read; empty for a new one or when the
    // server keeps none.
    Json version;

    bool operator==(const Form &) const = default;
};

// [key, label] in display order, labels translated.
QList<std::pair<QString, QString>> typeLabels();
QList<std::pair<QString, QString>> scopeLabels();
QString typeLabel(const QString &type);   // the raw key when unknown
QString scopeLabel(const QString &scope); // the raw key when unknown
QStringList typeOptions(const QString &scope);
QString valueLabel(const QString &scope, const QString &type);

// A new scope and the type, SKU and batch it leaves.
void changeScope(Form &form, const QString &scope);

// The whole number a text spells, trimmed; none for anything else ("12.5", "500.000", "1,000", "").
std::optional<qint64> wholeNumber(const QString &text);
// Comma-separated text: pieces trimmed, empty ones dropped.
QStringList csv(const QString &text);

// A program date as the form shows it, "YYYY-MM-DD" or "YYYY-MM-DD HH:mm" (store time, flagged UTC);
// a bare end date runs to 23:59. None when it is not one.
std::optional<QDateTime> formDate(const QString &text, bool asEnd);
// The first reason the form cannot be saved, translated, naming the field; empty when it can.
QString validate(const Form &form);
// The body of a create or update, keys in the server's order. Only for a form that passed validate().
Json body(const Form &form, const QString &pin);

// The form of a program read from the server (its raw object).
Form formFromVoucher(const Json &raw);

// The advisory threshold of the operations configuration's "promotions" object; none when unset.
std::optional<double> advisoryThreshold(const Json &promotions);
// The advisory banner's text, or empty when the value does not pass the threshold.
QString advisoryText(const Form &form, std::optional<double> threshold);

// Number-set labels: months "T1", days "1", weekdays "T2" ... "CN".
QString setItemLabel(const QString &kind, int n);
QString setSummary(const QString &kind, const QList<int> &set); // "Tất cả" when empty

// Id-set pickers.
QString optionLabel(const QVariantMap *option, const QStringList &labelKeys, const QString &id);
QString optionSubtitle(const QVariantMap &option);
// A picture's address: absolute and data addresses as they are, a path joined to the server.
QString imageUrl(const QString &server, const QString &image);
// The selection text after a dialog: ids in text order joined with ", ".
QString joinIds(QStringList ids);

} // namespace PromotionRules
