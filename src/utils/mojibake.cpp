#include "utils/mojibake.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <optional>

namespace {

// The characters of Windows-1252 bytes 0x80-0x9F; the five unassigned bytes read as their own
// code points, which the up-to-U+00FF rule already covers.
std::optional<char> windows1252Byte(char32_t cp)
{
    if (cp <= 0xFF)
        return char(cp);
    switch (cp) {
    case 0x20AC: return char(0x80);
    case 0x201A: return char(0x82);
    case 0x0192: return char(0x83);
    case 0x201E: return char(0x84);
    case 0x2026: return char(0x85);
    case 0x2020: return char(0x86);
    case 0x2021: return char(0x87);
    case 0x02C6: return char(0x88);
    case 0x2030: return char(0x89);
    case 0x0160: return char(0x8A);
    case 0x2039: return char(0x8B);
    case 0x0152: return char(0x8C);
    case 0x017D: return char(0x8E);
    case 0x2018: return char(0x91);
    case 0x2019: return char(0x92);
    case 0x201C: return char(0x93);
    case 0x201D: return char(0x94);
    case 0x2022: return char(0x95);
    case 0x2013: return char(0x96);
    case 0x2014: return char(0x97);
    case 0x02DC: return char(0x98);
    case 0x2122: return char(0x99);
    case 0x0161: return char(0x9A);
    case 0x203A: return char(0x9B);
    case 0x0153: return char(0x9C);
    case 0x017E: return char(0x9E);
    case 0x0178: return char(0x9F);
    default: return std::nullopt;
    }
}

bool hasTrigger(const QString &text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0x00C3: case 0x00C2: case 0x00C4: case 0x00C6: case 0x00E2: case 0x00E1:
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace

int mojibakeScore(const QString &text)
{
    static const QRegularExpression marks(QStringLiteral("[ÃÂÄÆâ]|á[º»]"));
    int n = 0;
    for (auto it = marks.globalMatch(text); it.hasNext(); it.next())
        ++n;
    return n;
}

QString repairMojibake(const QString &text)
{
    if (text.isEmpty() || !hasTrigger(text))
        return text;
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const char32_t cp : text.toUcs4()) {
        const std::optional<char> b = windows1252Byte(cp);
        if (!b)
            return text;
        bytes.append(*b);
    }
    // Strict: a correct Vietnamese name such as "Tân" is no UTF-8 byte sequence, and replacing its
    // bytes with U+FFFD would score as "better" while destroying the text.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    if (utf8.hasError())
        return text;
    return mojibakeScore(decoded) < mojibakeScore(text) ? decoded : text;
}
