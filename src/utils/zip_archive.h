#pragma once
// A ZIP archive held in memory, as spreadsheet packages need it: read from bytes with every entry's
// checksum verified, look an entry up by name, replace its content, write the archive back to bytes.
// A file picked by the user is untrusted, so reading is bounded: a small archive that inflates to
// gigabytes (a "ZIP bomb") or lists a million entries is refused with a message, never read whole.
#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct ZipLimits {
    qint64 maxEntryBytes = 64ll * 1024 * 1024;  // one inflated entry
    qint64 maxTotalBytes = 256ll * 1024 * 1024; // all inflated entries together
    int maxEntries = 4096;
};

class ZipArchive
{
public:
    struct Entry {
        QString name;
        QByteArray data;
    };

    // Fails with a message (Vietnamese, untranslated like the other import messages) for bytes that
    // are not a ZIP archive, a checksum that does not match, or an archive beyond the limits.
    static ZipArchive fromBytes(const QByteArray &bytes, const ZipLimits &limits = {});

    const QList<Entry> &entries() const { return m_entries; }
    std::optional<QByteArray> entry(const QString &name) const;
    // Replaces the content of the entry of that name, or adds it at the end.
    void setEntry(const QString &name, const QByteArray &data);
    // The archive with every entry deflated, in the order read.
    QByteArray toBytes() const;

private:
    QList<Entry> m_entries;
};

// The failure of ZipArchive and of the workbook reader and writer: the message alone.
class SpreadsheetFileError : public std::exception
{
public:
    explicit SpreadsheetFileError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
