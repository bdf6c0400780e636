#include "utils/json.h"

#include <QtTest/QTest>

class TestJson : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void toVariant_scalars_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<int>("typeId");
        QTest::newRow("whole") << QByteArray("5") << QVariant(qint64(5)) << int(QMetaType::LongLong);
        QTest::newRow("negative whole") << QByteArray("-12000") << QVariant(qint64(-12000))
                                        << int(QMetaType::LongLong);
        QTest::newRow("real zero stays real") << QByteArray("0.0") << QVariant(0.0) << int(QMetaType::Double);
        QTest::newRow("real") << QByteArray("2.5") << QVariant(2.5) << int(QMetaType::Double);
        QTest::newRow("big money") << QByteArray("9007199254740993") << QVariant(qint64(9007199254740993LL))
                                   << int(QMetaType::LongLong);
        QTest::newRow("text") << QByteArray("\"Cà phê sữa\"") << QVariant(QStringLiteral("Cà phê sữa"))
                              << int(QMetaType::QString);
        QTest::newRow("bool") << QByteArray("true") << QVariant(true) << int(QMetaType::Bool);
        QTest::newRow("null") << QByteArray("null") << QVariant::fromValue(nullptr)
                              << int(QMetaType::Nullptr);
    }
    void toVariant_scalars()
    {
        QFETCH(QByteArray, json);
        QFETCH(QVariant, expected);
        QFETCH(int, typeId);
        const QVariant v = toVariant(parseJson(json));
        QCOMPARE(v.metaType().id(), typeId);
        if (typeId != QMetaType::Nullptr)
            QCOMPARE(v, expected);
    }

    void toVariant_keepsArrayOrderAndNesting()
    {
        const Json j = parseJson(R"([{"z":1,"a":{"list":[3,1,2],"price":1.0}},"b",[]])");
        const QVariantList list = toVariant(j).toList();
        QCOMPARE(list.size(), 3);
        const QVariantMap first = list.at(0).toMap();
        QCOMPARE(first.value("z").metaType().id(), int(QMetaType::LongLong));
        const QVariantMap nested = first.value("a").toMap();
        QCOMPARE(nested.value("list").toList(), (QVariantList{qint64(3), qint64(1), qint64(2)}));
        QCOMPARE(nested.value("price").metaType().id(), int(QMetaType::Double));
        QCOMPARE(list.at(1).toString(), QStringLiteral("b"));
        QVERIFY(list.at(2).toList().isEmpty());
    }

    void fromVariant_roundTripKeepsWholeAndReal()
    {
        const Json original = parseJson(R"({"b":2,"a":[1,2.0,"x",null,{"k":false}]})");
        const Json back = fromVariant(toVariant(original));
        QVERIFY(back["b"].is_number_integer());
        QCOMPARE(back["a"][1].type(), Json::value_t::number_float);
        QCOMPARE(QByteArray::fromStdString(back["a"].dump()), QByteArray(R"([1,2.0,"x",null,{"k":false}])"));
    }

    void parseJson_failureIsDiscardedNotThrown()
    {
        QVERIFY(parseJson("{not json").is_discarded());
        QVERIFY(parseJson("").is_discarded());
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"
