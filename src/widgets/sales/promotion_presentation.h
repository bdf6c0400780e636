#pragma once
// Short display texts of the promotions the server applied to an order or invoice line. The server
// sends them loosely: one value or a list, each a plain text or an object with a type and its figures.
// The texts are Vietnamese and shown as they are (not translated).
//
//     const QStringList texts = promotionPresentation(line["promo"], line["discount"].get<double>());
#include "utils/json.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// One text per readable promotion, its lines joined by "\n". With none readable and a discount above
// 0, the generic "Khuyến mãi\nGiảm: <amount>"; otherwise an empty list.
QStringList promotionPresentation(const Json &promotion, double discount);

// The same for QML: `PromotionTexts.of(line.promo, line.discount)`.
class PromotionTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static QStringList of(const QVariant &promotion, double discount);
};
