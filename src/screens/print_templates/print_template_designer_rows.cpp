// The designer's row editor, paper and store settings, token palette and preview.
#include "print_preview.h"
#include "print_template_designer_state.h"
#include "token_list_dialog_state.h"

#include "l10n.h"
#include "services/launch.h"
#include "ui/app_shell.h"
#include "utils/json_read.h"

#include <cmath>

namespace {

// One token of the palette. The label keeps its source wording; translate tells the reader of the
// list whether to translate it, and is false for "Email", "MST" and "VAT".
struct RowsEdToken
{
    const char *token;
    const char *label;
    bool translate = true;
};

// Tokens are read as Latin-1 because they are plain ASCII, titles and labels as UTF-8 because they
// carry Vietnamese letters.
QVariantMap rowsEdGroup(const char *title, std::initializer_list<RowsEdToken> tokens)
{
    QVariantList list;
    for (const RowsEdToken &token : tokens)
        list << QVariantMap{{QStringLiteral("token"), QString::fromLatin1(token.token)},
                            {QStringLiteral("label"), QString::fromUtf8(token.label)},
                            {QStringLiteral("translate"), token.translate}};
    return {{QStringLiteral("title"), QString::fromUtf8(title)}, {QStringLiteral("tokens"), list}};
}

// The number as a field shows it: whole without decimals ("72"), else one decimal ("58.5").
QString rowsEdNumberText(double value)
{
    // The finite test is needed since infinity equals its own floor, and the 1e15 bound keeps the
    // cast within qint64. Larger or non-finite values take the one-decimal form.
    if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'f', 1);
}

// A text as a text field shows it: line breaks as "\n", no-break spaces as blanks.
QString editorText(QString text)
{
    // The pair goes before the lone CR; the other way round, CR LF would become two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar(0x2028), u'\n');
    text.replace(QChar(0x2029), u'\n');
    text.replace(QChar(0x00A0), u' ');
    return text;
}

bool rowsEdIsNumberKey(const QString &key)
{
    static const QStringList keys = {QStringLiteral("widthMm"),         QStringLiteral("heightMm"),
                                     QStringLiteral("printScale"),      QStringLiteral("copies"),
                                     QStringLiteral("rollMarginLeftMm"), QStringLiteral("rollMarginRightMm")};
    return keys.contains(key);
}

} // namespace

// --- Tokens -----------------------------------------------------------------------------------------

QVariantList PrintTemplateDesignerState::tokenPalette() const
{
    if (m_kind == u"bill")
        return {rowsEdGroup("Cửa hàng", {{"{storeName}", "Tên CH"},
                                         {"{storeSubtitle}", "Mô tả"},
                                         {"{address}", "Địa chỉ"},
                                         {"{phone}", "ĐT"},
                                         {"{email}", "Email", false},
                                         {"{taxCode}", "MST", false}}),
                rowsEdGroup("Đơn hàng", {{"{billNo}", "Số bill"},
                                         {"{place}", "Bàn/Nơi"},
                                         {"{cashier}", "Thu ngân"},
                                         {"{time}", "Ngày giờ"},
                                         {"{timeOnly}", "Giờ"},
                                         {"{customerName}", "Khách"}}),
                rowsEdGroup("Món & tiền", {{"{items}", "Bảng món"},
                                           {"{subtotalLine}", "Thành tiền"},
                                           {"{vatLine}", "VAT", false},
                                           {"{grandTotalLine}", "Tổng cộng"},
                                           {"{totalWordsLine}", "Tổng tiền bằng chữ"},
                                           {"{methodLine}", "Hình thức thanh toán"}}),
                rowsEdGroup("Khác", {{"{noteBlock}", "Ghi chú đơn hàng"},
                                     {"{solidLine}", "Đường kẻ liền"},
                                     {"{thanksC}", "Lời cảm ơn chuẩn"},
                                     {"{footer}", "Lời cảm ơn"},
                                     {"{invoiceLookupUrl}", "Link tra cứu"}})};
    if (m_kind == u"kitchen_ticket")
        return {rowsEdGroup("Phiếu bếp", {{"{zone}", "Khu vực"},
                                          {"{table}", "Bàn"},
                                          {"{station}", "Trạm"},
                                          {"{seq}", "Số TT"},
                                          {"{staff}", "Nhân viên"},
                                          {"{time}", "Giờ"},
                                          {"{date}", "Ngày"},
                                          {"{orderNo}", "Mã đơn"}})};
    // Reached for every kind that is neither bill nor kitchen ticket, so cup_label and
    // product_label share one group.
    return {rowsEdGroup("Tem nhãn", {{"{itemName}", "Tên món"},
                                     {"{options}", "Tùy chọn"},
                                     {"{note}", "Ghi chú"},
                                     {"{orderNo}", "Mã đơn"},
                                     {"{copy}", "Bản"},
                                     {"{time}", "Giờ"},
                                     {"{table}", "Bàn"}})};
}

// The tokens as one line of text per group, for the dialog. It is a second list kept by hand
// beside tokenPalette, so a token added there has to be added here too; {grandTotal} and {qty}
// stand in this one alone.
QVariantList PrintTemplateDesignerState::tokenListFor(const QString &kind)
{
    const auto group = [](const char *title, const char *line) {
        return QVariantMap{{QStringLiteral("title"), QString::fromUtf8(title)},
                           {QStringLiteral("line"), QString::fromLatin1(line)}};
    };
    if (kind == u"bill")
        return {group("Cửa hàng", "{storeName} {storeSubtitle} {address} {phone} {email} {taxCode}"),
                group("Đơn hàng", "{billNo} {place} {cashier} {time} {timeOnly} {customerName}"),
                group("Món & tiền",
                      "{items} {subtotalLine} {vatLine} {grandTotalLine} {totalWordsLine} {methodLine} {grandTotal}"),
                group("Khác", "{noteBlock} {solidLine} {thanksC} {footer} {invoiceLookupUrl}")};
    // The kitchen ticket is filled with its own data, not a label's.
    if (kind == u"kitchen_ticket")
        return {group("Phiếu bếp", "{zone} {table} {station} {seq} {staff} {time} {date} {orderNo}")};
    return {group("Tem nhãn", "{itemName} {options} {note} {orderNo} {copy} {time} {table} {qty}")};
}

void PrintTemplateDesignerState::showTokenList()
{
    if (m_shell)
        launch(askTokenList());
}

QCoro::Task<> PrintTemplateDesignerState::askTokenList()
{
    const auto ticket = m_dialogSlot.begin(this);
    auto request = TokenListDialogState::request(tokenListFor(m_kind));
    auto asked = m_shell->dialogs().ask(std::move(request));
    co_await asked;
    if (!ticket)
        co_return;
}

// --- Rows -------------------------------------------------------------------------------------------

Json PrintTemplateDesignerState::rowsCopy() const
{
    // The result is an array even when the template has no rows, and entries that are not objects
    // are left out. The row model filters in the same way, so a position here is the position of
    // the card.
    Json out = Json::array();
    const Json &rows = at(m_template, "rows");
    if (rows.is_array())
        for (const Json &row : rows)
            if (row.is_object())
                out.push_back(row);
    return out;
}

void PrintTemplateDesignerState::syncRowControllers()
{
    // Fields made afresh: none has a caret placed yet.
    m_textRows.clear();
    m_carets.clear();
    const Json rows = rowsCopy();
    // Ids are collected in row order and addRow appends to the end; a reorder does not touch this
    // list. insertToken falls back on its last entry.
    for (const Json &row : rows)
        if (printText(at(row, "type")) == u"text")
            m_textRows << printText(at(row, "id"));
    syncActiveRow();
}

void PrintTemplateDesignerState::addRow(const QString &type)
{
    if (!m_open)
        return;
    // The id carries the type asked for, also where the row is of another type.
    const QString id = m_ids.take(type + u'_');
    Json row = Json::object();
    row["id"] = sstr(id);
    const auto textRow = [&row](const QString &text) {
        row["type"] = "text";
        row["text"] = sstr(text);
        row["align"] = "left";
        row["bold"] = false;
        row["fontSize"] = 3.2;
    };
    if (type == u"line") {
        row["type"] = "line";
    } else if (type == u"image") {
        row["type"] = "image";
        row["label"] = "Logo";
        row["src"] = "";
    } else if (type == u"qr") {
        row["type"] = "qr";
        // The default content follows the tokens each kind offers: the lookup link belongs to the
        // bill, the order number to the tickets and labels.
        row["qrText"] = m_kind == u"bill" ? "{invoiceLookupUrl}" : "{orderNo}";
        row["qrCaption"] = "";
        row["qrShowCaption"] = false;
    } else if (type == u"items" && m_kind == u"bill") {
        // On a bill the item table is a token inside a text row; on the other kinds it is a row
        // type of its own with three switches.
        textRow(QStringLiteral("{items}"));
    } else if (type == u"items") {
        row["type"] = "items";
        row["showQty"] = true;
        row["showMods"] = true;
        row["showNote"] = true;
    } else {
        // Any type not handled above gives a text row, so an open designer adds a row for whatever
        // it is asked.
        textRow(t(QStringLiteral("Nội dung mới")));
    }
    // The row's own type is tested, not the argument, because a bill's "items" is a text row as
    // well. This runs before setRows so that listeners to templateChanged find the id already
    // active and listed.
    if (row["type"] == "text") {
        m_textRows.removeAll(id);
        m_textRows << id;
        m_carets.remove(id);
        setActiveRowId(id);
    }
    Json rows = rowsCopy();
    rows.push_back(std::move(row));
    setRows(rows);
}

// Writes one value into the row with this id and passes the whole list to setRows, which announces
// it and schedules the save. A key outside the list below is ignored; id and type are not in it,
// so neither can be changed here.
void PrintTemplateDesignerState::updateRow(const QString &rowId, const QString &key, const QVariant &value)
{
    static const QStringList editable = {
        QStringLiteral("text"),      QStringLiteral("align"),   QStringLiteral("bold"),     QStringLiteral("qrText"),
        QStringLiteral("barcodeText"), QStringLiteral("src"),   QStringLiteral("logoScale"), QStringLiteral("showQty"),
        QStringLiteral("showMods"),  QStringLiteral("showNote"), QStringLiteral("fontSize")};
    if (!m_open || !editable.contains(key))
        return;
    Json rows = rowsCopy();
    const std::string name = sstr(key);
    Json json = fromVariant(value);
    // A text field given a stored text shows it with its line breaks and blanks made plain (CR LF,
    // line separators, no-break spaces): that is not an edit, and the stored text stays as it is.
    if (key == u"text") {
        // With "a\r\nb" stored, the field hands back "a\nb"; editorText makes the two equal and
        // nothing is written, so merely showing the text schedules no save.
        for (const Json &row : rows)
            if (printText(at(row, "id")) == rowId && editorText(printText(at(row, "text"))) == value.toString())
                return;
    }
    for (Json &row : rows)
        if (printText(at(row, "id")) == rowId)
            row[name] = json;
    setRows(rows);
}

void PrintTemplateDesignerState::deleteRow(const QString &rowId)
{
    if (!m_open)
        return;
    // The active id stays: token insertion passes over a row that is gone.
    m_textRows.removeAll(rowId);
    m_carets.remove(rowId);
    Json rows = Json::array();
    for (const Json &row : rowsCopy())
        if (printText(at(row, "id")) != rowId)
            rows.push_back(row);
    setRows(rows);
}

void PrintTemplateDesignerState::reorderRows(int from, int to)
{
    Json rows = rowsCopy();
    const int count = int(rows.size());
    if (!m_open || from == to || from < 0 || from >= count || to < 0 || to >= count)
        return;
    // The target is the index in the finished list. Moving 0 to 2 in A B C D gives B C D after the
    // erase and B C A D after the insert.
    Json moved = rows[std::size_t(from)];
    rows.erase(rows.begin() + from);
    // begin is taken anew, since erasing invalidates the old iterators. With the target at count -
    // 1 this is the end of the shortened list, which insert accepts.
    rows.insert(rows.begin() + to, std::move(moved));
    setRows(rows);
}

// Steps by 0.5 from the stored size, or from 3.2 where none can be read, and writes through
// updateRow. The first row with the id decides, and an unknown id changes nothing.
void PrintTemplateDesignerState::stepFontSize(const QString &rowId, bool up)
{
    for (const Json &row : rowsCopy()) {
        if (printText(at(row, "id")) != rowId)
            continue;
        const double size = printReal(at(row, "fontSize"), 3.2) + (up ? 0.5 : -0.5);
        // Clamped first, then rounded to two decimals to drop binary noise from the addition: 7.8
        // up gives 8.3 and is stored as 8, 2.2 down gives 1.7 and is stored as 2.
        updateRow(rowId, QStringLiteral("fontSize"), std::round(std::clamp(size, 2.0, 8.0) * 100) / 100);
        return;
    }
}

// A selection made from right to left has its end before its start, so the two are put in order
// and insertToken can replace from first to second.
void PrintTemplateDesignerState::setRowCaret(const QString &rowId, int start, int end)
{
    m_carets.insert(rowId, {std::min(start, end), std::max(start, end)});
}

// Puts a token at the caret of the active text row, else of the last listed text row, else into a
// new row. A selection is replaced, and the caret ends up behind the token, so several tokens
// inserted one after another stand in the order chosen.
void PrintTemplateDesignerState::insertToken(const QString &token)
{
    if (!m_open)
        return;
    QString target;
    // The active id may name a deleted row or none, so it counts only while m_textRows still lists
    // it.
    if (!m_activeRowId.isEmpty() && m_textRows.contains(m_activeRowId))
        target = m_activeRowId;
    else if (!m_textRows.isEmpty())
        target = m_textRows.constLast();
    QString text;
    if (target.isEmpty()) {
        // text stays empty on this path, so the token takes the place of the new row's starting
        // words instead of joining them.
        addRow(QStringLiteral("text"));
        target = m_activeRowId;
        if (target.isEmpty() || !m_textRows.contains(target))
            return;
    } else {
        for (const Json &row : rowsCopy())
            if (printText(at(row, "id")) == target)
                text = printText(at(row, "text"));
    }
    // No caret placed yet: at the end.
    const auto caret = m_carets.value(target, {-1, -1});
    const int length = int(text.size());
    // Limited to the text as it is now, since the caret may date from a longer one. With "No: x",
    // a selection from 4 to 5 and "{seq}", the text becomes "No: {seq}" and the caret 9.
    const int start = caret.first < 0 ? length : std::min(caret.first, length);
    const int end = caret.second < 0 ? length : std::clamp(caret.second, start, length);
    text.replace(start, end - start, token);
    const int after = start + int(token.size());
    m_carets.insert(target, {after, after});
    updateRow(target, QStringLiteral("text"), text);
    setActiveRowId(target);
    emit rowCaretRequested(target, after);
}

void PrintTemplateDesignerState::pickRowImage(const QString &rowId)
{
    if (m_open && m_pickImage)
        launch(pickImageFor(rowId));
}

// The id is taken by value: a reference could point to a string that is gone by the time the
// coroutine resumes.
QCoro::Task<> PrintTemplateDesignerState::pickImageFor(QString rowId)
{
    const auto ticket = m_pickSlot.begin(this);
    ImagePicker picker = m_pickImage;
    auto pending = picker();
    const std::optional<QString> picked = co_await pending;
    // The ticket is tested first, so m_open and the other members are read after the wait only if
    // it still holds.
    if (!ticket || !m_open)
        co_return;
    // Only pictures: nothing chosen, or a PDF, changes nothing.
    if (!picked || !picked->startsWith(u"data:image/"))
        co_return;
    if (rowId.isEmpty()) {
        setMediaValue("backgroundSrc", sstr(*picked));
        co_return;
    }
    // If the row was deleted during the wait, updateRow finds no match and no row takes the
    // picture.
    updateRow(rowId, QStringLiteral("src"), *picked);
}

void PrintTemplateDesignerState::pickBackground()
{
    // The background is the media's: an empty row id.
    if (m_open && m_pickImage && m_kind != u"bill")
        launch(pickImageFor(QString()));
}

// --- Paper ------------------------------------------------------------------------------------------

QVariantList PrintTemplateDesignerState::paperFields() const
{
    const auto field = [](const char *key, const char *label, bool translate) {
        return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                           {QStringLiteral("label"), QString::fromUtf8(label)},
                           {QStringLiteral("translate"), translate}};
    };
    QVariantList out = {field("widthMm", "Rộng mm", true), field("heightMm", "Cao mm", true),
                        field("printScale", "Scale %", false), field("copies", "Số bản", true)};
    // Bills have no roll margins; submitNumber refuses the two keys for a bill as well.
    if (m_kind != u"bill")
        out << field("rollMarginLeftMm", "Lề trái", true) << field("rollMarginRightMm", "Lề phải", true);
    return out;
}

QVariantMap PrintTemplateDesignerState::paperValues() const
{
    const Json &media = this->media();
    // Page size comes from the template, the rest from the media, with a scale of 100 and one copy
    // where no value can be read. All six keys are filled for every kind, though paperFields
    // leaves the margins out for a bill.
    return {{QStringLiteral("widthMm"), rowsEdNumberText(printReal(at(m_template, "widthMm")))},
            {QStringLiteral("heightMm"), rowsEdNumberText(printReal(at(m_template, "heightMm")))},
            {QStringLiteral("printScale"), rowsEdNumberText(printReal(at(media, "printScale"), 100))},
            {QStringLiteral("copies"), rowsEdNumberText(printReal(at(media, "copies"), 1))},
            {QStringLiteral("rollMarginLeftMm"), rowsEdNumberText(printReal(at(media, "rollMarginLeftMm")))},
            {QStringLiteral("rollMarginRightMm"), rowsEdNumberText(printReal(at(media, "rollMarginRightMm")))}};
}

bool PrintTemplateDesignerState::hasBackground() const
{
    return m_kind != u"bill" && printText(at(m_labels, "backgroundSrc")).startsWith(u"data:image/");
}

void PrintTemplateDesignerState::setPaperError(const QString &error)
{
    if (error == m_paperError)
        return;
    m_paperError = error;
    emit paperErrorChanged();
}

// Reads a typed number, checks it and stores it, or reports an error and leaves the stored value
// alone. Comma and point both serve as decimal mark: "58,5" is read as 58.5, while "1,234.5" turns
// into "1.234.5", fails to parse and falls back on the shown value.
void PrintTemplateDesignerState::submitNumber(const QString &key, const QString &text)
{
    if (!m_open || !rowsEdIsNumberKey(key) || (m_kind == u"bill" && key.startsWith(u"rollMargin")))
        return;
    // Unreadable text applies the value the field showed.
    const double shown = paperValues().value(key).toString().toDouble();
    QString normal = text.trimmed();
    normal.replace(u',', u'.');
    bool ok = false;
    double value = normal.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        value = shown;
    const bool copies = key == u"copies";
    // Rounding precedes the range check: 0.5 copies becomes 1 and passes, 0.4 becomes 0 and is
    // refused.
    if (copies)
        value = std::round(value); // halves away from zero
    // The printing agent lays out nothing sensible on a page, scale or count of zero or less, nor
    // with a negative margin; copies are a count a printer can run (1 to 99).
    const bool margin = key.startsWith(u"rollMargin");
    const bool outOfRange = copies ? (value < 1 || value > 99) : margin ? value < 0 : value <= 0;
    if (outOfRange) {
        QString label;
        for (const QVariant &field : paperFields())
            if (field.toMap().value(QStringLiteral("key")) == key)
                label = field.toMap().value(QStringLiteral("label")).toString();
        if (label != u"Scale %")
            label = t(label);
        setPaperError(copies   ? t(QStringLiteral("%1: từ 1 đến 99")).arg(label)
                      : margin ? t(QStringLiteral("%1: không được nhỏ hơn 0")).arg(label)
                               : t(QStringLiteral("%1: phải lớn hơn 0")).arg(label));
        // Nothing was stored, so the signal is sent by hand to have the fields read the kept
        // values again.
        emit paperValuesChanged();
        return;
    }
    // An accepted value clears the message of an earlier refusal, also when it is the shown value
    // applied again.
    setPaperError(QString());
    const std::string name = sstr(key);
    // Copies are stored as text, "2" for instance, the other values as numbers.
    if (copies)
        setMediaValue(name.c_str(), sstr(QString::number(qint64(value))));
    else if (key == u"widthMm" || key == u"heightMm")
        setTemplateValue(name.c_str(), value);
    else
        setMediaValue(name.c_str(), value);
}

// --- Store ------------------------------------------------------------------------------------------

QVariantList PrintTemplateDesignerState::storeFields() const
{
    const auto field = [](const char *key, const char *label, int lines, bool translate) {
        return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                           {QStringLiteral("label"), QString::fromUtf8(label)},
                           {QStringLiteral("lines"), lines},
                           {QStringLiteral("translate"), translate}};
    };
    return {field("storeName", "Tên cửa hàng", 1, true), field("storeSubtitle", "Dòng mô tả", 1, true),
            field("address", "Địa chỉ", 2, true),        field("taxCode", "MST", 1, true),
            field("phone", "SĐT", 1, true),              field("email", "Email", 1, false),
            field("footer", "Lời cảm ơn (footer)", 2, true)};
}

QVariantMap PrintTemplateDesignerState::billValues() const
{
    QVariantMap out;
    for (const char *key : {"storeName", "storeSubtitle", "address", "taxCode", "phone", "email", "footer"})
        out.insert(QString::fromLatin1(key), printText(at(m_bill, key)));
    return out;
}

QVariantList PrintTemplateDesignerState::densities() const
{
    const auto density = [](const char *key, const char *label) {
        const QString name = QString::fromLatin1(key);
        return QVariantMap{{QStringLiteral("key"), name},
                           {QStringLiteral("label"), QString::fromUtf8(label)},
                           {QStringLiteral("color"), PrintPreview::inkColor(name, false)}};
    };
    return {density("light", "Nhạt"), density("medium", "Vừa"), density("dark", "Đậm"), density("max", "Rất đậm")};
}

QVariantList PrintTemplateDesignerState::fontScales() const
{
    return {QStringLiteral("Chuẩn"), QStringLiteral("To (2x cao)"), QStringLiteral("Rất to (3x cao)"),
            QStringLiteral("Cực to (2x cả hai chiều)")};
}

void PrintTemplateDesignerState::setBillField(const QString &key, const QString &value)
{
    static const QStringList keys = {QStringLiteral("storeName"), QStringLiteral("storeSubtitle"),
                                     QStringLiteral("address"),   QStringLiteral("taxCode"),
                                     QStringLiteral("phone"),     QStringLiteral("email"),
                                     QStringLiteral("footer"),    QStringLiteral("printDensity"),
                                     QStringLiteral("fontScale")};
    // The field shows a stored text with plain line breaks and blanks: handing that back is no edit.
    if (!m_open || !keys.contains(key) || editorText(printText(at(m_bill, sstr(key).c_str()))) == value)
        return;
    // Goes into m_bill alone: billChanged refreshes the preview, and the snapshot taken by
    // scheduleSave carries m_bill with it.
    m_bill[sstr(key)] = sstr(value);
    emit billChanged();
    scheduleSave();
}

// --- Preview ----------------------------------------------------------------------------------------

QVariantList PrintTemplateDesignerState::previewItems() const { return PrintPreview::draw(m_kind, m_template, m_bill); }

double PrintTemplateDesignerState::previewWidth() const
{
    // Width, characters per line and the narrow test all start from paperWidthMm of the current
    // template, so they cannot disagree about the paper.
    return PrintPreview::paperPixels(PrintPreview::paperWidthMm(m_template));
}

int PrintTemplateDesignerState::previewChars() const
{
    return PrintPreview::charsPerLine(PrintPreview::paperWidthMm(m_template));
}

bool PrintTemplateDesignerState::narrowPaper() const { return PrintPreview::paperWidthMm(m_template) <= 58; }
