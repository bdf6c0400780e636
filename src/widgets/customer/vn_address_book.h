#pragma once
// The Vietnamese address book: provinces and their wards (two levels since the 2025 reform), read once
// per run from the data file that ships with the application, and the matching of free-text
// addresses against it.
#include "utils/json.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct VnWard
{
    QString code;
    QString name;
};

struct VnProvince
{
    QString code;
    QString name;
    QList<VnWard> wards;
};

// A split address; parts that were not found are empty.
struct VnAddressParts
{
    QString detail;
    std::optional<VnProvince> province;
    std::optional<VnWard> ward;
};

class VnAddressBook
{
public:
    static constexpr const char *kAssetPath = ":/assets/data/vn_admin_units_2026.json";

    VnAddressBook() = default;
    explicit VnAddressBook(QList<VnProvince> provinces) : m_provinces(std::move(provinces)) {}

    // The decoded data file; throws std::runtime_error when its shape is wrong.
    static VnAddressBook fromJson(const Json &json);
    // Reads and decodes a file (UTF-8); throws std::runtime_error when it cannot.
    static VnAddressBook fromFile(const QString &path);

    const QList<VnProvince> &provinces() const { return m_provinces; }
    // The first province whose name equals `name`, or whose code equals `code`, exactly.
    const VnProvince *provinceFor(const QString &name, const QString &code) const;

    // The last province of the book, and the last of its wards, whose name (with or without its unit
    // word) occurs in the folded text as whole words; the detail is what is left.
    VnAddressParts parse(const QString &text) const;

    // Lower case, Vietnamese letters without their marks, runs of blanks as one, trimmed.
    static QString fold(const QString &text);
    // The folded name, and the folded name without a leading unit word ("tinh", "phuong" ...).
    static QStringList unitNeedles(const QString &name);
    // The name as written, without its unit word, folded, and folded without its unit word.
    static QStringList unitDisplayVariants(const QString &name);
    // `text` with every variant removed and the commas and blanks left behind tidied.
    static QString stripKnownUnits(const QString &text, const QStringList &variants);

private:
    QList<VnProvince> m_provinces;
};

// Detail, ward and province trimmed, the empty ones dropped, joined with ", ".
QString composeVietnamAddress(const QString &detail, const QString &ward, const QString &province);

// The one load of the address book per run, shared by every address form: the first user starts it,
// later ones join it. A failed load is not tried again during the run.
class VnAddressBookLoad : public QObject
{
    Q_OBJECT
public:
    enum class Status { Idle, Loading, Ready, Failed };

    static VnAddressBookLoad &shared();

    Status status() const { return m_status; }
    // The book once Ready; empty otherwise.
    std::shared_ptr<const VnAddressBook> book() const { return m_book; }
    // Starts the load unless it has started already; the file is read and decoded off the UI thread.
    void ensureStarted();

    // Tests: where the next load reads from, and forgetting the load so that the next use loads again.
    static void setSourcePathForTests(const QString &path);
    static void resetForTests();

signals:
    // Ready or Failed.
    void finished();

private:
    explicit VnAddressBookLoad(QObject *parent = nullptr) : QObject(parent) {}
    void complete(std::shared_ptr<const VnAddressBook> book, const QString &error);

    Status m_status = Status::Idle;
    std::shared_ptr<const VnAddressBook> m_book;
    quint64 m_generation = 0;
};
