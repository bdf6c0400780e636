// ctest-label: integration
// The products section against the sandbox: the stock tab and the links tab with their counts,
// filters and debounced search, a stale reply dropped, a failed load with its retry, the automatic
// link (a match; none, then the picker answered or dismissed), the manual link, the unlink question,
// the product sync (and its lost reply), double presses, a link whose reply was lost then pressed
// again, corrected or undone (one link, never "another person"), a second device's link kept and
// named, and a closed section that ignores late replies.
#include "l10n.h"
#include "online_links_section_state.h"
#include "online_sku_picker_dialog_state.h"
#include "services/api/online_api.h"
#include "services/api/retail_api.h"
#include "support/fake_debouncer_time.h"
#include "support/finished_calls.h"
#include "support/sandbox_sign_in.h"
#include "utils/debouncer.h"
#include "utils/fmt.h"
#include "widgets/confirm_dialog_state.h"

#include <QtTest/QTest>

namespace {

const QString kLinksPath = QStringLiteral("/api/online/operations/product-mappings");

int onlineLinksCalls(const char *method, const QString &path) { return int(sandbox::logged(method, path).size()); }

QString onlineLinksQueryOfLast(const char *method, const QString &path)
{
    const QList<Json> calls = sandbox::logged(method, path);
    return calls.isEmpty() ? QString() : qstr(calls.last().value("query", std::string()));
}

} // namespace

class TestOnlineLinksSectionState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    FakeDebouncerTime m_time;
    QStringList m_toasts; // errors start with "!"
    std::vector<std::unique_ptr<OnlineLinksSectionState>> m_sections;

    OnlineLinksSectionState &openLinks(int tab = 0)
    {
        auto section = std::make_unique<OnlineLinksSectionState>(m_api->online(), m_api->retail(), *m_shell,
                                                                 [] { return sandbox::baseUrl(); });
        section->setSearchDebouncer(std::make_unique<Debouncer>(std::chrono::milliseconds(350),
                                                                std::chrono::milliseconds(2000), m_time.clock(),
                                                                m_time.timers()));
        section->open();
        m_sections.push_back(std::move(section));
        OnlineLinksSectionState &links = *m_sections.back();
        waitLoaded(links);
        if (tab == 1) {
            links.selectTab(1);
            waitLoaded(links);
        }
        return links;
    }
    static void waitLoaded(OnlineLinksSectionState &links) { QTRY_VERIFY_WITH_TIMEOUT(!links.loading(), 15000); }
    static int rowOf(const OnlineLinksSectionState &links, const QString &provider, const QString &titleStart)
    {
        const auto &rows = links.listings()->rows();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].value(QStringLiteral("provider")).toString() == provider
                && rows[i].value(QStringLiteral("title")).toString().startsWith(titleStart))
                return i;
        }
        return -1;
    }
    // The SKU linked to a listing on the server, "" when none.
    QString linkedSku(const QString &provider, const QString &titleStart)
    {
        const Json reply = runTask(m_api->online().getOnlineProductMappings(provider, QString(), QString()));
        for (const Json &row : reply.value("rows", Json::array())) {
            if (qstr(row.value("external_name", std::string())).startsWith(titleStart))
                return row["pos"].is_object() ? qstr(row["pos"].value("sku_id", std::string())) : QString();
        }
        return QStringLiteral("<none>");
    }

private slots:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        L10n::setLocale(QStringLiteral("vi"));
        sandbox::reset();
        signInAtSandbox(QStringLiteral("admin"), QStringLiteral("1234"));
        m_toasts.clear();
        m_shell->messenger().setToastRoute([this](const QString &text, bool isError) {
            m_toasts << (isError ? QStringLiteral("!") : QString()) + text;
        });
    }
    void cleanup() { m_sections.clear(); }

    // The stock tab reads the first 200 retail SKUs; the header shows the server's total, which can
    // be more than the cards; stock below 1 is red, whole units only.
    void stockTab()
    {
        OnlineLinksSectionState &links = openLinks();
        QCOMPARE(links.bodyView(), QStringLiteral("stock"));
        QVERIFY(links.skus()->count() > 0);
        QCOMPARE(onlineLinksQueryOfLast("GET", QStringLiteral("/api/skus")),
                 QStringLiteral("page=1&limit=200&q=&channel=retail"));

        sandbox::scriptReply("GET", QStringLiteral("/api/skus"),
                             Json::parse(R"({"total":350,"items":[
                                 {"id":"a","name":"Hết","barcode":"893","price":12000,"stock":0},
                                 {"id":"b","name":"Một","barcode":"","price":"15000","stock":1},
                                 {"id":"c","name":"Lẻ","price":1000,"stock":2.7},
                                 {"id":"d","name":"Âm","stock":-3}]})"));
        links.reload();
        waitLoaded(links);
        QCOMPARE(links.stockHeader(),
                 QStringLiteral("Hàng trong kho bán online: 350 — đơn online trừ trực tiếp tồn kho này"));
        const auto &rows = links.skus()->rows();
        QCOMPARE(rows.size(), 4);
        const QStringList idLines{"SKU a · 893", "SKU b", "SKU c", "SKU d"};
        const QStringList stocks{"Tồn 0", "Tồn 1", "Tồn 2", "Tồn -3"};
        const QList<bool> red{true, false, false, true};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(rows[i].value(QStringLiteral("idLine")).toString(), idLines[i]);
            QCOMPARE(rows[i].value(QStringLiteral("stockText")).toString(), stocks[i]);
            QCOMPARE(rows[i].value(QStringLiteral("stockColor")).value<QColor>() == QColor(0xFF6B6B), red[i]);
        }
        QCOMPARE(rows[1].value(QStringLiteral("priceText")).toString(), Fmt::money(15000.0));

        sandbox::scriptReply("GET", QStringLiteral("/api/skus"), Json::parse(R"({"items":[],"total":0})"));
        links.reload();
        waitLoaded(links);
        QCOMPARE(links.bodyView(), QStringLiteral("stockEmpty"));
    }

    // The links tab: the counts on the chips, each filter loading with its query; the selected chip
    // tapped again loads again, the selected tab tapped again does nothing; filters survive tab changes.
    void linksTabFilters()
    {
        OnlineLinksSectionState &links = openLinks(1);
        QCOMPARE(links.bodyView(), QStringLiteral("links"));
        QCOMPARE(links.listings()->count(), 15);
        QStringList chips;
        for (const QVariant &chip : links.statusChips())
            chips << chip.toMap().value(QStringLiteral("label")).toString();
        QCOMPARE(chips, (QStringList{"Tất cả (15)", "Đã liên kết (6)", "Chưa liên kết (9)"}));
        QCOMPARE(links.searchHint(), QStringLiteral("Tìm tên/SKU/ID sàn"));

        const int before = onlineLinksCalls("GET", kLinksPath);
        links.chooseStatus(2);
        waitLoaded(links);
        QCOMPARE(onlineLinksQueryOfLast("GET", kLinksPath), QStringLiteral("status=unlinked&limit=200&offset=0"));
        QCOMPARE(links.listings()->count(), 9);
        links.chooseStatus(2);
        waitLoaded(links);
        links.chooseProvider(QStringLiteral("shopee"));
        waitLoaded(links);
        QCOMPARE(onlineLinksQueryOfLast("GET", kLinksPath),
                 QStringLiteral("status=unlinked&provider=shopee&limit=200&offset=0"));
        QCOMPARE(links.count(0), 5);
        QCOMPARE(links.providerIndex(), 2);
        QCOMPARE(onlineLinksCalls("GET", kLinksPath), before + 3);

        links.selectTab(1);
        QVERIFY(!links.loading());
        links.selectTab(0);
        waitLoaded(links);
        QCOMPARE(links.searchHint(), QStringLiteral("Tìm tên/SKU/mã vạch"));
        links.selectTab(1);
        waitLoaded(links);
        QCOMPARE(onlineLinksQueryOfLast("GET", kLinksPath),
                 QStringLiteral("status=unlinked&provider=shopee&limit=200&offset=0"));
        QCOMPARE(onlineLinksCalls("GET", kLinksPath), before + 4);
    }

    // The search waits for the typing to pause; a text that trims to the search applied loads nothing.
    void debouncedSearch()
    {
        OnlineLinksSectionState &links = openLinks(1);
        const int before = onlineLinksCalls("GET", kLinksPath);
        links.editSearch(QStringLiteral("  trà sen "));
        m_time.advanceTo(m_time.now + 200);
        links.editSearch(QStringLiteral("trà sen"));
        m_time.advanceTo(m_time.now + 349);
        QCOMPARE(onlineLinksCalls("GET", kLinksPath), before);
        m_time.advanceTo(m_time.now + 1);
        waitLoaded(links);
        QCOMPARE(onlineLinksCalls("GET", kLinksPath), before + 1);
        QCOMPARE(links.listings()->count(), 3);
        QCOMPARE(links.searchText(), QStringLiteral("trà sen"));
        links.editSearch(QStringLiteral(" trà sen  "));
        m_time.advanceTo(m_time.now + 1000);
        QTest::qWait(50);
        QCOMPARE(onlineLinksCalls("GET", kLinksPath), before + 1);
        QCOMPARE(links.typedText(), QStringLiteral(" trà sen  "));
    }

    // A slow stock reply overtaken by the links tab is dropped: the links stay on screen.
    void staleReplyDropped()
    {
        sandbox::delayRoute("GET", QStringLiteral("/api/skus"), 700);
        FinishedCalls calls;
        auto section = std::make_unique<OnlineLinksSectionState>(m_api->online(), m_api->retail(), *m_shell,
                                                                 [] { return sandbox::baseUrl(); });
        OnlineLinksSectionState &links = *section;
        m_sections.push_back(std::move(section));
        links.open();
        links.selectTab(1);
        waitLoaded(links);
        QCOMPARE(links.bodyView(), QStringLiteral("links"));
        // The stock's slow reply has come.
        QVERIFY(calls.waitFor(QStringLiteral("GET"), QStringLiteral("/api/skus"),
                              int(sandbox::logged("GET", QStringLiteral("/api/skus")).size())));
        QCOMPARE(links.bodyView(), QStringLiteral("links"));
        QCOMPARE(links.skus()->count(), 0);
        QVERIFY(!links.loading());
    }

    // A failed load shows the failure's text in place of the list and keeps the rows; the retry
    // loads again and the error is gone.
    void failedLoadAndRetry()
    {
        OnlineLinksSectionState &links = openLinks(1);
        sandbox::scriptReply("GET", kLinksPath, Json{{"error", "Máy chủ đang bảo trì"}}, 0, 503);
        links.reload();
        waitLoaded(links);
        QCOMPARE(links.bodyView(), QStringLiteral("error"));
        QCOMPARE(links.errorText(), QStringLiteral("Máy chủ đang bảo trì"));
        QCOMPARE(links.listings()->count(), 15);
        links.reload();
        waitLoaded(links);
        QCOMPARE(links.bodyView(), QStringLiteral("links"));
        QCOMPARE(links.errorText(), QString());
    }

    // "Sao chép" on a listing whose seller code names a SKU links it and loads again; a second
    // press while it runs sends nothing.
    void autoLinkMatches()
    {
        OnlineLinksSectionState &links = openLinks(1);
        links.chooseStatus(2);
        waitLoaded(links);
        const int row = rowOf(links, QStringLiteral("shopee"), QStringLiteral("Cà phê phin giấy"));
        QVERIFY(row >= 0);
        sandbox::delayRoute("POST", kLinksPath + QStringLiteral("/auto-link"), 200);
        links.autoLink(row);
        QVERIFY(links.busy());
        links.autoLink(row);
        links.manualLink(row);
        QTRY_VERIFY_WITH_TIMEOUT(!links.busy(), 15000);
        waitLoaded(links);
        QCOMPARE(m_toasts, QStringList{"Đã tự động liên kết theo SKU/ID"});
        QCOMPARE(onlineLinksCalls("POST", kLinksPath + QStringLiteral("/auto-link")), 1);
        QVERIFY(m_dialogs->asked.isEmpty());
        QCOMPARE(links.count(1), 7);
        QCOMPARE(linkedSku(QStringLiteral("shopee"), QStringLiteral("Cà phê phin giấy")), QStringLiteral("sku-cf-phin-giay"));
    }

    // No match: the server's reason as an error toast, then the picker (busy all along). Closed
    // without a choice: no link, no reload. A SKU chosen: it is linked and the list loads again.
    void autoLinkWithoutMatch_data()
    {
        QTest::addColumn<bool>("choose");
        QTest::newRow("picker dismissed") << false;
        QTest::newRow("SKU chosen") << true;
    }
    void autoLinkWithoutMatch()
    {
        QFETCH(bool, choose);
        OnlineLinksSectionState &links = openLinks(1);
        const int row = rowOf(links, QStringLiteral("lazada"), QStringLiteral("Combo quà tặng"));
        QVERIFY(row >= 0);
        bool busyInPicker = false;
        m_dialogs->script(OnlineSkuPickerDialogState::kKey, [&](DialogState &picker) {
            busyInPicker = links.busy();
            if (choose)
                picker.finish(QVariantMap{{QStringLiteral("id"), QStringLiteral("sku-ly-giu-nhiet")},
                                          {QStringLiteral("name"), QStringLiteral("Ly giữ nhiệt")}});
            else
                picker.cancel();
        });
        const int reads = onlineLinksCalls("GET", kLinksPath);
        links.autoLink(row);
        QTRY_VERIFY_WITH_TIMEOUT(!links.busy(), 15000);
        waitLoaded(links);
        QVERIFY(busyInPicker);
        QCOMPARE(m_dialogs->asked.size(), 1);
        const QList<Json> sent = sandbox::logged("POST", kLinksPath + QStringLiteral("/link"));
        if (!choose) {
            QCOMPARE(m_toasts, QStringList{"!Không có SKU nào mang mã COMBO-TET"});
            QCOMPARE(sent.size(), 0);
            QCOMPARE(onlineLinksCalls("GET", kLinksPath), reads);
            return;
        }
        QCOMPARE(m_toasts, (QStringList{"!Không có SKU nào mang mã COMBO-TET", "Đã liên kết hàng hóa"}));
        QCOMPARE(sent.size(), 1);
        const Json body = sandbox::bodyOf(sent.first());
        QCOMPARE(qstr(body.value("sku_id", std::string())), QStringLiteral("sku-ly-giu-nhiet"));
        QCOMPARE(qstr(body.value("provider", std::string())), QStringLiteral("lazada"));
        QCOMPARE(onlineLinksCalls("GET", kLinksPath), reads + 1);
        QCOMPARE(linkedSku(QStringLiteral("lazada"), QStringLiteral("Combo quà tặng")), QStringLiteral("sku-ly-giu-nhiet"));
    }

    // An auto-link reply without "matched": true (or a failed call) is no match, with the fixed text.
    void autoLinkOddReplies()
    {
        OnlineLinksSectionState &links = openLinks(1);
        const int row = rowOf(links, QStringLiteral("shopee"), QStringLiteral("Cà phê phin giấy"));
        sandbox::scriptReply("POST", kLinksPath + QStringLiteral("/auto-link"), Json{{"matched", "true"}});
        m_dialogs->dismiss(OnlineSkuPickerDialogState::kKey);
        links.autoLink(row);
        QTRY_VERIFY_WITH_TIMEOUT(!links.busy(), 15000);
        sandbox::scriptReply("POST", kLinksPath + QStringLiteral("/auto-link"), Json{{"error", "Hết phiên"}}, 0, 500);
        links.autoLink(row);
        QTRY_VERIFY_WITH_TIMEOUT(m_toasts.size() == 2, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!links.busy(), 15000);
        QCOMPARE(m_toasts, (QStringList{"!Không tìm thấy SKU khớp", "!Hết phiên"}));
        QCOMPARE(m_dialogs->asked.size(), 1);
    }

    // "Hủy liên kết" asks first; only a yes unlinks.
    void unlinkAsks_data()
    {
        QTest::addColumn<int>("answer"); // 0 dismissed, 1 no, 2 yes
        QTest::newRow("dismissed") << 0;
        QTest::newRow("no") << 1;
        QTest::newRow("yes") << 2;
    }
    void unlinkAsks()
    {
        QFETCH(int, answer);
        OnlineLinksSectionState &links = openLinks(1);
        links.chooseStatus(1);
        waitLoaded(links);
        const int row = rowOf(links, QStringLiteral("tiktokshop"), QStringLiteral("Cà phê hạt Robusta"));
        QVERIFY(row >= 0);
        if (answer == 0)
            m_dialogs->dismiss(ConfirmDialogState::kKey);
        else
            m_dialogs->answer(ConfirmDialogState::kKey, answer == 2);
        links.unlink(row);
        links.unlink(row); // a second press while the question is open asks nothing more
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->asked.size(), 1, 15000);
        const QVariantMap asked = m_dialogs->asked.first().state;
        QCOMPARE(asked.value(QStringLiteral("title")).toString(), QStringLiteral("Hủy liên kết"));
        QCOMPARE(asked.value(QStringLiteral("message")).toString(),
                 QStringLiteral("Bỏ liên kết listing này với SKU kho? Đơn của listing sẽ cần liên kết lại để trừ kho."));
        QCOMPARE(asked.value(QStringLiteral("cancelLabel")).toString(), QStringLiteral("Không"));
        QCOMPARE(asked.value(QStringLiteral("confirmLabel")).toString(), QStringLiteral("Hủy liên kết"));
        if (answer != 2) {
            QTest::qWait(100);
            QCOMPARE(onlineLinksCalls("POST", kLinksPath + QStringLiteral("/unlink")), 0);
            QVERIFY(m_toasts.isEmpty());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts, QStringList{"Đã hủy liên kết"}, 15000);
        waitLoaded(links);
        QCOMPARE(onlineLinksCalls("POST", kLinksPath + QStringLiteral("/unlink")), 1);
        QCOMPARE(links.listings()->count(), 5);
        QCOMPARE(linkedSku(QStringLiteral("tiktokshop"), QStringLiteral("Cà phê hạt Robusta")), QString());
    }

    // A link whose reply was lost: the list is read back (or, when that read fails, stays as it was)
    // and the next press sends the lost link again first under its key (the server answers what it
    // did), then goes on from the listing as that left it: the same SKU links once, another SKU or an
    // unlink is an edit of that link. No press is refused as another person's change.
    void lostLinkThenPressedAgain_data()
    {
        QTest::addColumn<bool>("readBackFails");
        QTest::addColumn<QString>("then"); // a SKU id to link, or "unlink"
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("linked");
        QTest::addColumn<int>("versionSteps");
        QTest::newRow("same SKU again") << true << "sku-ly-giu-nhiet" << "Đã liên kết hàng hóa" << "sku-ly-giu-nhiet" << 1;
        QTest::newRow("corrected to another SKU") << true << "sku-tui-vai" << "Đã liên kết hàng hóa" << "sku-tui-vai" << 2;
        QTest::newRow("read back, then undone") << false << "unlink" << "Đã hủy liên kết" << "" << 2;
    }
    void lostLinkThenPressedAgain()
    {
        QFETCH(bool, readBackFails);
        QFETCH(QString, then);
        QFETCH(QString, toast);
        QFETCH(QString, linked);
        QFETCH(int, versionSteps);
        const auto versionOnServer = [this] {
            const Json reply = runTask(m_api->online().getOnlineProductMappings(QStringLiteral("shopee"), QString(), QString()));
            for (const Json &row : reply["rows"]) {
                if (qstr(row["external_name"].get<std::string>()).startsWith(QStringLiteral("Combo quà tặng")))
                    return row["version"].get<int>();
            }
            return -1;
        };
        const int version = versionOnServer();
        OnlineLinksSectionState &links = openLinks(1);
        const int row = rowOf(links, QStringLiteral("shopee"), QStringLiteral("Combo quà tặng"));
        QVERIFY(row >= 0);
        const QString linkPath = kLinksPath + QStringLiteral("/link");
        sandbox::script(Json{{"method", "POST"}, {"path", sstr(linkPath)}, {"drop_reply", true}});
        if (readBackFails)
            sandbox::scriptReply("GET", kLinksPath, Json{{"error", "Mất mạng"}}, 0, 503);
        m_dialogs->answer(OnlineSkuPickerDialogState::kKey, QVariantMap{{QStringLiteral("id"), QStringLiteral("sku-ly-giu-nhiet")}});
        links.manualLink(row);
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts.size(), 1, 20000);
        QCOMPARE(m_toasts.first(), QStringLiteral("!Chưa rõ máy chủ đã ghi nhận chưa: đã tải lại danh sách. Bấm lại: yêu cầu đã gửi sẽ không lặp lại."));
        waitLoaded(links);
        QCOMPARE(links.listings()->rows()[row].value(QStringLiteral("linked")).toBool(), !readBackFails);

        if (then == u"unlink") {
            m_dialogs->answer(ConfirmDialogState::kKey, true);
            links.unlink(row);
        } else {
            m_dialogs->answer(OnlineSkuPickerDialogState::kKey, QVariantMap{{QStringLiteral("id"), then}});
            links.manualLink(row);
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts.size(), 2, 15000);
        QCOMPARE(m_toasts.last(), toast);
        waitLoaded(links);
        const QList<Json> sent = sandbox::logged("POST", linkPath);
        QVERIFY(sent.size() >= 2);
        QCOMPARE(sent[1]["headers"]["idempotency-key"], sent[0]["headers"]["idempotency-key"]);
        QCOMPARE(sandbox::bodyOf(sent[1]), sandbox::bodyOf(sent[0]));
        QCOMPARE(linkedSku(QStringLiteral("shopee"), QStringLiteral("Combo quà tặng")), linked);
        QCOMPARE(versionOnServer(), version + versionSteps);
    }

    // Another device still shows the listing unlinked when this one links it: its own link is refused
    // as stale (the first link is kept), it is told what the listing holds now, in words, and its list
    // is read again.
    void secondDeviceTold()
    {
        OnlineLinksSectionState &first = openLinks(1);
        OnlineLinksSectionState &second = openLinks(1);
        m_dialogs->answer(OnlineSkuPickerDialogState::kKey, QVariantMap{{QStringLiteral("id"), QStringLiteral("sku-ly-giu-nhiet")}});
        first.manualLink(rowOf(first, QStringLiteral("shopee"), QStringLiteral("Combo quà tặng")));
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts, QStringList{"Đã liên kết hàng hóa"}, 15000);

        const int reads = onlineLinksCalls("GET", kLinksPath);
        m_dialogs->answer(OnlineSkuPickerDialogState::kKey, QVariantMap{{QStringLiteral("id"), QStringLiteral("sku-tui-vai")}});
        second.manualLink(rowOf(second, QStringLiteral("shopee"), QStringLiteral("Combo quà tặng")));
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts.size(), 2, 15000);
        QCOMPARE(m_toasts.last(), QStringLiteral("!Listing vừa được thay đổi ở máy khác: đang liên kết với “Ly giữ nhiệt Tillora 500ml (SKU sku-ly-giu-nhiet)”. Đã tải lại danh sách."));
        QTRY_VERIFY_WITH_TIMEOUT(onlineLinksCalls("GET", kLinksPath) > reads, 15000);
        waitLoaded(second);
        QVERIFY(second.listings()->rows()[rowOf(second, QStringLiteral("shopee"), QStringLiteral("Combo quà tặng"))]
                    .value(QStringLiteral("linked")).toBool());
        QCOMPARE(linkedSku(QStringLiteral("shopee"), QStringLiteral("Combo quà tặng")), QStringLiteral("sku-ly-giu-nhiet"));
    }

    // A sync whose reply was lost: the list is read back; the next press sends that very sync again
    // under its key, so nothing is pulled twice.
    void syncWithLostReply()
    {
        OnlineLinksSectionState &links = openLinks(1);
        const QString syncPath = QStringLiteral("/api/online/connectors/lazada/sync-products");
        sandbox::script(Json{{"method", "POST"}, {"path", sstr(syncPath)}, {"drop_reply", true}});
        links.syncProducts(QStringLiteral("lazada"));
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts.size(), 1, 20000);
        QCOMPARE(m_toasts.first(), QStringLiteral("!Chưa rõ đồng bộ đã chạy chưa: đã tải lại danh sách. Bấm lại sẽ gửi lại đúng yêu cầu này."));
        waitLoaded(links);
        QCOMPARE(links.count(0), 18);
        links.syncProducts(QStringLiteral("lazada"));
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts.size(), 2, 15000);
        QCOMPARE(m_toasts.last(), QStringLiteral("Đã đồng bộ 8 sản phẩm từ Lazada"));
        const QList<Json> sent = sandbox::logged("POST", syncPath);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1]["headers"]["idempotency-key"], sent[0]["headers"]["idempotency-key"]);
    }

    // The sync menu: busy while it runs (a second choice then does nothing), the count pulled in a
    // toast, then the list again; a marketplace without product sync is refused before any request.
    void productSync()
    {
        OnlineLinksSectionState &links = openLinks(1);
        QStringList menu;
        for (const QVariant &option : links.syncOptions())
            menu << option.toMap().value(QStringLiteral("label")).toString();
        QCOMPARE(menu, (QStringList{"Đồng bộ Shopee", "Đồng bộ Lazada", "Đồng bộ TikTok Shop"}));

        const QString syncPath = QStringLiteral("/api/online/connectors/tiktok/sync-products");
        sandbox::delayRoute("POST", syncPath, 200);
        links.syncProducts(QStringLiteral("tiktokshop"));
        QVERIFY(links.busy());
        links.syncProducts(QStringLiteral("tiktokshop"));
        QTRY_VERIFY_WITH_TIMEOUT(!links.busy(), 15000);
        waitLoaded(links);
        QCOMPARE(m_toasts, QStringList{"Đã đồng bộ 8 sản phẩm từ TikTok Shop"});
        QCOMPARE(onlineLinksCalls("POST", syncPath), 1);
        QCOMPARE(links.count(0), 18);

        links.syncProducts(QStringLiteral("tiki"));
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts.size(), 2, 15000);
        QCOMPARE(m_toasts.last(), QStringLiteral("!Kênh tiki chưa hỗ trợ đồng bộ sản phẩm"));
        QVERIFY(!links.busy());
    }

    // Closed, the section applies no late reply and shows no message; opened again it starts anew.
    void closedIgnoresLateReplies()
    {
        OnlineLinksSectionState &links = openLinks(1);
        links.chooseStatus(2);
        links.editSearch(QStringLiteral("cà phê"));
        waitLoaded(links);
        sandbox::delayRoute("POST", kLinksPath + QStringLiteral("/auto-link"), 300);
        FinishedCalls calls;
        links.autoLink(rowOf(links, QStringLiteral("shopee"), QStringLiteral("Cà phê phin giấy")));
        links.close();
        QVERIFY(calls.waitFor(QStringLiteral("POST"), kLinksPath + QStringLiteral("/auto-link"), 1));
        QVERIFY(m_toasts.isEmpty());
        QCOMPARE(m_time.pending(), 0);
        links.open();
        QCOMPARE(links.tab(), 0);
        QCOMPARE(links.statusFilter(), 0);
        QCOMPARE(links.typedText(), QString());
        QVERIFY(!links.busy());
        waitLoaded(links);
        QCOMPARE(links.bodyView(), QStringLiteral("stock"));
    }
};

QTEST_GUILESS_MAIN(TestOnlineLinksSectionState)
#include "tst_online_links_section_state.moc"
