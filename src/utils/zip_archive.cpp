/*
 * Runs minizip over byte arrays instead of disk files. Both directions wrap a MemoryFile in a
 * table of callbacks; minizip passes that object back as the stream, and its position is the state
 * the callbacks share. Reading inflates each entry into the archive's list while counting bytes
 * against the limits, lookups and replacements work on that list, and writing deflates it into a
 * new array.
 */
#include "utils/zip_archive.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cstring>

namespace {

// minizip reads and writes through a table of file functions; these play a file over a QByteArray.
struct MemoryFile {
    // Not owned: the array must outlive the minizip handle that uses it.
    QByteArray *data;
    qint64 pos = 0;
    bool writable = false;
};

// The "memory" file name is ignored; the opaque pointer, set in memoryFunctions, becomes the
// stream of the other callbacks.
voidpf ZCALLBACK memOpen(voidpf opaque, const void *, int) { return opaque; }

// Near the end it returns fewer bytes than asked, and 0 at the end: with 10 bytes and position 8,
// a request for 5 copies 2.
uLong ZCALLBACK memRead(voidpf, voidpf stream, void *buf, uLong size)
{
    auto *f = static_cast<MemoryFile *>(stream);
    const qint64 left = f->data->size() - f->pos;
    const qint64 n = left <= 0 ? 0 : std::min<qint64>(left, size);
    if (n > 0)
        std::memcpy(buf, f->data->constData() + f->pos, size_t(n));
    f->pos += n;
    return uLong(n);
}

uLong ZCALLBACK memWrite(voidpf, voidpf stream, const void *buf, uLong size)
{
    auto *f = static_cast<MemoryFile *>(stream);
    if (!f->writable)
        return 0;
    // The array grows only when the write passes its end, so going back to overwrite earlier bytes
    // keeps what follows. With 10 bytes and position 8, writing 5 grows it to 13.
    const qint64 end = f->pos + qint64(size);
    if (end > f->data->size())
        f->data->resize(end);
    std::memcpy(f->data->data() + f->pos, buf, size);
    f->pos = end;
    return size;
}

ZPOS64_T ZCALLBACK memTell(voidpf, voidpf stream) { return ZPOS64_T(static_cast<MemoryFile *>(stream)->pos); }

long ZCALLBACK memSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *f = static_cast<MemoryFile *>(stream);
    qint64 base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_CUR: base = f->pos; break;
    case ZLIB_FILEFUNC_SEEK_END: base = f->data->size(); break;
    default: base = 0; break;
    }
    const qint64 to = base + qint64(offset);
    // A reader may stand at the end but not past it; a writer may go further, since memWrite grows
    // the array to fit.
    if (to < 0 || (!f->writable && to > f->data->size()))
        return -1;
    f->pos = to;
    return 0;
}

// Nothing to release: the caller of minizip owns both the MemoryFile and its bytes.
int ZCALLBACK memClose(voidpf, voidpf) { return 0; }
int ZCALLBACK memError(voidpf, voidpf) { return 0; }

zlib_filefunc64_def memoryFunctions(MemoryFile *file)
{
    zlib_filefunc64_def def{};
    def.zopen64_file = memOpen;
    def.zread_file = memRead;
    def.zwrite_file = memWrite;
    def.ztell64_file = memTell;
    def.zseek64_file = memSeek;
    def.zclose_file = memClose;
    def.zerror_file = memError;
    def.opaque = file;
    return def;
}

const QString kNotZip = QStringLiteral("File không phải bảng tính XLSX hợp lệ.");

} // namespace

ZipArchive ZipArchive::fromBytes(const QByteArray &bytes, const ZipLimits &limits)
{
    // MemoryFile needs a non-const array. The copy shares its bytes with the argument, as the read
    // callbacks never modify them.
    QByteArray copy = bytes;
    MemoryFile file{&copy};
    zlib_filefunc64_def functions = memoryFunctions(&file);
    unzFile zip = unzOpen2_64("memory", &functions);
    if (!zip)
        throw SpreadsheetFileError(kNotZip);
    // Closes the handle on every way out, throws included. It is declared after the file and its
    // bytes, so it is destroyed before them.
    struct Closer {
        unzFile z;
        ~Closer() { unzClose(z); }
    } closer{zip};

    ZipArchive archive;
    qint64 total = 0;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        // Checked before the entry is inflated: with a limit of 4096, the 4097th entry is refused
        // unread.
        if (archive.m_entries.size() >= limits.maxEntries)
            throw SpreadsheetFileError(QStringLiteral("File có quá nhiều phần bên trong."));
        char name[1024];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw SpreadsheetFileError(kNotZip);
        if (unzOpenCurrentFile(zip) != UNZ_OK)
            throw SpreadsheetFileError(kNotZip);
        Entry entry{QString::fromUtf8(name), {}};
        // The sizes in the directory are the archive's own claim: count what actually inflates.
        char chunk[64 * 1024];
        int got = 0;
        while ((got = unzReadCurrentFile(zip, chunk, sizeof chunk)) > 0) {
            total += got;
            // Tested before appending, so an entry never grows past its limit. Exactly
            // maxEntryBytes still passes; one byte more throws.
            if (entry.data.size() + got > limits.maxEntryBytes || total > limits.maxTotalBytes) {
                unzCloseCurrentFile(zip);
                throw SpreadsheetFileError(QStringLiteral("File quá lớn khi giải nén, không đọc được."));
            }
            entry.data.append(chunk, got);
        }
        // minizip reports a checksum mismatch on closing an entry that was read to its end, so the
        // result matters here. Closing also comes before the test of got, so a failed read leaves
        // no entry open.
        const int closed = unzCloseCurrentFile(zip);
        if (got < 0)
            throw SpreadsheetFileError(kNotZip);
        if (closed == UNZ_CRCERROR)
            throw SpreadsheetFileError(QStringLiteral("File bị hỏng (sai mã kiểm tra)."));
        if (closed != UNZ_OK)
            throw SpreadsheetFileError(kNotZip);
        archive.m_entries.append(std::move(entry));
    }
    if (archive.m_entries.isEmpty())
        throw SpreadsheetFileError(kNotZip);
    return archive;
}

// An entry that exists but is empty gives an empty array, unlike the nullopt of a missing one.
// With duplicate names the first wins, as in setEntry.
std::optional<QByteArray> ZipArchive::entry(const QString &name) const
{
    for (const Entry &e : m_entries)
        if (e.name == name)
            return e.data;
    return std::nullopt;
}

void ZipArchive::setEntry(const QString &name, const QByteArray &data)
{
    for (Entry &e : m_entries)
        if (e.name == name) {
            e.data = data;
            return;
        }
    m_entries.append({name, data});
}

QByteArray ZipArchive::toBytes() const
{
    QByteArray out;
    MemoryFile file{&out, 0, true};
    zlib_filefunc64_def functions = memoryFunctions(&file);
    zipFile zip = zipOpen2_64("memory", APPEND_STATUS_CREATE, nullptr, &functions);
    if (!zip)
        throw SpreadsheetFileError(QStringLiteral("Không ghi được file."));
    for (const Entry &e : m_entries) {
        const QByteArray name = e.name.toUtf8();
        zip_fileinfo info{};
        if (zipOpenNewFileInZip64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, e.data.size() >= 0xffffffffll)
                != ZIP_OK
            || zipWriteInFileInZip(zip, e.data.constData(), unsigned(e.data.size())) != ZIP_OK
            || zipCloseFileInZip(zip) != ZIP_OK) {
            // Releases the handle before throwing; its result no longer matters because the write
            // has already failed.
            zipClose(zip, nullptr);
            throw SpreadsheetFileError(QStringLiteral("Không ghi được file."));
        }
    }
    // Closing writes the central directory, without which the bytes are no readable archive, so
    // out is complete only after this succeeds.
    if (zipClose(zip, nullptr) != ZIP_OK)
        throw SpreadsheetFileError(QStringLiteral("Không ghi được file."));
    return out;
}
