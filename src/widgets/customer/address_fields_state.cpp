/*
 * Keeps a one-line address and its parts (detail, ward, province and the two unit codes) in step,
 * in both directions. A changed part rewrites the line through compose; a line changed from
 * outside is split by the address book through parseExternal and apply. m_applying is raised
 * around the writes made here, so that neither direction sets off the other. Splitting and
 * suggestions need the shared book, which may arrive later; until then the fields hold plain text.
 */
#include "address_fields_state.h"

namespace {

QVariantList addressSuggestionsOf(const QList<std::pair<QString, QString>> &units, const QString &typed)
{
    const QString needle = VnAddressBook::fold(typed);
    QVariantList out;
    for (qsizetype i = 0; i < units.size(); ++i) {
        const auto &[code, name] = units.at(i);
        // Both sides are folded before comparing, and an empty input lists every unit. The index
        // is the position in the full list, not among the matches: if only the third unit matches,
        // its index is 2, which is what chooseProvince and chooseWard look up.
        if (needle.isEmpty() || VnAddressBook::fold(name).contains(needle))
            out.append(QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("code"), code},
                                   {QStringLiteral("index"), int(i)}});
    }
    return out;
}

void addressWrite(TextHolder *holder, const QString &text)
{
    if (holder)
        holder->setText(text);
}

QString addressRead(const TextHolder *holder)
{
    return holder ? holder->text() : QString();
}

} // namespace

AddressFieldsState::AddressFieldsState(TextHolder *address, TextHolder *detail, TextHolder *ward,
                                       TextHolder *province, TextHolder *wardCode, TextHolder *provinceCode,
                                       QObject *parent)
    : QObject(parent),
      m_address(address),
      m_detail(detail),
      m_ward(ward),
      m_province(province),
      m_wardCode(wardCode),
      m_provinceCode(provinceCode)
{
    Q_ASSERT(address && detail && ward && province && wardCode && provinceCode);
    // The two codes are left out because the line does not contain them.
    for (TextHolder *part : {detail, ward, province})
        connect(part, &TextHolder::textChanged, this, &AddressFieldsState::compose);
    connect(address, &TextHolder::textChanged, this, &AddressFieldsState::parseExternal);
    // The province is looked up by name and code together, so a change of either may change the
    // wards on offer.
    for (TextHolder *unit : {province, provinceCode})
        connect(unit, &TextHolder::textChanged, this, &AddressFieldsState::wardProvinceChanged);

    VnAddressBookLoad &load = VnAddressBookLoad::shared();
    if (load.status() == VnAddressBookLoad::Status::Ready) {
        onBookLoaded();
    } else {
        // Connected before the load is started, so its end cannot be missed.
        connect(&load, &VnAddressBookLoad::finished, this, &AddressFieldsState::onBookLoaded,
                Qt::SingleShotConnection);
        load.ensureStarted();
    }
}

void AddressFieldsState::setLocked(bool locked)
{
    if (locked == m_locked)
        return;
    m_locked = locked;
    emit lockedChanged();
}

void AddressFieldsState::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    emit labelChanged();
}

void AddressFieldsState::onBookLoaded()
{
    m_book = VnAddressBookLoad::shared().book();
    if (!m_book)
        return; // failed: plain fields for the rest of the run
    // Announced before the split below, so listeners know of the book by the time the parts
    // change.
    emit bookChanged();
    emit wardProvinceChanged();
    // A saved record that has its line but not its parts.
    if (!addressRead(m_address).trimmed().isEmpty() && addressRead(m_detail).trimmed().isEmpty())
        apply(m_book->parse(addressRead(m_address)), false);
}

void AddressFieldsState::compose()
{
    if (m_applying)
        return;
    // Writing the line triggers parseExternal, which would split the text just joined; the flag
    // makes it return at once.
    m_applying = true;
    addressWrite(m_address, composeVietnamAddress(addressRead(m_detail), addressRead(m_ward), addressRead(m_province)));
    m_applying = false;
}

void AddressFieldsState::parseExternal()
{
    if (m_applying)
        return;
    if (addressRead(m_address).trimmed().isEmpty()) {
        // The verified lookup that supplied the line took it back (its tax code was changed): the
        // parts split from it go too, or the form would keep another company's address in pieces.
        if (m_locked) {
            // Without the flag each cleared part would compose a new line from those still filled,
            // and the emptied address would come back.
            m_applying = true;
            for (TextHolder *part : {m_detail.data(), m_ward.data(), m_province.data(), m_wardCode.data(),
                                     m_provinceCode.data()})
                addressWrite(part, QString());
            m_applying = false;
        }
        // While the fields are not locked, an emptied line leaves the parts as they are.
        return;
    }
    // After the writer has finished: the line is split as it then stands.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Checked again because the line may have been emptied between the change and this
            // queued call. The line itself is not recomposed, so it keeps the wording its writer
            // gave it.
            if (!m_book || addressRead(m_address).trimmed().isEmpty())
                return;
            apply(m_book->parse(addressRead(m_address)), false);
        },
        Qt::QueuedConnection);
}

void AddressFieldsState::apply(const VnAddressParts &parts, bool composeLine)
{
    // Up to five fields change here; with the flag up, the line is not rewritten from a
    // half-updated mix of old and new parts.
    m_applying = true;
    // A part the book did not recognise is not written, so the field keeps its earlier text. Names
    // and codes of units are written as pairs.
    if (!parts.detail.isEmpty())
        addressWrite(m_detail, parts.detail);
    if (parts.province) {
        addressWrite(m_province, parts.province->name);
        addressWrite(m_provinceCode, parts.province->code);
    }
    if (parts.ward) {
        addressWrite(m_ward, parts.ward->name);
        addressWrite(m_wardCode, parts.ward->code);
    }
    m_applying = false;
    if (composeLine)
        compose();
}

void AddressFieldsState::splitNow()
{
    if (m_locked || !m_book)
        return;
    const QString line = addressRead(m_address).trimmed();
    // The line takes precedence; the detail field is split only when the line is blank.
    apply(m_book->parse(line.isEmpty() ? addressRead(m_detail) : line));
}

void AddressFieldsState::detailAccepted()
{
    // A whole address entered in the detail field is spread over the parts this way.
    if (m_book)
        apply(m_book->parse(addressRead(m_detail)));
}

const VnProvince *AddressFieldsState::wardProvince() const
{
    // Null without a book, so callers must check before reading the wards.
    return m_book ? m_book->provinceFor(addressRead(m_province), addressRead(m_provinceCode)) : nullptr;
}

QVariantList AddressFieldsState::provinceSuggestions(const QString &typed) const
{
    QList<std::pair<QString, QString>> units;
    if (m_book) {
        for (const VnProvince &p : m_book->provinces())
            units.append({p.code, p.name});
    }
    return addressSuggestionsOf(units, typed);
}

QVariantList AddressFieldsState::wardSuggestions(const QString &typed) const
{
    QList<std::pair<QString, QString>> units;
    // Without a known province the list stays empty; wards of the whole country are not offered.
    if (const VnProvince *p = wardProvince()) {
        for (const VnWard &w : p->wards)
            units.append({w.code, w.name});
    }
    return addressSuggestionsOf(units, typed);
}

void AddressFieldsState::typeProvince(const QString &text)
{
    // The holder's change signal reaches compose, so the line follows the typed text.
    addressWrite(m_province, text);
}

void AddressFieldsState::typeWard(const QString &text)
{
    addressWrite(m_ward, text);
}

void AddressFieldsState::chooseProvince(int index)
{
    if (!m_book || index < 0 || index >= m_book->provinces().size())
        return;
    const VnProvince &p = m_book->provinces().at(index);
    // The line is written once, at the end, with the new province and without the old ward.
    m_applying = true;
    addressWrite(m_province, p.name);
    addressWrite(m_provinceCode, p.code);
    // A ward belongs to one province, so the old name and code cannot stay beside the new
    // province.
    addressWrite(m_ward, QString());
    addressWrite(m_wardCode, QString());
    m_applying = false;
    compose();
}

void AddressFieldsState::chooseWard(int index)
{
    // The index counts within the wards of the province as it stands now, so it must come from
    // suggestions made for that same province.
    const VnProvince *p = wardProvince();
    if (!p || index < 0 || index >= p->wards.size())
        return;
    const VnWard &w = p->wards.at(index);
    m_applying = true;
    addressWrite(m_ward, w.name);
    addressWrite(m_wardCode, w.code);
    m_applying = false;
    // The flag kept the ward's own change from composing, so the line is rewritten here, once.
    compose();
}
