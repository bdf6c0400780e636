// ctest-label: integration
// The contacts screen and the partner form against the sandbox: the list by type and status with the
// server's counts, the newest load winning, selection kept or cleared by a reload, the columns'
// minimum, permissions; a create made once whatever the presses and lost replies, found by the till;
// a lost save then a correction is one partner holding it, settled before the next form opens; a
// delete done once and never on an older copy; an update that never overwrites a second device's save
// (the places both changed named in words); the perk's checks; the avatar's 20 MiB
// limit and a save that waits for the upload; unsaved work kept unless the person agrees.
#include "contacts_screen_state.h"
#include "l10n.h"
#include "partner_form_dialog_state.h"
#include "services/api/contacts_api.h"
#include "services/api/retail_api.h"
#include "support/sandbox_sign_in.h"
#include "utils/json_read.h"
#include "widgets/confirm_dialog_state.h"
#include "widgets/customer/text_holder.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace {

QStringList contactsStateIds(const QList<Json> &list)
{
    QStringList out;
    for (const Json &p : list)
        out << jsonValueText(at(p, "id"));
    return out;
}

} // namespace

class TestContactsScreenState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    std::unique_ptr<ContactsScreenState> m_screen;

    ContactsScreenState &openContacts(const QString &type = {})
    {
        m_screen.reset();
        m_screen = std::make_unique<ContactsScreenState>(*m_api, *m_shell, type);
        QSignalSpy done(m_screen.get(), &ContactsScreenState::loadFinished);
        m_screen->start();
        [&] { QVERIFY(done.wait(20000)); }();
        return *m_screen;
    }
    void settleContacts(const std::function<void()> &step, int loads = 1)
    {
        QSignalSpy done(m_screen.get(), &ContactsScreenState::loadFinished);
        step();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), loads, 10000);
    }
    // A form's save (or other action) run to its end.
    static void act(PartnerFormDialogState &form, const std::function<void()> &step)
    {
        QSignalSpy ended(&form, &PartnerFormDialogState::actionFinished);
        step();
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 15000);
    }
    Json partnerById(const QString &type, const QString &id)
    {
        const Json reply = runTask(m_api->contacts().getPartners(type, {}, true));
        for (const Json &p : at(reply, "partners")) {
            if (jsonValueText(at(p, "id")) == id)
                return p;
        }
        return nullptr;
    }

private slots:
    void initTestCase() { useSandboxHome(); }
    void init()
    {
        L10n::setLocale(QStringLiteral("vi"));
        sandbox::reset();
        signInAtSandbox(QStringLiteral("admin"), QStringLiteral("1234"));
    }
    void cleanup()
    {
        m_screen.reset();
        releaseSignIn();
    }

    void listsByTypeAndStatusWithCounts()
    {
        auto &screen = openContacts(QStringLiteral("supplier")); // as the warehouse opens it
        QCOMPARE(screen.partnerType(), QStringLiteral("supplier"));
        // The register's suppliers, those the purchase documents name among them.
        QCOMPARE(contactsStateIds(screen.shown()), QStringList({"p-ncc-sua-tuoi", "p-ncc-ca-phe", "sup-ea-tu", "sup-cau-dat",
                                                                "sup-phin-viet", "sup-tay-ho", "sup-bao-loc"}));
        const QVariantList chips = screen.typeChips();
        QCOMPARE(chips.at(1).toMap().value("label").toString(), QStringLiteral("Nhà cung cấp (7)"));
        QCOMPARE(chips.at(4).toMap().value("label").toString(), QStringLiteral("Tất cả")); // no count
        QCOMPARE(sandbox::logged("GET", QStringLiteral("/api/partners")).last()["query"].dump().find("include_inactive"),
                 std::string::npos);

        settleContacts([&] { screen.chooseStatus(QStringLiteral("inactive")); });
        QCOMPARE(contactsStateIds(screen.shown()), QStringList({"p-ncc-bao-bi"}));
        QCOMPARE(int(screen.partners().size()), 8); // the server sent all eight; the filter keeps one

        settleContacts([&] { screen.chooseType(QStringLiteral("all")); });
        QVERIFY(jsonValueText(sandbox::logged("GET", QStringLiteral("/api/partners")).last()["query"]).contains("type=all"));
    }

    void newestLoadWinsAndSelectionFollowsTheList()
    {
        auto &screen = openContacts();
        screen.tapRow(QStringLiteral("c-thu-ha"));
        screen.chooseDetailTab(QStringLiteral("points"));
        // A reload that still holds the partner keeps the selection and its tab.
        settleContacts([&] { screen.reload(); });
        QCOMPARE(screen.selectedId(), QStringLiteral("c-thu-ha"));
        QCOMPARE(screen.detailTab(), QStringLiteral("points"));

        // The older search answers last: its reply, held until the others have come, is dropped.
        sandbox::hold("GET", QStringLiteral("/api/partners"));
        QSignalSpy done(&screen, &ContactsScreenState::loadFinished);
        screen.setQuery(QStringLiteral("zzz"));
        screen.submitQuery();
        screen.setQuery(QStringLiteral("pham thu ha"));
        screen.submitQuery();
        // Two submits and one debounced load for the burst of typing; the first answers last.
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 10000);
        QCOMPARE(sandbox::release("GET", QStringLiteral("/api/partners")), 1);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 3, 10000);
        QCOMPARE(contactsStateIds(screen.shown()), QStringList({"c-thu-ha"}));

        // A list without the partner clears the selection.
        settleContacts([&] { screen.chooseType(QStringLiteral("supplier")); });
        QCOMPARE(screen.selectedId(), QString());
        QVERIFY(screen.detail().isEmpty());
    }

    void columnsKeepThreeAndCancelChangesNothing()
    {
        auto &screen = openContacts();
        const QStringList before = screen.shownColumnKeys();
        screen.openColumnChooser();
        for (const QString &key : before)
            screen.toggleChooserColumn(key);
        int ticked = 0;
        for (const QVariant &c : screen.chooserColumns())
            ticked += c.toMap().value("checked").toBool() ? 1 : 0;
        QCOMPARE(ticked, 3);
        // Not applied: the table keeps its columns; a new opening starts from the shown set.
        screen.openColumnChooser();
        QCOMPARE(screen.shownColumnKeys(), before);
        screen.toggleChooserColumn(QStringLiteral("status"));
        screen.toggleChooserColumn(QStringLiteral("code"));
        screen.applyColumns();
        QCOMPARE(screen.columns().last().toMap().value("key").toString(), QStringLiteral("status")); // table order
        QCOMPARE(screen.columns().first().toMap().value("key").toString(), QStringLiteral("name"));
    }

    void permissionsRefuseWithAMessage()
    {
        auto &screen = openContacts();
        screen.setPermissionCheck([](const QString &key) { return key == u"contacts.edit"; });
        QVERIFY(!screen.canCreate());
        screen.addPartner();
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Bạn không có quyền thực hiện thao tác này"));
        QVERIFY(m_dialogs->asked.isEmpty());
        // The form opened for an edit gets no delete without "contacts.delete".
        m_dialogs->dismiss(QString::fromLatin1(PartnerFormDialogState::kKey));
        QSignalSpy closed(&screen, &ContactsScreenState::formClosed);
        screen.editPartner(QStringLiteral("c-ngoc-anh"));
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(int(m_dialogs->asked.size()), 1);
        QCOMPARE(m_dialogs->asked.first().state.value("mayDelete").toBool(), false);
        QCOMPARE(m_dialogs->asked.first().state.value("isEdit").toBool(), true);
    }

    void aSavedFormReloadsTheListAndADeleteAsksFirst()
    {
        auto &screen = openContacts();
        // A form that saved reloads the list; one closed without a result does not.
        QSignalSpy loaded(&screen, &ContactsScreenState::loadFinished);
        QSignalSpy closed(&screen, &ContactsScreenState::formClosed);
        m_dialogs->answer(QString::fromLatin1(PartnerFormDialogState::kKey), true);
        screen.addPartner();
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
        m_dialogs->dismiss(QString::fromLatin1(PartnerFormDialogState::kKey));
        screen.addPartner();
        QTRY_COMPARE(closed.count(), 2);
        QVERIFY(!screen.loading()); // a load would have begun before the close was seen
        QCOMPARE(loaded.count(), 1);

        const Json made = runTask(m_api->contacts().upsertPartner(Json{{"name", "Quán Gió Chiều"}}, QStringLiteral("k-gio-chieu")));
        const QString created = jsonValueText(at(made, "id"));
        QVERIFY(!created.isEmpty());

        // "Hủy" in the question deletes nothing; "Xóa" deletes, and the list no longer holds it.
        const Json partner = partnerById(QStringLiteral("customer"), created);
        PartnerFormDialogState form(*m_api, *m_shell, partner, true);
        QVERIFY(form.mayDelete());
        m_dialogs->answer(QString::fromLatin1(ConfirmDialogState::kKey), false);
        form.requestDelete();
        QTRY_VERIFY(!form.deleting());
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/partners/") + created + QStringLiteral("/delete")).isEmpty());
        m_dialogs->answer(QString::fromLatin1(ConfirmDialogState::kKey), true);
        act(form, [&] { form.requestDelete(); });
        QVERIFY(form.done());
        QVERIFY(partnerById(QStringLiteral("customer"), created).is_null());
    }

    void createIsMadeOnceAndTheTillFindsIt()
    {
        PartnerFormDialogState form(*m_api, *m_shell, std::nullopt, false);
        form.name()->setText(QStringLiteral("  Hoàng Thị Mai "));
        form.phone()->setText(QStringLiteral("0988111222"));
        form.setPerkType(QStringLiteral("pct"));
        form.perkValue()->setText(QStringLiteral("10"));
        // The first press's reply is lost; the retry carries the same key.
        sandbox::script({{"method", "POST"}, {"path", "/api/partners"}, {"drop_reply", true}});
        act(form, [&] { form.confirm(); form.confirm(); }); // the second press does nothing while saving
        QVERIFY(form.messageIsError());
        QVERIFY(!form.done());
        QSignalSpy finished(&form, &DialogState::finished);
        act(form, [&] { form.confirm(); });
        QCOMPARE(finished.count(), 1);
        const QList<Json> posts = sandbox::logged("POST", QStringLiteral("/api/partners"));
        QCOMPARE(int(posts.size()), 2);
        QVERIFY(posts.at(0)["headers"]["idempotency-key"].is_string());
        QCOMPARE(jsonValueText(posts.at(0)["headers"]["idempotency-key"]), jsonValueText(posts.at(1)["headers"]["idempotency-key"]));
        const Json body = sandbox::bodyOf(posts.at(0));
        QCOMPARE(jsonValueText(body["name"]), QStringLiteral("Hoàng Thị Mai"));
        QCOMPARE(body["perk_value"].get<int>(), 10);
        QVERIFY(!body.contains("id"));

        // One partner; the till's customer picker finds it.
        const Json till = runTask(m_api->retail().getCustomers(QStringLiteral("0988111222")));
        QCOMPARE(int(till.size()), 1);
        QCOMPARE(jsonValueText(till[0]["name"]), QStringLiteral("Hoàng Thị Mai"));
    }

    void perkAndIdentityChecks_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("perk");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message"); // "" = saved
        QTest::newRow("decimal") << "customer" << "pct" << "10.5" << "Giá trị ưu đãi phải là số nguyên";
        QTest::newRow("letters") << "customer" << "amount" << "abc" << "Giá trị ưu đãi phải là số nguyên";
        QTest::newRow("negative") << "both" << "amount" << "-5" << "Giá trị ưu đãi không được âm";
        QTest::newRow("over 100 %") << "staff" << "pct" << "150" << "Ưu đãi theo % phải từ 0 đến 100";
        QTest::newRow("100 %") << "customer" << "pct" << "100" << "";
        QTest::newRow("supplier ignores the perk") << "supplier" << "pct" << "150" << "";
    }
    void perkAndIdentityChecks()
    {
        QFETCH(QString, type);
        QFETCH(QString, perk);
        QFETCH(QString, value);
        QFETCH(QString, message);
        PartnerFormDialogState form(*m_api, *m_shell, std::nullopt, false);
        form.taxCode()->setText(QStringLiteral("0301234567")); // a tax code alone is enough
        form.setPartnerType(type);
        form.setPerkType(perk);
        form.perkValue()->setText(value);
        form.setAutoInvoice(true);
        sandbox::clearRequests();
        if (!message.isEmpty()) {
            runTask(form.save());
            QCOMPARE(form.message(), message);
            QVERIFY(sandbox::logged("POST", QStringLiteral("/api/partners")).isEmpty());
            return;
        }
        act(form, [&] { form.confirm(); });
        QVERIFY2(form.done(), qPrintable(form.message()));
        const Json body = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/partners")).first());
        if (type == u"supplier") {
            QCOMPARE(jsonValueText(body["perk_type"]), QStringLiteral("none"));
            QCOMPARE(body["perk_value"].get<int>(), 0);
            QCOMPARE(body["auto_invoice"].get<int>(), 0);
        } else {
            QCOMPARE(body["perk_value"].get<int>(), value.toInt());
        }
    }

    void nothingToNameItByIsRefused()
    {
        PartnerFormDialogState form(*m_api, *m_shell, std::nullopt, false);
        form.note()->setText(QStringLiteral("chỉ có ghi chú"));
        sandbox::clearRequests();
        runTask(form.save());
        QCOMPARE(form.message(), QStringLiteral("Cần ít nhất tên, công ty, MST, SĐT hoặc email"));
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/partners")).isEmpty());
    }

    void taxLookupFillsTheCompanyAndSaysSo()
    {
        PartnerFormDialogState form(*m_api, *m_shell, std::nullopt, false);
        form.name()->setText(QStringLiteral("Anh Phát"));
        form.taxCode()->setText(QStringLiteral("0312345678"));
        form.taxLookup()->run();
        QTRY_VERIFY_WITH_TIMEOUT(!form.lookupMessage().isEmpty(), 10000);
        QCOMPARE(form.lookupMessage(), QStringLiteral("✓ CÔNG TY TNHH THƯƠNG MẠI AN PHÁT · 120 Nguyễn Thị Minh Khai, Phường Xuân Hòa, Thành phố Hồ Chí Minh"));
        QCOMPARE(form.name()->text(), QStringLiteral("Anh Phát")); // a typed name stays
        QVERIFY(form.taxLookup()->verified());
        // Editing the code afterwards unlocks and empties what the lookup filled.
        form.taxCode()->setText(QStringLiteral("0312345679"));
        QVERIFY(!form.taxLookup()->verified());
        QCOMPARE(form.company()->text(), QString());
        form.taxLookup()->run();
        QTRY_VERIFY_WITH_TIMEOUT(!form.lookupMessage().startsWith(u"✓"), 10000);
        QVERIFY(form.lookupMessage().contains(QStringLiteral("0312345679")));
    }

    // A save's reply lost, then the next press after a correction: the lost save is repeated first
    // under its key, and the correction goes as an edit of what it made. One partner, holding the
    // correction, one version step per press, and nobody told that "another person" changed it.
    void lostSaveThenACorrection_data()
    {
        QTest::addColumn<bool>("edit"); // an existing partner (else a new one)
        QTest::addColumn<int>("version"); // the partner's version at the end
        QTest::newRow("a new partner") << false << 2;
        QTest::newRow("an edit of a partner") << true << 3;
    }
    void lostSaveThenACorrection()
    {
        QFETCH(bool, edit);
        const Json read = partnerById(QStringLiteral("supplier"), QStringLiteral("p-ncc-ca-phe"));
        PartnerFormDialogState form(*m_api, *m_shell, edit ? std::optional<Json>(read) : std::nullopt, false);
        if (!edit) {
            form.setPartnerType(QStringLiteral("supplier"));
            form.name()->setText(QStringLiteral("Đá viên Sương Mai"));
        }
        form.note()->setText(QStringLiteral("Giao trước 7 giờ"));
        sandbox::script({{"method", "POST"}, {"path", "/api/partners"}, {"drop_reply", true}});
        act(form, [&] { form.confirm(); });
        QVERIFY(form.messageIsError());
        QVERIFY(!form.done());
        form.note()->setText(QStringLiteral("Giao trước 6 giờ"));
        form.phone()->setText(QStringLiteral("0281234000"));
        act(form, [&] { form.confirm(); });
        QVERIFY2(form.done(), qPrintable(form.message()));
        QVERIFY(!form.message().contains(QStringLiteral("người khác")));

        const QList<Json> posts = sandbox::logged("POST", QStringLiteral("/api/partners"));
        QCOMPARE(int(posts.size()), 3);
        const auto keyOf = [](const Json &entry) { return jsonValueText(entry["headers"]["idempotency-key"]); };
        QVERIFY(!keyOf(posts.at(0)).isEmpty());
        QCOMPARE(keyOf(posts.at(1)), keyOf(posts.at(0)));
        QCOMPARE(sandbox::bodyOf(posts.at(1)), sandbox::bodyOf(posts.at(0)));
        QVERIFY(keyOf(posts.at(2)) != keyOf(posts.at(0)));
        const Json correction = sandbox::bodyOf(posts.at(2));
        QCOMPARE(correction["version"].get<int>(), edit ? 2 : 1);

        int named = 0;
        Json now;
        const Json suppliers = runTask(m_api->contacts().getPartners(QStringLiteral("supplier"), {}, true));
        for (const Json &p : at(suppliers, "partners")) {
            if (jsonValueText(p["note"]).startsWith(QStringLiteral("Giao trước"))) {
                ++named;
                now = p;
            }
        }
        QCOMPARE(named, 1);
        QCOMPARE(jsonValueText(now["id"]), jsonValueText(correction["id"]));
        QCOMPARE(jsonValueText(now["note"]), QStringLiteral("Giao trước 6 giờ"));
        QCOMPARE(jsonValueText(now["phone"]), QStringLiteral("0281234000"));
        QTEST(now["version"].get<int>(), "version");
        if (edit)
            QCOMPARE(jsonValueText(now["name"]), jsonValueText(read["name"]));
    }

    // The form closed after a save whose reply was lost: the screen settles that save before the next
    // form opens, reads the list again, and opens the form on what the save made.
    void aLostSaveIsSettledBeforeTheNextFormOpens()
    {
        auto &screen = openContacts(QStringLiteral("supplier"));
        const int before = int(screen.partners().size());
        m_dialogs->script(QString::fromLatin1(PartnerFormDialogState::kKey), [](DialogState &s) {
            auto &form = static_cast<PartnerFormDialogState &>(s);
            form.setPartnerType(QStringLiteral("supplier"));
            form.name()->setText(QStringLiteral("Nước đá Sương Mai"));
            sandbox::script({{"method", "POST"}, {"path", "/api/partners"}, {"drop_reply", true}});
            runTask(form.save());
            form.cancel();
        });
        QSignalSpy closed(&screen, &ContactsScreenState::formClosed);
        screen.addPartner();
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 15000);
        QCOMPARE(int(screen.partners().size()), before);

        m_dialogs->script(QString::fromLatin1(PartnerFormDialogState::kKey), [](DialogState &s) { s.cancel(); });
        settleContacts([&] { screen.addPartner(); });
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 2, 15000);
        QCOMPARE(m_shell->messenger().title(), QStringLiteral("Lần lưu liên hệ trước đã được ghi (phản hồi bị mất); danh bạ đã tải lại."));
        QCOMPARE(int(screen.partners().size()), before + 1);
        const QList<Json> posts = sandbox::logged("POST", QStringLiteral("/api/partners"));
        QCOMPARE(int(posts.size()), 2);
        QCOMPARE(jsonValueText(posts.at(1)["headers"]["idempotency-key"]), jsonValueText(posts.at(0)["headers"]["idempotency-key"]));
    }

    // A delete whose reply was lost, pressed again, is the same request; a delete pressed on a copy
    // another person changed since deletes nothing and shows their copy.
    void deleteActsOnceAndNeverOnAnOlderCopy()
    {
        const Json read = partnerById(QStringLiteral("supplier"), QStringLiteral("p-ncc-sua-tuoi"));
        PartnerFormDialogState other(*m_api, *m_shell, read, true);
        PartnerFormDialogState mine(*m_api, *m_shell, read, true);
        other.note()->setText(QStringLiteral("Đổi lịch giao"));
        act(other, [&] { other.confirm(); });
        m_dialogs->answer(QString::fromLatin1(ConfirmDialogState::kKey), true);
        act(mine, [&] { mine.requestDelete(); });
        QVERIFY(!mine.done());
        QVERIFY(mine.message().contains(QStringLiteral("chưa xóa")));
        QCOMPARE(mine.note()->text(), QStringLiteral("Đổi lịch giao"));
        QVERIFY(!partnerById(QStringLiteral("supplier"), QStringLiteral("p-ncc-sua-tuoi")).is_null());

        const QString path = QStringLiteral("/api/partners/p-ncc-sua-tuoi/delete");
        sandbox::script({{"method", "POST"}, {"path", sstr(path)}, {"drop_reply", true}});
        m_dialogs->answer(QString::fromLatin1(ConfirmDialogState::kKey), true);
        act(mine, [&] { mine.requestDelete(); });
        QVERIFY(!mine.done());
        m_dialogs->answer(QString::fromLatin1(ConfirmDialogState::kKey), true);
        act(mine, [&] { mine.requestDelete(); });
        QVERIFY2(mine.done(), qPrintable(mine.message()));
        const QList<Json> deletes = sandbox::logged("POST", path);
        QCOMPARE(int(deletes.size()), 3);
        QCOMPARE(jsonValueText(deletes.at(2)["headers"]["idempotency-key"]), jsonValueText(deletes.at(1)["headers"]["idempotency-key"]));
        QCOMPARE(sandbox::bodyOf(deletes.at(2))["version"].get<int>(), 2);
        QVERIFY(partnerById(QStringLiteral("supplier"), QStringLiteral("p-ncc-sua-tuoi")).is_null());
    }

    void aSecondDevicesSaveIsNeverOverwritten()
    {
        const Json read = partnerById(QStringLiteral("customer"), QStringLiteral("c-ngoc-anh"));
        PartnerFormDialogState mine(*m_api, *m_shell, read, true);
        PartnerFormDialogState theirs(*m_api, *m_shell, read, true);
        QCOMPARE(mine.perkValue()->text(), QStringLiteral("10"));
        theirs.email()->setText(QStringLiteral("anh.moi@example.com"));
        act(theirs, [&] { theirs.confirm(); });
        QVERIFY(theirs.done());

        mine.note()->setText(QStringLiteral("Thích bàn cạnh cửa sổ"));
        act(mine, [&] { mine.confirm(); });
        QVERIFY(!mine.done());
        QVERIFY(mine.messageIsError());
        // Their e-mail is in the form now, and my note stayed.
        QCOMPARE(mine.email()->text(), QStringLiteral("anh.moi@example.com"));
        QCOMPARE(mine.note()->text(), QStringLiteral("Thích bàn cạnh cửa sổ"));
        QVERIFY(!mine.message().contains(QStringLiteral("Cả hai cùng sửa")));
        act(mine, [&] { mine.confirm(); });
        QVERIFY2(mine.done(), qPrintable(mine.message()));
        const Json now = partnerById(QStringLiteral("customer"), QStringLiteral("c-ngoc-anh"));
        QCOMPARE(jsonValueText(now["email"]), QStringLiteral("anh.moi@example.com"));
        QCOMPARE(jsonValueText(now["note"]), QStringLiteral("Thích bàn cạnh cửa sổ"));

        // Both change the same places: the second is told which, in words, and keeps their own.
        PartnerFormDialogState first(*m_api, *m_shell, now, true);
        PartnerFormDialogState second(*m_api, *m_shell, now, true);
        first.note()->setText(QStringLiteral("Ghi chú máy A"));
        first.phone()->setText(QStringLiteral("0903123999"));
        act(first, [&] { first.confirm(); });
        QVERIFY(first.done());
        second.note()->setText(QStringLiteral("Ghi chú máy B"));
        second.phone()->setText(QStringLiteral("0903123888"));
        act(second, [&] { second.confirm(); });
        QVERIFY(!second.done());
        QVERIFY2(second.message().endsWith(QStringLiteral("Cả hai cùng sửa: Số điện thoại, Ghi chú")), qPrintable(second.message()));
        QCOMPARE(second.note()->text(), QStringLiteral("Ghi chú máy B"));
    }

    void unsavedWorkIsDroppedOnlyWhenAgreed()
    {
        PartnerFormDialogState form(*m_api, *m_shell, std::nullopt, false);
        form.requestClose(); // nothing typed: closes at once
        QTRY_VERIFY(form.done());

        PartnerFormDialogState typed(*m_api, *m_shell, std::nullopt, false);
        typed.name()->setText(QStringLiteral("Khách mới"));
        m_dialogs->answer(QString::fromLatin1(ConfirmDialogState::kKey), false);
        typed.requestClose();
        QTRY_COMPARE(int(m_dialogs->asked.size()), 1);
        QCoreApplication::processEvents();
        QVERIFY(!typed.done());
        m_dialogs->answer(QString::fromLatin1(ConfirmDialogState::kKey), true);
        typed.requestClose();
        QTRY_VERIFY(typed.done());
    }

    void avatarLimitAndSaveWaitsForTheUpload()
    {
        QTemporaryDir dir;
        const auto write = [&](const QString &name, qint64 size) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::WriteOnly))
                return QString();
            // A PNG signature, then padding.
            QByteArray bytes = QByteArray::fromHex("89504e470d0a1a0a");
            f.write(bytes);
            f.resize(size);
            return f.fileName();
        };
        PartnerFormDialogState form(*m_api, *m_shell, std::nullopt, false);
        form.name()->setText(QStringLiteral("Có ảnh"));
        runTask(form.uploadAvatarFile(write(QStringLiteral("big.png"), 20LL * 1024 * 1024 + 1)));
        QCOMPARE(form.message(), QStringLiteral("Ảnh tối đa 20MB"));
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/partners/avatar-upload")).isEmpty());

        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString png = dir.filePath(QStringLiteral("a.PNG"));
        QVERIFY(image.save(png, "PNG"));
        // The upload is held until the save was pressed.
        sandbox::hold("POST", QStringLiteral("/api/partners/avatar-upload"));
        QSignalSpy ended(&form, &PartnerFormDialogState::actionFinished);
        form.setImagePicker([png]() -> QCoro::Task<std::optional<QString>> { co_return png; });
        form.pickAvatar();
        QTRY_VERIFY(form.uploading());
        QVERIFY(!form.canSave());
        form.confirm(); // waits: nothing is sent
        QVERIFY(QTest::qWaitFor([] { return sandbox::release("POST", QStringLiteral("/api/partners/avatar-upload")) == 1; }, 10000));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
        QVERIFY(form.avatar().startsWith(QStringLiteral("/uploads/partners/")));
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/partners")).isEmpty());
        const Json upload = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/partners/avatar-upload")).first());
        QCOMPARE(jsonValueText(upload["mime_type"]), QStringLiteral("image/png"));
        QCOMPARE(jsonValueText(upload["original_name"]), QStringLiteral("a.PNG"));
        act(form, [&] { form.confirm(); });
        QCOMPARE(jsonValueText(sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/partners")).first())["avatar"]),
                 form.avatar());
    }
};

QTEST_GUILESS_MAIN(TestContactsScreenState)
#include "tst_contacts_screen_state.moc"
