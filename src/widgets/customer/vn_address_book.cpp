/*
 * Splits free-text Vietnamese addresses into detail, ward and province by matching them against a
 * book read from JSON. parse() folds the text and the unit names to the same plain form, picks a
 * province, then a ward inside that province, and cuts both out of the text to leave the detail.
 * The book comes through one shared loader: ensureStarted() decodes the file on a pool thread and
 * queues the result back to the loader's own thread, where complete() stores it and emits
 * finished(). A generation number ties each result to the load that asked for it.
 */
#include "vn_address_book.h"

#include "utils/json_read.h"
#include "utils/log_categories.h"

#include <QFile>
#include <QHash>
#include <QMetaObject>
#include <QRegularExpression>
#include <QSet>
#include <QThreadPool>

#include <stdexcept>

namespace {

// Holds lower-case letters only, so the text has to be lowered before the lookup, as fold() does.
const QHash<QChar, QChar> &addressFoldTable()
{
    static const QHash<QChar, QChar> table = [] {
        QHash<QChar, QChar> out;
        const auto add = [&out](const QString &letters, QChar base) {
            for (const QChar c : letters)
                out.insert(c, base);
        };
        add(QStringLiteral("àáạảãâầấậẩẫăằắặẳẵ"), u'a');
        add(QStringLiteral("èéẹẻẽêềếệểễ"), u'e');
        add(QStringLiteral("ìíịỉĩ"), u'i');
        add(QStringLiteral("òóọỏõôồốộổỗơờớợởỡ"), u'o');
        add(QStringLiteral("ùúụủũưừứựửữ"), u'u');
        add(QStringLiteral("ỳýỵỷỹ"), u'y');
        add(QStringLiteral("đ"), u'd');
        return out;
    }();
    return table;
}

// Codes and names by their text form; a missing value reads as null does.
QString addressUnitText(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return jsonText(it == object.end() ? Json(nullptr) : *it);
}

// A list under `key`: missing or null is none; another kind is a broken file.
const Json *addressUnitList(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    if (!it->is_array())
        throw std::runtime_error(std::string("\"") + key + "\" is not a list");
    // Points into `object`, so the parsed document must outlive the use of the list.
    return &*it;
}

void addressAppendUnique(QStringList &list, const QString &value)
{
    if (!value.isEmpty() && !list.contains(value))
        list.append(value);
}

// `needle` occurs in `text` as whole words: "hue" (Huế) is not found in "thuy khue", nor "1"
// (Phường 1) in "21".
bool addressContainsWords(const QString &text, const QString &needle)
{
    // Without this an empty needle would be found at 0 and could pass as a match.
    if (needle.isEmpty())
        return false;
    // A rejected hit moves the search on by one character: for "1" in "21, phuong 1" the hit
    // behind the 2 fails and the one at the end counts.
    for (qsizetype at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + 1)) {
        const qsizetype end = at + needle.size();
        const bool startsWord = at == 0 || !text.at(at - 1).isLetterOrNumber();
        const bool endsWord = end == text.size() || !text.at(end).isLetterOrNumber();
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

// ensureStarted() hands its worker a copy of this path, so the pool thread does not read the
// variable itself.
QString addressSourcePath = QString::fromLatin1(VnAddressBook::kAssetPath);

} // namespace

// "TP.  HUẾ" and "tp. huế" both become "tp. hue". Characters outside the table, such as digits and
// commas, pass unchanged.
QString VnAddressBook::fold(const QString &text)
{
    const QString lower = text.toLower();
    const auto &table = addressFoldTable();
    QString out;
    out.reserve(lower.size());
    for (const QChar c : lower)
        out.append(table.value(c, c));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return out.replace(blanks, QStringLiteral(" ")).trimmed();
}

// "Phường 1" gives "phuong 1" and "1"; "Huế" has no unit word and gives just "hue".
QStringList VnAddressBook::unitNeedles(const QString &name)
{
    static const QStringList unitWords = {QStringLiteral("tinh"), QStringLiteral("thanh pho"), QStringLiteral("tp."),
                                          QStringLiteral("tp"), QStringLiteral("phuong"), QStringLiteral("xa"),
                                          QStringLiteral("thi tran")};
    const QString folded = fold(name);
    QStringList out;
    addressAppendUnique(out, folded);
    for (const QString &word : unitWords) {
        // The blank belongs to the prefix, so a name that merely begins with the letters of a unit
        // word stays whole.
        const QString prefix = word + QLatin1Char(' ');
        if (folded.startsWith(prefix)) {
            addressAppendUnique(out, folded.mid(prefix.size()).trimmed());
            break;
        }
    }
    return out;
}

// The order matters to stripKnownUnits(), which removes one variant after another: for "Thành phố
// Huế" the forms with a unit word come first, then "Huế", then "thanh pho hue" and "hue".
QStringList VnAddressBook::unitDisplayVariants(const QString &name)
{
    static const QRegularExpression unitWord(
        QStringLiteral("^(Tỉnh|Thành phố|TP\\.|TP|Phường|Xã|Thị trấn)\\s+"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    QStringList out;
    addressAppendUnique(out, name);
    if (const auto m = unitWord.match(name); m.hasMatch()) {
        const QString bare = name.mid(m.capturedLength()).trimmed();
        // The unit written another way ("TP. Hồ Chí Minh" for "Thành phố Hồ Chí Minh") goes whole,
        // before the bare name, or its unit word would stay behind as debris.
        for (const char *word : {"Thành phố ", "TP. ", "TP.", "TP ", "Tỉnh ", "Phường ", "Xã ", "Thị trấn "})
            addressAppendUnique(out, QString::fromUtf8(word) + bare);
        addressAppendUnique(out, bare);
    }
    // The folded forms catch an address typed without marks.
    const QStringList needles = unitNeedles(name);
    for (const QString &needle : needles)
        addressAppendUnique(out, needle);
    return out;
}

QString VnAddressBook::stripKnownUnits(const QString &text, const QStringList &variants)
{
    QString out = text.trimmed();
    for (const QString &variant : variants) {
        if (!variant.isEmpty())
            out.remove(variant, Qt::CaseInsensitive);
    }
    static const QRegularExpression commaRuns(QStringLiteral("\\s*,\\s*,+"));
    static const QRegularExpression blankRuns(QStringLiteral("\\s{2,}"));
    static const QRegularExpression edges(QStringLiteral("^[\\s,]+|[\\s,]+$"));
    // Commas go before blanks, because joining commas can leave two blanks: "a, , b" becomes "a,
    // b" here and "a, b" in the next step.
    out.replace(commaRuns, QStringLiteral(", "));
    out.replace(blankRuns, QStringLiteral(" "));
    out.remove(edges);
    return out.trimmed();
}

// A missing list gives an empty book or a province without wards, and entries that are not objects
// are skipped. A root or list of the wrong kind throws.
VnAddressBook VnAddressBook::fromJson(const Json &json)
{
    if (!json.is_object())
        throw std::runtime_error("the address book is not an object");
    QList<VnProvince> provinces;
    if (const Json *list = addressUnitList(json, "provinces")) {
        for (const Json &p : *list) {
            if (!p.is_object())
                continue;
            VnProvince province{addressUnitText(p, "code"), addressUnitText(p, "name"), {}};
            if (const Json *wards = addressUnitList(p, "wards")) {
                for (const Json &w : *wards) {
                    if (w.is_object())
                        province.wards.append(VnWard{addressUnitText(w, "code"), addressUnitText(w, "name")});
                }
            }
            provinces.append(std::move(province));
        }
    }
    return VnAddressBook(std::move(provinces));
}

VnAddressBook VnAddressBook::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + path + ": " + file.errorString()).toStdString());
    QString error;
    const Json json = parseJson(file.readAll(), &error);
    // A decoding error becomes an exception like an unreadable file or a wrong shape, so the
    // caller has one failure path.
    if (!error.isEmpty())
        throw std::runtime_error(("cannot decode " + path + ": " + error).toStdString());
    return fromJson(json);
}

// The two conditions are alternatives: if the name fits one province and the code another, the
// earlier in the book wins. The pointer aims into this book and is valid only as long as the book
// is; no match gives null.
const VnProvince *VnAddressBook::provinceFor(const QString &name, const QString &code) const
{
    for (const VnProvince &p : m_provinces) {
        if (p.name == name || p.code == code)
            return &p;
    }
    return nullptr;
}

VnAddressParts VnAddressBook::parse(const QString &input) const
{
    VnAddressParts parts;
    const QString text = input.trimmed();
    if (text.isEmpty())
        return parts;
    QStringList segments;
    for (const QString &s : text.split(QLatin1Char(','))) {
        if (!s.trimmed().isEmpty())
            segments.append(s.trimmed());
    }
    const QString folded = fold(text);
    const auto occurs = [&folded](const QStringList &needles) {
        for (const QString &n : needles) {
            if (addressContainsWords(folded, n))
                return true;
        }
        return false;
    };

    QStringList provinceNeedles;
    // The loop runs on after a match. A later one replaces the province together with its needles,
    // so the two stay in step.
    for (const VnProvince &p : m_provinces) {
        const QStringList needles = unitNeedles(p.name);
        if (occurs(needles)) {
            parts.province = p;
            provinceNeedles = needles;
        }
    }
    // Wards are tried only within the chosen province. Without a province no ward is set, and the
    // whole text, tidied, ends up as the detail.
    QStringList wardNeedles;
    if (parts.province) {
        for (const VnWard &w : parts.province->wards) {
            const QStringList needles = unitNeedles(w.name);
            if (occurs(needles)) {
                parts.ward = w;
                wardNeedles = needles;
            }
        }
    }

    // A segment that names the province or the ward, with any unit word ("TP. Hồ Chí Minh").
    const auto namesUnit = [&](const QString &segment) {
        // The segment as a whole must equal a needle. "TP. Hồ Chí Minh" matches "Thành phố Hồ Chí
        // Minh" through the shared "ho chi minh", while "12 Lê Lợi" stays in the detail.
        for (const QString &n : unitNeedles(segment)) {
            if (provinceNeedles.contains(n) || wardNeedles.contains(n))
                return true;
        }
        return false;
    };
    QStringList kept;
    for (const QString &segment : segments) {
        if (!namesUnit(segment))
            kept.append(segment);
    }
    // No segment was a unit by itself, as in an address without commas. The names are then cut out
    // of the running text: "12 Lê Lợi Phường Bến Nghé TP. Hồ Chí Minh" leaves "12 Lê Lợi" once
    // that ward and province are found.
    if (kept.size() == segments.size()) {
        QStringList variants;
        if (parts.ward)
            variants += unitDisplayVariants(parts.ward->name);
        if (parts.province)
            variants += unitDisplayVariants(parts.province->name);
        parts.detail = stripKnownUnits(text, variants);
    } else {
        parts.detail = kept.join(QStringLiteral(", "));
    }
    return parts;
}

// An empty ward leaves no stray comma: "12 Lê Lợi", "" and "Thành phố Huế" give "12 Lê Lợi, Thành
// phố Huế".
QString composeVietnamAddress(const QString &detail, const QString &ward, const QString &province)
{
    QStringList parts;
    for (const QString &p : {detail, ward, province}) {
        if (!p.trimmed().isEmpty())
            parts.append(p.trimmed());
    }
    return parts.join(QStringLiteral(", "));
}

// --- the shared load ------------------------------------------------------------------------------

VnAddressBookLoad &VnAddressBookLoad::shared()
{
    // Never deleted, so a pool job that finishes late still has an object to post to.
    static VnAddressBookLoad *load = new VnAddressBookLoad();
    return *load;
}

void VnAddressBookLoad::ensureStarted()
{
    // Loading, Ready and Failed all return here without a signal. A caller that comes after the
    // end must look at status() rather than wait for finished().
    if (m_status != Status::Idle)
        return;
    m_status = Status::Loading;
    const quint64 generation = ++m_generation;
    const QString path = addressSourcePath;
    QThreadPool::globalInstance()->start([path, generation] {
        std::shared_ptr<const VnAddressBook> book;
        QString error;
        // No load error may leave the pool job as an exception; it travels on as text with a null
        // book.
        try {
            book = std::make_shared<const VnAddressBook>(VnAddressBook::fromFile(path));
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        VnAddressBookLoad *load = &shared();
        // The worker changes no member itself. The queued call runs in the loader's thread, so
        // status and book need no lock.
        QMetaObject::invokeMethod(
            load,
            [load, book, error, generation] {
                // A result from before a reset is dropped: load 1 is running, the reset makes the
                // number 2, the next start 3, and the late result of 1 no longer fits.
                if (generation == load->m_generation)
                    load->complete(book, error);
            },
            Qt::QueuedConnection);
    });
}

void VnAddressBookLoad::complete(std::shared_ptr<const VnAddressBook> book, const QString &error)
{
    if (book) {
        m_book = std::move(book);
        m_status = Status::Ready;
    } else {
        qCWarning(lcUi) << "address book not loaded:" << error;
        m_status = Status::Failed;
    }
    // Comes after the status and book are set, so a slot can read both at once.
    emit finished();
}

void VnAddressBookLoad::setSourcePathForTests(const QString &path)
{
    addressSourcePath = path;
}

// Raising the generation disowns a load that is still running; going back to Idle lets
// ensureStarted() begin another.
void VnAddressBookLoad::resetForTests()
{
    VnAddressBookLoad &load = shared();
    ++load.m_generation;
    load.m_status = Status::Idle;
    load.m_book.reset();
}
