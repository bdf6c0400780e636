/*
 * Converts between Json and QVariant, checks the shape of JSON text before parsing, and writes an
 * object around one large string. toVariant and fromVariant call themselves once per level, so
 * parseJson turns down text that nests too deep before any value is built. That check and
 * jsonTextLooksWhole share one scanner, scanJson, and read different fields of its result.
 */
#include "utils/json.h"

#include <QJSValue>
#include <QVariantList>
#include <QVariantMap>

#include <cstring>
#include <limits>

QVariant toVariant(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        // A valid variant holding nullptr, which QML sees as null; the invalid variant returned at
        // the end would be undefined there.
        return QVariant::fromValue(nullptr);
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return QVariant::fromValue<qint64>(value.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
        // The parser reads every non-negative whole number as unsigned; QML wants one whole type.
        const auto u = value.get<std::uint64_t>();
        // 5 and -5 thus reach QML as the same type, and only values above the qint64 maximum stay
        // unsigned.
        if (u <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return QVariant::fromValue<qint64>(qint64(u));
        return QVariant::fromValue<quint64>(u);
    }
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case Json::value_t::array: {
        QVariantList list;
        list.reserve(qsizetype(value.size()));
        for (const auto &item : value)
            list.append(toVariant(item));
        return list;
    }
    case Json::value_t::object: {
        // QVariantMap sorts by key, so the member order of the JSON object is not carried over.
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), toVariant(it.value()));
        return map;
    }
    // Parsed JSON text does not produce this type; it ends as an invalid variant.
    case Json::value_t::binary:
        break;
    }
    return {};
}

Json fromVariant(const QVariant &value)
{
    // The null made by toVariant is caught here, so null survives the round trip.
    if (!value.isValid() || value.isNull())
        return nullptr;
    // Values from QML may arrive wrapped in a QJSValue; unwrapping it lets the switch below see
    // the type inside.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return fromVariant(value.value<QJSValue>().toVariant());
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    // Signed and unsigned types are widened separately, so a quint64 above the qint64 range keeps
    // its value. A char becomes a number, not text.
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return static_cast<std::int64_t>(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return static_cast<std::uint64_t>(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString().toStdString();
    case QMetaType::QByteArray:
        // The bytes are copied without conversion. They should be UTF-8, since dump() throws by
        // default on anything else.
        return value.toByteArray().toStdString();
    case QMetaType::QVariantMap: {
        Json obj = Json::object();
        const auto map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            obj[it.key().toStdString()] = fromVariant(it.value());
        return obj;
    }
    case QMetaType::QVariantHash: {
        Json obj = Json::object();
        const auto hash = value.toHash();
        // QHash iterates in no fixed order, so nothing may rely on the order in which members are
        // added here.
        for (auto it = hash.begin(); it != hash.end(); ++it)
            obj[it.key().toStdString()] = fromVariant(it.value());
        return obj;
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        Json arr = Json::array();
        for (const auto &item : value.toList())
            arr.push_back(fromVariant(item));
        return arr;
    }
    default:
        break;
    }
    // Catches containers without a case of their own, such as QList<int>, that Qt can turn into a
    // variant list.
    if (value.canConvert<QVariantList>() && value.metaType().id() != QMetaType::QString) {
        Json arr = Json::array();
        for (const auto &item : value.value<QVariantList>())
            arr.push_back(fromVariant(item));
        return arr;
    }
    // Last resort: a type that Qt cannot convert to a string ends as an empty one.
    return value.toString().toStdString();
}

namespace {

// One pass over a JSON text's structure: nesting outside strings, and where the text ends.
struct JsonShape {
    int deepest = 0;
    int openAtEnd = 0;      // arrays and objects still open at the end
    bool inStringAtEnd = false;
    bool anyValue = false;  // something besides blanks
};

// Stops early once `limit` is passed (deepest is then limit + 1).
JsonShape scanJson(const char *begin, const char *end, int limit)
{
    JsonShape shape;
    int depth = 0;
    bool inString = false;
    for (const char *p = begin; p != end; ++p) {
        const char c = *p;
        if (inString) {
            if (c == '\\') {
                // The escaped character is skipped, so the quote in \" does not end the string. A
                // text that stops right after the backslash leaves the loop with inString set and
                // counts as cut off.
                if (++p == end)
                    break;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case ' ': case '\t': case '\n': case '\r':
            // Continues the for loop, not just the switch, so a blank never reaches the line that
            // sets anyValue.
            continue;
        case '"':
            inString = true;
            break;
        case '[': case '{':
            if (++depth > shape.deepest) {
                shape.deepest = depth;
                if (depth > limit) {
                    shape.openAtEnd = depth;
                    shape.anyValue = true;
                    return shape;
                }
            }
            break;
        // Bracket kinds are not matched: [} counts as closed here and is left for the parser to
        // refuse.
        case ']': case '}':
            // A stray closing bracket must not push the depth below zero, or it would hide later
            // nesting: ]][[ still reaches depth 2.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
        shape.anyValue = true;
    }
    shape.openAtEnd = depth;
    shape.inStringAtEnd = inString;
    return shape;
}

} // namespace

bool jsonNestsDeeperThan(const char *begin, const char *end, int limit)
{
    return scanJson(begin, end, limit).deepest > limit;
}

bool jsonTextLooksWhole(const char *begin, const char *end)
{
    // With the largest int as limit the scan does not stop early, so the end state describes the
    // whole text.
    const JsonShape shape = scanJson(begin, end, std::numeric_limits<int>::max());
    return shape.anyValue && shape.openAtEnd == 0 && !shape.inStringAtEnd;
}

Json parseJson(const QByteArray &text, QString *error)
{
    if (jsonNestsDeeperThan(text)) {
        if (error)
            *error = QStringLiteral("JSON nested deeper than %1 levels").arg(kMaxJsonDepth);
        return Json(Json::value_t::discarded);
    }
    // The nullptr means no parser callback, and false turns exceptions off, so bad text gives a
    // discarded value.
    Json value = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (error)
        *error = value.is_discarded() ? QStringLiteral("not valid JSON") : QString();
    return value;
}

QByteArray dumpWithText(const Json &fields, const std::string &key, const QByteArray &text)
{
    // None of these characters needs escaping in JSON. Only the alphabet is tested, not whether
    // the text is well-formed base64; an empty text passes too and is written as two quotes.
    static constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
    // strspn stops at a NUL too, so a text holding one is never taken as plain.
    const bool plain = std::strspn(text.constData(), kBase64) == size_t(text.size());
    // The plain branch appends the bytes directly, sparing a large picture the copy into a
    // std::string and the escaping pass.
    const auto writeText = [&](QByteArray &out) {
        if (plain) {
            out += '"';
            out += text;
            out += '"';
        } else {
            out += QByteArray::fromStdString(Json(text.toStdString()).dump());
        }
    };
    QByteArray out;
    out.reserve(text.size() + 256);
    out += '{';
    bool placed = false;
    // fields has to be an object, because it.key() throws for the elements of an array.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // Anything beyond the opening brace means a member was already written, so a comma is due.
        if (out.size() > 1)
            out += ',';
        out += QByteArray::fromStdString(Json(it.key()).dump());
        out += ':';
        // Only the position of this member is used; the value that fields holds for it is dropped.
        if (it.key() == key) {
            writeText(out);
            placed = true;
        } else {
            out += QByteArray::fromStdString(it.value().dump());
        }
    }
    // With an empty fields this is the only member, and the size test leaves the comma out.
    if (!placed) {
        if (out.size() > 1)
            out += ',';
        out += QByteArray::fromStdString(Json(key).dump());
        out += ':';
        writeText(out);
    }
    out += '}';
    return out;
}
