#include "services/log_redaction.h"
#include "utils/log_categories.h"

#include "utils/json.h"

#include <QRegularExpression>

#include <functional>

namespace {

constexpr auto kCi = QRegularExpression::CaseInsensitiveOption;

QString cut(const QString &text, int maxLength)
{
    if (maxLength >= 0 && text.size() > maxLength)
        return text.left(maxLength) + QChar(0x2026);
    return text;
}

// One find-and-replace pass with a computed replacement.
QString replaceEach(const QString &text, const QRegularExpression &re,
                    const std::function<QString(const QRegularExpressionMatch &)> &with)
{
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += with(m);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// Names whose value is always hidden. The integrations' secretKey and checksumKey are named here too:
// they do not end in one of the generic names.
const QRegularExpression &sensitiveField()
{
    static const QRegularExpression re(
        QStringLiteral(R"((\"?(?:security_pin|old_pin|new_pin|secret_?key|checksum_?key|password|passwd|secret|pin|otp|cvv)\"?\s*[:=]\s*))"
                       R"((\"[^\"]*\"|'[^']*'|[^\s,;}&]+))"),
        kCi);
    return re;
}

const QRegularExpression &tokenField()
{
    static const QRegularExpression re(
        QStringLiteral(R"((\"?(?:access[_-]?token|api[_-]?key|authorization|token)\"?\s*[:=]\s*\"?))"
                       R"(([A-Za-z0-9._-]{12,})(\"?))"),
        kCi);
    return re;
}

const QRegularExpression &cardNumber()
{
    static const QRegularExpression re(QStringLiteral(R"((?<![A-Za-z0-9_])[0-9]{15,19}(?![A-Za-z0-9_]))"));
    return re;
}

bool keyLooksSecret(const QString &key)
{
    static const QRegularExpression re(
        QStringLiteral("authorization|token|secret|password|pin|checksum|api[_-]?key|private[_-]?key"), kCi);
    return re.match(key).hasMatch();
}

// The three basic rules, without the cut.
QString basicRules(const QString &text)
{
    QString out;
    try {
        out = replaceEach(text, sensitiveField(),
                          [](const QRegularExpressionMatch &m) { return m.captured(1) + QStringLiteral("\"***\""); });
        out = replaceEach(out, tokenField(), [](const QRegularExpressionMatch &m) {
            const QString value = m.captured(2);
            return m.captured(1) + value.left(6) + QChar(0x2026) + value.right(4) + m.captured(3);
        });
        out = replaceEach(out, cardNumber(), [](const QRegularExpressionMatch &m) {
            const QString digits = m.captured(0);
            return digits.left(2) + QStringLiteral("***********") + digits.right(4);
        });
    } catch (...) {
        // The text itself is not logged: it is what redaction failed on.
        qCWarning(lcDiag) << "redaction of a log field failed";
        out = text;
    }
    return out;
}

} // namespace

namespace LogRedaction {

QString sanitize(const QString &text, int maxLength)
{
    return cut(basicRules(text), maxLength);
}

QString secureSanitize(const QString &text, int maxLength)
{
    // Every rule sees the whole text and the cut comes last: cutting first would leave a key block
    // without its END marker, and the block rule would let it through.
    QString out = basicRules(text);
    try {
        const QRegularExpression pem(
            QStringLiteral(R"(-----BEGIN (?:[A-Z0-9]+ )?PRIVATE KEY-----[\s\S]*?-----END (?:[A-Z0-9]+ )?PRIVATE KEY-----)"),
            kCi);
        out.replace(pem, QStringLiteral("[REDACTED_PRIVATE_KEY]"));
        const QRegularExpression scheme(QStringLiteral(R"(\b(Bearer|Apikey|Basic)\s+[^\s,;]+)"), kCi);
        out.replace(scheme, QStringLiteral("\\1 [REDACTED]"));
        const QRegularExpression named(
            QStringLiteral(R"(((?:access[_-]?token|api[_-]?key|authorization|token|secret_?key|checksum_?key|secret|password|pin)\s*[:=]\s*)[^\s,;}&]+)"),
            kCi);
        out.replace(named, QStringLiteral("\\1[REDACTED]"));
    } catch (...) {
        qCWarning(lcDiag) << "redaction of a diagnostic failed";
    }
    return cut(out, maxLength);
}

Json sanitizeExtra(const Json &value, int depth)
{
    if (depth > 5)
        return "[REDACTED_DEPTH]";
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto &element : value)
            out.push_back(sanitizeExtra(element, depth + 1));
        return out;
    }
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            const QString key = qstr(it.key());
            out[it.key()] = keyLooksSecret(key) ? Json("[REDACTED]") : sanitizeExtra(it.value(), depth + 1);
        }
        return out;
    }
    if (value.is_string())
        return sstr(secureSanitize(qstr(value.get<std::string>()), 4000));
    return value;
}

} // namespace LogRedaction
