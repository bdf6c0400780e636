/*
 * Backs two voucher pickers that answer through finish(), with a voucher's id or the answer for no
 * voucher. Each request() packs copies of its inputs into a factory that builds the state later.
 * In the external picker, content() and tiles() are worked out from match() on every read, so
 * setCode() has to emit tilesChanged whenever an edit alters what they return. A tapped list tile
 * takes the same route as typed text: setCode(), then apply().
 */
#include "retail_voucher_dialogs.h"

#include "l10n.h"
#include "ui/language.h"
#include "utils/fmt.h"

#include <QVariantMap>

// ---- Line promotions

LineVoucherDialogState::LineVoucherDialogState(QList<LineVoucherOption> options, QObject *parent)
    : DialogState(parent), m_options(std::move(options))
{
}

DialogRequest<QString> LineVoucherDialogState::request(QList<LineVoucherOption> options)
{
    DialogRequest<QString> out;
    out.key = kKey;
    // Captured by value because the factory outlives this call; a reference to the parameter would
    // dangle.
    out.makeState = [options]() -> DialogState * { return new LineVoucherDialogState(options); };
    return out;
}

QVariantList LineVoucherDialogState::options() const
{
    QVariantList rows;
    for (const LineVoucherOption &o : m_options) {
        rows.append(QVariantMap{{QStringLiteral("id"), o.id},
                                {QStringLiteral("name"), o.name},
                                {QStringLiteral("valueText"), o.valueText}});
    }
    return rows;
}

void LineVoucherDialogState::chooseNone() { finish(QString(QLatin1String(""))); }

void LineVoucherDialogState::choose(int row)
{
    // A row outside the list is ignored and the dialog stays open.
    if (row >= 0 && row < m_options.size())
        finish(m_options.at(row).id);
}

// ---- "Voucher ngoài"

ExternalVoucherDialogState::ExternalVoucherDialogState(QList<RetailVoucher> offered,
                                                       std::optional<RetailVoucher> selected, double subtotal,
                                                       QObject *parent)
    : DialogState(parent),
      m_offered(std::move(offered)),
      m_selected(std::move(selected)),
      m_subtotal(subtotal),
      m_code(m_selected ? m_selected->code : QString())
{
    // Tile texts are translated each time they are read, so a signal is enough for them. The error
    // is stored already translated and has to be made again, but only while one shows.
    onLanguageChanged(this, [this] {
        emit tilesChanged();
        if (!m_error.isEmpty()) {
            m_error = t(QStringLiteral("Mã voucher không tồn tại hoặc chưa đủ điều kiện."));
            emit errorTextChanged();
        }
    });
}

DialogRequest<QString> ExternalVoucherDialogState::request(QList<RetailVoucher> offered,
                                                           std::optional<RetailVoucher> selected, double subtotal)
{
    DialogRequest<QString> out;
    out.key = kKey;
    out.makeState = [=]() -> DialogState * { return new ExternalVoucherDialogState(offered, selected, subtotal); };
    return out;
}

void ExternalVoucherDialogState::setCode(const QString &code)
{
    if (code == m_code)
        return;
    // Both snapshots read m_code, so they must be taken before it is assigned.
    const QString before = content();
    const auto matchedBefore = match();
    m_code = code;
    emit codeChanged();
    if (!m_error.isEmpty()) {
        m_error.clear();
        emit errorTextChanged();
    }
    const auto matchedNow = match();
    // Comparing content() alone would miss an edit from one valid code to another, which stays
    // "match" but needs another tile. Going from "A1" to "a1 " keeps the same id, so the tiles are
    // left alone.
    if (content() != before || (matchedBefore ? matchedBefore->id : QString()) != (matchedNow ? matchedNow->id : QString()))
        emit tilesChanged();
}

std::optional<RetailVoucher> ExternalVoucherDialogState::match() const
{
    const QString wanted = m_code.trimmed().toUpper();
    // Without this, a blank field would match an offered voucher that has no code.
    if (wanted.isEmpty())
        return std::nullopt;
    // If two offered vouchers share a code, the first in the list wins.
    for (const RetailVoucher &v : m_offered) {
        if (v.code.toUpper() == wanted)
            return v;
    }
    return std::nullopt;
}

QString ExternalVoucherDialogState::content() const
{
    if (match())
        return QStringLiteral("match");
    return m_offered.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
}

QVariantMap ExternalVoucherDialogState::tileOf(const RetailVoucher &voucher, bool selected) const
{
    const double minTotal = voucher.minTotal.toDouble();
    // A guide only: the discount granted is taken on the eligible base, not the whole subtotal.
    const double estimate = m_subtotal >= minTotal ? voucher.amountFor(m_subtotal, 1) : 0;
    // The minimum is inclusive. With a subtotal of 80,000 and a minimum of 100,000 the estimate is
    // 0, so the tile shows valueLabel() instead of an amount.
    return QVariantMap{
        {QStringLiteral("id"), voucher.id},
        {QStringLiteral("name"), voucher.displayName()},
        {QStringLiteral("minText"), minTotal > 0 ? t(QStringLiteral("Tối thiểu")) + u' ' + Fmt::money(minTotal)
                                                 : t(QStringLiteral("Không yêu cầu bill tối thiểu"))},
        {QStringLiteral("amountText"), estimate > 0 ? QStringLiteral("-") + Fmt::money(estimate) : voucher.valueLabel()},
        {QStringLiteral("selected"), selected},
    };
}

QVariantList ExternalVoucherDialogState::tiles() const
{
    QVariantList rows;
    if (const auto matched = match()) {
        rows.append(tileOf(*matched, true));
        return rows;
    }
    // The mark follows the voucher the dialog was opened with, not what is typed.
    for (const RetailVoucher &v : m_offered)
        rows.append(tileOf(v, m_selected && m_selected->id == v.id));
    return rows;
}

void ExternalVoucherDialogState::apply()
{
    if (done())
        return;
    // Tested before match(), which finds nothing for a blank field either and would lead to the
    // error below.
    if (m_code.trimmed().isEmpty()) {
        finish(QString(QLatin1String("")));
        return;
    }
    if (const auto matched = match()) {
        finish(matched->id);
        return;
    }
    m_error = t(QStringLiteral("Mã voucher không tồn tại hoặc chưa đủ điều kiện."));
    emit errorTextChanged();
}

void ExternalVoucherDialogState::tapTile(int row)
{
    if (done())
        return;
    // Must come before the range check: while a code matches, tiles() holds a single row, so `row`
    // is no index into m_offered. The third offered voucher, once matched, is tapped as row 0.
    if (match()) {
        apply();
        return;
    }
    if (row < 0 || row >= m_offered.size())
        return;
    const RetailVoucher &v = m_offered.at(row);
    setCode(v.code.isEmpty() ? v.name : v.code);
    apply();
}

void ExternalVoucherDialogState::chooseNone() { finish(QString(QLatin1String(""))); }
