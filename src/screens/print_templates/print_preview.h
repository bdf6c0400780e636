#pragma once
// The designer's live preview: a template's rows drawn on simulated paper with every token replaced
// by fixed sample data. The application prints nothing itself (the server fills the tokens and the
// hardware agent prints), so the preview lays out its fixed-width sample lines in characters per line
// and draws the rest approximately.
#include "utils/json.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QVariantList>

namespace PrintPreview {

using Sample = QHash<QString, QString>;

// Characters per line: 40 from 70 mm of paper, else 32.
int charsPerLine(double widthMm);
// The drawing area's width in logical pixels: mm x 3.6 within 200..440.
double paperPixels(double widthMm);
// The template's paper width, 80 mm when missing or not a number.
double paperWidthMm(const Json &templ);

// Ink: the density's swatch colour, bold text one step darker (at most "max").
QColor inkColor(const QString &densityKey, bool bold);

// Every {name} (ASCII letters, digits, underscores) becomes the sample's text, or "" when the sample
// has no such name; braces around anything else stay.
QString replaceVars(const QString &text, const Sample &sample);

// Fixed-width layout for `w` characters a line.
QString strike(const QString &text);               // each character followed by U+0336
int visibleLength(const QString &text);            // without the U+0336 strokes
QString fitPreview(const QString &text, int width, bool right = false);
QString moneyLine(const QString &label, const QString &value, int w);
QString numericRow(const QString &a, const QString &b, const QString &c, int w);
QString promoNumericRow(int w);
QString sampleItems(int w);
struct OrderLine
{
    QString name, qty, mods, note;
};
// The items list of an items row: the sample order lines, or the lines given.
QString kitchenItems(const Json &itemsRow, int w);
QString kitchenItems(const Json &itemsRow, int w, const QList<OrderLine> &lines);

Sample billSample(const Json &bill, int w);
Sample kitchenSample();
Sample labelSample();
Sample sampleFor(const QString &kind, const Json &bill, int w);

// A text row's lines: CR LF, CR, LF and the line and paragraph separators all break a line.
QStringList textLines(const QString &text);

// The template laid out as plain text, as the server prints it: each text row's non-blank lines
// aligned within the characters a line (centred with the odd space on the right), a line row a rule
// of "-", an items row its lines, QR and barcode rows "[QR data]" / "[data]" centred, an image row
// its label centred.
QString plainText(const Json &templ, const Sample &sample, const QList<OrderLine> &lines);

// One drawn piece of the preview, for the view:
//   {type: "text", text, align, bold, mono, color}
//   {type: "line"}
//   {type: "image", src, scale} (a picture) or {type: "logo", label} (the placeholder)
//   {type: "qr", data, caption, color} / {type: "barcode", data}
// An empty template draws the one text "(mẫu trống)".
QVariantList draw(const QString &kind, const Json &templ, const Json &bill);

} // namespace PrintPreview
