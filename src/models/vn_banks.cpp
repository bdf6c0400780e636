/*
 * Looks up banks in a table built once from the bundled JSON, and writes the text of a transfer QR
 * as nested id-length-value fields. Names are folded to upper case both when the table is filled
 * and when it is searched, so the two must stay alike. The payload is put together in order and
 * closed with a checksum over everything before it.
 */
#include "vn_banks.h"

#include "utils/json.h"

#include <QFile>
#include <QHash>

namespace {

const QHash<QString, VnBank> &banks()
{
    // Filled at the first call and kept for the run. A file that cannot be opened or parsed leaves
    // the table empty, and each lookup then finds nothing.
    static const QHash<QString, VnBank> table = [] {
        QHash<QString, VnBank> out;
        QFile file(QStringLiteral(":/assets/data/vn_banks.json"));
        if (!file.open(QIODevice::ReadOnly))
            return out;
        const Json list = Json::parse(file.readAll().toStdString(), nullptr, false);
        if (!list.is_array())
            return out;
        for (const Json &entry : list) {
            // value() throws on anything but an object, so is_object has to be tested first.
            if (!entry.is_object() || !entry.value("code", Json()).is_string() || !entry.value("bin", Json()).is_string())
                continue;
            const VnBank bank{QString::fromStdString(entry["code"].get<std::string>()),
                              QString::fromStdString(entry["bin"].get<std::string>()),
                              QString::fromStdString(entry.value("name", std::string()))};
            out.insert(bank.code.toUpper(), bank);
            if (const Json &aliases = entry.value("aliases", Json()); aliases.is_array()) {
                for (const Json &alias : aliases) {
                    if (alias.is_string())
                        out.insert(QString::fromStdString(alias.get<std::string>()).toUpper(), bank);
                }
            }
        }
        return out;
    }();
    return table;
}

// One field: id, length in two digits, value.
QString field(const char *id, const QString &value)
{
    // The length is zero-padded: id 58 with "VN" gives "5802VN".
    return QLatin1String(id) + QStringLiteral("%1").arg(value.size(), 2, 10, QLatin1Char('0')) + value;
}

// CRC-16/CCITT-FALSE of the payload's bytes, as the QR's last field carries it.
QString crc16(const QByteArray &bytes)
{
    quint16 crc = 0xFFFF;
    for (const char c : bytes) {
        crc ^= quint16(quint8(c)) << 8;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return QStringLiteral("%1").arg(crc, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

std::optional<VnBank> vnBankByCode(const QString &code)
{
    const QString key = code.trimmed().toUpper();
    if (key.isEmpty())
        return std::nullopt;
    const auto it = banks().constFind(key);
    if (it == banks().constEnd())
        return std::nullopt;
    return *it;
}

QString transferQrPayload(const QString &bin, const QString &account, qint64 amount, const QString &reference)
{
    // Inner fields are finished first, because the outer length counts their ids and lengths too.
    const QString beneficiary = field("00", bin) + field("01", account);
    const QString merchant = field("00", QStringLiteral("A000000727")) + field("01", beneficiary) + field("02", QStringLiteral("QRIBFTTA"));
    // A static code (no amount) lets the payer type it; one with an amount is for one bill.
    QString s = field("00", QStringLiteral("01")) + field("01", amount > 0 ? QStringLiteral("12") : QStringLiteral("11"))
                + field("38", merchant) + field("53", QStringLiteral("704"));
    if (amount > 0)
        s += field("54", QString::number(amount));
    s += field("58", QStringLiteral("VN"));
    if (!reference.isEmpty())
        s += field("62", field("08", reference));
    // The checksum covers its own id and length, so "6304" is appended before crc16 runs.
    s += QStringLiteral("6304");
    return s + crc16(s.toUtf8());
}
