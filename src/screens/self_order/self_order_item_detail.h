#pragma once
// The choices of the kiosk's item detail panel: an item's option groups (single choice, limits),
// add-ons and quantity, the prices they make, the hints and information rows, and the cart line they
// become. Also the menu pictures' address rule shared by the cards.
#include "models/self_order_models.h"
#include "self_order_strings.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>

#include <optional>

class SelfOrderItemDetail
{
public:
    static bool singleChoice(const SoOptionGroup &group) { return group.min == 1 && group.max == 1; }
    // Nothing to choose: a tap adds the item at once.
    static bool hasChoices(const SoMenuItem &item) { return !item.optionGroups.isEmpty() || !item.addons.isEmpty(); }
    // "(bắt buộc chọn 1)", "(tùy chọn)", "(tùy chọn, tối đa 2)", "(chọn tối thiểu 1, tối đa 3)" ...
    static QString groupHint(const SoOptionGroup &group);
    // A list of names (maps with "name" or "label", or plain values), trimmed, empty ones dropped.
    static QString joinList(const Json &list);
    // The first of code and barcode that is not blank, trimmed.
    static QString itemCode(const SoMenuItem &item);
    // A picture's address: none for no image, "http…" and "data:…" as they are, else joined to the server.
    static QString imageUrl(const QString &server, const std::optional<QString> &image);
    static QString emojiOf(const SoMenuItem &item);

    const std::optional<SoMenuItem> &item() const { return m_item; }
    bool isOpen() const { return m_item.has_value(); }
    qint64 qty() const { return m_qty; }

    // A fresh panel for the item: single-choice groups start on their first option.
    void open(const SoMenuItem &item);
    void close();
    // A single-choice group keeps one option; another group adds up to its max and removes on a second tap.
    void toggleOption(const QString &groupKey, const QString &optionKey);
    void toggleAddon(const QString &addonKey);
    void setQty(qint64 qty) { m_qty = qty < 1 ? 1 : qty; }

    bool optionChosen(const QString &groupKey, const QString &optionKey) const;
    bool addonChosen(const QString &addonKey) const { return m_addons.contains(addonKey); }
    qint64 optionsTotal() const;
    qint64 addonsTotal() const;
    qint64 unitPrice() const;
    qint64 grandTotal() const { return unitPrice() * m_qty; }

    // The first group short of its minimum, or nothing.
    std::optional<SoOptionGroup> missingGroup() const;
    // The cart line of the choices: priced options and add-ons as modifiers, combo options as components.
    SoCartItem line() const;
    // Label and value of the information rows that have a value.
    QList<QPair<QString, QString>> infoRows(const SelfOrderLang &lang, const QString &categoryText) const;

private:
    std::optional<SoMenuItem> m_item;
    QMap<QString, QStringList> m_options; // group key -> chosen option keys, in the order chosen
    QSet<QString> m_addons;
    qint64 m_qty = 1;
};
