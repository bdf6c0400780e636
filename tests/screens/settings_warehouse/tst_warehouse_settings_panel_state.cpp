// ctest-label: integration
// "Kho & kênh bán" against the sandbox: the load (warehouses, price books, app settings, one after the
// other; a failed settings read keeps the retail section closed), the tiles, the warehouse save behind
// a manager PIN (one request per press however often it is pressed, one warehouse after a lost reply,
// a correction after it saved onto what landed, a second device's save never overwritten and a clash
// named in words, unsaved typing kept over a reload and asked about before a tile drops it), the retail settings saved at once with a trailing save for a pick made meanwhile and
// another person's section kept, and the price book writes.
#include "warehouse_settings_panel_state.h"
#include "price_book_name_dialog_state.h"
#include "services/api/settings_api.h"
#include "services/api/warehouse_api.h"
#include "support/json_test_util.h"
#include "support/sandbox_sign_in.h"
#include "ui/app_messenger.h"
#include "ui/map_rows_model.h"
#include "widgets/confirm_dialog_state.h"
#include "widgets/dialogs/manager_pin_dialog_state.h"

#include <QSignalSpy>
#include <QtTest/QTest>

using testjson::js;

namespace {

const QString kWhPath = QStringLiteral("/api/warehouses");
const QString kWhSettings = QStringLiteral("/api/settings/app");
const QString kWhBooks = QStringLiteral("/api/warehouse/price-books");

QStringList whTileIds(const WarehouseSettingsPanelState &panel)
{
    QStringList out;
    for (const QVariantMap &row : panel.warehouses()->rows())
        out << row.value("warehouseId").toString();
    return out;
}

int whCount(ApiService &api, const QString &name)
{
    int n = 0;
    for (const Json &w : runTask(api.warehouse().getWarehouses()))
        n += w.value("name", std::string()) == sstr(name);
    return n;
}

} // namespace

class TestWarehouseSettingsPanelState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<WarehouseSettingsPanelState> loadedPanel(AppShell &shell, ApiService &api)
    {
        auto panel = std::make_unique<WarehouseSettingsPanelState>(api, shell);
        QSignalSpy done(panel.get(), &WarehouseSettingsPanelState::loadFinished);
        panel->reload();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(done.count() >= 1 && !panel->loading(), 15000); }();
        return panel;
    }
    std::unique_ptr<WarehouseSettingsPanelState> loadedPanel() { return loadedPanel(*m_shell, *m_api); }
    Json storedRetail() { return runTask(m_api->settings().getAppSettings())["retail_config"]; }

private Q_SLOTS:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        sandbox::reset();
        signInAtSandbox(QStringLiteral("quanly.hoa"), QStringLiteral("8642"));
        sandbox::clearRequests();
    }
    void cleanup() { releaseSignIn(); }

    // The three reads one after the other; tiles with their kind, code and badges; a blank new form.
    void loadsInOrder()
    {
        auto panel = loadedPanel();
        const QStringList lines = sandbox::requestLines();
        QCOMPARE(lines, (QStringList{"GET " + kWhPath, "GET " + kWhBooks, "GET " + kWhSettings}));
        QCOMPARE(whTileIds(*panel), (QStringList{"wh-sala", "wh-sala-bep", "wh-sala-tap-hoa"}));
        const QVariantMap sala = panel->warehouses()->rows().at(0);
        QCOMPARE(sala.value("subtitle").toString(), QStringLiteral("Kho retail · KS"));
        // A channel outside the table shows its own key.
        QCOMPARE(sala.value("badges").toStringList(), (QStringList{"Retail POS", "fnb_retail"}));
        QCOMPARE(panel->warehouses()->rows().at(1).value("subtitle").toString(), QStringLiteral("Kho bếp · KB"));
        QVERIFY(panel->warehouses()->rows().at(1).value("badges").toStringList().isEmpty());
        QCOMPARE(panel->priceBooks()->count(), 3);
        QCOMPARE(panel->priceBooks()->rows().at(1).value("countText").toString(), QStringLiteral(" · 5 giá riêng"));
        QVERIFY(panel->retailEnabled());
        QVERIFY(panel->retailSync());
        // The kitchen store is not offered for retail; the inactive named book is not either.
        QCOMPARE(panel->retailWarehouseOptions().size(), 3);
        QCOMPARE(panel->retailBookOptions().size(), 2);
        QCOMPARE(panel->selectedId(), QString());
        QCOMPARE(panel->formChannels(), (QStringList{"retail"}));

        panel->selectWarehouse(QStringLiteral("wh-sala"));
        QTRY_COMPARE(panel->selectedId(), QStringLiteral("wh-sala"));
        QCOMPARE(panel->formName(), QStringLiteral("Kho Sala"));
        QCOMPARE(panel->formChannels(), (QStringList{"retail", "fnb_retail"}));
        // A listed warehouse keeps its channels when its type changes; a new one takes the type's.
        panel->setFormType(QStringLiteral("kitchen"));
        QCOMPARE(panel->formChannels(), (QStringList{"retail", "fnb_retail"}));
    }

    // A failed warehouse read before anything is listed is the panel's error; the settings read failing
    // leaves the retail section closed, so nothing is saved over the server's copy.
    void failedReads()
    {
        sandbox::scriptReply("GET", kWhPath, js(R"({"error": "Máy chủ bận"})"), 0, 503);
        auto panel = loadedPanel();
        QVERIFY(panel->failed());
        QVERIFY(!panel->listed());
        QCOMPARE(panel->errorText(), QStringLiteral("Máy chủ bận"));

        sandbox::scriptReply("GET", kWhSettings, js(R"({"error": "down"})"), 0, 500);
        QSignalSpy done(panel.get(), &WarehouseSettingsPanelState::loadFinished);
        panel->reload();
        QTRY_VERIFY_WITH_TIMEOUT(done.count() == 1, 15000);
        QVERIFY(panel->listed());
        QVERIFY(!panel->failed());
        QVERIFY(!panel->retailEnabled());
        sandbox::clearRequests();
        panel->pickRetail(QStringLiteral("standalone"), QStringLiteral("warehouse"), QStringLiteral("wh-sala"));
        panel->toggleRetailSync();
        QVERIFY(!panel->retailSaving());
        QVERIFY(sandbox::logged("POST", kWhSettings).isEmpty());
    }

    // The save is busy from the press: pressing again while the PIN is asked, or while the create runs,
    // sends nothing more. A cancelled PIN sends nothing.
    void createOncePerPress()
    {
        auto panel = loadedPanel();
        panel->setFormName(QStringLiteral("  "));
        panel->save();
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Nhập tên kho"));
        QVERIFY(m_dialogs->asked.isEmpty());

        panel->setFormName(QStringLiteral("Kho online"));
        panel->save();
        QTRY_COMPARE(m_shell->messenger().title(), QStringLiteral("Đã hủy lưu cấu hình kho"));
        QVERIFY(!panel->saving());
        QVERIFY(sandbox::logged("POST", kWhPath).isEmpty());

        sandbox::delayRoute("POST", kWhPath, 600);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        QSignalSpy saved(panel.get(), &WarehouseSettingsPanelState::warehouseSaved);
        panel->save();
        panel->save();
        QTRY_VERIFY_WITH_TIMEOUT(!sandbox::logged("POST", kWhPath).isEmpty(), 5000);
        panel->save();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 10000);
        QVERIFY(saved.first().first().toBool());
        QCOMPARE(sandbox::logged("POST", kWhPath).size(), 1);
        const Json sent = sandbox::bodyOf(sandbox::logged("POST", kWhPath).first());
        QCOMPARE(qstr(sent.dump()),
                 QStringLiteral(R"({"name":"Kho online","code":"","type":"retail","active":true,"sales_channels":["retail"],"security_pin":"8642"})"));
        QCOMPARE(m_dialogs->asked.size(), 2);
        // Blank again, and the list reloaded with the new warehouse.
        QCOMPARE(panel->formName(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(panel->warehouses()->count(), 4, 10000);
    }

    // The reply of the create is lost: the second press (its PIN typed again) sends that create again
    // under its key first, and the server makes one warehouse. A name corrected before that press goes as
    // an update of the warehouse the create made, at its version.
    void createReplyLost_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("updates");
        QTest::newRow("pressed again") << "Kho Shopee" << 0;
        QTest::newRow("corrected") << "Kho Shopee Mall" << 1;
    }
    void createReplyLost()
    {
        QFETCH(QString, name);
        QFETCH(int, updates);
        auto panel = loadedPanel();
        panel->setFormName(QStringLiteral("Kho Shopee"));
        panel->setFormType(QStringLiteral("kitchen"));
        QCOMPARE(panel->formChannels(), (QStringList{"ipad", "pos"}));
        sandbox::script(Json{{"method", "POST"}, {"path", sstr(kWhPath)}, {"drop_reply", true}});
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        QSignalSpy saved(panel.get(), &WarehouseSettingsPanelState::warehouseSaved);
        panel->save();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 20000);
        QVERIFY(!saved.last().first().toBool());
        QVERIFY(m_shell->messenger().title().startsWith(QStringLiteral("Chưa rõ máy chủ đã lưu kho chưa")));
        QCOMPARE(panel->formName(), QStringLiteral("Kho Shopee"));
        panel->setFormName(name);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel->save();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 2, 20000);
        QVERIFY(saved.last().first().toBool());
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã lưu cấu hình kho"));
        const QList<Json> posts = sandbox::logged("POST", kWhPath);
        QCOMPARE(posts.size(), 2);
        const auto keyOf = [](const Json &entry) { return entry["headers"].value("idempotency-key", std::string()); };
        QVERIFY(!keyOf(posts[0]).empty());
        QCOMPARE(keyOf(posts[1]), keyOf(posts[0]));
        QCOMPARE(sandbox::bodyOf(posts[1]), sandbox::bodyOf(posts[0]));
        const Json made = runTask(m_api->warehouse().getWarehouses()).back();
        const QList<Json> edits = sandbox::logged("POST", kWhPath + QStringLiteral("/%1/update").arg(qstr(made["id"].get<std::string>())));
        QCOMPARE(edits.size(), qsizetype(updates));
        if (updates)
            QCOMPARE(sandbox::bodyOf(edits.first())["version"], Json(1));
        QCOMPARE(whCount(*m_api, name), 1);
        QCOMPARE(runTask(m_api->warehouse().getWarehouses()).size(), std::size_t(4));
    }

    // A create in doubt, then "Tạo kho mới": the create is settled first (sent again under its key), so
    // the next warehouse typed is a warehouse of its own, not taken for the first one's correction.
    void aNewFormSettlesTheCreateInDoubt()
    {
        auto panel = loadedPanel();
        panel->setFormName(QStringLiteral("Kho Shopee"));
        sandbox::script(Json{{"method", "POST"}, {"path", sstr(kWhPath)}, {"drop_reply", true}});
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        QSignalSpy saved(panel.get(), &WarehouseSettingsPanelState::warehouseSaved);
        panel->save();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 20000);
        QSignalSpy read(panel.get(), &WarehouseSettingsPanelState::loadFinished);
        m_dialogs->answer(ConfirmDialogState::kKey, true); // drop the typed form
        panel->selectWarehouse({});
        QTRY_COMPARE_WITH_TIMEOUT(read.count(), 1, 20000);
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Kho tạo ở lần bấm trước đã được lưu."));
        QTRY_COMPARE(panel->formName(), QString());
        panel->setFormName(QStringLiteral("Kho Lazada"));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel->save();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 2, 20000);
        QVERIFY(saved.last().first().toBool());
        const QList<Json> posts = sandbox::logged("POST", kWhPath);
        QCOMPARE(posts.size(), 3);
        QCOMPARE(posts[1]["headers"]["idempotency-key"], posts[0]["headers"]["idempotency-key"]);
        QVERIFY(posts[2]["headers"]["idempotency-key"] != posts[0]["headers"]["idempotency-key"]);
        QCOMPARE(whCount(*m_api, QStringLiteral("Kho Shopee")), 1);
        QCOMPARE(whCount(*m_api, QStringLiteral("Kho Lazada")), 1);
    }

    // The reply of an update is lost: the second press sends it again under its key first; a correction
    // typed before that press goes on from the version the lost update made. No second change made by a
    // repeat, and never "another person".
    void updateReplyLost_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("posts");
        QTest::addColumn<int>("version");
        QTest::newRow("pressed again") << "TH-1" << 2 << 2;
        QTest::newRow("corrected") << "TH-2" << 3 << 3;
    }
    void updateReplyLost()
    {
        QFETCH(QString, code);
        QFETCH(int, posts);
        QFETCH(int, version);
        auto panel = loadedPanel();
        panel->selectWarehouse(QStringLiteral("wh-sala-tap-hoa"));
        QTRY_COMPARE(panel->selectedId(), QStringLiteral("wh-sala-tap-hoa"));
        panel->setFormCode(QStringLiteral("TH-1"));
        const QString path = kWhPath + QStringLiteral("/wh-sala-tap-hoa/update");
        sandbox::script(Json{{"method", "POST"}, {"path", sstr(path)}, {"drop_reply", true}});
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        QSignalSpy saved(panel.get(), &WarehouseSettingsPanelState::warehouseSaved);
        panel->save();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 20000);
        QVERIFY(!saved.last().first().toBool());
        panel->setFormCode(code);
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        panel->save();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 2, 20000);
        QVERIFY(saved.last().first().toBool());
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Đã lưu cấu hình kho"));
        const QList<Json> sent = sandbox::logged("POST", path);
        QCOMPARE(sent.size(), qsizetype(posts));
        QCOMPARE(sent.at(1)["headers"]["idempotency-key"], sent.at(0)["headers"]["idempotency-key"]);
        QCOMPARE(runTask(m_api->warehouse().getWarehouses())[2]["code"], Json(sstr(code)));
        QCOMPARE(runTask(m_api->warehouse().getWarehouses())[2]["version"], Json(version));
    }

    // Two devices edit the same warehouse: the second save is refused, keeps its typing laid onto the
    // other device's copy, and a second press saves that onto its version.
    void secondDeviceNotOverwritten()
    {
        auto mine = loadedPanel();
        AppShell otherShell;
        auto otherDialogs = std::make_unique<ScriptedDialogHost>();
        ScriptedDialogHost &other = *otherDialogs;
        otherShell.setDialogHost(std::move(otherDialogs));
        auto theirs = loadedPanel(otherShell, *m_api);
        mine->selectWarehouse(QStringLiteral("wh-sala-bep"));
        theirs->selectWarehouse(QStringLiteral("wh-sala-bep"));
        QTRY_COMPARE(theirs->selectedId(), QStringLiteral("wh-sala-bep"));
        QTRY_COMPARE(mine->selectedId(), QStringLiteral("wh-sala-bep"));

        theirs->toggleChannel(QStringLiteral("ipad"));
        other.answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        QSignalSpy theirSave(theirs.get(), &WarehouseSettingsPanelState::warehouseSaved);
        theirs->save();
        QTRY_COMPARE_WITH_TIMEOUT(theirSave.count(), 1, 10000);
        QVERIFY(theirSave.first().first().toBool());

        mine->setFormName(QStringLiteral("Bếp trung tâm"));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        QSignalSpy mySave(mine.get(), &WarehouseSettingsPanelState::warehouseSaved);
        mine->save();
        QTRY_COMPARE_WITH_TIMEOUT(mySave.count(), 1, 10000);
        QVERIFY(!mySave.first().first().toBool());
        QCOMPARE(mine->formName(), QStringLiteral("Bếp trung tâm"));
        QCOMPARE(runTask(m_api->warehouse().getWarehouses())[1]["sales_channels"], js(R"(["ipad"])"));

        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        mine->save();
        QTRY_COMPARE_WITH_TIMEOUT(mySave.count(), 2, 10000);
        QVERIFY(mySave.last().first().toBool());
        // My name onto their channels.
        const Json saved = runTask(m_api->warehouse().getWarehouses())[1];
        QCOMPARE(saved["name"], Json("Bếp trung tâm"));
        QCOMPARE(saved["sales_channels"], js(R"(["ipad"])"));

        // Both rename it: the later is told, in words, which field both changed, and keeps its name.
        {
            QSignalSpy read(theirs.get(), &WarehouseSettingsPanelState::loadFinished);
            theirs->reload();
            QTRY_VERIFY_WITH_TIMEOUT(read.count() >= 1, 10000);
        }
        theirs->selectWarehouse(QStringLiteral("wh-sala-bep"));
        QTRY_COMPARE(theirs->formName(), QStringLiteral("Bếp trung tâm"));
        mine->selectWarehouse(QStringLiteral("wh-sala-bep"));
        QTRY_COMPARE(mine->formName(), QStringLiteral("Bếp trung tâm"));
        theirs->setFormName(QStringLiteral("Bếp chính"));
        other.answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        theirs->save();
        QTRY_COMPARE_WITH_TIMEOUT(theirSave.count(), 2, 10000);
        mine->setFormName(QStringLiteral("Bếp Sala"));
        m_dialogs->answer(ManagerPinDialogState::kKey, QStringLiteral("8642"));
        mine->save();
        QTRY_COMPARE_WITH_TIMEOUT(mySave.count(), 3, 10000);
        QVERIFY(!mySave.last().first().toBool());
        QVERIFY(m_shell->messenger().title().endsWith(QStringLiteral("Cả hai cùng sửa: Tên kho.")));
        QCOMPARE(mine->formName(), QStringLiteral("Bếp Sala"));
    }

    // A reload (after a price book write) keeps what is being typed; another tile asks before it drops it.
    void unsavedTypingKept()
    {
        auto panel = loadedPanel();
        panel->selectWarehouse(QStringLiteral("wh-sala"));
        QTRY_COMPARE(panel->selectedId(), QStringLiteral("wh-sala"));
        panel->setFormCode(QStringLiteral("KS-2"));
        QVERIFY(panel->hasUnsavedWork());
        QSignalSpy done(panel.get(), &WarehouseSettingsPanelState::loadFinished);
        panel->reload();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
        QCOMPARE(panel->formCode(), QStringLiteral("KS-2"));

        m_dialogs->answer(ConfirmDialogState::kKey, false);
        panel->selectWarehouse(QStringLiteral("wh-sala-tap-hoa"));
        QTRY_COMPARE(m_dialogs->asked.size(), 1);
        QTRY_COMPARE(panel->selectedId(), QStringLiteral("wh-sala"));
        QCOMPARE(panel->formCode(), QStringLiteral("KS-2"));
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        panel->selectWarehouse(QStringLiteral("wh-sala-tap-hoa"));
        QTRY_COMPARE(panel->selectedId(), QStringLiteral("wh-sala-tap-hoa"));
        QCOMPARE(panel->formCode(), QStringLiteral("KTH"));
    }

    // A pick made while a save runs goes in a trailing save; the section another person changed
    // meanwhile keeps their choice.
    void retailTrailingSave()
    {
        auto panel = loadedPanel();
        panel->toggleRetailSync(); // off: the two sections apart
        QSignalSpy saved(panel.get(), &WarehouseSettingsPanelState::retailSaved);
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 10000);

        // Another person sets the F&B book meanwhile.
        Json theirs = storedRetail();
        theirs["fnb"]["price_book_id"] = "pb-si";
        runTask(m_api->settings().saveAppSettings(Json{{"retail_config", theirs}}));

        sandbox::clearRequests();
        sandbox::delayRoute("POST", kWhSettings, 500);
        panel->pickRetail(QStringLiteral("standalone"), QStringLiteral("warehouse"), QStringLiteral("wh-sala"));
        QVERIFY(panel->retailSaving());
        QTRY_VERIFY_WITH_TIMEOUT(!sandbox::logged("POST", kWhSettings).isEmpty(), 5000);
        panel->pickRetail(QStringLiteral("standalone"), QStringLiteral("book"), QStringLiteral("pb-si"));
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 2, 15000);
        QVERIFY(saved.last().first().toBool());
        QVERIFY(!panel->retailSaving());
        QCOMPARE(sandbox::logged("POST", kWhSettings).size(), 2);
        // Only retail_config is sent.
        QCOMPARE(testjson::keysOf(sandbox::bodyOf(sandbox::logged("POST", kWhSettings).last())), QStringList{"retail_config"});
        const Json stored = storedRetail();
        QCOMPARE(qstr(stored.dump()),
                 QStringLiteral(R"({"sync":false,"standalone":{"warehouse_id":"wh-sala","price_book_id":"pb-si"},)"
                                R"("fnb":{"warehouse_id":"","price_book_id":"pb-si"}})"));
        QCOMPARE(panel->fnbBookIndex(), 1);

        // Sync on again: F&B takes the counter's choice, and its drop-downs stay closed to picks.
        panel->toggleRetailSync();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 3, 10000);
        QCOMPARE(storedRetail()["fnb"], stored["standalone"]);
        panel->pickRetail(QStringLiteral("fnb"), QStringLiteral("warehouse"), QString());
        QVERIFY(!panel->retailSaving());
    }

    // Price book writes: one dialog per press, a create repeated after a lost reply made once, a rename
    // carrying the version, the switch, a confirmed delete; the built-in book is left alone.
    void priceBookWrites()
    {
        auto panel = loadedPanel();
        m_dialogs->answer(PriceBookNameDialogState::kKey, QStringLiteral(" Giá GrabMart "));
        QSignalSpy done(panel.get(), &WarehouseSettingsPanelState::loadFinished);
        panel->createPriceBook();
        panel->createPriceBook();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
        QCOMPARE(m_dialogs->asked.size(), 1);
        QCOMPARE(sandbox::logged("POST", kWhBooks).size(), 1);
        QCOMPARE(qstr(sandbox::bodyOf(sandbox::logged("POST", kWhBooks).first()).dump()), QStringLiteral(R"({"name":"Giá GrabMart"})"));
        QCOMPARE(panel->priceBooks()->count(), 4);

        // A create whose reply is lost: the next press sends it again first, under its key, says it was
        // saved, and asks for no second name (a book wanted after that is another press). One book.
        sandbox::script(Json{{"method", "POST"}, {"path", sstr(kWhBooks)}, {"drop_reply", true}});
        m_dialogs->answer(PriceBookNameDialogState::kKey, QStringLiteral("Giá Shopee"));
        panel->createPriceBook();
        QTRY_VERIFY_WITH_TIMEOUT(sandbox::logged("POST", kWhBooks).size() == 2 && !panel->bookBusy(), 20000);
        QVERIFY(m_shell->messenger().title().startsWith(QStringLiteral("Chưa rõ bảng giá")));
        const qsizetype asked = m_dialogs->asked.size();
        panel->createPriceBook();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 20000);
        QCOMPARE(m_dialogs->asked.size(), asked);
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Bảng giá tạo ở lần bấm trước đã được lưu."));
        {
            const QList<Json> creates = sandbox::logged("POST", kWhBooks);
            QCOMPARE(creates.size(), 3);
            QCOMPARE(creates.at(2)["headers"]["idempotency-key"], creates.at(1)["headers"]["idempotency-key"]);
            QCOMPARE(sandbox::bodyOf(creates.at(2)), sandbox::bodyOf(creates.at(1)));
        }
        int shopee = 0;
        for (const Json &b : runTask(m_api->warehouse().getPriceBooks()))
            shopee += b["name"] == "Giá Shopee";
        QCOMPARE(shopee, 1);
        QCOMPARE(panel->priceBooks()->count(), 5);

        // A blank name sends nothing.
        m_dialogs->answer(PriceBookNameDialogState::kKey, QStringLiteral("   "));
        panel->renamePriceBook(QStringLiteral("pb-si"));
        QTRY_VERIFY(!panel->bookBusy());
        QCOMPARE(sandbox::logged("POST", kWhBooks).size(), 3);

        m_dialogs->answer(PriceBookNameDialogState::kKey, QStringLiteral("Giá sỉ lẻ"));
        panel->renamePriceBook(QStringLiteral("pb-si"));
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 3, 10000);
        QCOMPARE(qstr(sandbox::bodyOf(sandbox::logged("POST", kWhBooks).last()).dump()),
                 QStringLiteral(R"({"id":"pb-si","name":"Giá sỉ lẻ","status":"active","version":1})"));

        panel->setPriceBookActive(QStringLiteral("pb-si"), false);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 4, 10000);
        QCOMPARE(panel->priceBooks()->rows().at(1).value("inactive").toBool(), true);
        // Inactive and not built in: off the drop-downs, still in the list.
        QCOMPARE(panel->retailBookOptions().size(), 3);

        m_dialogs->answer(ConfirmDialogState::kKey, false);
        panel->deletePriceBook(QStringLiteral("pb-si"));
        QTRY_VERIFY(!panel->bookBusy());
        m_dialogs->answer(ConfirmDialogState::kKey, true);
        panel->deletePriceBook(QStringLiteral("pb-si"));
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 5, 10000);
        QCOMPARE(sandbox::logged("POST", kWhBooks + QStringLiteral("/pb-si/delete")).size(), 1);
        // Deleted at the version it was shown at: renamed, then switched off.
        QCOMPARE(sandbox::bodyOf(sandbox::logged("POST", kWhBooks + QStringLiteral("/pb-si/delete")).first()), Json({{"version", 3}}));
        QCOMPARE(panel->priceBooks()->count(), 4);

        panel->deletePriceBook(QStringLiteral("default"));
        panel->renamePriceBook(QStringLiteral("default"));
        QVERIFY(!panel->bookBusy());
    }

    // A book another device renamed since this panel read it: the switch is refused, says why, and the
    // list shows their name with the book still on.
    void staleBookSwitch()
    {
        auto panel = loadedPanel();
        const Json si = runTask(m_api->warehouse().getPriceBooks())[1];
        Json rename = Json{{"id", "pb-si"}, {"name", "Giá buôn"}, {"status", "active"}, {"version", si["version"]}};
        runTask(m_api->warehouse().savePriceBook(rename));
        QSignalSpy done(panel.get(), &WarehouseSettingsPanelState::loadFinished);
        panel->setPriceBookActive(QStringLiteral("pb-si"), false);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
        QVERIFY(m_shell->messenger().title().startsWith(QStringLiteral("Bảng giá đã được người khác thay đổi")));
        QCOMPARE(panel->priceBooks()->rows().at(1).value("name").toString(), QStringLiteral("Giá buôn"));
        QVERIFY(!panel->priceBooks()->rows().at(1).value("inactive").toBool());
    }
};

QTEST_MAIN(TestWarehouseSettingsPanelState)
#include "tst_warehouse_settings_panel_state.moc"
