// The cart panel's model: a line added or taken out moves only its row, so the other rows keep their
// views (and what is being typed in them); new figures redraw in place; a tab switched or lines
// reordered start over. Checked by the signals a view sees and the rows it then reads.
#include "cart_line_list_model.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// "a b*3 c@L1 k:x k:y" -> lines of SKUs a, b (quantity 3), c (lot L1), and x and y in combo k.
QList<CartLine> cartSpec(const QString &spec)
{
    QList<CartLine> out;
    for (QString word : spec.split(u' ', Qt::SkipEmptyParts)) {
        CartLine line;
        if (const qsizetype colon = word.indexOf(u':'); colon > 0) {
            line.comboId = word.left(colon);
            line.comboPer = 1;
            word = word.mid(colon + 1);
        }
        if (const qsizetype star = word.indexOf(u'*'); star > 0) {
            line.qty = word.mid(star + 1).toInt();
            word = word.left(star);
        }
        if (const qsizetype at = word.indexOf(u'@'); at > 0) {
            line.lotId = word.mid(at + 1);
            word = word.left(at);
        }
        line.sku.id = word;
        line.sku.name = QStringLiteral("SP ") + word;
        line.sku.price = 10000;
        out.append(line);
    }
    return out;
}

// Each row as the view reads it: "name xqty", a combo as "combo:id".
QString cartRows(const CartLineListModel &model)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex i = model.index(row);
        rows << (model.data(i, CartLineListModel::KindRole).toString() == QLatin1String("combo")
                     ? QStringLiteral("combo:") + model.data(i, CartLineListModel::ComboIdRole).toString()
                     : model.data(i, CartLineListModel::NameRole).toString() + QStringLiteral(" x")
                           + model.data(i, CartLineListModel::QtyRole).toString());
    }
    return rows.join(u',');
}

QString cartRanges(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &call : spy)
        out << QStringLiteral("%1-%2").arg(call[1].toInt()).arg(call[2].toInt());
    return out.join(u' ');
}

} // namespace

class TestCartLineListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changes_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QString>("rows");
        QTest::newRow("a scan adds a line") << "a b" << "a b c" << "2-2" << "" << false << "SP a x1,SP b x1,SP c x1";
        QTest::newRow("a scan of a line's product") << "a b" << "a b*2" << "" << "" << false << "SP a x1,SP b x2";
        QTest::newRow("a line taken out") << "a b c" << "a c" << "" << "1-1" << false << "SP a x1,SP c x1";
        QTest::newRow("the same product, another lot") << "a@L1" << "a@L1 a@L2" << "1-1" << "" << false << "SP a x1,SP a x1";
        QTest::newRow("a combo added") << "a" << "a k:x k:y" << "1-1" << "" << false << "SP a x1,combo:k";
        QTest::newRow("the first line") << "" << "a" << "" << "" << true << "SP a x1";
        QTest::newRow("the cart cleared") << "a b" << "" << "" << "" << true << "";
        QTest::newRow("another tab") << "a b" << "c d" << "" << "" << true << "SP c x1,SP d x1";
        QTest::newRow("two lines at once") << "a" << "a b c" << "1-2" << "" << false << "SP a x1,SP b x1,SP c x1";
        QTest::newRow("lines in two places") << "a" << "b a c" << "" << "" << true << "SP b x1,SP a x1,SP c x1";
        QTest::newRow("lines reordered") << "a b" << "b a" << "" << "" << true << "SP b x1,SP a x1";
        QTest::newRow("a line's lot changed") << "a@L1 b" << "a@L2 b" << "" << "" << true << "SP a x1,SP b x1";
    }
    void changes()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, inserted);
        QFETCH(QString, removed);
        QFETCH(bool, reset);
        QFETCH(QString, rows);
        const RetailPricing pricing({}, {}, std::nullopt);
        CartLineListModel model;
        model.replaceAll(cartSpec(before), {}, pricing);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.replaceAll(cartSpec(after), {}, pricing);
        QCOMPARE(cartRows(model), rows);
        QCOMPARE(resets.count(), reset ? 1 : 0);
        QCOMPARE(cartRanges(inserts), inserted);
        QCOMPARE(cartRanges(removes), removed);
        // Without a reset every row kept is read again: its figures (the quantity, a combo's count)
        // may have changed.
        if (!reset && model.rowCount() > 0) {
            QCOMPARE(changes.count(), 1);
            QCOMPARE(changes[0][0].toModelIndex().row(), 0);
            QCOMPARE(changes[0][1].toModelIndex().row(), model.rowCount() - 1);
        }
        // Each row points at its line of the new list (the commands take that place).
        for (int row = 0; row < model.rowCount(); ++row) {
            const int line = model.data(model.index(row), CartLineListModel::LineRole).toInt();
            QCOMPARE(model.data(model.index(row), CartLineListModel::SkuIdRole).toString(), cartSpec(after)[line].sku.id);
        }
    }
};

QTEST_MAIN(TestCartLineListModel)
#include "tst_cart_line_list_model.moc"
