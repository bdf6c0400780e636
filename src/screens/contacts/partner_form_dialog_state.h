#pragma once
// The partner form: create, edit or delete one partner of the contacts register. Ends with true
// after a save or a delete, with nothing when closed otherwise.
//
// Every save and the delete go under a request key (RequestKey::write), which the screen that opens the
// form keeps: while a write's outcome is unknown, the next press repeats it first under its key, and a
// create or update that did land is then edited from what it made (its id and version), so a double
// press or a lost reply makes one partner and one's own lost change is never taken for another
// person's. An update carries the version it was read at: when another person saved since, the server
// refuses it; their changes are taken into the form where this person changed nothing, this person's
// edits stay, the fields both changed are named, and the next save goes onto the new version. Closing
// with unsaved edits asks first. Saving waits for an avatar upload to finish.
#include "services/save_guard.h"
#include "ui/dialog_host.h"
#include "widgets/customer/address_fields_state.h"
#include "widgets/customer/tax_lookup_controller.h"
#include "widgets/customer/text_holder.h"
#include "ui/request_slot.h"
#include "utils/json.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ApiService;
class AppShell;

// The partner form's writes, kept by the screen that opens the form: a write whose reply was lost is
// settled (RequestKey::resolve) before the next form opens, so a form never opens on a copy older than
// what one's own lost save made.
struct PartnerWrites {
    RequestKey key{QStringLiteral("partner_")};
};

class PartnerFormDialogState : public DialogState
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its request")
    Q_PROPERTY(TextHolder *code READ code CONSTANT)
    Q_PROPERTY(TextHolder *name READ name CONSTANT)
    Q_PROPERTY(TextHolder *company READ company CONSTANT)
    Q_PROPERTY(TextHolder *phone READ phone CONSTANT)
    Q_PROPERTY(TextHolder *email READ email CONSTANT)
    Q_PROPERTY(TextHolder *taxCode READ taxCode CONSTANT)
    Q_PROPERTY(TextHolder *contact READ contact CONSTANT)
    Q_PROPERTY(TextHolder *note READ note CONSTANT)
    Q_PROPERTY(TextHolder *perkValue READ perkValue CONSTANT)
    Q_PROPERTY(TaxLookupController *taxLookup READ taxLookup CONSTANT)
    Q_PROPERTY(AddressFieldsState *addressFields READ addressFields CONSTANT)
    Q_PROPERTY(bool isEdit READ isEdit CONSTANT)
    Q_PROPERTY(bool mayDelete READ mayDelete CONSTANT)
    Q_PROPERTY(QString partnerType READ partnerType WRITE setPartnerType NOTIFY partnerTypeChanged)
    // {key, label, icon} of the four type tiles.
    Q_PROPERTY(QVariantList typeTiles READ typeTiles NOTIFY textsChanged)
    Q_PROPERTY(bool showContact READ showContact NOTIFY partnerTypeChanged)
    Q_PROPERTY(bool showPerk READ showPerk NOTIFY partnerTypeChanged)
    Q_PROPERTY(bool showAutoInvoice READ showAutoInvoice NOTIFY partnerTypeChanged)
    Q_PROPERTY(QString perkTitle READ perkTitle NOTIFY partnerTypeChanged)
    Q_PROPERTY(QString nameHint READ nameHint NOTIFY partnerTypeChanged)
    Q_PROPERTY(QString perkType READ perkType WRITE setPerkType NOTIFY perkTypeChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool autoInvoice READ autoInvoice WRITE setAutoInvoice NOTIFY autoInvoiceChanged)
    Q_PROPERTY(QString avatar READ avatar NOTIFY avatarChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY avatarChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY busyChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY busyChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY busyChanged)
    // Save waits while an avatar upload runs: the upload's address is what is saved.
    Q_PROPERTY(bool canSave READ canSave NOTIFY busyChanged)
    // The form's message bar: red for refusals and failures.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY messageChanged)
    // The tax lookup's outcome: "✓ company · address" or the reason.
    Q_PROPERTY(QString lookupMessage READ lookupMessage NOTIFY messageChanged)
public:
    static constexpr QLatin1String kKey{"contacts/partner-form"};

    // `writes`: the opener's (none: the form's own).
    PartnerFormDialogState(ApiService &api, AppShell &shell, std::optional<Json> partner, bool mayDelete,
                           std::shared_ptr<PartnerWrites> writes = {}, QObject *parent = nullptr);
    ~PartnerFormDialogState() override;

    static DialogRequest<bool> request(ApiService &api, AppShell &shell, std::optional<Json> partner, bool mayDelete,
                                       std::shared_ptr<PartnerWrites> writes = {});
    // The form's fields as places in the person's words, for a clash with another person's save.
    static const QHash<QString, QString> &fieldLabels();

    TextHolder *code() const { return m_code; }
    TextHolder *name() const { return m_name; }
    TextHolder *company() const { return m_company; }
    TextHolder *phone() const { return m_phone; }
    TextHolder *email() const { return m_email; }
    TextHolder *taxCode() const { return m_tax; }
    TextHolder *contact() const { return m_contact; }
    TextHolder *note() const { return m_note; }
    TextHolder *perkValue() const { return m_perkValue; }
    TaxLookupController *taxLookup() const { return m_taxLookup; }
    AddressFieldsState *addressFields() const { return m_addressFields; }
    bool isEdit() const { return m_partner.has_value(); }
    bool mayDelete() const { return m_mayDelete && isEdit(); }
    QString partnerType() const { return m_partnerType; }
    void setPartnerType(const QString &type);
    QVariantList typeTiles() const;
    bool showContact() const;
    bool showPerk() const;
    bool showAutoInvoice() const;
    QString perkTitle() const;
    QString nameHint() const;
    QString perkType() const { return m_perkType; }
    void setPerkType(const QString &type);
    bool active() const { return m_active; }
    void setActive(bool on);
    bool autoInvoice() const { return m_autoInvoice; }
    void setAutoInvoice(bool on);
    QString avatar() const { return m_avatar; }
    QString avatarUrl() const;
    bool uploading() const { return m_uploading; }
    bool saving() const { return m_saving; }
    bool deleting() const { return m_deleting; }
    bool canSave() const { return !m_saving && !m_uploading && !m_deleting; }
    QString message() const { return m_message; }
    bool messageIsError() const { return m_messageIsError; }
    QString lookupMessage() const { return m_lookupMessage; }

    // The save body, keys in the server's order; `version` added for an update.
    Json body() const;
    // What the person changed since the form opened (or since the last merge).
    bool hasUnsavedEdits() const;

    // "Tạo" / "Lưu".
    void confirm() override;
    QCoro::Task<> save();
    // "Hủy" and the close button: asks first when something typed would be lost.
    Q_INVOKABLE void requestClose();
    Q_INVOKABLE void requestDelete();
    Q_INVOKABLE void clearAvatar();
    // "Chọn ảnh": picks, checks the size and uploads.
    Q_INVOKABLE void pickAvatar();
    // The picture file to upload (tests: no picker).
    QCoro::Task<> uploadAvatarFile(QString path);
    // Replaces the file picker (tests).
    void setImagePicker(std::function<QCoro::Task<std::optional<QString>>()> picker);

signals:
    void partnerTypeChanged();
    void perkTypeChanged();
    void activeChanged();
    void autoInvoiceChanged();
    void avatarChanged();
    void busyChanged();
    void messageChanged();
    void textsChanged();
    // A save, delete or upload ended, either way.
    void actionFinished();

private:
    void fillFrom(const Json &partner);
    // The write of a press: what it carries, tagged with this form, and the call that sends it.
    KeyedWrite saveWrite(Json partner) const;
    KeyedWrite deleteWrite(const Json &version) const;
    // An earlier write of this form landed (its body and the server's answer): the press goes on as an
    // edit of what it made, with what the person typed since.
    std::optional<KeyedWrite> rebased(const Json &earlier, const Json &reply, const KeyedWrite &now);
    // Another person saved since the form read the partner: their copy with this person's edits on top.
    void mergeStale(const Json &current, bool deleting = false);
    void showMessage(const QString &text, bool isError);
    void setBusy(bool *flag, bool on);
    QCoro::Task<> closeAsked();
    QCoro::Task<> deleteAsked();
    QCoro::Task<> pickAndUpload();

    ApiService &m_api;
    AppShell &m_shell;
    std::optional<Json> m_partner;
    bool m_mayDelete = false;
    TextHolder *m_code, *m_name, *m_company, *m_phone, *m_email, *m_tax, *m_contact, *m_address, *m_addressDetail,
        *m_ward, *m_province, *m_wardCode, *m_provinceCode, *m_note, *m_perkValue;
    TaxLookupController *m_taxLookup;
    AddressFieldsState *m_addressFields;
    QString m_partnerType = QStringLiteral("customer");
    QString m_perkType = QStringLiteral("none");
    bool m_active = true;
    bool m_autoInvoice = false;
    QString m_avatar;
    bool m_uploading = false;
    bool m_saving = false;
    bool m_deleting = false;
    QString m_message;
    bool m_messageIsError = false;
    QString m_lookupMessage;
    Json m_base; // the body as the form was filled, for unsaved edits and merges
    Json m_version;
    std::shared_ptr<PartnerWrites> m_writes;
    qint64 m_serial; // tells this form's writes from an earlier form's
    std::function<QCoro::Task<std::optional<QString>>()> m_picker;
    RequestSlot m_closeSlot, m_deleteSlot, m_uploadSlot;
};
