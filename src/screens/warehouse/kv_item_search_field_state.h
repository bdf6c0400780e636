#pragma once
// The item search field of the document forms: typing lists the first eight matching items, Enter
// takes the item whose code or barcode was typed (or the first listed), and a scanned code takes
// its item at once. A code that belongs to an alternative unit ("thùng") picks the item with that
// unit in `_picked_unit`, which the document line starts with.
//
// The form that holds the field gives it the warehouse's items and what to do with a pick:
//
//     m_search.setItems(items);
//     m_search.setOnPick([this](const Json &item) { addLine(item); });
#include "kv_item_result_list_model.h"
#include "utils/json.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class AppMessenger;

// A warehouse's items made ready to search: the list's objects (anything else left out) and each
// one's name, code, barcode and category folded once. Made where the list was decoded, so fifty
// thousand items are never copied nor folded on the window's thread; the form and its field share it.
struct KvItemCatalogue {
    Json items = Json::array();
    QStringList folded;

    static std::shared_ptr<const KvItemCatalogue> of(Json &&list);
};
using KvItems = std::shared_ptr<const KvItemCatalogue>;

class KvItemSearchFieldState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the form that holds the field")
    // The box's text; every change lists the items that match it.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(KvItemResultListModel *results READ results CONSTANT)
public:
    static constexpr int kMaxResults = 8;
    static constexpr int kAddedMessageMs = 1000;
    using PickAction = std::function<void(const Json &item)>;

    explicit KvItemSearchFieldState(AppMessenger &messenger, QObject *parent = nullptr);
    ~KvItemSearchFieldState() override;

    // The warehouse's items (objects; anything else in the list is skipped). Codes scanned before the
    // first items, or since expectItems(), are taken now, in the order they came.
    void setItems(const Json &items);
    // The same with the items already made ready (see KvItemCatalogue); the items replaced are freed
    // off this thread.
    void setCatalogue(KvItems catalogue);
    // One item more, after the others (one just made); as setItems with it added.
    void appendItem(const Json &item);
    // The items stay as they are (a read failed): codes scanned meanwhile are answered, not held.
    void keepItems() { setCatalogue(m_catalogue); }
    // The items are read anew (another source chosen): none are offered, and scans wait for them
    // rather than calling a code unknown that the new items may hold.
    void expectItems();
    const Json &items() const { return m_catalogue->items; }
    const KvItems &catalogue() const { return m_catalogue; }
    void setOnPick(PickAction action) { m_onPick = std::move(action); }

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    KvItemResultListModel *results() { return &m_results; }

    // Enter in the box.
    Q_INVOKABLE void submit();
    // A tap on a listed row: that item as it is.
    Q_INVOKABLE void pickResult(int row);
    // A code from the scanner.
    Q_INVOKABLE void scan(const QString &scanned);

    // The first item whose barcode, code or a unit's barcode is `code` (lower case, compared exactly).
    static std::optional<qsizetype> itemWithCode(const Json &items, const QString &code);
    // The unit `code` selects on `item`: the first unit whose barcode it is, else the base unit.
    static QString unitForCode(const Json &item, const QString &code);

signals:
    void queryChanged();

private:
    void refreshResults();
    void pick(const Json &item);
    Json pickedCopy(const Json &item, const QString &code) const;

    AppMessenger &m_messenger;
    // Made mutable: appendItem grows it in place while nothing else holds it.
    KvItems m_catalogue = std::make_shared<KvItemCatalogue>();
    QString m_query;
    QList<qsizetype> m_shown; // indexes into m_items of the listed rows
    KvItemResultListModel m_results;
    PickAction m_onPick;
    bool m_itemsRead = false;
    QStringList m_heldScans;
};
