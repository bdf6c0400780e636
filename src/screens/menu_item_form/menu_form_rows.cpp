/*
 * Holds the editable rows of the item form and the list model that shows them. The model owns its
 * rows and reads their key through the property system, so one model class can serve rows of
 * different types. Each row keeps a draft, and the text setters signal only on a real change. A
 * group's choices live in its own nested model, and draft() puts group and choices back together.
 */
#include "menu_form_rows.h"

#include "widgets/dialogs/search_pick_field_state.h"

#include <cmath>
#include <utility>

MenuFormRowListModel::~MenuFormRowListModel()
{
    // The list is emptied inside the reset and the rows are deleted after it, so the views see an
    // empty model before a row object dies.
    beginResetModel();
    const QList<QObject *> rows = std::exchange(m_rows, {});
    endResetModel();
    qDeleteAll(rows);
}

QVariant MenuFormRowListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    QObject *row = m_rows.at(index.row());
    if (role == RowRole)
        return QVariant::fromValue(row);
    if (role == RowKeyRole)
        return row->property("key");
    return {};
}

QHash<int, QByteArray> MenuFormRowListModel::roleNames() const
{
    return {{RowRole, "row"}, {RowKeyRole, "rowKey"}};
}

void MenuFormRowListModel::append(QObject *row)
{
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    row->setParent(this);
    m_rows.append(row);
    endInsertRows();
    emit countChanged();
}

bool MenuFormRowListModel::remove(const QString &key)
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i]->property("key").toString() != key)
            continue;
        beginRemoveRows({}, int(i), int(i));
        QObject *gone = m_rows.takeAt(i);
        endRemoveRows();
        // Its delegate may still be tearing down.
        gone->deleteLater();
        emit countChanged();
        return true;
    }
    return false;
}

QObject *MenuFormRowListModel::find(const QString &key) const
{
    for (QObject *row : m_rows) {
        if (row->property("key").toString() == key)
            return row;
    }
    return nullptr;
}

// The linkable list is borrowed, not copied: it must outlive the row, and links and prices are
// looked up in it at each read.
MenuOptionChoiceRow::MenuOptionChoiceRow(MenuItemFormRules::ChoiceDraft draft, SearchPickFieldState *pick,
                                         const QList<AdminMenuItem> *linkable, QObject *parent)
    : QObject(parent), m_draft(std::move(draft)), m_pick(pick), m_linkable(linkable)
{
    m_pick->setParent(this);
    m_pick->setValue(m_draft.refItemId.isEmpty() ? std::nullopt : std::optional<QString>(m_draft.refItemId));
}

bool MenuOptionChoiceRow::linked() const
{
    for (const AdminMenuItem &item : *m_linkable) {
        if (item.id == m_draft.refItemId)
            return true;
    }
    return false;
}

bool MenuOptionChoiceRow::keptByName() const { return m_draft.refItemId.isEmpty() && m_draft.isStored(); }

QString MenuOptionChoiceRow::priceText() const
{
    auto digits = [](double amount) {
        const double rounded = amount < 0 ? -std::round(-amount) : std::round(amount);
        return QString::number(qint64(rounded)) + QStringLiteral("đ");
    };
    // The linked item's own price comes first: a choice linked to an item at 39000 shows "39000đ",
    // whatever price the stored option carries.
    for (const AdminMenuItem &item : *m_linkable) {
        if (item.id == m_draft.refItemId)
            return digits(item.price.toDouble());
    }
    if (keptByName())
        return digits(MenuItemFormRules::storedOptionPrice(m_draft.stored));
    return QStringLiteral("Chưa chọn món");
}

void MenuOptionChoiceRow::link(const QString &itemId)
{
    m_draft.refItemId = itemId;
    // An id that is not in the list still becomes the link but leaves the old name in place;
    // linked() is then false.
    for (const AdminMenuItem &item : *m_linkable) {
        if (item.id == itemId)
            m_draft.name = item.name;
    }
    emit linkChanged();
}

MenuOptionGroupRow::MenuOptionGroupRow(MenuItemFormRules::GroupDraft draft, QObject *parent)
    : QObject(parent), m_draft(std::move(draft))
{
    // The choices are dropped from the draft because they are kept as rows; left in, draft() would
    // give them twice once the rows are appended.
    m_draft.choices.clear();
}

MenuItemFormRules::GroupDraft MenuOptionGroupRow::draft() const
{
    MenuItemFormRules::GroupDraft out = m_draft;
    // The cast is unchecked, so nothing but MenuOptionChoiceRow may be appended to this model.
    for (QObject *row : m_choices.rows())
        out.choices.append(static_cast<MenuOptionChoiceRow *>(row)->draft());
    return out;
}

void MenuOptionGroupRow::setName(const QString &text)
{
    if (m_draft.name == text)
        return;
    m_draft.name = text;
    emit nameChanged();
}

void MenuOptionGroupRow::setPosition(const QString &position)
{
    // A value other than "bottom" falls back to "top", so one of the two is stored.
    const QString clean = position == QLatin1String("bottom") ? QStringLiteral("bottom") : QStringLiteral("top");
    if (m_draft.position == clean)
        return;
    m_draft.position = clean;
    emit positionChanged();
}

void MenuOptionGroupRow::setMin(const QString &text)
{
    if (m_draft.min == text)
        return;
    // The text is kept as typed, even when it is no number; readCount() judges it when the groups
    // are turned into JSON.
    m_draft.min = text;
    emit minChanged();
}

void MenuOptionGroupRow::setMax(const QString &text)
{
    if (m_draft.max == text)
        return;
    m_draft.max = text;
    emit maxChanged();
}

MenuRecipeRow::MenuRecipeRow(QString key, MenuItemFormRules::RecipeDraft draft, SearchPickFieldState *pick,
                             QObject *parent)
    : QObject(parent), m_key(std::move(key)), m_draft(std::move(draft)), m_pick(pick)
{
    m_pick->setParent(this);
    m_pick->setValue(m_draft.ingredientId.isEmpty() ? std::nullopt : std::optional<QString>(m_draft.ingredientId));
}

void MenuRecipeRow::setQty(const QString &text)
{
    if (m_draft.qty == text)
        return;
    m_draft.qty = text;
    emit qtyChanged();
}
