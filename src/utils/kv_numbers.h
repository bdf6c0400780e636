#pragma once
// The value readers of the warehouse and purchasing documents. People type numbers in Vietnamese or
// English notation and spreadsheets carry either; the server sends plain JSON numbers or texts. The
// two are read by different rules on purpose ("1.234" typed is 1234, "1.234" from the server is
// 1.234), so each rule is its own function. None of them uses the machine's locale.
#include "utils/json.h"
#include "utils/json_read.h"

#include <QString>

#include <optional>

// A number typed by a person or read from a spreadsheet cell: blanks of every kind, "đ", "₫" and
// "%" dropped; "." and "," read as thousands or decimal separators by their places; a whole number
// stays whole. None when nothing readable is left.
std::optional<JsonNumber> kvParseNum(const QString &text);

// A number from server JSON: a number as it is, anything else read as a plain number ("." the only
// decimal point, no grouping); 0 when it cannot be read.
JsonNumber kvn(const Json &value);

// The text an input field shows for a number: a whole value without fraction or grouping (5.0 is
// "5"), any other the shortest plain decimal that reads back as the same number (12.5 is "12.5").
QString kvNumText(double value);
QString kvNumText(const JsonNumber &value);

// Why an amount looks wrong for a money cell (untranslated: callers put it into a longer message);
// none for an amount from 0 up to 1,000,000,000.
std::optional<QString> kvImplausibleAmountReason(double amount);

// The objects of a list, copied, in order; everything else dropped. Not a list: an empty list.
Json kvMapList(const Json &value);

// The text form of a value; absent or null gives "" (the settings readers' asText rule).
QString kvs(const Json &value);

// A server time stamp as the store's date and time ("dd/MM/yyyy HH:mm"); a text that cannot be read
// is shown as it came, an empty one as "—".
QString kvDateTime(const QString &text);
