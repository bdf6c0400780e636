#pragma once
// The keyed rows of the item form's option-group and recipe editors. Each row is an object of its own
// with a stable key, listed by a MenuFormRowListModel; removing a row in the middle removes only its
// delegate, so what was typed in the other rows stays with them. Typing stores the text in the row
// (its own NOTIFY only); adding and removing rows is the form's work.
#include "menu_item_form_rules.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class SearchPickFieldState;
// The rows' pick property needs the whole type in the moc code, whatever else its batch includes.
Q_MOC_INCLUDE("widgets/dialogs/search_pick_field_state.h")

// The rows of one list, in order, each under the role "row" and its key under "rowKey".
class MenuFormRowListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the menu item form")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { RowRole = Qt::UserRole + 1, RowKeyRole };
    using QAbstractListModel::QAbstractListModel;
    // The views let go of their delegates before the rows go.
    ~MenuFormRowListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }

    const QList<QObject *> &rows() const { return m_rows; }
    void append(QObject *row);
    // Removes and deletes the row; false when no row has that key.
    bool remove(const QString &key);
    QObject *find(const QString &key) const;

signals:
    void countChanged();

private:
    QList<QObject *> m_rows;
};

// One choice of an option group: a linked menu item, or a stored priced option that links none.
class MenuOptionChoiceRow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the menu item form")
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(SearchPickFieldState *pick READ pick CONSTANT)
    // The linked item's price as whole digits and "đ", "Chưa chọn món" (a source text) when the link
    // matches no offered item; a stored priced option shows its own price.
    Q_PROPERTY(QString priceText READ priceText NOTIFY linkChanged)
    Q_PROPERTY(bool linked READ linked NOTIFY linkChanged)
    // A stored option that links no item (a size, a note): shown by its stored name, sent as stored.
    Q_PROPERTY(bool keptByName READ keptByName NOTIFY linkChanged)
    Q_PROPERTY(QString name READ name NOTIFY linkChanged)
public:
    MenuOptionChoiceRow(MenuItemFormRules::ChoiceDraft draft, SearchPickFieldState *pick,
                        const QList<AdminMenuItem> *linkable, QObject *parent = nullptr);

    QString key() const { return m_draft.key; }
    SearchPickFieldState *pick() const { return m_pick; }
    QString priceText() const;
    bool linked() const;
    bool keptByName() const;
    QString name() const { return m_draft.name; }
    const MenuItemFormRules::ChoiceDraft &draft() const { return m_draft; }

    // A pick: the link and the item's name.
    void link(const QString &itemId);

signals:
    void linkChanged();

private:
    MenuItemFormRules::ChoiceDraft m_draft;
    SearchPickFieldState *m_pick;
    const QList<AdminMenuItem> *m_linkable;
};

class MenuOptionGroupRow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the menu item form")
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    // "top" or "bottom".
    Q_PROPERTY(QString position READ position NOTIFY positionChanged)
    Q_PROPERTY(QString min READ min NOTIFY minChanged)
    Q_PROPERTY(QString max READ max NOTIFY maxChanged)
    Q_PROPERTY(MenuFormRowListModel *choices READ choices CONSTANT)
public:
    MenuOptionGroupRow(MenuItemFormRules::GroupDraft draft, QObject *parent = nullptr);

    QString key() const { return m_draft.key; }
    QString name() const { return m_draft.name; }
    QString position() const { return m_draft.position; }
    QString min() const { return m_draft.min; }
    QString max() const { return m_draft.max; }
    QString mode() const { return m_draft.mode; }
    MenuFormRowListModel *choices() { return &m_choices; }
    // The group with its choices as they stand.
    MenuItemFormRules::GroupDraft draft() const;

    Q_INVOKABLE void setName(const QString &text);
    Q_INVOKABLE void setPosition(const QString &position);
    Q_INVOKABLE void setMin(const QString &text);
    Q_INVOKABLE void setMax(const QString &text);

signals:
    void nameChanged();
    void positionChanged();
    void minChanged();
    void maxChanged();

private:
    MenuItemFormRules::GroupDraft m_draft; // its choices live in m_choices
    MenuFormRowListModel m_choices;
};

class MenuRecipeRow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the menu item form")
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(SearchPickFieldState *pick READ pick CONSTANT)
    Q_PROPERTY(QString qty READ qty NOTIFY qtyChanged)
public:
    MenuRecipeRow(QString key, MenuItemFormRules::RecipeDraft draft, SearchPickFieldState *pick,
                  QObject *parent = nullptr);

    QString key() const { return m_key; }
    SearchPickFieldState *pick() const { return m_pick; }
    QString qty() const { return m_draft.qty; }
    const MenuItemFormRules::RecipeDraft &draft() const { return m_draft; }
    void setIngredient(const QString &id) { m_draft.ingredientId = id; }

    Q_INVOKABLE void setQty(const QString &text);

signals:
    void qtyChanged();

private:
    QString m_key;
    MenuItemFormRules::RecipeDraft m_draft;
    SearchPickFieldState *m_pick;
};
