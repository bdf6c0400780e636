#pragma once
// The rows of the warehouse screen's four lists, display-ready: stock rows with the table's optional
// columns, lot cards with their expiry badge, movement rows and document cards. Each list is a model
// whose roles are the keys of its rows.
#include "utils/json.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The stock table's optional columns; price, VAT and brand columns only in a retail warehouse.
struct WhColumns {
    bool brand = false;
    bool preTax = true;
    bool vat = true;
    bool afterTax = true;
    bool created = false;
};

// Stock row: id, code, name, barcode, brand, preTaxText, vatText, priceText, stockText, createdText,
// low, out (stock 0 or less), emoji, image (the path as the server gives it, trimmed); the money
// cells are "—" for 0 or less.
QVariantMap whStockRow(const Json &item);
// Lot card: name, lotLine ("Lô X · HSD dd/MM/yyyy"), qtyText, badge ("" without an expiry),
// badgeKind ("expired", "warn", "ok" or ""), warning.
QVariantMap whLotRow(const Json &lot, const QDateTime &now);
// Movement row: name, subtitle (type label and time), qtyText ("+3 gói", "-2 gói"), negative.
QVariantMap whMovementRow(const Json &movement);
// Document card: codeText ("#code", else "#id"), subtitle (type label and time), totalText ("" unless above 0).
QVariantMap whDocumentRow(const Json &document);
