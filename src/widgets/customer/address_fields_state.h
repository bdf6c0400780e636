#pragma once
// The Vietnamese address of a form, kept twice: as one line and as its parts (detail, ward, province,
// and the book's codes of the ward and the province). Typing a part rewrites the line; a line that
// arrives from elsewhere (a tax lookup, a saved record) is split into its parts with the address book.
// The applying flag keeps the two directions from feeding each other.
//
//     m_addressFields = new AddressFieldsState(m_address, m_detail, m_ward, m_province, m_wardCode,
//                                              m_provinceCode, this);
//     // QML: AddressFields { fields: state.addressFields }
#include "text_holder.h"
#include "vn_address_book.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AddressFieldsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its form's state")
    Q_PROPERTY(TextHolder *address READ address CONSTANT)
    Q_PROPERTY(TextHolder *detail READ detail CONSTANT)
    Q_PROPERTY(TextHolder *ward READ ward CONSTANT)
    Q_PROPERTY(TextHolder *province READ province CONSTANT)
    Q_PROPERTY(TextHolder *wardCode READ wardCode CONSTANT)
    Q_PROPERTY(TextHolder *provinceCode READ provinceCode CONSTANT)
    // Read-only (a verified tax lookup supplied the address).
    Q_PROPERTY(bool locked READ locked WRITE setLocked NOTIFY lockedChanged)
    // The detail field's label, shown as given.
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(bool bookLoaded READ bookLoaded NOTIFY bookChanged)
    // The book knows the province the holders name, so its wards can be offered.
    Q_PROPERTY(bool hasWardProvince READ hasWardProvince NOTIFY wardProvinceChanged)
public:
    AddressFieldsState(TextHolder *address, TextHolder *detail, TextHolder *ward, TextHolder *province,
                       TextHolder *wardCode, TextHolder *provinceCode, QObject *parent = nullptr);

    TextHolder *address() const { return m_address; }
    TextHolder *detail() const { return m_detail; }
    TextHolder *ward() const { return m_ward; }
    TextHolder *province() const { return m_province; }
    TextHolder *wardCode() const { return m_wardCode; }
    TextHolder *provinceCode() const { return m_provinceCode; }
    bool locked() const { return m_locked; }
    void setLocked(bool locked);
    QString label() const { return m_label; }
    void setLabel(const QString &label);
    bool bookLoaded() const { return m_book != nullptr; }
    bool hasWardProvince() const { return wardProvince() != nullptr; }
    bool applying() const { return m_applying; }

    // Writes the parts found (a part not found leaves its holders), then composes the line when asked.
    void apply(const VnAddressParts &parts, bool compose = true);

    // The split button: the line (or, when it is empty, the detail) split and applied with composing.
    Q_INVOKABLE void splitNow();
    // Enter in the detail field: the detail split and applied with composing.
    Q_INVOKABLE void detailAccepted();
    // Suggestions [{name, code, index}] whose folded name holds the folded typed text, in book order;
    // `index` is the unit's place in the book (ward codes may be blank).
    Q_INVOKABLE QVariantList provinceSuggestions(const QString &typed) const;
    Q_INVOKABLE QVariantList wardSuggestions(const QString &typed) const;
    // Typing a name by hand keeps the code as it was.
    Q_INVOKABLE void typeProvince(const QString &text);
    Q_INVOKABLE void typeWard(const QString &text);
    // A suggestion chosen (by its index): name and code; a new province drops the ward.
    Q_INVOKABLE void chooseProvince(int index);
    Q_INVOKABLE void chooseWard(int index);

signals:
    void lockedChanged();
    void labelChanged();
    void bookChanged();
    void wardProvinceChanged();

private:
    void onBookLoaded();
    void compose();
    void parseExternal();
    const VnProvince *wardProvince() const;

    QPointer<TextHolder> m_address;
    QPointer<TextHolder> m_detail;
    QPointer<TextHolder> m_ward;
    QPointer<TextHolder> m_province;
    QPointer<TextHolder> m_wardCode;
    QPointer<TextHolder> m_provinceCode;
    bool m_locked = false;
    QString m_label;
    bool m_applying = false;
    std::shared_ptr<const VnAddressBook> m_book;
};
