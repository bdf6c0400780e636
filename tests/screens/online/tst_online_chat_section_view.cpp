// ctest-label: integration
// The conversation inbox on screen against the sandbox: wide, the list beside the conversation with
// no back arrow; below 820 wide one pane at a time, the back arrow returning to the list; the locked
// composer with its reason and no send button; the not-configured text; English texts; no QML warning.
#include "l10n.h"
#include "online_chat_section_state.h"
#include "online_shell_state.h"
#include "providers/auth_provider.h"
#include "providers/root_scope.h"
#include "support/run_task.h"
#include "support/sandbox.h"
#include "support/view_harness.h"

#include <QQuickItem>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

namespace {

bool chatShown(QQuickItem *item)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || at->opacity() <= 0)
            return false;
    }
    return item != nullptr;
}

QString chatTextOf(QQuickItem *item) { return item ? item->property("text").toString() : QStringLiteral("<none>"); }

bool chatTap(ViewHarness &view, QQuickItem *target)
{
    if (!chatShown(target))
        return false;
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(view.window(), Qt::LeftButton, {}, centre.toPoint());
    return true;
}

} // namespace

class TestOnlineChatSectionView : public QObject
{
    Q_OBJECT

    std::unique_ptr<ViewHarness> chatOpened(QSize size, const QString &language = QStringLiteral("vi"))
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), size);
        AuthProvider *session = view->scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("sala")));
        L10n::setLocale(language);
        [&] { QVERIFY2(view->load(QStringLiteral("online"), {{QStringLiteral("section"), QStringLiteral("chat")}}),
                       qPrintable(view->lastError())); }();
        return view;
    }
    static OnlineChatSectionState *chatOf(ViewHarness &view) { return view.stateAs<OnlineShellState>()->chat(); }
    static QQuickItem *rowNamed(ViewHarness &view, const QString &id)
    {
        return view.find(QStringLiteral("chatRow_") + id);
    }
    static QString idOf(OnlineChatSectionState &chat, const QString &name)
    {
        for (const QVariantMap &row : chat.conversations()->rows()) {
            if (row.value(QStringLiteral("name")).toString() == name)
                return row.value(QStringLiteral("conversationId")).toString();
        }
        return {};
    }

private slots:
    void init()
    {
        sandbox::reset();
        L10n::setLocale(QStringLiteral("vi"));
    }
    void cleanup() { L10n::setLocale(QStringLiteral("vi")); }

    // Wide: the list and "Chọn một hội thoại để bắt đầu"; a row opens its conversation beside the list,
    // no back arrow, the composer locked with its reason.
    void wideLayout()
    {
        auto view = chatOpened(QSize(1366, 768));
        OnlineChatSectionState *chat = chatOf(*view);
        QTRY_COMPARE_WITH_TIMEOUT(chat->listState(), QStringLiteral("hasData"), 10000);
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        QQuickItem *list = view->find(QStringLiteral("chatListPane"));
        QVERIFY(chatShown(list));
        QCOMPARE(list->width(), 320.0);
        QTRY_VERIFY(chatShown(view->find(QStringLiteral("chatNoSelection"))));

        const QString bao = idOf(*chat, QStringLiteral("Trần Quốc Bảo"));
        QTRY_VERIFY(chatShown(rowNamed(*view, bao)));
        QVERIFY(chatTap(*view, rowNamed(*view, bao)));
        QTRY_COMPARE_WITH_TIMEOUT(chat->threadView(), QStringLiteral("shown"), 10000);
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        QVERIFY(chatShown(list));
        QCOMPARE(chatTextOf(view->find(QStringLiteral("chatThreadName"))), QStringLiteral("Trần Quốc Bảo"));
        QVERIFY(!chatShown(view->find(QStringLiteral("chatBackButton"))));
        QVERIFY(chatShown(view->find(QStringLiteral("chatComposer"))));
        QCOMPARE(chatTextOf(view->find(QStringLiteral("chatComposerText"))),
                 QStringLiteral("Gửi tin ra kênh này mở khi connector được cấp quyền (Zalo OA)."));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // Narrow (800): only the list; a row replaces it with the conversation and its back arrow, which
    // returns to the list. In English throughout.
    void narrowLayout()
    {
        auto view = chatOpened(QSize(800, 700), QStringLiteral("en"));
        OnlineChatSectionState *chat = chatOf(*view);
        QTRY_COMPARE_WITH_TIMEOUT(chat->listState(), QStringLiteral("hasData"), 10000);
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        QQuickItem *list = view->find(QStringLiteral("chatListPane"));
        QVERIFY(chatShown(list));
        QVERIFY(!chatShown(view->find(QStringLiteral("chatThreadPane"))));

        const QString vy = idOf(*chat, QStringLiteral("Nguyễn Thảo Vy"));
        // Tapped once: the row goes with the list.
        QTRY_VERIFY(chatShown(rowNamed(*view, vy)));
        QVERIFY(chatTap(*view, rowNamed(*view, vy)));
        QTRY_COMPARE_WITH_TIMEOUT(chat->threadView(), QStringLiteral("shown"), 10000);
        QVERIFY(QQuickTest::qWaitForPolish(view->window()));
        QVERIFY(!chatShown(list));
        QCOMPARE(chatTextOf(view->find(QStringLiteral("chatComposerText"))),
                 QStringLiteral("This device cannot send messages to the channel yet — reply to the customer on Facebook."));
        QQuickItem *pill = ViewHarness::findIn(view->find(QStringLiteral("chatStatusPill")), QStringLiteral("onlinePillText"));
        QCOMPARE(chatTextOf(pill), QStringLiteral("Open"));
        QVERIFY(chatTap(*view, view->find(QStringLiteral("chatBackButton"))));
        QCOMPARE(view->takeWarnings(), QStringList());
        QTRY_COMPARE(chat->selectedId(), QString());
        QTRY_VERIFY(chatShown(list));
        QCOMPARE(view->takeWarnings(), QStringList());
    }

    // A branch with no channel and no conversation: the not-configured text, no error.
    void notConfigured()
    {
        auto view = std::make_unique<ViewHarness>(sandbox::baseUrl(), QSize(1366, 768));
        AuthProvider *session = view->scope().auth();
        runTask(session->loaded());
        runTask(session->login(QStringLiteral("admin"), QStringLiteral("1234"), QStringLiteral("q1")));
        QVERIFY2(view->load(QStringLiteral("online"), {{QStringLiteral("section"), QStringLiteral("chat")}}),
                 qPrintable(view->lastError()));
        OnlineChatSectionState *chat = chatOf(*view);
        QTRY_COMPARE_WITH_TIMEOUT(chat->listState(), QStringLiteral("notConfigured"), 10000);
        QQuickItem *empty = view->find(QStringLiteral("chatNotConfigured"));
        QTRY_VERIFY(chatShown(empty));
        QCOMPARE(chatTextOf(ViewHarness::findIn(empty, QStringLiteral("onlineEmptyText"))),
                 QStringLiteral("Chưa kết nối kênh chat nào — vào Cài đặt → Kết nối để thêm Facebook/Zalo/Shopee…"));

        // Leaving the section stops it listening; coming back loads again.
        auto *shell = view->stateAs<OnlineShellState>();
        shell->go(QStringLiteral("overview"));
        QVERIFY(!chat->isShown());
        shell->go(QStringLiteral("chat"));
        QVERIFY(chat->isShown());
        QTRY_COMPARE_WITH_TIMEOUT(chat->listState(), QStringLiteral("notConfigured"), 10000);
        QCOMPARE(view->takeWarnings(), QStringList());
    }
};

QTEST_MAIN(TestOnlineChatSectionView)
#include "tst_online_chat_section_view.moc"
