// ctest-label: view
// The item form's sheet offscreen: the preview follows the fields (VAT added to the guests' price),
// text typed into a group card stays with its card when a card above it is removed, the last choice
// removed leaves an empty one, and a tap beside the preview closes the form with nothing.
#include "menu_item_form_state.h"
#include "support/view_harness.h"

#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// Warnings but those of the sample picture, which this test's server address cannot serve.
QStringList menuFormViewWarnings(ViewHarness &view)
{
    QStringList out;
    for (const QString &w : view.takeWarnings()) {
        if (!w.contains(QLatin1String("QML Image:")))
            out << w;
    }
    return out;
}

QString menuFormViewText(QQuickItem *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<none>");
}

} // namespace

class TestMenuItemFormView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { MenuItemFormRules::RowKeys::resetCounter(); }

    void previewFollowsFields()
    {
        ViewHarness view(QStringLiteral("http://127.0.0.1:9"), QSize(1366, 768));
        QVERIFY2(view.load(QStringLiteral("settings/menu-item-form"), {{QStringLiteral("variant"), QStringLiteral("edit")}}),
                 qPrintable(view.lastError()));
        QTRY_VERIFY(view.find(QStringLiteral("menuPreviewCardPrice")));
        QCOMPARE(menuFormViewText(view.find(QStringLiteral("menuPreviewCardPrice"))), QStringLiteral("70.200đ"));
        QCOMPARE(menuFormViewText(view.find(QStringLiteral("menuPreviewTileName"))), QStringLiteral("Bún bò Huế"));
        QCOMPARE(menuFormViewText(view.find(QStringLiteral("menuPreviewMeta"))), QStringLiteral("Món nước · Bếp nóng"));
        QVERIFY(view.type(QStringLiteral("menuFormPrice"), QStringLiteral("100.000")));
        QTRY_COMPARE(menuFormViewText(view.find(QStringLiteral("menuPreviewTilePrice"))), QStringLiteral("108.000đ"));
        view.find(QStringLiteral("menuFormName"))->setProperty("text", QString());
        QTRY_COMPARE(menuFormViewText(view.find(QStringLiteral("menuPreviewCardName"))), QStringLiteral("Tên món"));
        QVERIFY(!view.find(QStringLiteral("menuPreviewHidden"))->isVisible());
        view.stateAs<MenuItemFormState>()->setHidden(true);
        QTRY_VERIFY(view.find(QStringLiteral("menuPreviewHidden"))->isVisible());
        QCOMPARE(menuFormViewWarnings(view), QStringList());
    }

    void keyedCards()
    {
        ViewHarness view(QStringLiteral("http://127.0.0.1:9"), QSize(1366, 768));
        QVERIFY2(view.load(QStringLiteral("settings/menu-item-form"), {{QStringLiteral("variant"), QStringLiteral("edit")}}),
                 qPrintable(view.lastError()));
        auto *form = view.stateAs<MenuItemFormState>();
        QVERIFY(form);
        // Stored keys run to o5: new ones start past them.
        form->addGroup();
        QTRY_VERIFY(view.find(QStringLiteral("menuGroup_g6")));
        QQuickItem *card = view.find(QStringLiteral("menuGroup_g6"));
        QQuickItem *nameField = ViewHarness::findIn(card, QStringLiteral("menuGroupName"));
        QVERIFY(nameField);
        nameField->setProperty("text", QStringLiteral("Topping"));
        // The card above goes; the new card keeps its text and its item.
        form->removeGroup(QStringLiteral("g3"));
        QTRY_VERIFY(!view.find(QStringLiteral("menuGroup_g3")));
        QCOMPARE(view.find(QStringLiteral("menuGroup_g6")), card);
        QCOMPARE(menuFormViewText(ViewHarness::findIn(card, QStringLiteral("menuGroupName"))), QStringLiteral("Topping"));
        // Its only choice removed: one empty choice with a new key.
        QVERIFY(ViewHarness::findIn(card, QStringLiteral("menuChoice_o7")));
        form->removeChoice(QStringLiteral("g6"), QStringLiteral("o7"));
        QTRY_VERIFY(ViewHarness::findIn(card, QStringLiteral("menuChoice_o8")));
        QCOMPARE(menuFormViewText(ViewHarness::findIn(ViewHarness::findIn(card, QStringLiteral("menuChoice_o8")),
                                                      QStringLiteral("menuChoicePrice"))),
                 QStringLiteral("Chưa chọn món"));
        QCOMPARE(menuFormViewWarnings(view), QStringList());
    }

    // Closing with something typed asks first: "Ở lại" keeps the form and what was typed, "Bỏ thay
    // đổi" closes it; with nothing typed it closes at once. For "Hủy" and a tap beside the preview.
    void unsavedWorkIsAskedAbout_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("typed");
        QTest::newRow("tap beside, typed") << "beside" << true;
        QTest::newRow("Hủy, typed") << "menuItemFormCancel" << true;
        QTest::newRow("Hủy, nothing typed") << "menuItemFormCancel" << false;
    }
    void unsavedWorkIsAskedAbout()
    {
        QFETCH(QString, how);
        QFETCH(bool, typed);
        ViewHarness view(QStringLiteral("http://127.0.0.1:9"), QSize(1366, 768));
        QVERIFY2(view.load(QStringLiteral("settings/menu-item-form"), {{QStringLiteral("variant"), QStringLiteral("edit")}}),
                 qPrintable(view.lastError()));
        auto *form = view.stateAs<MenuItemFormState>();
        QVERIFY(form);
        QSignalSpy finished(form, &DialogState::finished);
        if (typed)
            QVERIFY(view.type(QStringLiteral("menuFormPrice"), QStringLiteral("99.000")));
        const auto close = [&] {
            if (how == QLatin1String("beside")) {
                const QPointF corner = view.find(QStringLiteral("menuItemPreviewBeside"))->mapToScene(QPointF(20, 300));
                QTest::mouseClick(view.window(), Qt::LeftButton, {}, corner.toPoint());
            } else {
                QVERIFY(view.click(how));
            }
        };
        close();
        if (!typed) {
            QTRY_COMPARE(finished.size(), 1);
            QVERIFY(!view.find(QStringLiteral("confirmDialog")));
            return;
        }
        QTRY_VERIFY(view.find(QStringLiteral("confirmDialog")));
        QVERIFY(view.click(QStringLiteral("cancelButton")));
        QTRY_VERIFY(!view.find(QStringLiteral("confirmDialog")));
        QTest::qWait(300);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(form->price(), QStringLiteral("99.000"));
        close();
        QTRY_VERIFY(view.find(QStringLiteral("confirmDialog")));
        QVERIFY(view.click(QStringLiteral("confirmButton")));
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!finished[0][0].isValid());
        QCOMPARE(menuFormViewWarnings(view), QStringList());
    }

    void tapBesideCloses()
    {
        ViewHarness view(QStringLiteral("http://127.0.0.1:9"), QSize(1366, 768));
        QVERIFY2(view.load(QStringLiteral("settings/menu-item-form")), qPrintable(view.lastError()));
        auto *form = view.stateAs<MenuItemFormState>();
        QVERIFY(form);
        QSignalSpy finished(form, &DialogState::finished);
        // A tap on the preview itself does nothing.
        QVERIFY(view.click(QStringLiteral("menuPreviewCard")));
        QTest::qWait(400);
        QCOMPARE(finished.size(), 0);
        QQuickItem *beside = view.find(QStringLiteral("menuItemPreviewBeside"));
        QVERIFY(beside);
        // Left of the centred preview, clear of the window buttons at the top right.
        const QPointF corner = beside->mapToScene(QPointF(20, 300));
        QTest::mouseClick(view.window(), Qt::LeftButton, {}, corner.toPoint());
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!finished[0][0].isValid());
    }
};

QTEST_MAIN(TestMenuItemFormView)
#include "tst_menu_item_form_view.moc"
