/*
 * Feeds a ConnectivityStatus a run of HTTP statuses, then asks ensureOnlineForMutation whether an
 * action may go ahead. Each row pairs the statuses with the one message expected. An empty message
 * means "allowed": the guard must then return true and leave the message callback uncalled.
 */
#include "api_client.h"
#include "services/connectivity_status.h"
#include "utils/ensure_online.h"

#include <QTest>

class TestEnsureOnline : public QObject
{
    Q_OBJECT
private slots:
    void guard_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QString>("toast");
        const QString tail = QStringLiteral(" — không thể thao tác tiền/hàng khi mất kết nối. Vui lòng thử lại sau khi có mạng.");
        QTest::newRow("online") << QList<int>{200} << QString();
        QTest::newRow("sign-in expired, server fine")
            << QList<int>{200, 401} << QStringLiteral("Thanh toán: Phiên đăng nhập đã hết hạn") + tail;
        // Status 0 goes in where a request got no HTTP answer; the message differs from that for
        // the 500 replies.
        QTest::newRow("server unreachable")
            << QList<int>{0, 0} << QStringLiteral("Thanh toán: Mất kết nối máy chủ") + tail;
        QTest::newRow("server failing")
            << QList<int>{500, 500, 500} << QStringLiteral("Thanh toán: Máy chủ đang gặp sự cố") + tail;
    }
    void guard()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(QString, toast);
        ConnectivityStatus status(nullptr);
        for (int s : statuses) {
            ApiTrace trace;
            trace.method = QStringLiteral("GET");
            trace.path = QStringLiteral("/api/x");
            trace.status = s;
            status.onApiTrace(trace);
        }
        QStringList shown;
        const bool allowed = ensureOnlineForMutation(QStringLiteral("Thanh toán"), status,
                                                     [&shown](const QString &m, bool isError) {
                                                         // A failed QVERIFY returns from the lambda only, so
                                                         // the message is then not recorded and the
                                                         // comparison of the shown messages fails as well.
                                                         QVERIFY(isError);
                                                         shown << m;
                                                     });
        QCOMPARE(allowed, toast.isEmpty());
        QCOMPARE(shown, toast.isEmpty() ? QStringList() : QStringList{toast});
    }
};

QTEST_GUILESS_MAIN(TestEnsureOnline)
#include "tst_ensure_online.moc"
