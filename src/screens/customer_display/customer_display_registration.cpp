/*
 * Registers the customer display with the screen registry and supplies the made-up content its
 * screenshots show. For a shot, prepareShot copies the variant name into the "sample" argument,
 * and makeState reads it to pick the content from sampleContent and to decide whether the picture
 * from sampleAdvert goes along. Both reach the state through one show() call, which also starts
 * the advertisement rotation. Without a sample the state gets default content and an empty
 * playlist.
 */
#include "customer_display_screen_state.h"
#include "ui/screen_registry.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace {

// Screenshots: a shop's advertisement picture, as the settings send one (a data URL).
QString sampleAdvert()
{
    QImage image(1280, 1600, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0, QColor(0x0F, 0x22, 0x38));
    gradient.setColorAt(1, QColor(0x1F, 0x6F, 0x8B));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(0xF2, 0xB7, 0x05));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(640, 760), 380, 380);
    painter.setPen(Qt::white);
    QFont font;
    font.setPixelSize(120);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 160, 1280, 200), Qt::AlignCenter, QStringLiteral("-20%"));
    // Painting ends before the image is encoded, so the PNG holds everything drawn above.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// A variant that matches no branch, the empty string included, returns CustomerDisplayData as
// constructed.
CustomerDisplayData sampleContent(const QString &variant)
{
    CustomerDisplayData data;
    if (variant == QLatin1String("order") || variant == QLatin1String("part-paid")) {
        data.mode = CustomerDisplayMode::Order;
        // Unit price and line total are shown as given, so they need not multiply out: the first
        // line has 2 at 29000 and totals 68000.
        data.items = {
            {QStringLiteral("Cà phê sữa đá"), QStringLiteral("Size L · Ít đá"), {}, 2, 29000, 68000},
            {QStringLiteral("Trà đào cam sả"), {}, QStringLiteral("Giảm 10% đồ uống"), 1, 45000, 45000},
            {QStringLiteral("Bánh mì thịt nướng đặc biệt kèm pa-tê và trứng ốp la"), QStringLiteral("Không hành"), {}, 3,
             35000, 105000},
            {QStringLiteral("Nước suối"), {}, {}, 1, 10000, 10000},
        };
        // 68000 + 45000 + 105000 + 10000 make the subtotal, and 228000 - 4500 gives the total of
        // 223500. The tax is not added on top.
        data.subtotal = 228000;
        data.discount = 4500;
        data.discountLabel = QStringLiteral("Giảm giá");
        data.tax = 16557;
        data.total = 223500;
        if (variant == QLatin1String("part-paid")) {
            // 100.000đ of it paid before: the guest reads what is left.
            data.paidBefore = 100000;
            // 223500 - 100000; subtotal, discount and tax stay those of the whole order.
            data.total = 123500;
        }
    } else if (variant == QLatin1String("payment")) {
        data.mode = CustomerDisplayMode::Payment;
        data.paymentMethod = QStringLiteral("Chuyển khoản QR");
        data.qrData = QStringLiteral("00020101021238570010A000000727012700069704360113TLRBILL00012345303704540622350"
                                     "05802VN62150811TLRBILL000163049C1D");
        // Unlike the order sample, the subtotal here leaves the tax out: 206943 + 16557 = 223500.
        data.subtotal = 206943;
        data.tax = 16557;
        data.total = 223500;
    } else if (variant == QLatin1String("paid")) {
        data.mode = CustomerDisplayMode::Payment;
        data.paid = true;
        data.total = 223500;
    }
    return data;
}

// The root of the display process; the display role shows it, screenshots render it on its own.
const ScreenRegistration customerDisplayRegistration({
    .key = QStringLiteral("customer-display"),
    .view = QUrl(QStringLiteral("qrc:/Tillora/Screens/CustomerDisplay/CustomerDisplayWindowApp.qml")),
    .kind = ViewKind::Component,
    .makeState = [](const ScreenContext &, const QVariantMap &args) -> QObject * {
        auto *state = new CustomerDisplayScreenState();
        const QString sample = args.value(QStringLiteral("sample")).toString();
        CustomerAdConfig ads;
        // A named sample brings the picture, "ads" too; the content lookup below turns "ads" into
        // an empty variant, which leaves the display idle.
        if (!sample.isEmpty())
            ads.images = {sampleAdvert()};
        state->show(sampleContent(sample == QLatin1String("ads") ? QString() : sample), ads);
        return state;
    },
    // Default: idle without advertisements (the logo); "ads": idle with one; "order", "payment" (a QR
    // drawn from its text) and "paid" beside the advertisement; "part-paid": the order after a part
    // was paid.
    .shotVariants = {QStringLiteral("ads"), QStringLiteral("order"), QStringLiteral("part-paid"), QStringLiteral("payment"),
                     QStringLiteral("paid")},
    .prepareShot = [](ShotContext &shot) -> QCoro::Task<> {
        shot.args.insert(QStringLiteral("sample"), shot.variant);
        co_return;
    },
    .shotSize = QSize(1280, 800),
});

} // namespace
