// ctest-label: integration
// Order labels against the sandbox: a marketplace waybill saved in a folder of the user's own and
// opened (and readable as a PDF by pdftoppm), its file name kept inside its folder, a refused
// download, a waybill pressed twice while it is fetched, other channels (and a "Shopee" spelt with a
// capital) going to the label dialog, and the label dialog's sizes, copies, failures, a second press of
// "In" while the first runs, and a print whose reply was lost: pressed again, or in the dialog opened
// again with other copies or another size, it never prints twice.
#include "l10n.h"
#include "online_order_writes.h"
#include "online_orders_labels.h"
#include "platform/machine_interfaces.h"
#include "services/api/online_api.h"
#include "support/sandbox_sign_in.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest/QTest>

namespace {

class WaybillRecordingViewer : public DefaultHandler
{
public:
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
    QList<QUrl> opened;
};

const QString kShippingLabelPath = QStringLiteral("/api/print/shipping-label");

} // namespace

class TestOnlineOrdersLabels : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::shared_ptr<WaybillRecordingViewer> m_viewer;
    std::shared_ptr<OnlineOrderWrites> m_writes;
    QObject m_caller;

    Json firstOf(const QString &status, const QString &provider)
    {
        const Json rows = runTask(m_api->online().getOnlineOperations(provider, QString(), status))["rows"];
        for (const Json &row : rows) {
            if (status != u"processed" || row["workflow_status"] == "ready_to_ship")
                return row;
        }
        return Json::object();
    }
    QString toastText() const { return m_shell->messenger().title(); }

private slots:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        L10n::setLocale(QStringLiteral("vi"));
        sandbox::reset();
        signInAtSandbox(QStringLiteral("admin"), QStringLiteral("1234"));
        m_viewer = std::make_shared<WaybillRecordingViewer>();
        Machine::setDefaultHandler(m_viewer);
        m_writes = std::make_shared<OnlineOrderWrites>(m_api->online());
    }
    void cleanup()
    {
        Machine::setDefaultHandler(nullptr);
        m_writes.reset();
    }

    void waybillFileName_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "shopee" << "2412ABC" << "waybill-shopee-2412ABC.pdf";
        QTest::newRow("slashes stay in the folder") << "lazada" << "../a/b\\c" << "waybill-lazada-.._a_b_c.pdf";
        QTest::newRow("characters Windows refuses") << "tiktokshop" << "a:b*c?\"<>|" << "waybill-tiktokshop-a_b_c_____.pdf";
        QTest::newRow("no code") << "shopee" << "" << "waybill-shopee-.pdf";
    }
    void waybillFileName()
    {
        QFETCH(QString, provider);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(onlineWaybillFileName(provider, code), name);
    }

    // A Shopee order waiting for the carrier: its waybill is saved in a new folder that only this user
    // may open, opened with the viewer, and it is a PDF that renders.
    void marketplaceWaybillOpened()
    {
        const Json order = firstOf(QStringLiteral("processed"), QStringLiteral("shopee"));
        QVERIFY(!order.empty());
        runTask(printOrderLabel(m_writes, *m_shell, order, &m_caller));
        QCOMPARE(toastText(), QStringLiteral("Đã tải tem vận đơn của sàn"));
        QCOMPARE(m_viewer->opened.size(), 1);
        const QFileInfo file(m_viewer->opened.first().toLocalFile());
        QCOMPARE(file.fileName(), QStringLiteral("waybill-shopee-") + qstr(order["external_order_code"].get<std::string>())
                                      + QStringLiteral(".pdf"));
        QVERIFY(file.exists());
        const QFileInfo folder(file.absolutePath());
        QCOMPARE(QDir(folder.absolutePath()), QDir(QDir::tempPath()));
        QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther
                                         | QFile::ExeGroup | QFile::ExeOther),
                 QFile::Permissions());

        const QString renderer = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (renderer.isEmpty())
            QSKIP("pdftoppm is not installed");
        QProcess render;
        const QString prefix = QDir(folder.absoluteFilePath()).filePath(QStringLiteral("page"));
        render.start(renderer, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("30"), file.absoluteFilePath(), prefix});
        QVERIFY(render.waitForFinished(20000));
        QCOMPARE(render.exitCode(), 0);
        QVERIFY(!QDir(folder.absoluteFilePath()).entryList({QStringLiteral("page*.png")}).isEmpty());
    }

    // Lazada goes by its query; a code the channel does not know is refused with the fixed text, and
    // no file is opened. A caller gone by then is not told.
    void refusedWaybill()
    {
        Json order = firstOf(QStringLiteral("processed"), QStringLiteral("lazada"));
        runTask(printOrderLabel(m_writes, *m_shell, order, &m_caller));
        QCOMPARE(toastText(), QStringLiteral("Đã tải tem vận đơn của sàn"));
        order["external_order_code"] = "";
        order["external_order_id"] = "";
        runTask(printOrderLabel(m_writes, *m_shell, order, &m_caller));
        QCOMPARE(toastText(), QStringLiteral("Không tải được tem vận đơn từ sàn"));
        QVERIFY(m_shell->messenger().isError());
        QCOMPARE(m_viewer->opened.size(), 1);
        m_shell->messenger().dismiss();
        const QString before = toastText();
        runTask(printOrderLabel(m_writes, *m_shell, order, QPointer<QObject>()));
        QCOMPARE(toastText(), before);
    }

    // Not one of the three marketplaces (exactly so): the label dialog, starting at 100x150 and 1 copy.
    void otherChannelsGetTheLabelDialog_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::newRow("haravan") << "haravan";
        QTest::newRow("Shopee with a capital") << "Shopee";
        QTest::newRow("shopeefood") << "shopeefood";
    }
    void otherChannelsGetTheLabelDialog()
    {
        QFETCH(QString, provider);
        Json order = firstOf(QStringLiteral("shipping"), QStringLiteral("haravan"));
        order["provider"] = sstr(provider);
        m_dialogs->script(OnlineOrdersLabelDialogState::kKey, [](DialogState &s) {
            auto &label = static_cast<OnlineOrdersLabelDialogState &>(s);
            QCOMPARE(label.size(), QStringLiteral("100x150"));
            QCOMPARE(label.copies(), 1);
            label.cancel();
        });
        runTask(printOrderLabel(m_writes, *m_shell, order, &m_caller));
        QCOMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(m_viewer->opened.size(), 0);
        QCOMPARE(sandbox::logged("POST", kShippingLabelPath).size(), 0);
        QCOMPARE(toastText(), QString());
    }

    // 1 to 5 copies; 76x130 and 3 copies are sent as such; a second "In" while the first runs prints
    // once; success closes the dialog and the caller toasts.
    void labelDialogPrints()
    {
        const Json order = firstOf(QStringLiteral("shipping"), QStringLiteral("haravan"));
        OnlineOrdersLabelDialogState dialog(m_writes, &m_shell->messenger(), qstr(order["id"].get<std::string>()));
        QVERIFY(!dialog.canLess());
        for (int i = 0; i < 6; ++i)
            dialog.more();
        QCOMPARE(dialog.copies(), 5);
        QVERIFY(!dialog.canMore());
        dialog.less();
        dialog.less();
        dialog.chooseSize(QStringLiteral("76x130"));
        dialog.chooseSize(QStringLiteral("A4"));
        QCOMPARE(dialog.size(), QStringLiteral("76x130"));
        sandbox::delayRoute("POST", kShippingLabelPath, 300);
        dialog.print();
        QVERIFY(dialog.printing());
        dialog.print();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.done(), 10000);
        const QList<Json> sent = sandbox::logged("POST", kShippingLabelPath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sandbox::bodyOf(sent[0]), (Json{{"order_id", order["id"]}, {"size", "76x130"}, {"copies", 3}}));
        QVERIFY(!sent[0]["headers"]["idempotency-key"].get<std::string>().empty());
    }

    // A waybill pressed again while it is fetched: one download, one viewer.
    void waybillPressedTwiceOpensOnce()
    {
        const Json order = firstOf(QStringLiteral("processed"), QStringLiteral("shopee"));
        const QString path = QStringLiteral("/api/online/connectors/shopee/waybill/") + qstr(order["external_order_code"].get<std::string>());
        sandbox::delayRoute("GET", path, 300);
        auto first = printOrderLabel(m_writes, *m_shell, order, &m_caller);
        runTask(printOrderLabel(m_writes, *m_shell, order, &m_caller));
        runTask(std::move(first));
        QCOMPARE(sandbox::logged("GET", path).size(), 1);
        QCOMPARE(m_viewer->opened.size(), 1);
        // Once it is done, the next press fetches it again.
        runTask(printOrderLabel(m_writes, *m_shell, order, &m_caller));
        QCOMPARE(m_viewer->opened.size(), 2);
    }

    // The print's reply is lost: the dialog stays open and says so. Pressed again, or in the dialog
    // opened again for the same order, the lost print is sent again first under its key (the server
    // answers what it did, printing nothing more): the same choice prints nothing more, more copies of
    // the same size print only the missing ones, another size prints nothing and says what was printed.
    void lostPrintNeverPrintsTwice_data()
    {
        QTest::addColumn<bool>("reopened");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("jobs");
        QTest::newRow("pressed again") << false << 2 << "100x150" << "Đã gửi lệnh in tem vận đơn" << 2;
        QTest::newRow("reopened, more copies") << true << 3 << "100x150" << "Lần bấm trước đã in 2 bản; in thêm 1 bản." << 3;
        QTest::newRow("reopened, fewer copies") << true << 1 << "100x150" << "Lần bấm trước đã in 2 bản khổ 100 × 150 mm; không in thêm." << 2;
        QTest::newRow("reopened, another size") << true << 3 << "76x130" << "Lần bấm trước đã in 2 bản khổ 100 × 150 mm; không in thêm." << 2;
    }
    void lostPrintNeverPrintsTwice()
    {
        QFETCH(bool, reopened);
        QFETCH(int, copies);
        QFETCH(QString, size);
        QFETCH(QString, toast);
        QFETCH(int, jobs);
        const QString orderId = qstr(firstOf(QStringLiteral("shipping"), QStringLiteral("haravan"))["id"].get<std::string>());
        const auto jobsOf = [&orderId] {
            int n = 0;
            for (const Json &job : sandbox::request("GET", QStringLiteral("/__sandbox/print/jobs")).json) {
                if (job.value("type", std::string()) == "shipping_label" && job["payload"]["order_id"] == sstr(orderId))
                    ++n;
            }
            return n;
        };
        auto dialog = std::make_unique<OnlineOrdersLabelDialogState>(m_writes, &m_shell->messenger(), orderId);
        dialog->more();
        sandbox::script(Json{{"method", "POST"}, {"path", sstr(kShippingLabelPath)}, {"drop_reply", true}});
        dialog->print();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->printing(), 10000);
        QVERIFY(!dialog->done());
        QCOMPARE(toastText(), QStringLiteral("Chưa rõ máy chủ đã nhận lệnh in chưa. Bấm “In” lại: lệnh đã gửi sẽ không in trùng."));
        QCOMPARE(jobsOf(), 2);
        if (reopened)
            dialog = std::make_unique<OnlineOrdersLabelDialogState>(m_writes, &m_shell->messenger(), orderId);
        while (dialog->copies() < copies)
            dialog->more();
        while (dialog->copies() > copies)
            dialog->less();
        dialog->chooseSize(size);
        QVariant ended;
        QObject::connect(dialog.get(), &DialogState::finished, dialog.get(), [&ended](const QVariant &v) { ended = v; });
        dialog->print();
        QTRY_VERIFY_WITH_TIMEOUT(dialog->done(), 10000);
        QCOMPARE(ended.toString(), toast);
        QCOMPARE(jobsOf(), jobs);
        const QList<Json> sent = sandbox::logged("POST", kShippingLabelPath);
        QCOMPARE(sent[1]["headers"]["idempotency-key"], sent[0]["headers"]["idempotency-key"]);
        QCOMPARE(sandbox::bodyOf(sent[1]), sandbox::bodyOf(sent[0]));
    }

    // A refused print keeps the dialog open with its choices so "In" can be pressed again.
    void refusedPrintKeepsTheDialog()
    {
        OnlineOrdersLabelDialogState dialog(m_writes, &m_shell->messenger(), QStringLiteral("onl-0005"));
        dialog.more();
        sandbox::scriptReply("POST", kShippingLabelPath, Json{{"error", "Máy in tem đang tắt"}}, 0, 503);
        dialog.print();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.printing(), 10000);
        QVERIFY(!dialog.done());
        QCOMPARE(toastText(), QStringLiteral("Máy in tem đang tắt"));
        QCOMPARE(dialog.copies(), 2);
        dialog.print();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.done(), 10000);
    }
};

QTEST_MAIN(TestOnlineOrdersLabels)
#include "tst_online_orders_labels.moc"
