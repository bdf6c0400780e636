#pragma once
// One line of a warehouse or purchase document: an item of the chosen warehouse, the quantity, unit
// cost, batch and dates as the person types them, and the unit the line is counted in.
//
// The quantity and cost are typed in the selected unit; the server moves base units. A line picked
// by a pack barcode ("thùng" of 24) is converted by the unit's factor before it is sent
// (baseQty, baseUnitCost), so one carton is 24 bottles and not one.
#include "utils/json.h"
#include "utils/json_read.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// The text behind one input field: the field shows it and writes what the person types back.
class KvEditableText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a document line or a form")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
public:
    explicit KvEditableText(QString text = {}, QObject *parent = nullptr)
        : QObject(parent), m_text(std::move(text))
    {
    }
    QString text() const { return m_text; }
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        emit textChanged();
    }

signals:
    void textChanged();

private:
    QString m_text;
};

// The named extras of a new line: a saved cost and unit, the batch and its dates as typed.
struct KvDocLineOptions {
    std::optional<JsonNumber> initialCost{};
    QString initialUnit{};
    QString lot{};
    QString mfg{};
    QString exp{};
};

class KvDocLine
{
public:
    using Options = KvDocLineOptions;

    // `item` is the form's own object (read here, never changed): its id, code, barcode, name, unit
    // (base unit), cost (per base unit), stock, units (alternative units: name, factor, cost,
    // barcode) and _picked_unit (the unit a scanned code chose).
    KvDocLine(std::shared_ptr<const Json> item, QString stockType, JsonNumber qty, Options options = {});
    KvDocLine(const Json &item, QString stockType, JsonNumber qty, Options options = {});
    KvDocLine(const KvDocLine &) = delete;
    KvDocLine &operator=(const KvDocLine &) = delete;

    const Json &item() const { return *m_item; }
    QString stockType() const { return m_stockType; }
    KvEditableText *qty() const { return m_qty.get(); }
    KvEditableText *cost() const { return m_cost.get(); }
    KvEditableText *lot() const { return m_lot.get(); }
    KvEditableText *mfg() const { return m_mfg.get(); }
    KvEditableText *exp() const { return m_exp.get(); }
    QString selectedUnit() const { return m_selectedUnit; }

    // Counts the line in `unit`; its cost becomes that unit's when the item lists one.
    void selectUnit(const QString &unit);
    // The selected unit, the base unit, then the item's units; each once, none empty.
    QStringList availableUnits() const;
    // The item's code, else its barcode, else its id.
    QString code() const;
    QString name() const;
    // Quantity times cost as typed (unreadable counts as 0); two whole numbers give a whole one.
    JsonNumber lineTotal() const;
    std::optional<QString> costWarning() const;
    // Stock of the item in base units, as the server listed it.
    JsonNumber stock() const;

    // Base units in one selected unit: 1 for the base unit, the unit's factor for a listed one; none
    // when the item gives the unit no factor above 0 (the line cannot be sent as it is).
    std::optional<JsonNumber> unitFactor() const;
    // The typed quantity in base units; none when it cannot be read or the factor is unknown.
    std::optional<JsonNumber> baseQty() const;
    // The typed cost per base unit; none when it cannot be read or the factor is unknown.
    std::optional<JsonNumber> baseUnitCost() const;

private:
    std::shared_ptr<const Json> m_item;
    QString m_stockType;
    std::unique_ptr<KvEditableText> m_qty, m_cost, m_lot, m_mfg, m_exp;
    QString m_selectedUnit;
};
