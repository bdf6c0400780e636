#pragma once
// The banks a transfer QR can name: the code the payment settings store and the BIN the QR carries,
// from the app's one table (assets/data/vn_banks.json, which the server sandbox reads too).
#include <QString>

#include <optional>

struct VnBank
{
    QString code;
    QString bin;
    QString name;
};

// The bank of a code or one of its other names, case and blanks aside; none when the table has none.
std::optional<VnBank> vnBankByCode(const QString &code);

// The payload of a transfer QR to an account (the EMV form Vietnamese banking apps read): the bank's
// BIN, the account, and when given the amount in đồng and the transfer text.
QString transferQrPayload(const QString &bin, const QString &account, qint64 amount = 0, const QString &reference = {});
