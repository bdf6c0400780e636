/*
 * Holds the fixed table of settings sections with its lookup by key, and computes where the items
 * of a panel header go. The table is built on first use and stays constant, which lets find hand
 * out pointers into it. The header layout is a pure function of the sizes given; SettingsRules
 * wraps its result in a map for QML.
 */
#include "settings_sections.h"

#include <algorithm>

namespace SettingsSections {

const QList<SettingsSection> &all()
{
    // The "users" entry has to stay: SettingsTabState starts on it, and its placeholder path
    // dereferences what find returns.
    static const QList<SettingsSection> sections{
        {QStringLiteral("users"), QStringLiteral("Nhân sự & Phân quyền"),
         QStringLiteral("Tài khoản, vai trò và quyền truy cập của nhân viên."), QStringLiteral("groups")},
        {QStringLiteral("branches"), QStringLiteral("Chi nhánh"),
         QStringLiteral("Thiết lập chi nhánh, kho và phân vùng bán hàng."), QStringLiteral("store")},
        {QStringLiteral("tables"), QStringLiteral("Cấu hình bàn"),
         QStringLiteral("Thiết lập bàn, khu vực và sơ đồ phòng bán."), QStringLiteral("table")},
        {QStringLiteral("menu"), QStringLiteral("Thực đơn (Menu)"),
         QStringLiteral("Danh mục, món ăn, recipe trừ kho và lịch bán."), QStringLiteral("menu")},
        {QStringLiteral("integrations"), QStringLiteral("Liên kết"),
         QStringLiteral("Hóa đơn điện tử, kế toán, ERP và nền tảng bán hàng."), QStringLiteral("hub")},
        {QStringLiteral("connections"), QStringLiteral("Kết nối"),
         QStringLiteral("Trạng thái thiết bị, máy in và đồng bộ cloud."), QStringLiteral("cable")},
        {QStringLiteral("warehouse"), QStringLiteral("Kho & kênh bán"),
         QStringLiteral("Quản lý kho hàng và liên kết kênh bán."), QStringLiteral("warehouse")},
        {QStringLiteral("print"), QStringLiteral("Bill & Tem nhãn"),
         QStringLiteral("Thiết kế mẫu in hóa đơn và tem sản phẩm."), QStringLiteral("print")},
        {QStringLiteral("devices"), QStringLiteral("Thiết bị khách"),
         QStringLiteral("Màn hình self-order và thiết bị cho khách."), QStringLiteral("devices")},
        {QStringLiteral("customer_display"), QStringLiteral("Màn hình phụ"),
         QStringLiteral("Quảng cáo khi rảnh, hiển thị đơn & QR cho màn thứ 2."), QStringLiteral("display")},
        {QStringLiteral("loyalty"), QStringLiteral("Tích điểm & Khuyến mại"),
         QStringLiteral("Điểm theo SĐT, hạng thành viên, CTKM, voucher và lịch áp dụng."), QStringLiteral("loyalty")},
        {QStringLiteral("notifications"), QStringLiteral("Cấu hình thông báo"),
         QStringLiteral("Âm thanh và định tuyến thông báo sự kiện."), QStringLiteral("notifications")},
    };
    return sections;
}

// The match is exact, case included. The pointer leads into the static list: it remains valid
// after the call and is not the caller's to delete.
const SettingsSection *find(const QString &key)
{
    for (const SettingsSection &section : all()) {
        if (section.key == key)
            return &section;
    }
    return nullptr;
}

} // namespace SettingsSections

namespace SettingsLayout {

// Example: widths 260, 100, 100, heights 20, 40, 40, available 400. The first two take 368 and
// start at x 32 and 300; the third would need 476, so it wraps to x 300, y 48. The height is 88.
HeaderPlan headerPlan(const QList<double> &widths, const QList<double> &heights, double available)
{
    HeaderPlan plan;
    // Lists of unequal length are cut to the shorter one, which keeps every index below valid in
    // both.
    const qsizetype count = std::min(widths.size(), heights.size());
    plan.x.resize(count);
    plan.y.resize(count);
    qsizetype first = 0;
    double top = 0;
    while (first < count) {
        // The line: as many items as fit, at least one.
        qsizetype end = first + 1;
        double lineWidth = widths[first];
        while (end < count && lineWidth + kHeaderSpacing + widths[end] <= available) {
            lineWidth += kHeaderSpacing + widths[end];
            ++end;
        }
        double lineHeight = 0;
        for (qsizetype i = first; i < end; ++i)
            lineHeight = std::max(lineHeight, heights[i]);
        // An item wider than the space starts at 0 and runs over the right end instead of getting
        // a negative x.
        double x = std::max(0.0, available - lineWidth);
        for (qsizetype i = first; i < end; ++i) {
            plan.x[i] = x;
            plan.y[i] = top + (lineHeight - heights[i]) / 2;
            x += widths[i] + kHeaderSpacing;
        }
        top += lineHeight + kHeaderSpacing;
        first = end;
    }
    // Each line added a gap below itself; the last one's is taken off again.
    plan.height = count > 0 ? top - kHeaderSpacing : 0;
    return plan;
}

} // namespace SettingsLayout

QVariantMap SettingsRules::headerPlan(const QList<double> &widths, const QList<double> &heights, double available)
{
    const SettingsLayout::HeaderPlan plan = SettingsLayout::headerPlan(widths, heights, available);
    QVariantList xs;
    QVariantList ys;
    for (double x : plan.x)
        xs.append(x);
    for (double y : plan.y)
        ys.append(y);
    return {{QStringLiteral("x"), xs}, {QStringLiteral("y"), ys}, {QStringLiteral("height"), plan.height}};
}
