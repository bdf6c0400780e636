// ctest-label: integration
// The customer display section against the sandbox and a display played in this process (a real
// loopback bridge server): the working copy read (only from a slideshow object; 7.9 seconds read 7),
// images added through the picker and the upload (images only, the 13th refused before the picker,
// uploads one at a time and the cap checked again when one lands, a reply without an address),
// removal, and the save's order: preference, app settings, the controller's playlist, then the second
// window; a failure after the preference stops there and keeps it, and so does a panel left while the
// preference is written.
#include "customer_display_settings_panel_state.h"
#include "platform/display_bridge_http.h"
#include "platform/machine_interfaces.h"
#include "providers/customer_display_controller.h"
#include "providers/second_screen.h"
#include "screens/settings/staff_test_session.h"
#include "services/api/pos_api.h"
#include "services/launch.h"
#include "services/local_store.h"

#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <atomic>

using testjson::js;

namespace {

const QByteArray kDisplayPanelToken = "display-panel-test-token";
const QByteArray kDisplayPanelPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
constexpr qint64 kDisplayPanelNow = 1765790000123;

// The system's open-file dialog, answered with the next path (none: cancelled); counts its openings.
class DisplayPanelPicker : public FileDialogs
{
public:
    QStringList next;
    int opened = 0;
    QCoro::Task<std::optional<QString>> pickOne(QString, QList<FileFilter>) override
    {
        ++opened;
        if (next.isEmpty())
            co_return std::nullopt;
        const QString path = next.takeFirst();
        if (path.isEmpty())
            co_return std::nullopt;
        co_return path;
    }
};

Json displayPanelImages(int count)
{
    Json images = Json::array();
    for (int i = 0; i < count; ++i)
        images.push_back("/uploads/ad-" + std::to_string(i) + ".png");
    return images;
}

} // namespace

class TestCustomerDisplaySettingsPanelState : public QObject, protected StaffTestSession
{
    Q_OBJECT

    std::shared_ptr<DisplayPanelPicker> m_picker;
    QList<QByteArray> m_bridgePaths;
    QList<QByteArray> m_updates;
    std::unique_ptr<DisplayBridgeServer> m_bridge;
    std::unique_ptr<SecondScreen> m_screen;
    std::unique_ptr<CustomerDisplaySettingsPanelState> m_panel;
    QString m_pngPath;
    QString m_videoPath;

    CustomerDisplaySettingsPanelState &openPanel()
    {
        m_panel = std::make_unique<CustomerDisplaySettingsPanelState>(*m_api, *m_shell, m_scope->customerDisplay(),
                                                              m_store.get(), m_screen.get(), nullptr,
                                                              [] { return kDisplayPanelNow; });
        m_panel->reload();
        [[maybe_unused]] const bool loaded = QTest::qWaitFor([this] { return !m_panel->loading(); }, 5000);
        return *m_panel;
    }
    void serveSlideShow(const Json &display)
    {
        Json doc = Json::object();
        doc["customer_display"] = display;
        sandbox::scriptReply("GET", QStringLiteral("/api/settings/app"), doc);
    }
    std::optional<QString> preference()
    {
        return runTask(m_store->getString(QStringLiteral("customer_display_enabled")));
    }
    QStringList displayRequests() const
    {
        QStringList out;
        for (const QString &line : sandbox::requestLines()) {
            if (line.contains(QLatin1String("/api/settings/")))
                out << line;
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        useSandboxHome();
        m_pngPath = m_dir.filePath(QStringLiteral("ad.png"));
        m_videoPath = m_dir.filePath(QStringLiteral("ad.mp4"));
        QFile png(m_pngPath);
        QVERIFY(png.open(QIODevice::WriteOnly));
        png.write(kDisplayPanelPng);
        png.close();
        QFile video(m_videoPath);
        QVERIFY(video.open(QIODevice::WriteOnly));
        video.write("not really a film");
    }
    void init()
    {
        sandbox::reset();
        openStaffSession();
        m_picker = std::make_shared<DisplayPanelPicker>();
        Machine::setFileDialogs(m_picker);
        m_bridgePaths.clear();
        m_updates.clear();
        m_bridge = std::make_unique<DisplayBridgeServer>(kDisplayPanelToken,
                                                         [this](const QByteArray &body) { m_updates.append(body); });
        QVERIFY(m_bridge->listen(0));
        connect(m_bridge.get(), &DisplayBridgeServer::answered, this,
                [this](const QByteArray &path, int) { m_bridgePaths.append(path); });
        m_screen = std::make_unique<SecondScreen>(SecondScreenOptions{
            .program = QStringLiteral("/nonexistent/tillora_desktop"),
            .port = m_bridge->port(),
            .timers = {},
            .token = kDisplayPanelToken,
        });
    }
    void cleanup()
    {
        LocalStore::setSyncForTests({});
        m_panel.reset();
        m_screen.reset();
        m_bridge.reset();
        Machine::setFileDialogs(nullptr);
        releaseSignIn();
    }

    // Without a slideshow object the working copy stays (the switch off though the preference is on);
    // with one, the preference decides the switch and the seconds are cut to a whole number.
    void readsTheWorkingCopy()
    {
        runTask(m_store->setString(QStringLiteral("customer_display_enabled"), QStringLiteral("true")));
        serveSlideShow(Json("not a map"));
        CustomerDisplaySettingsPanelState &panel = openPanel();
        QVERIFY(!panel.failed());
        QVERIFY(!panel.displayEnabled());
        QCOMPARE(panel.secondsPerImage(), 20);
        QCOMPARE(panel.secondsIndex(), 1);
        QVERIFY(panel.images().isEmpty());
        QCOMPARE(panel.imageCountText(), QStringLiteral("0/12"));

        Json show = Json::object();
        show["secondsPerImage"] = 7.9;
        show["images"] = Json::array({"/uploads/a.png", "", "https://cdn.example/b.mp4"});
        serveSlideShow(show);
        panel.reload();
        QTRY_VERIFY(!panel.loading());
        QVERIFY(panel.displayEnabled());
        QCOMPARE(panel.secondsPerImage(), 7);
        QCOMPARE(panel.secondsIndex(), -1);
        QCOMPARE(panel.imageAddresses(), (QStringList{"/uploads/a.png", "https://cdn.example/b.mp4"}));
        const QVariantMap first = panel.images()[0].toMap();
        QCOMPARE(first.value("source").toString(), sandbox::baseUrl() + QStringLiteral("/uploads/a.png"));
        QVERIFY(panel.images()[1].toMap().value("video").toBool());
        // A choice stores its value; none stores 20.
        panel.chooseSeconds(3);
        QCOMPARE(panel.secondsPerImage(), 30);
        panel.chooseSeconds(-1);
        QCOMPARE(panel.secondsPerImage(), 20);

        sandbox::script({{"method", "GET"}, {"path", "/api/settings/app"}, {"status", 500},
                         {"body", {{"error", "Exception: Không tải được cấu hình"}}}});
        panel.reload();
        QTRY_VERIFY(!panel.loading());
        QCOMPARE(panel.errorText(), QStringLiteral("Không tải được cấu hình"));
        QCOMPARE(panel.imageAddresses().size(), 2);
    }

    // A picture goes up with a generated name and its bytes as they stood in the data URL; a video,
    // a cancelled picker or a reply without an address adds nothing.
    void addsImages()
    {
        CustomerDisplaySettingsPanelState &panel = openPanel();
        m_picker->next = {m_pngPath};
        runTask(panel.upload());
        QCOMPARE(panel.imageAddresses().size(), 1);
        QVERIFY(panel.imageAddresses()[0].startsWith(QLatin1String("/api/settings/customer-display/images/")));
        QCOMPARE(panel.imageCountText(), QStringLiteral("1/12"));
        const QList<Json> uploads = sandbox::logged("POST", QStringLiteral("/api/settings/customer-display/image-upload"));
        QCOMPARE(uploads.size(), 1);
        const Json body = sandbox::bodyOf(uploads[0]);
        QCOMPARE(body["original_name"], "customer-display-1765790000123.png");
        QCOMPARE(body["mime_type"], "image/png");
        QCOMPARE(body["data"], kDisplayPanelPng.toBase64().toStdString());
        QVERIFY(m_staffToasts.isEmpty());

        m_picker->next = {m_videoPath};
        runTask(panel.upload());
        QCOMPARE(m_staffToasts.last(), (std::pair<QString, bool>{QStringLiteral("Hiện chỉ hỗ trợ ảnh cho màn hình phụ"), true}));
        m_picker->next = {QString()};
        runTask(panel.upload());
        QCOMPARE(m_staffToasts.size(), 1);

        sandbox::scriptReply("POST", QStringLiteral("/api/settings/customer-display/image-upload"), js(R"({"url": "  "})"));
        m_picker->next = {m_pngPath};
        runTask(panel.upload());
        QCOMPARE(m_staffToasts.last(), (std::pair<QString, bool>{QStringLiteral("Server không trả về đường dẫn ảnh"), true}));
        sandbox::script({{"method", "POST"}, {"path", "/api/settings/customer-display/image-upload"}, {"status", 413},
                         {"body", {{"error", "Ảnh tối đa 20MB"}}}});
        m_picker->next = {m_pngPath};
        runTask(panel.upload());
        QCOMPARE(m_staffToasts.last(), (std::pair<QString, bool>{QStringLiteral("Ảnh tối đa 20MB"), true}));
        QCOMPARE(panel.imageAddresses().size(), 1);
        QVERIFY(!panel.uploading());

        // Saved, then the only one removed: the list goes out empty.
        QVERIFY(panel.hasUnsavedWork());
        runTask(panel.saveAll());
        QVERIFY(!panel.hasUnsavedWork());
        panel.removeImage(3);
        QCOMPARE(panel.imageAddresses().size(), 1);
        panel.removeImage(0);
        QVERIFY(panel.imageAddresses().isEmpty());
        runTask(panel.saveAll());
        const Json saved = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/settings/app")).last());
        QCOMPARE(saved["customer_display"]["images"], Json::array());
    }

    // With 12 listed the 13th is refused before the picker opens.
    void thirteenthImageRefused()
    {
        serveSlideShow(Json{{"images", displayPanelImages(12)}});
        CustomerDisplaySettingsPanelState &panel = openPanel();
        QCOMPARE(panel.imageCountText(), QStringLiteral("12/12"));
        m_picker->next = {m_pngPath};
        panel.addImage();
        QTRY_COMPARE(m_staffToasts.size(), 1);
        QCOMPARE(m_staffToasts[0], (std::pair<QString, bool>{QStringLiteral("Tối đa 12 ảnh/video"), true}));
        QCOMPARE(m_picker->opened, 0);
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/settings/customer-display/image-upload")).isEmpty());
    }

    // One upload at a time, and the cap is checked again when it lands: a reload meanwhile filled it.
    void concurrentUploadsCapped()
    {
        serveSlideShow(Json{{"images", displayPanelImages(11)}});
        CustomerDisplaySettingsPanelState &panel = openPanel();
        sandbox::delayRoute("POST", QStringLiteral("/api/settings/customer-display/image-upload"), 600);
        m_picker->next = {m_pngPath, m_pngPath};
        panel.addImage();
        QVERIFY(panel.uploading());
        panel.addImage();
        QTRY_VERIFY(!sandbox::logged("POST", QStringLiteral("/api/settings/customer-display/image-upload")).isEmpty());
        QCOMPARE(m_picker->opened, 1);

        serveSlideShow(Json{{"images", displayPanelImages(12)}});
        panel.reload();
        QTRY_VERIFY(!panel.loading());
        QCOMPARE(panel.imageAddresses().size(), 12);
        QTRY_VERIFY_WITH_TIMEOUT(!panel.uploading(), 10000);
        QCOMPARE(panel.imageAddresses().size(), 12);
        QCOMPARE(m_staffToasts, (QList<std::pair<QString, bool>>{{QStringLiteral("Tối đa 12 ảnh/video"), true}}));
    }

    // "Lưu" is offered only after a successful load: pressed while loading or after a failed load it
    // would write the defaults over the store's pictures.
    void saveOnlyAfterALoad()
    {
        runTask(m_api->settings().saveAppSettings(
            Json{{"customer_display", {{"enabled", true}, {"secondsPerImage", 20}, {"images", displayPanelImages(3)}}}}));
        sandbox::script({{"method", "GET"}, {"path", "/api/settings/app"}, {"status", 500},
                         {"body", {{"error", "Không tải được cấu hình"}}}});
        m_panel = std::make_unique<CustomerDisplaySettingsPanelState>(*m_api, *m_shell, m_scope->customerDisplay(),
                                                                      m_store.get(), m_screen.get());
        QVERIFY(!m_panel->canSave()); // loading
        m_panel->reload();
        QTRY_VERIFY(!m_panel->loading());
        QVERIFY(m_panel->failed());
        QVERIFY(!m_panel->canSave());
        sandbox::clearRequests();
        m_panel->save();
        QVERIFY(!m_panel->saving());
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/settings/app")).isEmpty());

        m_panel->reload();
        QTRY_VERIFY(!m_panel->loading());
        QVERIFY(m_panel->canSave());
        QCOMPARE(m_panel->imageAddresses().size(), 3);
    }

    // Two managers: another one adds a picture after this panel read the slideshow; this one changes
    // the seconds. Both survive, and the panel shows the picture it did not add.
    void anotherManagersPictureSurvives()
    {
        runTask(m_api->settings().saveAppSettings(
            Json{{"customer_display", {{"enabled", true}, {"secondsPerImage", 20}, {"images", displayPanelImages(2)}}}}));
        CustomerDisplaySettingsPanelState &panel = openPanel();
        QCOMPARE(panel.imageAddresses().size(), 2);
        runTask(m_api->settings().saveAppSettings(
            Json{{"customer_display", {{"enabled", true}, {"secondsPerImage", 20}, {"images", displayPanelImages(3)}}}}));
        panel.chooseSeconds(3); // 30 s
        runTask(panel.saveAll());
        const Json stored = runTask(m_api->settings().getAppSettings())["customer_display"];
        QCOMPARE(stored["secondsPerImage"], Json(30));
        QCOMPARE(stored["images"], displayPanelImages(3));
        QCOMPARE(panel.imageAddresses().size(), 3);
        QCOMPARE(m_staffToasts.last(), (std::pair<QString, bool>{QStringLiteral("Đã lưu màn hình phụ"), false}));
    }

    // On: preference, app settings, the controller's playlist, then the window opens with it. Off:
    // the window is asked to close.
    void savesInOrder()
    {
        runTask(m_api->settings().saveAppSettings(
            Json{{"customer_display", {{"enabled", true}, {"secondsPerImage", 60}, {"images", displayPanelImages(2)}}}}));
        CustomerDisplaySettingsPanelState &panel = openPanel();
        QVERIFY(!panel.hasUnsavedWork());
        panel.setDisplayEnabled(true);
        QVERIFY(panel.hasUnsavedWork()); // the switch alone is work to save
        panel.chooseSeconds(0); // 15 s
        sandbox::clearRequests();
        QSignalSpy saving(&panel, &CustomerDisplaySettingsPanelState::savingChanged);
        runTask(panel.saveAll());
        QCOMPARE(saving.count(), 2);
        QCOMPARE(preference(), std::optional<QString>(QStringLiteral("true")));
        // The slideshow read again just before the save, the change laid on it.
        QCOMPARE(displayRequests(), (QStringList{"GET /api/settings/app", "POST /api/settings/app",
                                                 "GET /api/settings/customer-display"}));
        const Json sent = sandbox::bodyOf(sandbox::logged("POST", QStringLiteral("/api/settings/app")).last());
        const Json expected = {{"customer_display",
                                {{"enabled", true}, {"secondsPerImage", 15}, {"images", displayPanelImages(2)}}}};
        QCOMPARE(sent.dump(), expected.dump());
        QCOMPARE(m_scope->customerDisplay()->ads().secondsPerImage, 15);
        QVERIFY(m_screen->windowOpen());
        QCOMPARE(m_screen->following(), m_scope->customerDisplay());
        QVERIFY(!m_updates.isEmpty());
        // The window got the playlist just read.
        QCOMPARE(Json::parse(m_updates.first().toStdString(), nullptr, false)["ads"]["secondsPerImage"], 15);
        QCOMPARE(m_staffToasts.last(), (std::pair<QString, bool>{QStringLiteral("Đã lưu màn hình phụ"), false}));

        // Only the switch changed: nothing goes to the server.
        sandbox::clearRequests();
        panel.setDisplayEnabled(false);
        runTask(panel.saveAll());
        QCOMPARE(preference(), std::optional<QString>(QStringLiteral("false")));
        QVERIFY(sandbox::logged("POST", QStringLiteral("/api/settings/app")).isEmpty());
        QTRY_VERIFY(m_bridgePaths.contains(QByteArrayLiteral("/close")));
        QCOMPARE(m_screen->following(), nullptr);
        QVERIFY(!panel.saving());
    }

    // The post fails: the preference written before it stays, nothing after it runs.
    void failureAfterThePreferenceKeepsIt()
    {
        CustomerDisplaySettingsPanelState &panel = openPanel();
        panel.setDisplayEnabled(true);
        panel.chooseSeconds(0);
        sandbox::clearRequests();
        sandbox::script({{"method", "POST"}, {"path", "/api/settings/app"}, {"status", 500},
                         {"body", {{"error", "Không lưu được cấu hình"}}}});
        runTask(panel.saveAll());
        QCOMPARE(preference(), std::optional<QString>(QStringLiteral("true")));
        QCOMPARE(displayRequests(), (QStringList{"GET /api/settings/app", "POST /api/settings/app"}));
        QVERIFY(m_bridgePaths.isEmpty());
        QVERIFY(!m_screen->windowOpen());
        QCOMPARE(m_staffToasts.last(), (std::pair<QString, bool>{QStringLiteral("Không lưu được cấu hình"), true}));
        QVERIFY(!panel.saving());
        QVERIFY(panel.displayEnabled());
    }

    // The panel is closed, or gone, while the preference is written: the save goes no further (it
    // sent the settings from the freed panel). The preference written stays.
    void leftWhileThePreferenceIsWritten_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("closed") << false;
        QTest::newRow("destroyed") << true;
    }
    void leftWhileThePreferenceIsWritten()
    {
        QFETCH(bool, destroyed);
        CustomerDisplaySettingsPanelState &panel = openPanel();
        panel.setDisplayEnabled(true);
        sandbox::clearRequests();
        // Only the first write is held: the worker waits in it until the panel has been left.
        struct Held {
            QSemaphore entered;
            QSemaphore gate;
            std::atomic<bool> first{true};
        };
        auto held = std::make_shared<Held>();
        LocalStore::setSyncForTests([held](QFile &) {
            if (held->first.exchange(false)) {
                held->entered.release();
                held->gate.acquire();
            }
            return true;
        });
        const auto release = qScopeGuard([held] { held->gate.release(); });
        launch(panel.saveAll());
        QTRY_COMPARE(held->entered.available(), 1);
        if (destroyed)
            m_panel.reset();
        else
            panel.close();
        held->gate.release();
        // Ends once the write under way has.
        runTask(m_store->setString(QStringLiteral("customer_display_enabled"), QStringLiteral("true")));
        for (int i = 0; i < 2; ++i)
            runTask(m_api->pos().getTables()); // round trips behind anything the write's end set off
        QCOMPARE(preference(), std::optional<QString>(QStringLiteral("true")));
        QCOMPARE(displayRequests(), QStringList());
        QVERIFY(m_bridgePaths.isEmpty());
    }

    // A window that does not come up: its message in red after the rest was saved.
    void windowThatDoesNotStart()
    {
        m_bridge.reset();
        CustomerDisplaySettingsPanelState &panel = openPanel();
        panel.setDisplayEnabled(true);
        panel.chooseSeconds(0);
        runTask(panel.saveAll());
        QCOMPARE(m_staffToasts.last(), (std::pair<QString, bool>{QStringLiteral("Màn hình phụ không khởi động được"), true}));
        QCOMPARE(preference(), std::optional<QString>(QStringLiteral("true")));
        QCOMPARE(sandbox::logged("POST", QStringLiteral("/api/settings/app")).size(), 1);
        QVERIFY(!panel.saving());
    }
};

QTEST_MAIN(TestCustomerDisplaySettingsPanelState)
#include "tst_customer_display_settings_panel_state.moc"
