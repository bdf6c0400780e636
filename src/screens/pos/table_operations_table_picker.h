#pragma once
// Picks the table to move or merge a bill to: the candidates sorted by code as text ("10" before
// "9"), each with its zone and whether it is free, and its bill's amount when totals are shown. A
// row or its "Chọn" ends with that table's id; "Đóng" with nothing.
#include "models/pos_models.h"
#include "ui/dialog_host.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class TablePickerDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(QString title READ title CONSTANT)
    // Rows of {"id", "title", "detail"}, in code order.
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)
public:
    static constexpr QLatin1String kKey{"pos/table-picker"};

    TablePickerDialogState(QString title, QList<TableModel> candidates, bool showTotals, QObject *parent = nullptr);
    // `title` display-ready. The answer is the chosen table's id.
    static DialogRequest<QString> request(QString title, QList<TableModel> candidates, bool showTotals);

    QString title() const { return m_title; }
    QVariantList rows() const;
    // The candidates in the order shown.
    const QList<TableModel> &tables() const { return m_tables; }

    Q_INVOKABLE void choose(int row);

private:
    QString m_title;
    QList<TableModel> m_tables;
    bool m_showTotals;
};
