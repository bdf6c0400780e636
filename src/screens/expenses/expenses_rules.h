#pragma once
// The readers and texts of the expenses module: amounts typed and sent, dates shown in store time,
// the receipt decoded from its data URL, and the save body.
#include "utils/json.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

template <typename T>
class QFuture;

namespace ExpensesRules {

// A number as it is; a text read as a plain number; anything else 0.
double number(const Json &value);
// The text form of a value, "" when absent.
QString text(const Json &object, const char *key);

// The business date ("dd/MM/yyyy", Chinese layout in zh) of a server instant; "" when unreadable.
QString rowDate(const Json &expenseDate);
// The business date and time (Fmt::dmyHm) of a server instant; the text itself when unreadable.
QString detailDateTime(const Json &expenseDate);
// Payee, date and note, those not empty, joined by "  ·  ".
QString secondLine(const Json &expense);

// An amount typed in the form, in whole đồng ("150.000" and "150,000" are 150000); none with the
// reason (untranslated) when it cannot be read, is not above 0 or has a fraction of a đồng.
struct AmountRead {
    std::optional<qint64> amount;
    QString problem;
};
AmountRead parseAmount(const QString &typed);

// The save body, keys in the server's order.
struct Draft {
    QString source;
    QString method;
    QString categoryId; // "" for none
    qint64 amount = 0;
    QDateTime date; // business wall clock
    QString note;
    QString payee;
    QString receipt; // data URL or ""
};
Json saveBody(const Draft &draft);

// A receipt decoded from its data URL (or bare Base64): the bytes and their kind ("pdf", or a picture
// kind such as "png" or "jpeg"); nothing when it is empty, does not decode or is neither.
struct Receipt {
    QByteArray bytes;
    QByteArray kind;
    bool isPdf() const { return kind == "pdf"; }
};
std::optional<Receipt> decodeReceipt(const QString &dataUrl);
// The same off the UI thread (receipts travel whole and may be large).
QFuture<std::optional<Receipt>> decodeReceiptAsync(QString dataUrl);

// A receipt file read for the form, off the UI thread: a picture (checked by the upload reader) or a
// PDF, as a data URL; else the reason (translated).
struct ReceiptFileRead {
    QString dataUrl;
    QString error;
};
QFuture<ReceiptFileRead> readReceiptFile(QString path, qint64 maxBytes);

// The pages of a PDF receipt drawn one under the other, `width` pixels wide (at most `maxPages`; a page
// too long for that width narrower, within PdfPages::kMaxPagePixels), as a
// PNG data URL, off the UI thread; "" when the PDF cannot be read.
QFuture<QString> renderPdfPages(QByteArray pdf, int width, int maxPages);

// The picture as a PNG file, or a PDF receipt as it is, written off the UI thread; the reason when
// it fails.
QFuture<QString> writeReceiptFile(Receipt receipt, QString path);
// The file name a receipt is saved under: "hoa-don-" + code + ".png" (".pdf" for a PDF).
QString receiptFileName(const QString &code, const Receipt &receipt);

// "Exception: " removed from a failure's message.
QString failureText(QString message);

} // namespace ExpensesRules
