#pragma once
// The filter sheet of the retail products: only what is in stock, the sort order and the category.
// It edits a working copy; "Áp dụng" gives it back, "Hủy" gives nothing and the filters stay.
//     const auto answer = co_await shell.dialogs().ask(RetailFilterDialogState::request(current, categories));
#include "ui/dialog_host.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

struct RetailFilterChoice
{
    bool inStockOnly = false;
    QString sort;
    QString category;
};

class RetailFilterDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(bool inStockOnly READ inStockOnly WRITE setInStockOnly NOTIFY choiceChanged)
    Q_PROPERTY(int sortIndex READ sortIndex WRITE setSortIndex NOTIFY choiceChanged)
    // "Tất cả nhóm" first, then the categories; the drop-down shows nothing when there are none.
    Q_PROPERTY(QStringList categoryLabels READ categoryLabels NOTIFY textsChanged)
    Q_PROPERTY(int categoryIndex READ categoryIndex WRITE setCategoryIndex NOTIFY choiceChanged)
    Q_PROPERTY(bool hasCategories READ hasCategories CONSTANT)
    Q_PROPERTY(QStringList sortLabels READ sortLabels NOTIFY textsChanged)
public:
    static constexpr QLatin1String kKey{"retail/filter"};

    RetailFilterDialogState(RetailFilterChoice current, QStringList categories, QObject *parent = nullptr);

    static DialogRequest<QVariantMap> request(RetailFilterChoice current, QStringList categories);
    static RetailFilterChoice choiceOf(const QVariantMap &answer);

    bool inStockOnly() const { return m_choice.inStockOnly; }
    void setInStockOnly(bool on);
    int sortIndex() const;
    void setSortIndex(int index);
    QStringList categoryLabels() const;
    int categoryIndex() const;
    void setCategoryIndex(int index);
    bool hasCategories() const { return !m_categories.isEmpty(); }
    QStringList sortLabels() const;

    // "Áp dụng"
    Q_INVOKABLE void confirm() override;

signals:
    void choiceChanged();
    void textsChanged();

private:
    RetailFilterChoice m_choice;
    QStringList m_categories;
};
