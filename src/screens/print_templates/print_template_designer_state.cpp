/*
 * Holds a working copy of the print configuration and turns edits of it into delayed saves.
 * hydrate splits the host's configuration into the bill and label settings, and loadKind picks the
 * template to edit, a copy in m_edited before one built from the configuration. Edits change these
 * copies, emit the change signals and call scheduleSave, which keeps a snapshot and starts a
 * timer. sendPending, or save without the timer, hands the snapshot to the shared saver, which
 * answers through onSending and onReplied. The edit methods do nothing once close has cleared
 * m_open.
 */
#include "print_template_designer_state.h"

#include "l10n.h"
#include "platform/file_actions.h"
#include "services/pending_saves.h"
#include "ui/app_messenger.h"
#include "ui/app_shell.h"
#include "utils/json_read.h"

#include <string_view>

namespace {

const QStringList &languageCodes()
{
    static const QStringList codes = {QStringLiteral("vi"), QStringLiteral("en"), QStringLiteral("zh")};
    return codes;
}

QVariantMap entry(std::initializer_list<std::pair<const char *, QString>> values)
{
    QVariantMap out;
    for (const auto &[key, value] : values)
        out.insert(QString::fromLatin1(key), value);
    return out;
}

} // namespace

// The order matters: the signals are connected before hydrate, so the first template already fills
// the row model, and hydrate gives the saver its base before takeUpUnsaved puts failed changes on
// top.
PrintTemplateDesignerState::PrintTemplateDesignerState(std::shared_ptr<PrintTemplateSaver> saver,
                                                       const Json &printConfig, SavedHandler onSaved,
                                                       QObject *parent, Debouncer::Clock clock,
                                                       Debouncer::TimerFactory timers)
    : QObject(parent), m_saver(std::move(saver)), m_onSaved(std::move(onSaved)),
      // Only the quiet time after the last edit counts: no upper bound on a long burst.
      m_debouncer(kSaveDelay, std::chrono::hours(24), std::move(clock), std::move(timers))
{
    connect(m_saver.get(), &PrintTemplateSaver::sending, this, &PrintTemplateDesignerState::onSending);
    connect(m_saver.get(), &PrintTemplateSaver::replied, this, &PrintTemplateDesignerState::onReplied);
    // The cards, the paper fields and the preview follow every change of the template.
    connect(this, &PrintTemplateDesignerState::templateChanged, this, [this] {
        m_rowModel.replaceAll(at(m_template, "rows"));
        emit paperValuesChanged();
        emit previewChanged();
    });
    connect(this, &PrintTemplateDesignerState::billChanged, this, &PrintTemplateDesignerState::previewChanged);
    m_pickImage = [] { return pickReceiptAsDataUrl(); };
    // The saver is shared and may already be busy with a save begun before this object existed, so
    // the flag starts from its state.
    m_saving = m_saver->busy();
    hydrate(printConfig);
    takeUpUnsaved();
    // Sign-out and quit send an edit still waiting for its timer, and wait for it.
    m_pendingId = PendingSaves::add([self = QPointer<PrintTemplateDesignerState>(this)] { return finish(self); });
}

PrintTemplateDesignerState::~PrintTemplateDesignerState()
{
    PendingSaves::remove(m_pendingId);
    // Nothing is sent from here: a waiting edit is handed to the saver, which sends it once the loop
    // turns (never while the process is being torn down).
    close();
}

// A coroutine that must not touch the designer after the wait, which may outlast it. It therefore
// takes its own share of the saver first; the QPointer is null if the designer is already gone.
QCoro::Task<> PrintTemplateDesignerState::finish(QPointer<PrintTemplateDesignerState> designer)
{
    if (!designer)
        co_return;
    const std::shared_ptr<PrintTemplateSaver> saver = designer->m_saver;
    designer->sendPending();
    co_await saver->whenIdle();
}

void PrintTemplateDesignerState::takeUpUnsaved()
{
    // Saves that failed after their designer went: their changes come back onto this copy and go again.
    const QList<PrintTemplateUnsaved> kept = m_saver->takeUnsaved();
    if (kept.isEmpty())
        return;
    QString lang = printText(at(m_printConfig, "printLang"));
    for (const PrintTemplateUnsaved &unsaved : kept) {
        // Another kind gets a template built here, since m_template holds just the shown one. The
        // saver is given the template as base before applyUnsaved changes it, so the kept changes
        // still count as edits.
        Json templ = unsaved.kind == m_kind ? m_template
                                            : PrintTemplates::templateFor(m_ids, m_printConfig, unsaved.kind, m_bill, m_labels);
        m_saver->baseTemplate(unsaved.kind, templ);
        PrintTemplateSaver::applyUnsaved(unsaved, templ, unsaved.kind == u"bill" ? m_bill : m_labels, lang);
        m_edited.insert(unsaved.kind, templ);
    }
    if (!lang.isEmpty())
        m_printConfig["printLang"] = sstr(lang);
    emit printLangChanged();
    emit billChanged();
    loadKind(m_kind);
    // A second loop, so each snapshot carries the bill, labels and language with all kept changes
    // applied, not just those up to its own turn.
    for (const PrintTemplateUnsaved &unsaved : kept)
        submit({unsaved.kind, m_edited.value(unsaved.kind), m_bill, m_labels, lang});
}

QVariantList PrintTemplateDesignerState::kinds() const
{
    return {entry({{"key", QStringLiteral("bill")}, {"label", QStringLiteral("Bill")}, {"icon", QStringLiteral("receipt")}}),
            entry({{"key", QStringLiteral("kitchen_ticket")}, {"label", QStringLiteral("Phiếu bếp")}, {"icon", QStringLiteral("kitchen")}}),
            entry({{"key", QStringLiteral("cup_label")}, {"label", QStringLiteral("Tem nhãn")}, {"icon", QStringLiteral("tag")}}),
            entry({{"key", QStringLiteral("product_label")}, {"label", QStringLiteral("Mã vạch")}, {"icon", QStringLiteral("grid")}})};
}

// An unknown code is shown as "vi" without being changed in m_printConfig; snapshot still takes
// the stored one.
QString PrintTemplateDesignerState::printLang() const
{
    const QString lang = printText(at(m_printConfig, "printLang"));
    return languageCodes().contains(lang) ? lang : QStringLiteral("vi");
}

QVariantList PrintTemplateDesignerState::printLanguages() const
{
    return {entry({{"key", QStringLiteral("vi")}, {"label", QStringLiteral("Tiếng Việt")}}),
            entry({{"key", QStringLiteral("en")}, {"label", QStringLiteral("English")}}),
            entry({{"key", QStringLiteral("zh")}, {"label", QStringLiteral("中文")}})};
}

QString PrintTemplateDesignerState::paper() const
{
    const QString code = printText(at(m_template, "paper"));
    return PrintTemplates::paperSize(code) ? code : QString();
}

QVariantList PrintTemplateDesignerState::papers() const
{
    return {entry({{"key", QStringLiteral("K80")}, {"label", QStringLiteral("K80 (80mm)")}}),
            entry({{"key", QStringLiteral("K57")}, {"label", QStringLiteral("K57 (57mm)")}}),
            entry({{"key", QStringLiteral("A5")}, {"label", QStringLiteral("A5")}})};
}

QString PrintTemplateDesignerState::preset() const { return printText(at(m_template, "preset")); }

QVariantList PrintTemplateDesignerState::presets() const
{
    return {entry({{"key", QStringLiteral("compact")}, {"title", QStringLiteral("Gọn")},
                   {"subtitle", QStringLiteral("Tối giản, tiết kiệm giấy")}, {"icon", QStringLiteral("minus")}}),
            entry({{"key", QStringLiteral("standard")}, {"title", QStringLiteral("Chuẩn")},
                   {"subtitle", QStringLiteral("Đủ dùng hằng ngày")}, {"icon", QStringLiteral("receipt")}}),
            entry({{"key", QStringLiteral("detailed")}, {"title", QStringLiteral("Chi tiết")},
                   {"subtitle", QStringLiteral("Logo + thuế + QR tra cứu")}, {"icon", QStringLiteral("document")}})};
}

QVariantList PrintTemplateDesignerState::rows() const
{
    QVariantList out;
    const Json &rows = at(m_template, "rows");
    if (rows.is_array())
        for (const Json &row : rows)
            if (row.is_object())
                out.append(toVariant(row));
    return out;
}

// --- Configuration from the host ------------------------------------------------------------------

void PrintTemplateDesignerState::hydrate(const Json &config)
{
    // Kept as received, for setPrintConfig to compare with; m_printConfig below is the copy that
    // edits change.
    m_input = config;
    m_printConfig = printCopyMap(config);
    m_bill = printCopyMap(at(m_printConfig, "bill"));
    m_labels = printCopyMap(at(m_printConfig, "labels"));
    // Has to be empty before loadKind, which would otherwise bring back a template edited on the
    // former configuration.
    m_edited.clear();
    // Edits are measured against this copy.
    m_saver->rebase(m_printConfig);
    emit printLangChanged();
    emit billChanged();
    loadKind(m_kind);
}

void PrintTemplateDesignerState::setPrintConfig(const Json &config)
{
    // onReplied sets this flag just before it calls the host. Loading the answer as new would
    // replace the working copies and lose edits made while the save was on its way.
    if (m_skipNextHydrate) {
        // Our own save coming back: the configuration only; the local printLang was kept in onReplied.
        m_skipNextHydrate = false;
        m_input = config;
        return;
    }
    // A host that hands over the same configuration again must not undo edits under way.
    if (config == m_input)
        return;
    hydrate(config);
}

void PrintTemplateDesignerState::loadKind(const QString &kind)
{
    m_kind = kind;
    // An edited copy goes first, so switching kinds and back keeps changes not yet saved. A
    // template built here is reported to the saver as the base for later edits; an edited one had
    // its base set when it was built.
    if (const auto it = m_edited.constFind(kind); it != m_edited.constEnd()) {
        m_template = *it;
    } else {
        m_template = PrintTemplates::templateFor(m_ids, m_printConfig, kind, m_bill, m_labels);
        m_saver->baseTemplate(kind, m_template);
    }
    m_nameField = printText(at(m_template, "name"));
    setPaperError(QString());
    syncRowControllers();
    emit kindChanged();
    emit templateNameChanged();
    emit templateChanged();
}

// Chooses the first text row if none is active. switchKind empties the id beforehand; without that
// the row of the former kind would stay active.
void PrintTemplateDesignerState::syncActiveRow()
{
    if (!m_activeRowId.isEmpty())
        return;
    const Json &rows = at(m_template, "rows");
    if (!rows.is_array())
        return;
    for (const Json &row : rows) {
        if (row.is_object() && printText(at(row, "type")) == u"text") {
            setActiveRowId(printText(at(row, "id")));
            return;
        }
    }
}

void PrintTemplateDesignerState::setActiveRowId(const QString &id)
{
    if (m_activeRowId == id)
        return;
    m_activeRowId = id;
    emit activeRowIdChanged();
}

// --- Edits ----------------------------------------------------------------------------------------

void PrintTemplateDesignerState::setTemplateName(const QString &name)
{
    if (!m_open || name == m_nameField)
        return;
    // Kept as typed, with blanks at the ends; scheduleSave and save put the trimmed form into the
    // template, so " Bill " stays in the field and "Bill" is stored.
    m_nameField = name;
    emit templateNameChanged();
    scheduleSave();
}

void PrintTemplateDesignerState::setPrintLang(const QString &lang)
{
    if (!m_open || !languageCodes().contains(lang))
        return;
    m_printConfig["printLang"] = sstr(lang);
    emit printLangChanged();
    scheduleSave();
}

void PrintTemplateDesignerState::switchKind(const QString &kind)
{
    if (!m_open || kind == m_kind || !PrintTemplates::kinds().contains(kind))
        return;
    // A save still waiting keeps its own snapshot of the kind left.
    setActiveRowId(QString());
    loadKind(kind);
}

void PrintTemplateDesignerState::applyPaper(const QString &code)
{
    const auto size = PrintTemplates::paperSize(code);
    if (!m_open || !size)
        return;
    // Code and size are written to both, because the template and the shared settings of its
    // medium each hold them; an unknown code has left before this.
    Json &media = m_kind == u"bill" ? m_bill : m_labels;
    for (Json *target : {&m_template, &media}) {
        (*target)["paper"] = sstr(code);
        (*target)["widthMm"] = size->widthMm;
        (*target)["heightMm"] = size->heightMm;
    }
    emit templateChanged();
    scheduleSave();
}

// The way in for row edits: templateChanged brings the rows to the card model through replaceAll,
// then the save is scheduled. Anything but an array is stored as an empty one.
void PrintTemplateDesignerState::setRows(const Json &rows)
{
    if (!m_open)
        return;
    m_template["rows"] = rows.is_array() ? rows : Json::array();
    emit templateChanged();
    scheduleSave();
}

void PrintTemplateDesignerState::setTemplateValue(const char *key, const Json &value)
{
    if (!m_open)
        return;
    m_template[key] = value;
    // The page size is the media's too.
    if (std::string_view(key) == "widthMm" || std::string_view(key) == "heightMm")
        (m_kind == u"bill" ? m_bill : m_labels)[key] = value;
    emit templateChanged();
    scheduleSave();
}

void PrintTemplateDesignerState::setMediaValue(const char *key, const Json &value)
{
    if (!m_open)
        return;
    (m_kind == u"bill" ? m_bill : m_labels)[key] = value;
    // Each template keeps its own copy of what was last edited on it.
    m_template[key] = value;
    emit templateChanged();
    scheduleSave();
}

Json PrintTemplateDesignerState::newRow(const QString &type)
{
    using namespace PrintTemplates;
    if (type == u"line")
        return lineRow(m_ids);
    if (type == u"items")
        return itemsRow(m_ids);
    if (type == u"qr")
        return qrRow(m_ids, QStringLiteral("{invoiceLookupUrl}"));
    if (type == u"barcode")
        return barcodeRow(m_ids);
    if (type == u"image")
        return imageRow(m_ids);
    return textRow(m_ids, QString());
}

void PrintTemplateDesignerState::applyPreset(const QString &key)
{
    if (!m_open)
        return;
    Json rows;
    // A key other than the two named takes the default bill's rows, and is still stored as the
    // preset.
    if (key == u"compact")
        rows = PrintTemplates::compactBillRows(m_ids);
    else if (key == u"detailed")
        rows = PrintTemplates::detailedBillRows(m_ids);
    else
        rows = PrintTemplates::defaultBill(m_ids, m_bill)["rows"];
    // Set before setRows, so the snapshot that setRows schedules carries the preset with its rows.
    m_template["preset"] = sstr(key);
    setRows(rows);
    syncRowControllers();
}

void PrintTemplateDesignerState::restoreDefault()
{
    if (!m_open)
        return;
    m_template = PrintTemplates::defaultFor(m_ids, m_kind, m_bill, m_labels);
    m_nameField = printText(at(m_template, "name"));
    ++m_formEpoch;
    setPaperError(QString());
    syncRowControllers();
    emit templateNameChanged();
    emit formEpochChanged();
    emit templateChanged();
    scheduleSave();
}

void PrintTemplateDesignerState::focusRow(const QString &rowId)
{
    const Json &rows = at(m_template, "rows");
    if (!rows.is_array())
        return;
    for (const Json &row : rows)
        if (row.is_object() && printText(at(row, "id")) == rowId && printText(at(row, "type")) == u"text")
            setActiveRowId(rowId);
}

// A width of 900 is already wide, and the signal goes out only when that line is crossed.
void PrintTemplateDesignerState::setWidth(double width)
{
    const bool wide = width >= 900;
    if (wide == m_wide)
        return;
    m_wide = wide;
    emit wideChanged();
}

void PrintTemplateDesignerState::setShowPreview(bool preview)
{
    if (preview == m_showPreview)
        return;
    m_showPreview = preview;
    emit showPreviewChanged();
}

// --- Saving ---------------------------------------------------------------------------------------

PrintTemplateSnapshot PrintTemplateDesignerState::snapshot() const
{
    // One template, but the bill and label settings whole: an edit of these goes along with
    // whichever kind is saved next.
    return {m_kind, m_template, m_bill, m_labels, printText(at(m_printConfig, "printLang"))};
}

// Each call takes a fresh snapshot and starts the quiet time again, so a burst of typing ends in
// one save. The snapshot replaces a waiting one of the same kind, whose edits are already in
// m_template.
void PrintTemplateDesignerState::scheduleSave()
{
    if (!m_open)
        return;
    // One timer serves every kind: an edit of the kind left still waiting goes now, not lost.
    if (m_pending && m_pending->kind != m_kind)
        sendPending();
    m_template["name"] = sstr(m_nameField.trimmed());
    m_edited.insert(m_kind, m_template);
    m_pending = snapshot();
    m_debouncer.call([this] { sendPending(); });
    setSaveStatus(t(QStringLiteral("Đang chờ lưu")));
}

void PrintTemplateDesignerState::sendPending()
{
    if (!m_pending)
        return;
    // Moving out leaves the optional set, so the reset is needed to mark it empty; otherwise the
    // moved-from snapshot could be sent again.
    PrintTemplateSnapshot waiting = std::move(*m_pending);
    m_pending.reset();
    submit(std::move(waiting));
}

void PrintTemplateDesignerState::save()
{
    // While a save is on its way a waiting edit keeps its timer, so leaving early here loses
    // nothing.
    if (!m_open || m_saving)
        return;
    // A waiting edit of the kind left goes too; one of this kind is in what goes now.
    if (m_pending && m_pending->kind != m_kind)
        sendPending();
    m_debouncer.cancelAll();
    m_pending.reset();
    m_template["name"] = sstr(m_nameField.trimmed());
    m_edited.insert(m_kind, m_template);
    submit(snapshot());
}

void PrintTemplateDesignerState::submit(PrintTemplateSnapshot snapshot)
{
    m_debouncer.cancelAll();
    // Read before submit, which may itself make the saver busy.
    const bool waits = m_saver->busy();
    m_saver->submit(std::move(snapshot));
    // Behind the save on its way: it goes out when that one is answered.
    if (waits && m_open)
        setSaveStatus(t(QStringLiteral("Đang chờ lưu")));
}

void PrintTemplateDesignerState::onSending(const QString &)
{
    setSaving(true);
    setSaveStatus(t(QStringLiteral("Đang lưu")));
}

// Settles the failure list, then the configuration, then the status text, and tells the host last.
// m_template, m_bill and m_labels are left as they are, since they may hold edits newer than this
// answer.
void PrintTemplateDesignerState::onReplied(const PrintTemplateSaveResult &result)
{
    if (result.ok) {
        m_failed.remove(result.kind);
        if (!result.config.empty()) {
            Json config = result.config;
            // A language chosen after this save went out is newer than the server's.
            const Json &local = at(m_printConfig, "printLang");
            if (printText(local) != result.printLang && !local.is_null())
                config["printLang"] = local;
            m_printConfig = std::move(config);
            emit printLangChanged();
        }
    } else if (!result.kindWaits) {
        // With another save of this kind still waiting the failure is not recorded, as that one
        // decides the outcome.
        m_failed.insert(result.kind, result.error);
    }
    // While more saves follow, this leaves the saving state alone. At the end a waiting edit is
    // shown before a failure, the failure of this kind before another's, and "saved" when neither
    // is left.
    if (!result.more) {
        setSaving(false);
        if (m_pending)
            setSaveStatus(t(QStringLiteral("Đang chờ lưu")));
        else if (!m_failed.isEmpty())
            setSaveStatus(m_failed.value(result.kind, m_failed.constBegin().value()));
        else
            setSaveStatus(t(QStringLiteral("Đã lưu")));
    }
    // Places another owner had changed since this designer's copy, now holding this owner's value.
    if (result.ok && !result.overwritten.isEmpty() && m_shell) {
        QStringList places;
        for (QString place : result.overwritten) {
            place.remove(QStringLiteral("media.")).remove(QStringLiteral("template."));
            places << place;
        }
        m_shell->messenger().toast(
            t(QStringLiteral("Đã lưu. Mục người khác vừa sửa đã được thay bằng bản của bạn: %1")).arg(places.join(u", ")));
    }
    if (result.ok && !result.config.empty() && m_onSaved) {
        // Set before the call, because the host may answer with setPrintConfig while m_onSaved is
        // still running.
        m_skipNextHydrate = true;
        m_onSaved(result.config);
    }
}

void PrintTemplateDesignerState::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

void PrintTemplateDesignerState::setSaveStatus(const QString &status)
{
    if (m_saveStatus == status)
        return;
    m_saveStatus = status;
    emit saveStatusChanged();
}

void PrintTemplateDesignerState::close()
{
    if (!m_open)
        return;
    // Cleared first; a second call, such as the destructor's after an earlier close, returns at
    // the top.
    m_open = false;
    // The saver may outlive this object, and its later answers must not change a closed designer.
    disconnect(m_saver.get(), nullptr, this, nullptr);
    m_debouncer.cancelAll();
    // An edit still waiting for its timer is not thrown away: the saver sends it.
    if (m_pending) {
        PrintTemplateSnapshot waiting = std::move(*m_pending);
        m_pending.reset();
        m_saver->handOver(std::move(waiting));
    }
}
