/*
 * Hides secrets in log texts and JSON values along two paths. sanitize, secureSanitize and
 * sanitizeExtra build on basicRules and cut for length last, while maskText and maskValue use
 * patterns of their own and lastFour. Each pass rewrites the output of the one before, so the
 * order of the passes is part of the result. The two JSON functions walk arrays and objects
 * recursively, judge a member by its key first and hand remaining strings to the text function of
 * their path. Calls share no state except compiled patterns held in function-local statics.
 */
#include "services/log_redaction.h"
#include "utils/log_categories.h"

#include "utils/json.h"

#include <QRegularExpression>

#include <functional>

namespace {

constexpr auto kCi = QRegularExpression::CaseInsensitiveOption;

// A negative maxLength means no limit. The ellipsis comes on top of the limit: "abcdef" cut to 3
// gives "abc…", four characters.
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
    // End of the previous match. Each round copies the gap since then and adds the replacement;
    // the tail follows after the loop. With digits replaced by "#", "a1b2" is built as "a", "#",
    // "b", "#" and an empty tail.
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
    // Group 1 is the name with its separator, which basicRules writes back; group 2 is the value,
    // either quoted or running up to a space, comma, semicolon, "}" or "&".
    static const QRegularExpression re(
        QStringLiteral(R"((\"?(?:security_pin|old_pin|new_pin|secret_?key|checksum_?key|password|passwd|secret|pin|otp|cvv)\"?\s*[:=]\s*))"
                       R"((\"[^\"]*\"|'[^']*'|[^\s,;}&]+))"),
        kCi);
    return re;
}

const QRegularExpression &tokenField()
{
    // Only values of 12 or more characters match. The quotes sit inside groups 1 and 3 so that the
    // replacement can put them back.
    static const QRegularExpression re(
        QStringLiteral(R"((\"?(?:access[_-]?token|api[_-]?key|authorization|token)\"?\s*[:=]\s*\"?))"
                       R"(([A-Za-z0-9._-]{12,})(\"?))"),
        kCi);
    return re;
}

const QRegularExpression &cardNumber()
{
    // The lookarounds require that no letter, digit or underscore touches the number, so 15 to 19
    // digits inside a longer identifier are left alone.
    static const QRegularExpression re(QStringLiteral(R"((?<![A-Za-z0-9_])[0-9]{15,19}(?![A-Za-z0-9_]))"));
    return re;
}

bool keyLooksSecret(const QString &key)
{
    // Searches anywhere in the key, without word limits: "shipping" counts here because it
    // contains "pin", unlike in viewSecretKey.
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
        // Keeps the first six and last four characters, enough to tell tokens apart:
        // token=abcdefghijklmnop becomes token=abcdef…mnop.
        out = replaceEach(out, tokenField(), [](const QRegularExpressionMatch &m) {
            const QString value = m.captured(2);
            return m.captured(1) + value.left(6) + QChar(0x2026) + value.right(4) + m.captured(3);
        });
        // The number of stars is fixed, so the result does not tell the length: 4111111111111111
        // becomes 41***********1111.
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

// A key's words in snake case: "accessToken" and "x-auth-token" become access_token and x_auth_token.
QString keyWords(const QString &key)
{
    QString out;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key[i];
        // A capital starts a new word only after a lower-case letter or a digit, so "APIKey"
        // becomes apikey, a spelling viewSecretKey lists beside api_key.
        if (c.isUpper() && i > 0 && (key[i - 1].isLower() || key[i - 1].isDigit()))
            out += u'_';
        out += c.isLetterOrNumber() ? c.toLower() : QChar(u'_');
    }
    return out;
}

// Matched on a key's words, so "security_pin" and "accessToken" count and "ping" or "shipping" do not.
bool viewSecretKey(const QString &key)
{
    static const QRegularExpression re(QStringLiteral(
        "(^|_)(pass|password|passwd|pwd|secret|token|authorization|bearer|apikey|api_key|private_key|checksum_key|"
        "secret_key|pin|pin_code|otp|cvv|cvc)(_|$)"));
    return re.match(keyWords(key)).hasMatch();
}

// Whole words again: "bankAccount" counts as bank_account, while "company" does not although it
// contains "pan".
bool viewNumberKey(const QString &key)
{
    static const QRegularExpression re(QStringLiteral(
        "(^|_)(card_number|card_no|pan|account_number|account_no|acc_no|bank_account|stk|so_tai_khoan|iban)(_|$)"));
    return re.match(keyWords(key)).hasMatch();
}

// "***" and the last four digits, so a row can still be matched to a payment; "***" when shorter.
QString lastFour(const QString &value)
{
    QString digits;
    for (const QChar c : value)
        if (c.isDigit())
            digits += c;
    // A value of exactly four digits gives "***", since its last four would be the whole of it.
    // Separators were dropped above: "4111-1111" gives ***1111.
    return digits.size() > 4 ? QStringLiteral("***") + digits.right(4) : QStringLiteral("***");
}

} // namespace

namespace LogRedaction {

QString maskText(const QString &text)
{
    if (text.isEmpty())
        return text;
    // The lazy body stops at the first END marker, so text between two key blocks survives.
    static const QRegularExpression pem(
        QStringLiteral(R"(-----BEGIN (?:[A-Z0-9]+ )?PRIVATE KEY-----[\s\S]*?-----END (?:[A-Z0-9]+ )?PRIVATE KEY-----)"));
    static const QRegularExpression scheme(QStringLiteral(R"(\b(Bearer|Basic|Apikey)\s+[^\s,;"']+)"), kCi);
    static const QRegularExpression namedNumber(
        QStringLiteral(R"(((?:"|')?(?:card[_-]?number|account[_-]?number|account_no|bank_account|số tài khoản|stk)(?:"|')?\s*[:=]?\s*)("?)([0-9][0-9 -]{5,}[0-9])("?))"),
        kCi);
    static const QRegularExpression namedSecret(
        QStringLiteral(R"(((?:"|')?\b(?:password|passwd|pwd|secret(?:_?key)?|checksum_?key|access[_-]?token|refresh[_-]?token|api[_-]?key|token|authorization|security_pin|manager_pin|old_pin|new_pin|pin|otp|cvv)\b(?:"|')?\s*[:=]\s*)("[^"]*"|'[^']*'|[^\s,;}&"]+))"),
        kCi);
    static const QRegularExpression card(QStringLiteral(R"((?<![\w])(?:\d[ -]?){12,18}\d(?![\w]))"));
    static const QRegularExpression schemeWord(QStringLiteral("^(Bearer|Basic|Apikey)$"), kCi);
    QString out = text;
    try {
        out.replace(pem, QStringLiteral("***"));
        // Must run before namedSecret, whose unquoted value ends at a space: in "Authorization:
        // Bearer abc" that rule would take only the word Bearer and leave abc.
        out.replace(scheme, QStringLiteral("\\1 ***"));
        out = replaceEach(out, namedNumber, [](const QRegularExpressionMatch &m) {
            return m.captured(1) + m.captured(2) + lastFour(m.captured(3)) + m.captured(4);
        });
        out = replaceEach(out, namedSecret, [](const QRegularExpressionMatch &m) {
            const QString value = m.captured(2);
            // "Authorization: Bearer abc" arrives here as "Authorization: Bearer ***" with the
            // value "Bearer"; returning the match unchanged keeps the scheme readable.
            if (schemeWord.match(value).hasMatch())
                return m.captured(0); // its credential is already hidden
            const QString quote = value.startsWith(u'"') || value.startsWith(u'\'') ? value.left(1) : QString();
            return m.captured(1) + quote + QStringLiteral("***") + quote;
        });
        // Catches numbers that no name introduces: 13 to 19 digits, with one space or dash allowed
        // between neighbours.
        out = replaceEach(out, card, [](const QRegularExpressionMatch &m) { return lastFour(m.captured(0)); });
    } catch (...) {
        // Shown masked whole rather than in clear.
        qCWarning(lcDiag) << "masking of a log field failed";
        return QStringLiteral("***");
    }
    return out;
}

Json maskValue(const Json &value, const std::string &key)
{
    const QString name = qstr(key);
    if (!name.isEmpty() && !value.is_structured() && !value.is_null()) {
        // Numbers and booleans under such a key turn into "***" too; an empty string stays empty,
        // which still shows that no value was there.
        if (viewSecretKey(name))
            return value.is_string() && value.get_ref<const std::string &>().empty() ? value : Json("***");
        // A number is written out as text first, and the result is a string: 1234567890 becomes
        // "***7890".
        if (viewNumberKey(name) && (value.is_string() || value.is_number()))
            return sstr(lastFour(value.is_string() ? qstr(value.get_ref<const std::string &>()) : qstr(value.dump())));
    }
    if (value.is_array()) {
        // Started as an array on purpose: a default Json is null, and an empty list would come out
        // as null.
        Json out = Json::array();
        for (const Json &element : value)
            out.push_back(maskValue(element));
        return out;
    }
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = maskValue(it.value(), it.key());
        return out;
    }
    if (!value.is_string())
        return value;
    const QString text = qstr(value.get_ref<const std::string &>());
    const QString trimmed = text.trimmed();
    if ((trimmed.startsWith(u'{') && trimmed.endsWith(u'}')) || (trimmed.startsWith(u'[') && trimmed.endsWith(u']'))) {
        // With exceptions off, a failed parse yields a discarded value and the text falls through
        // to maskText. Otherwise the string {"pin":"1234"} is returned as the string
        // {"pin":"***"}, with invalid UTF-8 replaced instead of making dump throw.
        const Json parsed = Json::parse(trimmed.toStdString(), nullptr, false);
        if (!parsed.is_discarded())
            return maskValue(parsed).dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    return sstr(maskText(text));
}

// The cut follows redaction because a card number cut to fewer than 15 digits would no longer
// match its rule.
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
        // Works on what basicRules left: token=abcdef…mnop loses its visible ends and becomes
        // token=[REDACTED], and password="***" becomes password=[REDACTED].
        out.replace(named, QStringLiteral("\\1[REDACTED]"));
    } catch (...) {
        qCWarning(lcDiag) << "redaction of a diagnostic failed";
    }
    return cut(out, maxLength);
}

Json sanitizeExtra(const Json &value, int depth)
{
    // The outermost value has depth 0, so levels 0 to 5 are kept. The test precedes the type
    // checks, so even a plain number at depth 6 is replaced.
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
            // A secret-looking key blanks its whole value, nested objects included, without
            // descending into it.
            out[it.key()] = keyLooksSecret(key) ? Json("[REDACTED]") : sanitizeExtra(it.value(), depth + 1);
        }
        return out;
    }
    // The limit of 4000 applies to each string, not to the entry as a whole.
    if (value.is_string())
        return sstr(secureSanitize(qstr(value.get<std::string>()), 4000));
    return value;
}

} // namespace LogRedaction
