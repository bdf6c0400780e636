/*
 * Holds the guest kiosk's texts in five languages and the lookups that choose among them. Each
 * language is built as one SelfOrderLang value, and kSelfOrderLangs() keeps them in a list whose
 * positions serve as language indexes, with Vietnamese first as the fallback. The table in
 * fields() ties each text's name to its member, and both the Vietnamese translation pass and the
 * export to QML run over it, so a new text has to be entered there as well. Category names and a
 * few messages with their own tables are found by the language code and fall back to Vietnamese
 * text when the code has no entry.
 */
#include "self_order_strings.h"

#include "l10n.h"

#include <QHash>

namespace {

// Builds the entry in two passes: first the Vietnamese wording, then each required text replaced
// by what L10n::translate returns for it. The optional texts are not set here and the loop leaves
// them alone.
SelfOrderLang vietnamese()
{
    // Written out in Vietnamese and passed through the staff's language as it is now.
    SelfOrderLang vi{
        .code = QStringLiteral("vi"),
        .flag = QStringLiteral("🇻🇳"),
        .label = QStringLiteral("Tiếng Việt"),
        .welcomeTitle = QStringLiteral("Chào mừng quý khách!"),
        .welcomeSub = QStringLiteral("Chọn ngôn ngữ để bắt đầu"),
        .startBtn = QStringLiteral("Tiếp tục →"),
        .phoneTitle = QStringLiteral("Nhập số điện thoại"),
        .phoneSub = QStringLiteral("Tích điểm thành viên và lưu món bạn yêu thích (không bắt buộc)"),
        .phoneHint = QStringLiteral("Ví dụ: 0901234567"),
        .skipBtn = QStringLiteral("Bỏ qua & Gọi món"),
        .phoneContinueBtn = QStringLiteral("Tiếp tục →"),
        .phoneInvalid = QStringLiteral("Số điện thoại chưa đúng, vui lòng kiểm tra lại"),
        .helloMember = QStringLiteral("Xin chào %s!"),
        .memberCreated = QStringLiteral("Đã tạo thẻ thành viên cho bạn 🎉"),
        .pointsLabel = QStringLiteral("Điểm tích lũy"),
        .menuTitle = QStringLiteral("Thực đơn"),
        .allCategories = QStringLiteral("Tất cả"),
        .favoritesHint = QStringLiteral("⭐ Món bạn hay gọi — chạm để gọi lại"),
        .cartEmpty = QStringLiteral("Chưa chọn món ăn nào"),
        .cartTitle = QStringLiteral("Giỏ hàng"),
        .totalLabel = QStringLiteral("Tổng"),
        .sendToKitchenBtn = QStringLiteral("GỬI BẾP"),
        .clearCartBtn = QStringLiteral("Xóa hết"),
        .callStaff = QStringLiteral("Gọi nhân viên"),
        .orderSentMsg = QStringLiteral("Đã gửi món cho bếp!"),
        .checkoutBtn = QStringLiteral("THANH TOÁN"),
        .nothingOrdered = QStringLiteral("Bạn chưa gọi món nào"),
        .payTitle = QStringLiteral("Chọn cách thanh toán"),
        .payTotalLabel = QStringLiteral("Tổng cần thanh toán"),
        .payCash = QStringLiteral("Tiền mặt"),
        .payTransfer = QStringLiteral("Chuyển khoản"),
        .payCard = QStringLiteral("Quẹt thẻ"),
        .payStaffComing = QStringLiteral("Nhân viên sẽ đến hỗ trợ bạn ngay. Xin chờ trong giây lát!"),
        .payQrTitle = QStringLiteral("Quét mã QR để thanh toán"),
        .payWaiting = QStringLiteral("Đang chờ thanh toán…"),
        .payReceived = QStringLiteral("Đã nhận thanh toán. Cảm ơn quý khách!"),
        .back = QStringLiteral("← Quay lại"),
        .invoiceAskTitle = QStringLiteral("Xuất hóa đơn công ty (VAT)?"),
        .invoiceAskSub = QStringLiteral("Nhập mã số thuế để nhận hóa đơn điện tử qua email"),
        .invoiceYes = QStringLiteral("Có, xuất hóa đơn"),
        .invoiceNo = QStringLiteral("Không, cảm ơn"),
        .taxCodeLabel = QStringLiteral("Mã số thuế"),
        .taxLookupBtn = QStringLiteral("Truy xuất"),
        .companyLabel = QStringLiteral("Tên công ty"),
        .addressLabel = QStringLiteral("Địa chỉ"),
        .emailLabel = QStringLiteral("Email nhận hóa đơn"),
        .contactPhoneLabel = QStringLiteral("Số điện thoại liên hệ"),
        .invoiceSubmit = QStringLiteral("Xuất hóa đơn"),
        .invoiceDone = QStringLiteral("Đã ghi nhận! Hóa đơn điện tử sẽ được gửi về email của bạn."),
        .thanksTitle = QStringLiteral("Cảm ơn quý khách!"),
        .thanksSub = QStringLiteral("Hẹn gặp lại quý khách lần sau 💙"),
    };
    // Going through the field table saves naming each text a second time; a text missing from
    // fields() would stay in Vietnamese whatever the staff's language is.
    for (const auto &f : SelfOrderLang::fields()) {
        // The code is the key that lookups compare with, and the flag is a symbol, so neither may
        // change. The label is not excepted and is translated like the other texts.
        if (f.optional || f.field == &SelfOrderLang::code || f.field == &SelfOrderLang::flag)
            continue;
        // The member access f.field binds before the .* operator, so this reads and writes the
        // member of vi that the table entry points to.
        vi.*f.field = L10n::translate(vi.*f.field);
    }
    return vi;
}

// Unlike the Vietnamese entry, this one does not pass through L10n, so guests read the same
// English whatever language the staff use. The optional texts are filled in too.
SelfOrderLang english()
{
    // Designated initialisers must follow the order in which the struct declares its members, so a
    // new text goes at the matching place here and in the other languages. One left out compiles
    // and simply keeps its default.
    return {
        .code = QStringLiteral("en"),
        .flag = QStringLiteral("🇬🇧"),
        .label = QStringLiteral("English"),
        .welcomeTitle = QStringLiteral("Welcome!"),
        .welcomeSub = QStringLiteral("Choose your language to begin"),
        .startBtn = QStringLiteral("Continue →"),
        .phoneTitle = QStringLiteral("Enter your phone number"),
        .phoneSub = QStringLiteral("Earn member points and save your favourite dishes (optional)"),
        .phoneHint = QStringLiteral("e.g. 0901234567"),
        .skipBtn = QStringLiteral("Skip & Order"),
        .phoneContinueBtn = QStringLiteral("Continue →"),
        .phoneInvalid = QStringLiteral("That phone number doesn't look right, please check it"),
        .helloMember = QStringLiteral("Hello %s!"),
        .memberCreated = QStringLiteral("Your membership card is ready 🎉"),
        .pointsLabel = QStringLiteral("Points"),
        .menuTitle = QStringLiteral("Menu"),
        .allCategories = QStringLiteral("All"),
        .favoritesHint = QStringLiteral("⭐ Your usual dishes — tap to order again"),
        .cartEmpty = QStringLiteral("No dishes chosen yet"),
        .cartTitle = QStringLiteral("Your cart"),
        .totalLabel = QStringLiteral("Total"),
        .sendToKitchenBtn = QStringLiteral("SEND TO KITCHEN"),
        .clearCartBtn = QStringLiteral("Clear all"),
        .callStaff = QStringLiteral("Call staff"),
        .orderSentMsg = QStringLiteral("Your order is on its way to the kitchen!"),
        .checkoutBtn = QStringLiteral("PAY"),
        .nothingOrdered = QStringLiteral("You haven't ordered anything yet"),
        .addToCartBtn = QStringLiteral("Add to cart"),
        .itemInfoTitle = QStringLiteral("About this dish"),
        .categoryLabel = QStringLiteral("Category"),
        .codeLabel = QStringLiteral("Item code"),
        .ingredientsLabel = QStringLiteral("Ingredients"),
        .allergensLabel = QStringLiteral("Allergens"),
        .addonsLabel = QStringLiteral("Extras"),
        .prepTimeLabel = QStringLiteral("Preparation time"),
        .minutesSuffix = QStringLiteral("min"),
        .payTitle = QStringLiteral("How would you like to pay?"),
        .payTotalLabel = QStringLiteral("Amount to pay"),
        .payCash = QStringLiteral("Cash"),
        .payTransfer = QStringLiteral("Bank transfer"),
        .payCard = QStringLiteral("Card"),
        .payStaffComing = QStringLiteral("A member of staff will be with you shortly. Please wait a moment!"),
        .payQrTitle = QStringLiteral("Scan the QR code to pay"),
        .payWaiting = QStringLiteral("Waiting for payment…"),
        .payReceived = QStringLiteral("Payment received. Thank you!"),
        .back = QStringLiteral("← Back"),
        .invoiceAskTitle = QStringLiteral("Need a company (VAT) invoice?"),
        .invoiceAskSub = QStringLiteral("Enter your tax code to receive an e-invoice by email"),
        .invoiceYes = QStringLiteral("Yes, issue an invoice"),
        .invoiceNo = QStringLiteral("No, thank you"),
        .taxCodeLabel = QStringLiteral("Tax code"),
        .taxLookupBtn = QStringLiteral("Look up"),
        .companyLabel = QStringLiteral("Company name"),
        .addressLabel = QStringLiteral("Address"),
        .emailLabel = QStringLiteral("Email for the invoice"),
        .contactPhoneLabel = QStringLiteral("Contact phone number"),
        .invoiceSubmit = QStringLiteral("Issue invoice"),
        .invoiceDone = QStringLiteral("All set! Your e-invoice will be sent to your email."),
        .thanksTitle = QStringLiteral("Thank you!"),
        .thanksSub = QStringLiteral("We look forward to seeing you again 💙"),
        .sentItemsTitle = QStringLiteral("Sent to the kitchen"),
        .stWaitConfirm = QStringLiteral("Awaiting confirm"),
        .stQueued = QStringLiteral("Accepted"),
        .stPreparing = QStringLiteral("Preparing"),
        .stReady = QStringLiteral("Ready"),
        .stServed = QStringLiteral("Served"),
        .stCancelled = QStringLiteral("Cancelled"),
    };
}

// Fixed texts, like the English entry, with the optional ones filled in. The greeting must keep
// its %s, the place for the member's name, as it does in each language.
SelfOrderLang chinese()
{
    // The code "zh" is also the key in categoryTables() and in the message tables further down. If
    // it is changed here alone, those lookups miss and the guest gets the fallback text instead.
    return {
        .code = QStringLiteral("zh"),
        .flag = QStringLiteral("🇨🇳"),
        .label = QStringLiteral("中文"),
        .welcomeTitle = QStringLiteral("欢迎光临！"),
        .welcomeSub = QStringLiteral("请选择语言开始"),
        .startBtn = QStringLiteral("继续 →"),
        .phoneTitle = QStringLiteral("请输入手机号码"),
        .phoneSub = QStringLiteral("累积会员积分，保存您喜爱的菜品（可选）"),
        .phoneHint = QStringLiteral("例如：0901234567"),
        .skipBtn = QStringLiteral("跳过并点餐"),
        .phoneContinueBtn = QStringLiteral("继续 →"),
        .phoneInvalid = QStringLiteral("手机号码不正确，请检查后重新输入"),
        .helloMember = QStringLiteral("您好 %s！"),
        .memberCreated = QStringLiteral("已为您开通会员卡 🎉"),
        .pointsLabel = QStringLiteral("累计积分"),
        .menuTitle = QStringLiteral("菜单"),
        .allCategories = QStringLiteral("全部"),
        .favoritesHint = QStringLiteral("⭐ 您常点的菜 — 点一下即可再点"),
        .cartEmpty = QStringLiteral("还没有选择菜品"),
        .cartTitle = QStringLiteral("购物车"),
        .totalLabel = QStringLiteral("合计"),
        .sendToKitchenBtn = QStringLiteral("送至厨房"),
        .clearCartBtn = QStringLiteral("全部清空"),
        .callStaff = QStringLiteral("呼叫服务员"),
        .orderSentMsg = QStringLiteral("菜品已送至厨房！"),
        .checkoutBtn = QStringLiteral("结账"),
        .nothingOrdered = QStringLiteral("您还没有点菜"),
        .addToCartBtn = QStringLiteral("加入购物车"),
        .itemInfoTitle = QStringLiteral("菜品信息"),
        .categoryLabel = QStringLiteral("分类"),
        .codeLabel = QStringLiteral("菜品编号"),
        .ingredientsLabel = QStringLiteral("配料"),
        .allergensLabel = QStringLiteral("过敏原"),
        .addonsLabel = QStringLiteral("加点"),
        .prepTimeLabel = QStringLiteral("制作时间"),
        .minutesSuffix = QStringLiteral("分钟"),
        .payTitle = QStringLiteral("请选择付款方式"),
        .payTotalLabel = QStringLiteral("应付总额"),
        .payCash = QStringLiteral("现金"),
        .payTransfer = QStringLiteral("银行转账"),
        .payCard = QStringLiteral("刷卡"),
        .payStaffComing = QStringLiteral("服务员马上就来为您服务，请稍候！"),
        .payQrTitle = QStringLiteral("扫描二维码付款"),
        .payWaiting = QStringLiteral("正在等待付款…"),
        .payReceived = QStringLiteral("已收到付款，谢谢光临！"),
        .back = QStringLiteral("← 返回"),
        .invoiceAskTitle = QStringLiteral("需要开具公司（增值税）发票吗？"),
        .invoiceAskSub = QStringLiteral("输入税号，电子发票将发送到您的邮箱"),
        .invoiceYes = QStringLiteral("是，开具发票"),
        .invoiceNo = QStringLiteral("不用了，谢谢"),
        .taxCodeLabel = QStringLiteral("税号"),
        .taxLookupBtn = QStringLiteral("查询"),
        .companyLabel = QStringLiteral("公司名称"),
        .addressLabel = QStringLiteral("地址"),
        .emailLabel = QStringLiteral("接收发票的邮箱"),
        .contactPhoneLabel = QStringLiteral("联系电话"),
        .invoiceSubmit = QStringLiteral("开具发票"),
        .invoiceDone = QStringLiteral("已登记！电子发票将发送到您的邮箱。"),
        .thanksTitle = QStringLiteral("谢谢光临！"),
        .thanksSub = QStringLiteral("期待您再次光临 💙"),
        .sentItemsTitle = QStringLiteral("已送厨房的菜品"),
        .stWaitConfirm = QStringLiteral("待确认"),
        .stQueued = QStringLiteral("厨房已接单"),
        .stPreparing = QStringLiteral("制作中"),
        .stReady = QStringLiteral("已做好"),
        .stServed = QStringLiteral("已上菜"),
        .stCancelled = QStringLiteral("已取消"),
    };
}

// The greeting shows why it is stored as a whole sentence with a placeholder: here the name stands
// in the middle, followed by an honorific, so joining a fixed opening and a name would not do.
SelfOrderLang japanese()
{
    // The phone hint gives the same sample number as the other languages, because the format
    // guests have to type does not depend on the language they read.
    return {
        .code = QStringLiteral("ja"),
        .flag = QStringLiteral("🇯🇵"),
        .label = QStringLiteral("日本語"),
        .welcomeTitle = QStringLiteral("いらっしゃいませ！"),
        .welcomeSub = QStringLiteral("言語を選んでください"),
        .startBtn = QStringLiteral("次へ →"),
        .phoneTitle = QStringLiteral("電話番号を入力してください"),
        .phoneSub = QStringLiteral("会員ポイントが貯まり、お気に入りの料理を保存できます（任意）"),
        .phoneHint = QStringLiteral("例：0901234567"),
        .skipBtn = QStringLiteral("スキップして注文"),
        .phoneContinueBtn = QStringLiteral("次へ →"),
        .phoneInvalid = QStringLiteral("電話番号が正しくありません。もう一度ご確認ください"),
        .helloMember = QStringLiteral("こんにちは %s さん！"),
        .memberCreated = QStringLiteral("会員カードを作成しました 🎉"),
        .pointsLabel = QStringLiteral("保有ポイント"),
        .menuTitle = QStringLiteral("メニュー"),
        .allCategories = QStringLiteral("すべて"),
        .favoritesHint = QStringLiteral("⭐ いつものお料理 — タップでもう一度注文"),
        .cartEmpty = QStringLiteral("まだ料理が選ばれていません"),
        .cartTitle = QStringLiteral("カート"),
        .totalLabel = QStringLiteral("合計"),
        .sendToKitchenBtn = QStringLiteral("キッチンへ送信"),
        .clearCartBtn = QStringLiteral("すべて削除"),
        .callStaff = QStringLiteral("スタッフを呼ぶ"),
        .orderSentMsg = QStringLiteral("ご注文をキッチンへ送りました！"),
        .checkoutBtn = QStringLiteral("お会計"),
        .nothingOrdered = QStringLiteral("まだ何も注文していません"),
        .addToCartBtn = QStringLiteral("カートに追加"),
        .itemInfoTitle = QStringLiteral("料理の情報"),
        .categoryLabel = QStringLiteral("カテゴリー"),
        .codeLabel = QStringLiteral("料理番号"),
        .ingredientsLabel = QStringLiteral("材料"),
        .allergensLabel = QStringLiteral("アレルギー"),
        .addonsLabel = QStringLiteral("追加メニュー"),
        .prepTimeLabel = QStringLiteral("調理時間"),
        .minutesSuffix = QStringLiteral("分"),
        .payTitle = QStringLiteral("お支払い方法を選んでください"),
        .payTotalLabel = QStringLiteral("お支払い金額"),
        .payCash = QStringLiteral("現金"),
        .payTransfer = QStringLiteral("銀行振込"),
        .payCard = QStringLiteral("カード"),
        .payStaffComing = QStringLiteral("スタッフがすぐに参ります。少々お待ちください！"),
        .payQrTitle = QStringLiteral("QRコードを読み取ってお支払いください"),
        .payWaiting = QStringLiteral("お支払いをお待ちしています…"),
        .payReceived = QStringLiteral("お支払いを確認しました。ありがとうございます！"),
        .back = QStringLiteral("← 戻る"),
        .invoiceAskTitle = QStringLiteral("会社宛ての（VAT）請求書を発行しますか？"),
        .invoiceAskSub = QStringLiteral("税番号を入力すると、電子請求書をメールでお送りします"),
        .invoiceYes = QStringLiteral("はい、発行します"),
        .invoiceNo = QStringLiteral("いいえ、結構です"),
        .taxCodeLabel = QStringLiteral("税番号"),
        .taxLookupBtn = QStringLiteral("照会"),
        .companyLabel = QStringLiteral("会社名"),
        .addressLabel = QStringLiteral("住所"),
        .emailLabel = QStringLiteral("請求書の送付先メール"),
        .contactPhoneLabel = QStringLiteral("連絡先の電話番号"),
        .invoiceSubmit = QStringLiteral("請求書を発行"),
        .invoiceDone = QStringLiteral("承りました！電子請求書はメールでお送りします。"),
        .thanksTitle = QStringLiteral("ありがとうございました！"),
        .thanksSub = QStringLiteral("またのご来店をお待ちしております 💙"),
        .sentItemsTitle = QStringLiteral("キッチンに送った料理"),
        .stWaitConfirm = QStringLiteral("確認待ち"),
        .stQueued = QStringLiteral("受付済み"),
        .stPreparing = QStringLiteral("調理中"),
        .stReady = QStringLiteral("できあがり"),
        .stServed = QStringLiteral("提供済み"),
        .stCancelled = QStringLiteral("キャンセル済み"),
    };
}

// The last entry of the list, index 4. It sets the same texts as the English, Chinese and Japanese
// ones, so a text added to those belongs here too.
SelfOrderLang korean()
{
    // As in the other entries, minutesSuffix holds only the unit; the number is not part of the
    // text.
    return {
        .code = QStringLiteral("ko"),
        .flag = QStringLiteral("🇰🇷"),
        .label = QStringLiteral("한국어"),
        .welcomeTitle = QStringLiteral("어서오세요!"),
        .welcomeSub = QStringLiteral("시작하려면 언어를 선택하세요"),
        .startBtn = QStringLiteral("계속 →"),
        .phoneTitle = QStringLiteral("전화번호를 입력하세요"),
        .phoneSub = QStringLiteral("멤버십 포인트를 적립하고 좋아하는 메뉴를 저장하세요 (선택 사항)"),
        .phoneHint = QStringLiteral("예: 0901234567"),
        .skipBtn = QStringLiteral("건너뛰고 주문"),
        .phoneContinueBtn = QStringLiteral("계속 →"),
        .phoneInvalid = QStringLiteral("전화번호가 올바르지 않습니다. 다시 확인해 주세요"),
        .helloMember = QStringLiteral("안녕하세요 %s님!"),
        .memberCreated = QStringLiteral("멤버십 카드가 만들어졌습니다 🎉"),
        .pointsLabel = QStringLiteral("적립 포인트"),
        .menuTitle = QStringLiteral("메뉴"),
        .allCategories = QStringLiteral("전체"),
        .favoritesHint = QStringLiteral("⭐ 자주 주문하신 메뉴 — 누르면 다시 주문됩니다"),
        .cartEmpty = QStringLiteral("아직 선택한 메뉴가 없습니다"),
        .cartTitle = QStringLiteral("장바구니"),
        .totalLabel = QStringLiteral("합계"),
        .sendToKitchenBtn = QStringLiteral("주방으로 주문"),
        .clearCartBtn = QStringLiteral("모두 삭제"),
        .callStaff = QStringLiteral("직원 호출"),
        .orderSentMsg = QStringLiteral("주문이 주방으로 전달되었습니다!"),
        .checkoutBtn = QStringLiteral("결제하기"),
        .nothingOrdered = QStringLiteral("아직 주문한 메뉴가 없습니다"),
        .addToCartBtn = QStringLiteral("장바구니에 담기"),
        .itemInfoTitle = QStringLiteral("메뉴 정보"),
        .categoryLabel = QStringLiteral("카테고리"),
        .codeLabel = QStringLiteral("메뉴 코드"),
        .ingredientsLabel = QStringLiteral("재료"),
        .allergensLabel = QStringLiteral("알레르기 성분"),
        .addonsLabel = QStringLiteral("추가 메뉴"),
        .prepTimeLabel = QStringLiteral("조리 시간"),
        .minutesSuffix = QStringLiteral("분"),
        .payTitle = QStringLiteral("결제 방법을 선택하세요"),
        .payTotalLabel = QStringLiteral("결제하실 금액"),
        .payCash = QStringLiteral("현금"),
        .payTransfer = QStringLiteral("계좌이체"),
        .payCard = QStringLiteral("카드 결제"),
        .payStaffComing = QStringLiteral("직원이 곧 도와드리겠습니다. 잠시만 기다려 주세요!"),
        .payQrTitle = QStringLiteral("QR 코드를 스캔하여 결제하세요"),
        .payWaiting = QStringLiteral("결제를 기다리는 중…"),
        .payReceived = QStringLiteral("결제가 확인되었습니다. 감사합니다!"),
        .back = QStringLiteral("← 뒤로"),
        .invoiceAskTitle = QStringLiteral("회사용 (VAT) 계산서가 필요하신가요?"),
        .invoiceAskSub = QStringLiteral("세금 번호를 입력하시면 전자 계산서를 이메일로 보내 드립니다"),
        .invoiceYes = QStringLiteral("네, 발행해 주세요"),
        .invoiceNo = QStringLiteral("아니요, 괜찮습니다"),
        .taxCodeLabel = QStringLiteral("세금 번호"),
        .taxLookupBtn = QStringLiteral("조회"),
        .companyLabel = QStringLiteral("회사명"),
        .addressLabel = QStringLiteral("주소"),
        .emailLabel = QStringLiteral("계산서 받을 이메일"),
        .contactPhoneLabel = QStringLiteral("연락처"),
        .invoiceSubmit = QStringLiteral("계산서 발행"),
        .invoiceDone = QStringLiteral("접수되었습니다! 전자 계산서를 이메일로 보내 드립니다."),
        .thanksTitle = QStringLiteral("감사합니다!"),
        .thanksSub = QStringLiteral("다음에 또 찾아 주세요 💙"),
        .sentItemsTitle = QStringLiteral("주방에 전달된 메뉴"),
        .stWaitConfirm = QStringLiteral("확인 대기"),
        .stQueued = QStringLiteral("접수됨"),
        .stPreparing = QStringLiteral("조리 중"),
        .stReady = QStringLiteral("준비 완료"),
        .stServed = QStringLiteral("서빙 완료"),
        .stCancelled = QStringLiteral("취소됨"),
    };
}

// Category names as the server's Vietnamese menu writes them (with and without accents), by language.
const QHash<QString, QHash<QString, QString>> &categoryTables()
{
    // One category: its spellings on the menu, then its name in each language. The rows below are
    // filled by position, so the order of these members decides which text belongs to which
    // language.
    struct Row
    {
        // The accented and the unaccented spelling, which lead to the same names.
        const char16_t *keys[2];
        const char16_t *en, *zh, *ja, *ko;
    };
    // Keys must be written trimmed and in lower case, because categoryName() brings the menu's
    // name into that form before it looks it up. A key with a capital letter would never be found.
    // The array is static, which lets the lambda below read it without capturing it.
    static const Row rows[] = {
        {{u"mì & hủ tiếu", u"mi & hu tieu"}, u"Noodles", u"面条", u"麺類", u"면류"},
        {{u"ăn sáng", u"an sang"}, u"Breakfast", u"早餐", u"朝食", u"아침 식사"},
        {{u"cơm", u"com"}, u"Rice", u"米饭", u"ご飯", u"밥"},
        {{u"tráng miệng", u"trang mieng"}, u"Dessert", u"甜点", u"デザート", u"디저트"},
        {{u"thức uống", u"thuc uong"}, u"Drinks", u"饮品", u"ドリンク", u"음료"},
    };
    // Built once, on the first call, and then only read. The outer key is the language code, the
    // inner one the category's spelling.
    static const QHash<QString, QHash<QString, QString>> tables = [] {
        QHash<QString, QHash<QString, QString>> out;
        for (const Row &r : rows) {
            // Enters the names under both spellings, so the five rows give ten entries for each
            // language.
            for (const char16_t *key : r.keys) {
                const QString k = QString::fromUtf16(key);
                // The [] operator creates a language's table when its first name arrives; insert
                // then adds to it. Vietnamese gets no table, since the menu's own names are
                // already in that language.
                out[QStringLiteral("en")].insert(k, QString::fromUtf16(r.en));
                out[QStringLiteral("zh")].insert(k, QString::fromUtf16(r.zh));
                out[QStringLiteral("ja")].insert(k, QString::fromUtf16(r.ja));
                out[QStringLiteral("ko")].insert(k, QString::fromUtf16(r.ko));
            }
        }
        return out;
    }();
    // Returned by reference to the one static table, so iterators from separate calls can be
    // compared, as categoryName() does.
    return tables;
}

} // namespace

// The list of texts as data: for each one its name, a pointer to its member and whether a language
// may leave it out. Code that treats all texts alike runs over this list instead of naming the
// members.
const QList<SelfOrderLang::FieldInfo> &SelfOrderLang::fields()
{
// Writes the name once and uses it twice, as a string and as a member pointer, so the two cannot
// drift apart. Renaming a member therefore also renames the key that toVariantMap() gives to QML.
#define SO_FIELD(name, optional) FieldInfo{#name, &SelfOrderLang::name, optional}
    // The entries marked true are those the Vietnamese entry does not set: the dish details, the
    // title of the sent items and the item states. Marking a text true also takes it out of the
    // Vietnamese translation pass.
    static const QList<FieldInfo> list{
        SO_FIELD(code, false),           SO_FIELD(flag, false),          SO_FIELD(label, false),
        SO_FIELD(welcomeTitle, false),   SO_FIELD(welcomeSub, false),    SO_FIELD(startBtn, false),
        SO_FIELD(phoneTitle, false),     SO_FIELD(phoneSub, false),      SO_FIELD(phoneHint, false),
        SO_FIELD(skipBtn, false),        SO_FIELD(phoneContinueBtn, false), SO_FIELD(phoneInvalid, false),
        SO_FIELD(helloMember, false),    SO_FIELD(memberCreated, false), SO_FIELD(pointsLabel, false),
        SO_FIELD(menuTitle, false),      SO_FIELD(allCategories, false), SO_FIELD(favoritesHint, false),
        SO_FIELD(cartEmpty, false),      SO_FIELD(cartTitle, false),     SO_FIELD(totalLabel, false),
        SO_FIELD(sendToKitchenBtn, false), SO_FIELD(clearCartBtn, false), SO_FIELD(callStaff, false),
        SO_FIELD(orderSentMsg, false),   SO_FIELD(checkoutBtn, false),   SO_FIELD(nothingOrdered, false),
        SO_FIELD(addToCartBtn, true),    SO_FIELD(itemInfoTitle, true),  SO_FIELD(categoryLabel, true),
        SO_FIELD(codeLabel, true),       SO_FIELD(ingredientsLabel, true), SO_FIELD(allergensLabel, true),
        SO_FIELD(addonsLabel, true),     SO_FIELD(prepTimeLabel, true),  SO_FIELD(minutesSuffix, true),
        SO_FIELD(payTitle, false),       SO_FIELD(payTotalLabel, false), SO_FIELD(payCash, false),
        SO_FIELD(payTransfer, false),    SO_FIELD(payCard, false),       SO_FIELD(payStaffComing, false),
        SO_FIELD(payQrTitle, false),     SO_FIELD(payWaiting, false),    SO_FIELD(payReceived, false),
        SO_FIELD(back, false),           SO_FIELD(invoiceAskTitle, false), SO_FIELD(invoiceAskSub, false),
        SO_FIELD(invoiceYes, false),     SO_FIELD(invoiceNo, false),     SO_FIELD(taxCodeLabel, false),
        SO_FIELD(taxLookupBtn, false),   SO_FIELD(companyLabel, false),  SO_FIELD(addressLabel, false),
        SO_FIELD(emailLabel, false),     SO_FIELD(contactPhoneLabel, false), SO_FIELD(invoiceSubmit, false),
        SO_FIELD(invoiceDone, false),    SO_FIELD(thanksTitle, false),   SO_FIELD(thanksSub, false),
        SO_FIELD(sentItemsTitle, true),  SO_FIELD(stWaitConfirm, true),  SO_FIELD(stQueued, true),
        SO_FIELD(stPreparing, true),     SO_FIELD(stReady, true),        SO_FIELD(stServed, true),
        SO_FIELD(stCancelled, true),
    };
#undef SO_FIELD
    return list;
}

// Turns the server's state of an ordered item into the guest's wording in this language. The
// comparison is exact, so "Ready" with a capital would not match.
QString SelfOrderLang::itemStatusLabel(const QString &status) const
{
    if (status == u"pending_confirm")
        return stWaitConfirm;
    // Two server states share one label, as a guest need not tell them apart: both "new" and
    // "accepted" read "Accepted" in English.
    if (status == u"new" || status == u"accepted")
        return stQueued;
    if (status == u"preparing")
        return stPreparing;
    if (status == u"ready")
        return stReady;
    if (status == u"served")
        return stServed;
    if (status == u"cancelled")
        return stCancelled;
    // A state not listed above is shown as the server sent it, so a new one stays visible, though
    // untranslated.
    return status;
}

// Translates a menu category by its Vietnamese name. Whenever no translation is found, the name
// comes back exactly as given, with its own capitals and spaces.
QString SelfOrderLang::categoryName(const QString &name) const
{
    // The cleaned form serves only as the key: " Cơm " becomes "cơm", which gives "Rice" in
    // English.
    const QString key = name.trimmed().toLower();
    // A name that is empty or only spaces has nothing to look up.
    if (key.isEmpty())
        return name;
    const auto table = categoryTables().constFind(code);
    // This is the way out for Vietnamese, which has no table.
    if (table == categoryTables().constEnd())
        return name;
    // The second argument is the answer for a category the table lacks, such as one the restaurant
    // added itself.
    return table->value(key, name);
}

// Gives QML the whole language as one map, keyed by member name: the English entry has "menuTitle"
// with the value "Menu". Optional texts are included even where a language has not set them.
QVariantMap SelfOrderLang::toVariantMap() const
{
    QVariantMap out;
    // The names come from C++ identifiers written in plain ASCII, so reading them as Latin-1 loses
    // nothing.
    for (const auto &f : fields())
        out.insert(QString::fromLatin1(f.name), this->*f.field);
    return out;
}

// Makes a fresh list on each call, so the Vietnamese texts are translated again with the staff's
// language of that moment. The order fixes the indexes: Vietnamese 0, English 1, Chinese 2,
// Japanese 3, Korean 4. Vietnamese must stay first, because selfOrderLangIndex() falls back to 0.
QList<SelfOrderLang> buildSelfOrderLangs() { return {vietnamese(), english(), chinese(), japanese(), korean()}; }

// The shared list, a function in spite of its constant-like name. Building it on first use rather
// than at program start keeps it independent of the order in which source files are initialised.
const QList<SelfOrderLang> &kSelfOrderLangs()
{
    // The list is constant and lives until the program ends, so references to its entries stay
    // valid and can be handed out.
    static const QList<SelfOrderLang> langs = buildSelfOrderLangs();
    return langs;
}

// Finds a language's place in the list, which is the number the welcome page's selectLanguage()
// takes. "ja" gives 3; "JA", "fr" and an empty code give 0.
int selfOrderLangIndex(const QString &code)
{
    const auto &langs = kSelfOrderLangs();
    for (qsizetype i = 0; i < langs.size(); ++i) {
        if (langs[i].code == code)
            return int(i);
    }
    // Falling back to Vietnamese means a caller always has a valid index, but cannot tell from it
    // whether the code was known.
    return 0;
}

// Needs no range check, since selfOrderLangIndex() returns only positions that exist. To learn
// whether a code is offered, compare it with the code of the entry returned, as preparePayShot
// does.
const SelfOrderLang &selfOrderLangByCode(const QString &code) { return kSelfOrderLangs()[selfOrderLangIndex(code)]; }

// The message for an order that did not reach the kitchen. It is kept outside the field table, so
// it does not appear in toVariantMap() and has to be asked for by this call.
QString SelfOrderLang::sendFailedText() const
{
    // Vietnamese is left out on purpose: its missing entry is what sends the lookup to t() below.
    static const QHash<QString, QString> texts{
        {QStringLiteral("en"), QStringLiteral("Your order could not be sent. Please try again or call staff.")},
        {QStringLiteral("zh"), QStringLiteral("订单未能发送，请重试或呼叫服务员。")},
        {QStringLiteral("ja"), QStringLiteral("ご注文を送信できませんでした。もう一度お試しいただくか、スタッフをお呼びください。")},
        {QStringLiteral("ko"), QStringLiteral("주문을 보내지 못했습니다. 다시 시도하시거나 직원을 불러 주세요.")},
    };
    const auto it = texts.constFind(code);
    // The Vietnamese entry follows the staff's language, as its other texts do.
    return it != texts.constEnd() ? *it : t(QStringLiteral("Chưa gửi được món, vui lòng thử lại hoặc gọi nhân viên"));
}

// The label for the part of a bill that has been paid. It works like sendFailedText(): four fixed
// texts by code, and any other code takes the Vietnamese wording.
QString SelfOrderLang::partPaidText() const
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("en"), QStringLiteral("Already paid")},
        {QStringLiteral("zh"), QStringLiteral("已付款")},
        {QStringLiteral("ja"), QStringLiteral("お支払い済み")},
        {QStringLiteral("ko"), QStringLiteral("결제 완료")},
    };
    const auto it = texts.constFind(code);
    // t() runs on each call, so the Vietnamese wording is translated with the staff's language at
    // the time of asking.
    return it != texts.constEnd() ? *it : t(QStringLiteral("Đã thanh toán"));
}

// Tells the guest which dish went into the cart; for "Phở" the English text is "Added: Phở".
QString SelfOrderLang::addedText(const QString &name) const
{
    // Each text needs its %1, which QString::arg replaces. This differs from the %s in the
    // greeting, so the two kinds of placeholder must not be exchanged.
    static const QHash<QString, QString> texts{
        {QStringLiteral("en"), QStringLiteral("Added: %1")},
        {QStringLiteral("zh"), QStringLiteral("已添加：%1")},
        {QStringLiteral("ja"), QStringLiteral("追加しました：%1")},
        {QStringLiteral("ko"), QStringLiteral("추가됨: %1")},
    };
    const auto it = texts.constFind(code);
    // The parentheses matter: the text is chosen first and the name is put in afterwards,
    // whichever side it came from. Without them arg() would apply to the Vietnamese text alone,
    // and the other languages would show a bare %1. The Vietnamese wording is translated while it
    // still has its placeholder, so one translation serves for every dish.
    return (it != texts.constEnd() ? *it : t(QStringLiteral("Đã thêm: %1"))).arg(name);
}
