// ctest-label: integration
// The item picker against the sandbox: pages of 40 and the 200 px trigger, a reply without a total,
// the local search when the server finds nothing, the newest search winning over a slower one, a
// retail page that fails whole, picks that save at once, the retry of a failed save from the option
// dialog, Enter on a loaded barcode, an unknown barcode, and combo chips. The search debouncer runs
// on a fake clock; the server is real.
#include "combo_picker_dialog_state.h"
#include "l10n.h"
#include "menu_option_dialog_state.h"
#include "menu_picker_state.h"
#include "providers/auth_provider.h"
#include "providers/pos_provider.h"
#include "providers/root_scope.h"
#include "services/api_service.h"
#include "services/black_box.h"
#include "services/local_store.h"
#include "support/fake_debouncer_time.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/sandbox_sign_in.h"
#include "support/scripted_dialog_host.h"
#include "ui/app_shell.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest/QTest>

namespace {

// Drives the item picker's state object against the sandbox server and checks both what it shows
// and which requests it sent. Before each test the server is reset, a fresh sign-in is made and
// the menu and vouchers are loaded; the request log is then emptied. A test opens a picker, waits
// for its loads by signal, and reads tiles, cart lines, toasts and logged requests. Replies the
// sandbox would not give by itself, such as an error or a malformed page, are scripted before the
// action that meets them. Typed searches wait until the fake clock is moved on.
QString pickerText(const Json &v) { return v.is_string() ? qstr(v.get<std::string>()) : qstr(v.dump()); }

// Counts the requests logged since the log was last cleared, so a test that compares totals has to
// clear it at the right moment.
int pickerCount(const char *method, const QString &path) { return int(sandbox::logged(method, path).size()); }

// One parameter of a logged request's query string.
QString pickerParam(const Json &entry, const QString &key)
{
    // Full decoding lets accented text be compared as typed. A missing key gives an empty string,
    // just like an empty value, so a check for absence needs pickerHasParam.
    return QUrlQuery(pickerText(entry["query"])).queryItemValue(key, QUrl::FullyDecoded);
}

bool pickerHasParam(const Json &entry, const QString &key) { return QUrlQuery(pickerText(entry["query"])).hasQueryItem(key); }

} // namespace

// The scope, API service, shell and scripted dialogs come from SandboxSignIn; this class adds only
// the fake clock and the picker under test.
class TestMenuPickerState : public QObject, protected SandboxSignIn
{
    Q_OBJECT

    FakeDebouncerTime m_time;
    // Built on the provider, the API service and the shell, so it must be dropped before those are
    // replaced or destroyed.
    std::unique_ptr<MenuPickerState> m_picker;

    // Looked up through the scope on each call, so no test holds on to a provider from an earlier
    // sign-in.
    PosProvider &pos() { return *m_scope->pos(); }

    MenuPickerState &open(bool retail)
    {
        // Replaces any earlier picker, so a reference returned by a previous call is no longer
        // valid. Clock and timers are both taken from the fake time, so a search fires only when a
        // test advances it.
        m_picker = std::make_unique<MenuPickerState>(pos(), *m_scope->auth(), *m_api, *m_shell, retail,
                                                     QStringLiteral("Thêm"),
                                                     MenuPickerTiming{m_time.clock(), m_time.timers()});
        return *m_picker;
    }
    // Runs one load to its end.
    void load(MenuPickerState &picker, bool refresh)
    {
        // The spy has to exist before the load starts, or a quick pageLoaded could be missed.
        QSignalSpy loaded(&picker, &MenuPickerState::pageLoaded);
        if (refresh)
            picker.refresh();
        else
            picker.loadNextPage();
        // Waits up to 5 seconds for the real server. A failed check here leaves this helper only;
        // the calling test goes on with its next line.
        QVERIFY(loaded.wait(5000));
    }
    void openTable(const QString &tableId)
    {
        // The tables come from the floor, so it is loaded before one of them can be selected.
        runTask(pos().loadFloor());
        for (const TableModel &t : pos().tables()) {
            if (t.id == tableId)
                runTask(pos().selectTable(t));
        }
        // Fails if no table has the wanted id.
        QVERIFY(pos().selectedTable());
    }
    QStringList tileIds(MenuPickerState &picker)
    {
        // The ids are in tile order, so a position found in this list is also the tile's row.
        QStringList ids;
        for (const MenuItem &m : picker.tiles()->items())
            ids << m.id;
        return ids;
    }
    // Empty when no message is shown, which lets a test check that something stayed silent.
    QString toast() const { return m_shell->messenger().shown() ? m_shell->messenger().title() : QString(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Done once, before the first sign-in, so that whatever the app stores goes to the sandbox
        // home.
        useSandboxHome();
    }

    void init()
    {
        // The order matters: the server is reset before signing in, and the old picker goes before
        // the sign-in sets up what the new one will use. The log is cleared last, so the set-up's
        // own menu request does not disturb the counts in the tests.
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
        m_picker.reset();
        signInAtSandbox();
        runTask(pos().loadMenu());
        runTask(pos().loadActiveVouchers());
        sandbox::clearRequests();
    }

    void cleanupTestCase()
    {
        // Taken down from the user to the used: the picker first, then the shell, the provider
        // scope and the API service.
        m_picker.reset();
        m_shell.reset();
        m_scope.reset();
        m_api.reset();
    }

    // ---- Pages

    void pagesOf40LoadNearTheEnd()
    {
        MenuPickerState &picker = open(false);
        load(picker, true);
        QCOMPARE(picker.tiles()->rowCount(), 40);
        QVERIFY(picker.hasMore());
        // page() is the page to ask for next, so it is already 2 once the first page has arrived.
        QCOMPARE(picker.page(), 2);
        // An unavailable dish is a tile too, with its reason.
        const int bunCha = int(tileIds(picker).indexOf(QStringLiteral("m-bun-cha")));
        QVERIFY(bunCha >= 0);
        const QModelIndex bun = picker.tiles()->index(bunCha);
        QVERIFY(!picker.tiles()->data(bun, MenuTileListModel::AvailableRole).toBool());
        QCOMPARE(picker.tiles()->data(bun, MenuTileListModel::ReasonRole).toString(), QStringLiteral("Tạm hết"));
        // The server's relative image path is made absolute for the tile.
        QVERIFY(picker.tiles()->data(bun, MenuTileListModel::ImageRole).toString().startsWith(sandbox::baseUrl() + "/assets/"));

        // 201 px before the end: nothing; 200 px: the next page.
        picker.scrolled(1000 - 201, 1000);
        // The position 799 of 1000 leaves 201 px, one more than the trigger distance, so no load
        // starts.
        QVERIFY(!picker.loading());
        QCOMPARE(pickerCount("GET", "/api/menu"), 1);
        QSignalSpy loaded(&picker, &MenuPickerState::pageLoaded);
        picker.scrolled(800, 1000);
        // Loading is switched on within the call itself, which is what lets the next scroll be
        // turned away.
        QVERIFY(picker.loading());
        picker.scrolled(1000, 1000); // a load is running: not a second one
        QVERIFY(loaded.wait(5000));
        // The second page brings the remaining 19 dishes: 40 + 19 = 59. The list is then complete,
        // and further scrolling asks for nothing.
        QCOMPARE(picker.tiles()->rowCount(), 59);
        QVERIFY(!picker.hasMore());
        picker.scrolled(1000, 1000);
        QVERIFY(!picker.loading());
        const QList<Json> pages = sandbox::logged("GET", "/api/menu");
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pickerParam(pages[1], QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(pickerParam(pages[1], QStringLiteral("limit")), QStringLiteral("40"));
    }

    void aReplyWithoutTotalStopsPaging()
    {
        MenuPickerState &picker = open(false);
        // One dish and no total. The missing total must not leave the picker believing that more
        // pages follow, or every scroll to the end would start another request.
        sandbox::scriptReply("GET", "/api/menu", Json{{"items", Json::array({Json{{"id", "m1"}, {"name", "Phở"}}})}});
        load(picker, true);
        QCOMPARE(picker.tiles()->rowCount(), 1);
        QVERIFY(!picker.hasMore());
        picker.scrolled(1000, 1000);
        QVERIFY(!picker.loading());
    }

    void anEmptyFirstPageSearchesTheWholeMenu_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("tiles");
        // -1 means that the exact number of tiles is not checked for this row, only that there are
        // some.
        QTest::newRow("within the category") << "sua" << "cat-ca-phe" << -1;
        QTest::newRow("at most 40") << "a" << "" << 40;
    }
    void anEmptyFirstPageSearchesTheWholeMenu()
    {
        QFETCH(QString, query);
        QFETCH(QString, category);
        QFETCH(int, tiles);
        MenuPickerState &picker = open(false);
        if (!category.isEmpty()) {
            const int chip = int(std::find_if(pos().categories().cbegin(), pos().categories().cend(),
                                              [&](const Category &c) { return c.id == category; })
                                 - pos().categories().cbegin());
            QSignalSpy chipLoaded(&picker, &MenuPickerState::pageLoaded);
            // The categories start one place after the first chip, so the category at position 0
            // is chip 1.
            picker.tapChip(chip + 1);
            QVERIFY(chipLoaded.wait(5000));
            QCOMPARE(*picker.categoryId(), category);
        }
        // Tapping the chip has made its own request. Clearing the log here leaves only the two
        // calls that the search makes.
        sandbox::clearRequests();
        // Answers one request, the first page of the search. The request for the whole menu that
        // follows gets the sandbox's real reply.
        sandbox::scriptReply("GET", "/api/menu", Json{{"items", Json::array()}, {"total", 0}});
        QSignalSpy loaded(&picker, &MenuPickerState::pageLoaded);
        picker.setQuery(query);
        // Moves the fake clock past the search delay, so the typed text is sent at once without
        // real waiting.
        m_time.advanceTo(m_time.now + 300);
        QVERIFY(loaded.wait(5000));
        const QList<Json> menuCalls = sandbox::logged("GET", "/api/menu");
        QCOMPARE(menuCalls.size(), 2); // the page, then the whole menu
        // The request for the whole menu is recognised by having no page parameter.
        QVERIFY(!pickerHasParam(menuCalls[1], QStringLiteral("page")));
        if (tiles >= 0)
            QCOMPARE(picker.tiles()->rowCount(), tiles);
        QVERIFY(picker.tiles()->rowCount() > 0);
        for (const MenuItem &m : picker.tiles()->items()) {
            if (!category.isEmpty())
                QCOMPARE(m.categoryId, category);
        }
        if (!category.isEmpty()) {
            // Both dishes match "sua", but only the first is in the chosen category, so the local
            // search must keep the category filter.
            QVERIFY(tileIds(picker).contains(QStringLiteral("m-cf-sua")));
            QVERIFY(!tileIds(picker).contains(QStringLiteral("m-tra-sua")));
        }
    }

    void theNewestSearchWins()
    {
        MenuPickerState &picker = open(false);
        load(picker, true);
        // The older search answers first but after the newer one was asked: it must never show. The
        // server holds both until the newer one was asked, then answers them oldest first.
        sandbox::hold("GET", QStringLiteral("/api/menu"));
        // One hold for each of the two searches; release below is expected to let both go.
        sandbox::hold("GET", QStringLiteral("/api/menu"));
        QStringList seen;
        // Records the tiles at each change of the list, so even a brief appearance of the older
        // result is caught, not only the final state.
        connect(picker.tiles(), &MenuTileListModel::countChanged, this, [&] { seen << tileIds(picker).join(','); });
        QSignalSpy loaded(&picker, &MenuPickerState::pageLoaded);
        picker.setQuery(QStringLiteral("bia"));
        m_time.advanceTo(m_time.now + 300);
        // The first load made one request, so 2 means that the older search has really been sent.
        // Only then is the newer one typed; otherwise it could replace the older one before any
        // request was made.
        QTRY_COMPARE(pickerCount("GET", "/api/menu"), 2);
        picker.setQuery(QStringLiteral("trà"));
        m_time.advanceTo(m_time.now + 300);
        QTRY_COMPARE(pickerCount("GET", "/api/menu"), 3);
        QCOMPARE(sandbox::release("GET", QStringLiteral("/api/menu")), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 5000);
        // Two replies arrive but only one load is reported: the outdated reply must not emit
        // pageLoaded either.
        QCOMPARE(loaded.size(), 1);
        QVERIFY(!picker.tiles()->items().isEmpty());
        QCOMPARE(pickerParam(sandbox::logged("GET", "/api/menu").last(), QStringLiteral("q")), QStringLiteral("trà"));
        for (const MenuItem &m : picker.tiles()->items())
            QVERIFY2(m.categoryId != QLatin1String("cat-bia"), qPrintable(m.name));
        for (const QString &snapshot : seen)
            QVERIFY2(!snapshot.contains(QStringLiteral("m-bia")), qPrintable(snapshot));
    }

    void aRetailPageWithATextPriceShowsNothing()
    {
        MenuPickerState &picker = open(true);
        // The first SKU is valid and the second has its price as text, so the whole page is
        // refused and not even the valid one is shown. The user sees the empty state without an
        // error message.
        sandbox::scriptReply("GET", "/api/skus",
                             Json{{"items", Json::array({Json{{"id", "a"}, {"price", 1000}}, Json{{"id", "b"}, {"price", "2000"}}})},
                                  {"total", 2}});
        load(picker, true);
        QCOMPARE(picker.tiles()->rowCount(), 0);
        QVERIFY(picker.showEmpty());
        QCOMPARE(toast(), QString());
    }

    // ---- Adding

    void aTapAddsAndSaves()
    {
        openTable(QStringLiteral("t-a1"));
        MenuPickerState &picker = open(false);
        load(picker, true);
        const int row = int(tileIds(picker).indexOf(QStringLiteral("m-nuoc-cam")));
        QVERIFY(row >= 0);
        sandbox::clearRequests();
        // The pick is complete only when its save is too, so the line is already persisted when
        // the task returns true.
        QVERIFY(runTask(picker.addMenuItem(*picker.tiles()->at(row))));
        QCOMPARE(pos().cartCount(), 1);
        QVERIFY(pos().cartLine(0)->persisted());
        const QList<Json> saves = sandbox::logged("POST", "/api/orders");
        QCOMPARE(saves.size(), 1);
        // The saved line is not raised to 2: an order line that the server already has stays as it
        // is, and the new unit gets its own line and its own POST.
        QCOMPARE(pickerText(sandbox::bodyOf(saves[0])["items"][0]["menu_item_id"]), QStringLiteral("m-nuoc-cam"));
        // The first pick was saved: the same dish again is a second line of 1.
        QVERIFY(runTask(picker.addMenuItem(*picker.tiles()->at(row))));
        QCOMPARE(pos().cartCount(), 2);
        QCOMPARE(pos().cartLine(0)->qty, 1);
        QCOMPARE(pos().cartLine(1)->qty, 1);
        QCOMPARE(sandbox::logged("POST", "/api/orders").size(), 2);
        // An unavailable tile ignores the tap.
        const int bunCha = int(tileIds(picker).indexOf(QStringLiteral("m-bun-cha")));
        picker.pick(bunCha);
        QCOMPARE(pos().cartCount(), 2);
    }

    void aRetryAfterAFailedSaveDoesNotAddTwice()
    {
        openTable(QStringLiteral("t-a1"));
        MenuPickerState &picker = open(false);
        MenuItem dish;
        for (const MenuItem &m : pos().menuItems()) {
            if (m.id == QLatin1String("m-cf-den"))
                dish = m;
        }
        // Also guards the search above: had the dish not been found, it would have no modifiers
        // and the test would stop here.
        QCOMPARE(dish.modifiers.size(), 2);
        sandbox::clearRequests();
        // Only the first save meets the 503; the retry reaches the real sandbox.
        sandbox::scriptReply("POST", "/api/orders", Json{{"error", "Máy chủ bận"}}, 0, 503);
        // The dialog saves through the picker, the same path a plain tap uses.
        MenuOptionDialogState dialog(pos(), dish, [&picker]() { return picker.saveDraftOrder(); });
        QSignalSpy finished(&dialog, &DialogState::finished);
        dialog.toggle(0);
        dialog.setNote(QStringLiteral("  Ít đá "));
        runTask(dialog.add());
        // A failed save keeps the dialog open and the unit in the cart, marked as not persisted.
        // The retry depends on that unit still being there.
        QVERIFY(!dialog.done());
        QVERIFY(toast().startsWith(QStringLiteral("Không lưu được đơn: ")));
        QCOMPARE(pos().cartCount(), 1);
        QVERIFY(!pos().cartLine(0)->persisted());

        runTask(dialog.add());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toBool(), true);
        // The second add() saves the unit already in the cart instead of adding another, so there
        // is still one line with quantity 1.
        QCOMPARE(pos().cartCount(), 1);
        QCOMPARE(pos().cartLine(0)->qty, 1);
        QVERIFY(pos().cartLine(0)->persisted());
        // Both attempts were sent. The second carries one item with quantity 1, and its note has
        // lost the spaces around it.
        const QList<Json> saves = sandbox::logged("POST", "/api/orders");
        QCOMPARE(saves.size(), 2);
        const Json sent = sandbox::bodyOf(saves[1])["items"];
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(sent[0]["qty"].get<int>(), 1);
        QCOMPARE(pickerText(sent[0]["note"]), QStringLiteral("Ít đá"));
        QCOMPARE(pickerText(sent[0]["mods"][0]["name"]), QStringLiteral("Size L"));
    }

    void aChangedChoiceAfterAFailureReplacesTheUnsavedUnit()
    {
        openTable(QStringLiteral("t-a1"));
        MenuPickerState &picker = open(false);
        MenuItem dish;
        for (const MenuItem &m : pos().menuItems()) {
            if (m.id == QLatin1String("m-cf-den"))
                dish = m;
        }
        sandbox::scriptReply("POST", "/api/orders", Json{{"error", "Máy chủ bận"}}, 0, 503);
        MenuOptionDialogState dialog(pos(), dish, [&picker]() { return picker.saveDraftOrder(); });
        dialog.toggle(0);
        runTask(dialog.add());
        // The choice changes between the failure and the retry, so the unsaved unit no longer
        // matches. It has to be replaced: a second line, or a line that still has one option,
        // would charge the guest wrongly.
        dialog.toggle(1);
        runTask(dialog.add());
        QVERIFY(dialog.done());
        QCOMPARE(pos().cartCount(), 1);
        QCOMPARE(pos().cartLine(0)->mods.size(), 2);
        QCOMPARE(pos().cartLine(0)->qty, 1);
    }

    void enterWithALoadedBarcodeAddsWithoutALookup()
    {
        openTable(QStringLiteral("t-a1"));
        MenuPickerState &picker = open(true);
        load(picker, true);
        QVERIFY(picker.tiles()->rowCount() > 1);
        // A copy, because submitting reloads the tiles and the checks below still need the item.
        const MenuItem first = picker.tiles()->items().first();
        QVERIFY(!first.code.isEmpty());
        sandbox::clearRequests();
        // Typing also starts the delayed search. Submitting must cancel it, which is why no timer
        // may be pending at the end.
        picker.setQuery(first.code);
        QSignalSpy focus(&picker, &MenuPickerState::focusSearchRequested);
        QSignalSpy loaded(&picker, &MenuPickerState::pageLoaded);
        runTask(picker.submitRetailSearch());
        QCOMPARE(pos().cartCount(), 1);
        QCOMPARE(pos().cartLine(0)->menuItem.id, first.id);
        QVERIFY(pos().cartLine(0)->menuItem.isRetail);
        QVERIFY(!sandbox::requestLines().join('\n').contains(QStringLiteral("/api/skus/barcode")));
        // A retail line is sent with sku_id, where a dish is sent with menu_item_id.
        QCOMPARE(pickerText(sandbox::bodyOf(sandbox::logged("POST", "/api/orders").first())["items"][0]["sku_id"]), first.id);
        // The field is emptied and the unfiltered first page comes back.
        QCOMPARE(picker.query(), QString());
        QCOMPARE(focus.size(), 1);
        QTRY_VERIFY(!loaded.isEmpty());
        // An empty or absent q means that the reload is not filtered by the barcode just used.
        QCOMPARE(pickerParam(sandbox::logged("GET", "/api/skus").last(), QStringLiteral("q")), QString());
        QCOMPARE(m_time.pending(), 0);
    }

    void anUnknownBarcodeIsSilent()
    {
        openTable(QStringLiteral("t-a1"));
        MenuPickerState &picker = open(true);
        load(picker, true);
        sandbox::clearRequests();
        picker.setQuery(QStringLiteral("0000000000000"));
        QSignalSpy focus(&picker, &MenuPickerState::focusSearchRequested);
        runTask(picker.submitRetailSearch());
        // No tile has this barcode, so the server is asked exactly once.
        QCOMPARE(sandbox::logged("GET", "/api/skus/barcode/0000000000000").size(), 1);
        QCOMPARE(pos().cartCount(), 0);
        QCOMPARE(toast(), QString());
        // After a miss the text stays in the field and the focus returns to it, so it can be
        // corrected. After a hit the field is emptied.
        QCOMPARE(picker.query(), QStringLiteral("0000000000000"));
        QCOMPARE(focus.size(), 1);
        // A barcode the server knows but no tile shows is added from the lookup.
        sandbox::scriptReply("GET", "/api/skus",
                             Json{{"items", Json::array({Json{{"id", "x"}, {"price", 1}}, Json{{"id", "y"}, {"price", 1}}})}, {"total", 2}});
        // Leaves only x and y as tiles, so the real barcode typed next can be found only through
        // the server lookup.
        load(picker, true);
        picker.setQuery(QStringLiteral("8936012300017"));
        runTask(picker.submitRetailSearch());
        QCOMPARE(pos().cartCount(), 1);
        QCOMPARE(pos().cartLine(0)->menuItem.id, QStringLiteral("sku-cf-hat-250"));
    }

    // ---- Combos

    void comboChipsAndAComboWithoutSkus()
    {
        openTable(QStringLiteral("t-a1"));
        MenuPickerState &picker = open(true);
        const QVariantList chips = picker.chips();
        // In retail mode each chip stands for one combo voucher.
        QCOMPARE(chips.size(), pos().comboVouchers().size());
        QVERIFY(!chips.isEmpty());
        QVERIFY(chips[0].toMap().value("label").toString().contains(QStringLiteral(" · chọn ")));

        // The only SKU in stock does not fit the combo. The picker then shows a message and opens
        // no dialog, as there would be nothing to choose.
        sandbox::scriptReply("GET", "/api/skus", Json{{"items", Json::array({Json{{"id", "other"}, {"price", 1}}})}, {"total", 1}});
        runTask(picker.openComboPicker(pos().comboVouchers().first()));
        QCOMPARE(toast(), QStringLiteral("Combo chưa có sản phẩm phù hợp trong kho"));
        QVERIFY(m_dialogs->asked.isEmpty());
    }

    void aPickedComboIsSaved()
    {
        openTable(QStringLiteral("t-a1"));
        MenuPickerState &picker = open(true);
        RetailVoucher voucher;
        for (const RetailVoucher &v : pos().comboVouchers()) {
            if (v.id == QLatin1String("v-combo-nuoc"))
                voucher = v;
        }
        // Confirms that the voucher was found and that the two bumps below fill the combo exactly;
        // with any other number confirm() would not be possible.
        QCOMPARE(voucher.comboQty, 2);
        // Runs when the picker opens the dialog with this key. The cast relies on that key
        // belonging to the combo picker's state.
        m_dialogs->script(ComboPickerDialogState::kKey, [](DialogState &state) {
            auto &combo = static_cast<ComboPickerDialogState &>(state);
            combo.bump(0, 1);
            combo.bump(1, 1);
            combo.increaseCount();
            combo.confirm();
        });
        sandbox::clearRequests();
        runTask(picker.openComboPicker(voucher));
        QCOMPARE(m_dialogs->asked.size(), 1);
        // The combo picker asks for up to 2000 SKUs in one request rather than pages of 40, as its
        // choices must come from the whole stock.
        QCOMPARE(pickerParam(sandbox::logged("GET", "/api/skus").first(), QStringLiteral("limit")), QStringLiteral("2000"));
        QCOMPARE(pos().cartCount(), 2);
        // One of each SKU per combo and two combos give two lines with quantity 2.
        QCOMPARE(pos().cartLine(0)->qty, 2);
        // The key is the voucher id, a "#" and a further part, the form from which the voucher id
        // can be read back.
        QVERIFY(pos().cartLine(0)->comboKey->startsWith(QStringLiteral("v-combo-nuoc#")));
        // Both lines of the combo go out in a single save.
        QCOMPARE(sandbox::logged("POST", "/api/orders").size(), 1);
    }

    // ---- Closing

    void closingDropsPendingSearches()
    {
        MenuPickerState &picker = open(false);
        picker.setQuery(QStringLiteral("pho"));
        QCOMPARE(m_time.pending(), 1);
        picker.close();
        // Closing cancels the waiting search, so it cannot fire into a closed picker.
        QCOMPARE(m_time.pending(), 0);
        // After closing, refresh and loadNextPage do nothing and do not even switch loading on.
        picker.refresh();
        picker.loadNextPage();
        QVERIFY(!picker.loading());
    }
};

QTEST_MAIN(TestMenuPickerState)
#include "tst_menu_picker_state.moc"
