/*
 * Turns expense data into what the screens show, send and store: row and detail texts, the checked
 * amount, the save body, and receipts in both directions. Receipts travel as data URLs: a chosen
 * file is read into one, and decoding gives back bytes whose kind is taken from their content,
 * ready to be written to a file. Decoding, PDF drawing and file writing run on the global thread
 * pool and hand their result back through a future. Failures come back as values, such as an empty
 * optional, an empty string or an error text.
 */
#include "expenses_rules.h"

#include "l10n.h"
#include "platform/file_actions.h"
#include "platform/pdf_pages.h"
#include "utils/business_date_time.h"
#include "utils/fmt.h"
#include "utils/image_file_check.h"
#include "utils/json_read.h"
#include "utils/kv_numbers.h"
#include "utils/settings_value_utils.h"

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPromise>
#include <QSaveFile>
#include <QThreadPool>

#include <cmath>
#include <memory>

namespace ExpensesRules {

namespace {

// Runs work on the global pool and returns its future at once. The work outlives the caller's
// frame, so it must capture by value. The promise is shared because QPromise can only be moved,
// while a std::function needs a copyable callable. The result is added before finish(), as a
// finished promise takes no more results.
template <typename T>
QFuture<T> offThread(std::function<T()> work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

} // namespace

double number(const Json &value) { return kvn(value).toDouble(); }

QString text(const Json &object, const char *key) { return asText(at(object, key)); }

// An unreadable date gives an empty text, which secondLine then leaves out.
QString rowDate(const Json &expenseDate)
{
    // Read as the instant it names and shown on the store's clock, as the form writes it.
    const std::optional<QDateTime> when = BusinessDateTime::parseApi(toVariant(expenseDate));
    if (!when)
        return {};
    if (L10n::locale() == QLatin1String("zh"))
        return when->toString(QStringLiteral("yyyy年MM月dd日"));
    return when->toString(QStringLiteral("dd/MM/yyyy"));
}

// Unlike rowDate, falls back to the raw text, so the detail still shows a date it cannot parse.
QString detailDateTime(const Json &expenseDate)
{
    const std::optional<QDateTime> when = BusinessDateTime::parseApi(toVariant(expenseDate));
    return when ? Fmt::dmyHm(*when) : asText(expenseDate);
}

// Empty parts are dropped before joining, so no separator is left dangling: with no payee and no
// note the line is the date alone.
QString secondLine(const Json &expense)
{
    QStringList parts;
    for (const QString &part : {text(expense, "payee_name"), rowDate(at(expense, "expense_date")), text(expense, "note")}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral("  ·  "));
}

// Gives either the amount or the reason it is refused, in Vietnamese and not yet passed through
// t().
AmountRead parseAmount(const QString &typed)
{
    const std::optional<JsonNumber> read = kvParseNum(typed.trimmed());
    // Written as a negated "greater than", so a NaN is refused along with zero and negative
    // values.
    if (!read || !(read->toDouble() > 0))
        return {std::nullopt, QStringLiteral("Nhập số tiền")};
    const double value = read->toDouble();
    // A number not marked whole still passes when its fraction is zero: 12.0 is taken, 12.5 is
    // refused.
    if (!read->isWhole() && value != std::floor(value))
        return {std::nullopt, QStringLiteral("Số tiền phải là số đồng nguyên")};
    // Exactly 10,000,000,000 still passes. Below this bound a double holds whole numbers exactly,
    // so the rounding below loses nothing.
    if (value > 1e10)
        return {std::nullopt, QStringLiteral("Số tiền quá lớn")};
    return {qint64(std::llround(value)), {}};
}

Json saveBody(const Draft &d)
{
    Json body = Json::object();
    body["source"] = sstr(d.source);
    // A drawer expense goes out as cash whatever method the draft still holds, for example
    // "transfer" chosen before the source was switched back.
    body["method"] = d.source == u"direct" ? sstr(d.method) : std::string("cash");
    // No category is sent as null, while an empty note, payee or receipt is sent as an empty
    // string. Every key is present, so a cleared field reaches the server as cleared.
    body["category_id"] = d.categoryId.isEmpty() ? Json(nullptr) : Json(sstr(d.categoryId));
    body["amount"] = std::int64_t(d.amount);
    body["expense_date"] = sstr(BusinessDateTime::toApiUtc(d.date));
    body["note"] = sstr(d.note.trimmed());
    body["payee_name"] = sstr(d.payee.trimmed());
    body["invoice_image"] = sstr(d.receipt);
    return body;
}

std::optional<Receipt> decodeReceipt(const QString &dataUrl)
{
    if (dataUrl.trimmed().isEmpty())
        return std::nullopt;
    // Base64 has no comma, so the last one ends the header. Text without a comma is taken as bare
    // base64.
    const qsizetype comma = dataUrl.lastIndexOf(u',');
    const QByteArray base64 = (comma < 0 ? dataUrl : dataUrl.mid(comma + 1)).trimmed().toLatin1();
    // Without this option Qt skips invalid characters and returns damaged bytes; with it a
    // malformed receipt gives nothing.
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    Receipt out;
    out.bytes = decoded.decoded;
    // The kind comes from the bytes, not from the media type the data URL claims. Bytes that are
    // neither a PDF nor a known picture are refused below.
    out.kind = out.bytes.startsWith("%PDF-") ? QByteArray("pdf") : imageKindOf(out.bytes);
    if (out.kind.isEmpty())
        return std::nullopt;
    return out;
}

QFuture<std::optional<Receipt>> decodeReceiptAsync(QString dataUrl)
{
    return offThread<std::optional<Receipt>>([dataUrl] { return decodeReceipt(dataUrl); });
}

// The suffix only chooses the reader; a file named .pdf must still begin with the PDF signature.
// The result carries either a data URL or an error.
QFuture<ReceiptFileRead> readReceiptFile(QString path, qint64 maxBytes)
{
    if (QFileInfo(path).suffix().toLower() != QLatin1String("pdf")) {
        // Pictures go through the upload reader, which checks that the bytes are a picture.
        const QString type = mediaTypeFor(path, DataUrlKind::Receipt);
        return readPictureForUpload(path, maxBytes).then([type](const PictureFileRead &read) {
            if (!read.error.isEmpty())
                return ReceiptFileRead{{}, read.error};
            return ReceiptFileRead{QStringLiteral("data:") + type + QStringLiteral(";base64,") + QString::fromLatin1(read.base64), {}};
        });
    }
    return offThread<ReceiptFileRead>([path, maxBytes] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return ReceiptFileRead{{}, file.errorString()};
        // One byte past the limit is enough to tell that a file is too large without loading all
        // of it. With a limit of 1048576, a file of that exact size passes and the message for a
        // larger one says 1 MB.
        const QByteArray bytes = file.read(maxBytes + 1);
        if (bytes.size() > maxBytes)
            return ReceiptFileRead{{}, t(QStringLiteral("Tệp quá lớn, tối đa")) + QStringLiteral(" ")
                                           + QString::number(maxBytes / (1024 * 1024)) + QStringLiteral(" MB")};
        if (!bytes.startsWith("%PDF-"))
            return ReceiptFileRead{{}, t(QStringLiteral("Tệp không phải PDF"))};
        return ReceiptFileRead{QStringLiteral("data:application/pdf;base64,") + QString::fromLatin1(bytes.toBase64()), {}};
    });
}

// Draws up to maxPages pages and stacks them into one PNG data URL; empty when no page could be
// drawn.
QFuture<QString> renderPdfPages(QByteArray pdf, int width, int maxPages)
{
    return offThread<QString>([pdf, width, maxPages]() -> QString {
        // Within the bound of every PDF shown: a long, narrow page is drawn narrower, never taller.
        const QList<QImage> drawn = PdfPages::draw(pdf, maxPages, [width](QSizeF points) {
            // Scales the page to the asked width: 595 x 842 points at width 800 asks for about 800
            // x 1132. A page without width gets an empty size, which avoids dividing by zero.
            return points.width() > 0 ? PdfPages::fitted(QSizeF(width, width * points.height() / points.width())) : QSize();
        });
        QList<QImage> pages;
        int height = 0;
        for (const QImage &page : drawn) {
            if (page.isNull())
                continue;
            // The gap of 8 is counted before each page but the first: pages 1000 and 600 high need
            // 1608. The drawing loop below must step by the same gap.
            height += page.height() + (pages.isEmpty() ? 0 : 8);
            pages.append(page);
        }
        if (pages.isEmpty())
            return {};
        int sheetWidth = 0;
        for (const QImage &page : std::as_const(pages))
            sheetWidth = std::max(sheetWidth, page.width());
        QImage sheet(sheetWidth, height, QImage::Format_RGB32);
        sheet.fill(QColor(0x55, 0x55, 0x55));
        QPainter painter(&sheet);
        int y = 0;
        for (const QImage &page : std::as_const(pages)) {
            // White goes under each page first, so transparent parts do not show the grey of the
            // sheet.
            painter.fillRect(QRect(0, y, page.width(), page.height()), Qt::white);
            painter.drawImage(0, y, page);
            y += page.height() + 8;
        }
        painter.end();
        QByteArray png;
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        sheet.save(&out, "PNG");
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    });
}

// The result is empty on success, otherwise the error text.
QFuture<QString> writeReceiptFile(Receipt receipt, QString path)
{
    return offThread<QString>([receipt, path]() -> QString {
        if (receipt.isPdf()) {
            // QSaveFile replaces the target only on commit(), so a failed write leaves an existing
            // file as it was.
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(receipt.bytes) != receipt.bytes.size() || !file.commit())
                return file.errorString();
            return {};
        }
        // Pictures are encoded again as PNG whatever kind they came in, to match the .png that
        // receiptFileName gives them.
        QImage image;
        if (!image.loadFromData(receipt.bytes))
            return QStringLiteral("cannot decode the picture");
        if (!image.save(path, "PNG"))
            return QStringLiteral("cannot write ") + path;
        return {};
    });
}

QString receiptFileName(const QString &code, const Receipt &receipt)
{
    return cleanExportFileName(QStringLiteral("hoa-don-") + code + (receipt.isPdf() ? QStringLiteral(".pdf") : QStringLiteral(".png")));
}

// Removes the first "Exception: " wherever it stands, keeping the text around it; a message
// without it is returned unchanged.
QString failureText(QString message)
{
    static const QString prefix = QStringLiteral("Exception: ");
    if (const qsizetype at = message.indexOf(prefix); at >= 0)
        message.remove(at, prefix.size());
    return message;
}

} // namespace ExpensesRules
