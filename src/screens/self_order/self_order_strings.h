#pragma once
// The guests' own languages on the self-order kiosk: five of them, each one record of every
// guest-facing text of the flow. Independent of the staff's interface language, except that the
// Vietnamese entry's texts pass through L10n once, when the list is first built.
#include <QList>
#include <QString>
#include <QVariantMap>

#include <utility>

struct SelfOrderLang
{
    QString code;
    QString flag;
    QString label; // the language's name in itself
    QString welcomeTitle;
    QString welcomeSub;
    QString startBtn;
    QString phoneTitle;
    QString phoneSub;
    QString phoneHint;
    QString skipBtn;
    QString phoneContinueBtn;
    QString phoneInvalid;
    QString helloMember; // "%s": the guest's name
    QString memberCreated;
    QString pointsLabel;
    QString menuTitle;
    QString allCategories;
    QString favoritesHint;
    QString cartEmpty;
    QString cartTitle;
    QString totalLabel;
    QString sendToKitchenBtn;
    QString clearCartBtn;
    QString callStaff;
    QString orderSentMsg;
    QString checkoutBtn;
    QString nothingOrdered;
    // Optional: the Vietnamese text when an entry leaves them out.
    QString addToCartBtn = QStringLiteral("Thêm vào giỏ hàng");
    QString itemInfoTitle = QStringLiteral("Thông tin món");
    QString categoryLabel = QStringLiteral("Danh mục");
    QString codeLabel = QStringLiteral("Mã món");
    QString ingredientsLabel = QStringLiteral("Thành phần");
    QString allergensLabel = QStringLiteral("Dị ứng");
    QString addonsLabel = QStringLiteral("Món thêm");
    QString prepTimeLabel = QStringLiteral("Thời gian chuẩn bị");
    QString minutesSuffix = QStringLiteral("phút");
    QString payTitle;
    QString payTotalLabel;
    QString payCash;
    QString payTransfer;
    QString payCard;
    QString payStaffComing;
    QString payQrTitle;
    QString payWaiting;
    QString payReceived;
    QString back;
    QString invoiceAskTitle;
    QString invoiceAskSub;
    QString invoiceYes;
    QString invoiceNo;
    QString taxCodeLabel;
    QString taxLookupBtn;
    QString companyLabel;
    QString addressLabel;
    QString emailLabel;
    QString contactPhoneLabel;
    QString invoiceSubmit;
    QString invoiceDone;
    QString thanksTitle;
    QString thanksSub;
    QString sentItemsTitle = QStringLiteral("Món đã gửi bếp");
    QString stWaitConfirm = QStringLiteral("Chờ xác nhận");
    QString stQueued = QStringLiteral("Bếp đã nhận");
    QString stPreparing = QStringLiteral("Đang chế biến");
    QString stReady = QStringLiteral("Đã xong");
    QString stServed = QStringLiteral("Đã phục vụ");
    QString stCancelled = QStringLiteral("Đã hủy");

    using Field = QString SelfOrderLang::*;
    struct FieldInfo
    {
        const char *name;
        Field field;
        bool optional;
    };
    // Every field in declared order, with whether an entry may leave it out.
    static const QList<FieldInfo> &fields();

    // A kitchen status of a sent item in this language; an unknown status as it is.
    QString itemStatusLabel(const QString &status) const;
    // A menu category's name as the guest sees it: the fixed table of this language, else unchanged.
    QString categoryName(const QString &name) const;
    // Every field by name, for the views.
    QVariantMap toVariantMap() const;
    // A send that got no answer and was not found on the server, as one sentence for the guests.
    QString sendFailedText() const;
    // "Đã thanh toán" (a part of the bill paid already).
    QString partPaidText() const;
    // The short word when a dish went into the cart: "Đã thêm: <name>".
    QString addedText(const QString &name) const;
};

// Vietnamese, English, Chinese, Japanese, Korean. Built on first use and kept for the run: the
// Vietnamese entry's required texts follow the interface language of that moment.
const QList<SelfOrderLang> &kSelfOrderLangs();
// The list as it would be built now (the first use builds it with this).
QList<SelfOrderLang> buildSelfOrderLangs();
// The entry with this code; the first (Vietnamese) when none has it.
const SelfOrderLang &selfOrderLangByCode(const QString &code);
// Position of the entry with this code; 0 when none has it.
int selfOrderLangIndex(const QString &code);
