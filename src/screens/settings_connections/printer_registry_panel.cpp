// The printer registry of the connections panel ("Danh mục in"): its rows and typed texts, the cards the
// view shows, adding and removing rows, test prints, the save, and the OS printers the agents report.
#include "connections_panel_state.h"

#include "api_client.h"
#include "l10n.h"
#include "providers/auth_provider.h"
#include "services/api/printing_api.h"
#include "services/api/settings_api.h"
#include "services/api_service.h"
#include "services/save_guard.h"
#include "services/settings_doc_save.h"
#include "services/system_log.h"
#include "ui/app_shell.h"
#include "services/launch.h"
#include "ui/screen_context.h"
#include "utils/settings_value_utils.h"
#include "printer_editor_chooser_dialog_state.h"

namespace P = PrinterRegistryRules;
using ConnectionsRules::textAt;
using ConnectionsRules::withoutExceptionPrefix;


namespace {

// Gives one entry per row in the same order. Rows and texts are parallel lists throughout, so
// anything that adds or removes a row must do the same to its texts.
QList<P::Texts> textsOfRows(const Json &rows)
{
    QList<P::Texts> texts;
    for (const Json &row : rows)
        texts.append(P::textsOf(row));
    return texts;
}

// Lays the typed texts back onto their rows, pairing them by index. The loop stops at the shorter
// list, so a mismatch drops the tail instead of reading past the end.
Json rebuilt(const Json &rows, const QList<P::Texts> &texts)
{
    Json out = Json::array();
    for (size_t i = 0; i < rows.size() && qsizetype(i) < texts.size(); ++i)
        out.push_back(P::rebuildRow(rows[i], texts.at(qsizetype(i))));
    return out;
}

Json printConfigOf(const Json &settings)
{
    // find is only called on an object, and the return line repeats that test before touching the
    // iterator. The result is an object in every case, so callers can use value() on it directly.
    const auto it = settings.is_object() ? settings.find("print_config") : settings.end();
    return settings.is_object() && it != settings.end() && it->is_object() ? *it : Json::object();
}

// The rows, as the registry saves them, of a settings document.
Json registryOf(const Json &settings)
{
    // The rows go through textsOf and rebuildRow just as the panel's own rows do. That gives the
    // server's copy the same form as the base and edited copies in a save, so mere differences in
    // form are not taken for changes.
    const Json rows = ConnectionsRules::mapEntries(printConfigOf(settings).value("printers", Json::array()));
    Json out = Json::object();
    out["printers"] = rebuilt(rows, textsOfRows(rows));
    return out;
}

// The row ids that changes named in `paths` were made in ("printers[bar].label" -> "bar").
QStringList rowIdsOf(const QStringList &paths)
{
    QStringList out;
    for (const QString &path : paths) {
        const qsizetype open = path.indexOf(u'['), close = path.indexOf(u']');
        // A path without brackets, such as "printers", gives no id and is skipped. Two changes in
        // the same row, "printers[bar].label" and "printers[bar].ip", give "bar" once.
        const QString id = open >= 0 && close > open ? path.mid(open + 1, close - open - 1) : QString();
        if (!id.isEmpty() && !out.contains(id))
            out << id;
    }
    return out;
}

// Some keys share a label on purpose: `paper` and `widthMm` are set by one choice on screen, and
// so are named as one.
const QHash<QString, QString> &printerLabels()
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("printers"), QStringLiteral("Danh mục in")},
        {QStringLiteral("printers.id"), QStringLiteral("Trạm/Tuyến in (ID)")},
        {QStringLiteral("printers.connection"), QStringLiteral("Kết nối")},
        {QStringLiteral("printers.systemName"), QStringLiteral("Máy in hệ điều hành (OS)")},
        {QStringLiteral("printers.name"), QStringLiteral("Máy in hệ điều hành (OS)")},
        {QStringLiteral("printers.ip"), QStringLiteral("IP máy in (LAN)")},
        {QStringLiteral("printers.port"), QStringLiteral("Port")},
        {QStringLiteral("printers.label"), QStringLiteral("Nhãn sau tên")},
        {QStringLiteral("printers.type"), QStringLiteral("Nhãn sau tên")},
        {QStringLiteral("printers.output"), QStringLiteral("Định dạng in")},
        {QStringLiteral("printers.stations"), QStringLiteral("Trạm chế biến nhận job")},
        {QStringLiteral("printers.location"), QStringLiteral("Vị trí")},
        {QStringLiteral("printers.active"), QStringLiteral("Đang sử dụng")},
        {QStringLiteral("printers.auto"), QStringLiteral("Tự động in")},
        {QStringLiteral("printers.cashDrawer"), QStringLiteral("Có két")},
        {QStringLiteral("printers.openDrawerOnPrint"), QStringLiteral("Mở két khi in")},
        {QStringLiteral("printers.paper"), QStringLiteral("Khổ giấy riêng của máy in")},
        {QStringLiteral("printers.widthMm"), QStringLiteral("Khổ giấy riêng của máy in")},
        {QStringLiteral("printers.primaryDeviceId"), QStringLiteral("Máy chủ trì (máy in chính)")},
        {QStringLiteral("printers.priority"), QStringLiteral("Thứ tự ưu tiên dự phòng")},
        {QStringLiteral("printers.charset"), QStringLiteral("Bảng mã tiếng Việt")},
        {QStringLiteral("printers.renderMode"), QStringLiteral("In bill bằng driver Windows (font đẹp, tiếng Việt chuẩn)")},
        {QStringLiteral("printers.driverFont"), QStringLiteral("Font in (TrueType — phải cài sẵn trên máy Windows)")},
    };
    return labels;
}

// "Máy in "bar": Nhãn sau tên" for each place.
QStringList printerPlaces(const QStringList &paths)
{
    QStringList out;
    for (const QString &path : paths) {
        const QStringList ids = rowIdsOf({path});
        // value(0) gives an empty text when no words come back, where indexing would fail on an
        // empty list.
        const QString field = SaveMerge::inWords({path}, printerLabels()).value(0);
        const QString words = ids.isEmpty() ? field : t(QStringLiteral("Máy in \"%1\": %2")).arg(ids.first(), field);
        // Fields that share a label can produce the same words for one printer; the person sees
        // each place once.
        if (!out.contains(words))
            out << words;
    }
    return out;
}

QVariantMap option(const QString &value, const QString &label)
{
    return {{QStringLiteral("key"), value}, {QStringLiteral("label"), label}};
}

// These fonts are on offer for every row; printerCard adds a stored font that is not among them.
const QStringList kFonts{QStringLiteral("Segoe UI"), QStringLiteral("Roboto"), QStringLiteral("Roboto Condensed"),
                         QStringLiteral("Arial"),    QStringLiteral("Tahoma"), QStringLiteral("Consolas")};

} // namespace

bool ConnectionsPanelState::has(const QString &right) const
{
    // When m_has is set it decides alone and the session is not consulted. Otherwise no session
    // means no right.
    if (m_has)
        return m_has(right);
    return m_shell.context().hasSession() && m_shell.context().session().hasPermission(right);
}

bool ConnectionsPanelState::canManagePrinters() const { return has(QStringLiteral("printer.manage")); }

Json ConnectionsPanelState::rebuiltRows(const Json &rows, const QList<P::Texts> &texts) const { return rebuilt(rows, texts); }

bool ConnectionsPanelState::printersDirty() const
{
    // Compares the rebuilt rows, since typed texts live outside m_regRows and a plain comparison
    // would miss them. A text typed and then put back to what it was no longer counts as a change.
    return rebuiltRows(m_regRows, m_regTexts) != rebuiltRows(m_regReadRows, m_regReadTexts);
}

void ConnectionsPanelState::takePrinterRows(const Json &printConfig)
{
    // The configuration is taken even when the rows are not, so m_printConfig can be newer than
    // the rows on screen.
    m_printConfig = printConfig.is_object() ? printConfig : Json::object();
    // Edits not saved yet stay on screen: a save lays them onto the server's copy then.
    if (printersDirty())
        return;
    // Working copy and read copy start out equal, which makes printersDirty false. The texts must
    // be derived from the filtered rows, not from the raw list, or the indexes would drift apart.
    m_regRows = ConnectionsRules::mapEntries(m_printConfig.value("printers", Json::array()));
    m_regTexts = textsOfRows(m_regRows);
    m_regReadRows = m_regRows;
    m_regReadTexts = m_regTexts;
    rebuildPrinterCards();
}

// Builds what the view shows of one row. The index must be valid in both m_regRows and m_regTexts;
// nothing is checked here, so callers have to do it.
QVariantMap ConnectionsPanelState::printerCard(int index) const
{
    const Json &row = m_regRows[size_t(index)];
    const P::Texts &texts = m_regTexts.at(index);
    const std::optional<Json> live =
        P::livePrinter(m_status ? m_status->value("printerStatuses", Json()) : Json(), row, texts);
    const ConnectionsRules::Pill pill = P::statusPill(live);
    const bool expanded = m_expanded.contains(index);
    const QString id = texts.id.trimmed();
    // The number is the place in the whole registry, not among the visible cards: if the second of
    // three rows is hidden, the cards read #1 and #3.
    QString title = t(QStringLiteral("Máy in #%1 (%2)"))
                        .arg(index + 1)
                        .arg(texts.id.isEmpty() ? t(QStringLiteral("Chưa đặt tên")) : texts.id);
    // The summary stands in for the fields while the card is closed; an open card shows them
    // anyway.
    if (!expanded) {
        const QString summary = P::summary(row);
        if (!summary.isEmpty())
            title += QStringLiteral(" · ") + summary;
    }
    const QString connection = P::connectionOf(row);
    const QString output = textAt(row, "output");

    // Output: the types this user may see, and the row's own.
    static const QList<std::pair<QString, QString>> outputs{
        {QStringLiteral("kitchen_ticket"), QStringLiteral("Phiếu bếp (Kitchen ticket)")},
        {QStringLiteral("receipt"), QStringLiteral("Hóa đơn / Tạm tính")},
        {QStringLiteral("cup_label"), QString()},
        {QStringLiteral("product_label"), QStringLiteral("Tem sản phẩm (Product label)")},
        {QStringLiteral("shipping_label"), QStringLiteral("Tem vận đơn (Shipping label)")},
        {QStringLiteral("runner"), QStringLiteral("Phiếu chạy món (Runner)")},
        {QStringLiteral("report"), QStringLiteral("Báo cáo (Report)")},
    };
    const auto hasRight = [this](const QString &right) { return has(right); };
    QVariantList outputOptions;
    for (const auto &[value, label] : outputs) {
        // The row's present type stays in the list even if the user lacks the right to it,
        // otherwise the field would have no option matching its value.
        if (P::canSeeType(value, hasRight) || output == value)
            outputOptions.append(option(value, label.isEmpty() ? QStringLiteral("Tem ly (Cup label)") : t(label)));
    }
    // A row with no output is displayed as custom, so that option must exist for it even for a
    // user who cannot manage printers.
    if (canManagePrinters() || output.isEmpty() || output == QStringLiteral("custom"))
        outputOptions.append(option(QStringLiteral("custom"), t(QStringLiteral("Khác (Custom)"))));
    // For display only: the row itself keeps its empty output until a choice is made, so looking
    // at a card does not make it dirty.
    const QString shownOutput = output.isEmpty() ? QStringLiteral("custom") : output;

    // Primary device: this device starred, a stored id no agent reports as offline.
    const QString current = textAt(row, "primaryDeviceId");
    QVariantList deviceOptions{option(QString(), t(QStringLiteral("— Không chỉ định —")))};
    // An empty id already has its option, the "none" entry, so it counts as known. Any other id
    // must be met in the loop, or it gets an extra entry after it.
    bool known = current.isEmpty();
    for (const Json &device : m_agentDevices) {
        const QString deviceId = textAt(device, "device_id");
        QString label = textAt(device, "device_name");
        if (label.isEmpty())
            label = deviceId;
        if (!deviceId.isEmpty() && deviceId == SystemLog::deviceId)
            label += QStringLiteral("  ★ ") + t(QStringLiteral("máy này"));
        // An agent without an id cannot be chosen apart from "none".
        if (deviceId.isEmpty())
            continue;
        known = known || deviceId == current;
        deviceOptions.append(option(deviceId, label));
    }
    if (!known)
        deviceOptions.append(option(current, current + QStringLiteral(" (") + t(QStringLiteral("đang offline")) + QStringLiteral(")")));

    QVariantList priorityOptions{option(QStringLiteral("0"), t(QStringLiteral("Theo thứ tự danh sách")))};
    for (int p = 1; p <= 5; ++p)
        priorityOptions.append(option(QString::number(p), t(QStringLiteral("Ưu tiên %1")).arg(p)));
    // Passed as text because the option keys are text: a stored 3 matches the key "3".
    // setPrinterValue turns the choice back into a number.
    const QString priority = QString::number(asInt(row.value("priority", Json())));

    const QString charset = textAt(row, "charset").isEmpty() ? QStringLiteral("auto") : textAt(row, "charset");
    // The default shown here is the one setPrinterValue writes for an empty choice; keep the two
    // the same.
    const QString font = textAt(row, "driverFont").isEmpty() ? QStringLiteral("Segoe UI") : textAt(row, "driverFont");
    QVariantList fontOptions;
    // A stored font outside the fixed list is put first, so the field can show it and the person
    // can keep it.
    if (!kFonts.contains(font))
        fontOptions.append(option(font, font));
    for (const QString &f : kFonts)
        fontOptions.append(option(f, f));

    QStringList selected;
    // Besides refusing other types, this test ensures the key exists: `row` is const, and
    // operator[] on a const object must not be given a missing key.
    if (row.value("stations", Json()).is_array()) {
        for (const Json &code : row["stations"])
            selected << asText(code);
    }
    QVariantList stationChips;
    for (const Json &station : m_stations) {
        const QString code = textAt(station, "code");
        const QString name = textAt(station, "name");
        stationChips.append(QVariantMap{{QStringLiteral("code"), code},
                                        {QStringLiteral("label"), name.isEmpty() ? code : name},
                                        {QStringLiteral("selected"), selected.contains(code)}});
    }
    // Only a real boolean true is on. An absent key, null, 1 or "true" all show as off. `active`
    // does not use this but activeOf, which has its own rule.
    const auto flag = [&](const char *key) { return row.value(key, Json()) == Json(true); };

    // `row` ties the card to its place in m_regRows; rebuildPrinterCards and updatePrinterCard
    // find cards by it. `testing` is looked up by the trimmed id, the form in which testPrinter
    // stores it.
    return {
        {QStringLiteral("row"), index},
        {QStringLiteral("title"), title},
        {QStringLiteral("expanded"), expanded},
        {QStringLiteral("pillText"), pill.text},
        {QStringLiteral("pillColor"), pill.color},
        {QStringLiteral("canTest"), !id.isEmpty()},
        {QStringLiteral("testing"), m_testing.contains(id)},
        {QStringLiteral("liveLine"), live ? P::liveLine(*live) : QString()},
        {QStringLiteral("idText"), texts.id},
        {QStringLiteral("systemName"), texts.systemName},
        {QStringLiteral("ip"), texts.ip},
        {QStringLiteral("port"), texts.port},
        {QStringLiteral("label"), texts.label},
        {QStringLiteral("location"), texts.location},
        {QStringLiteral("connection"), connection},
        {QStringLiteral("output"), shownOutput},
        {QStringLiteral("outputOptions"), outputOptions},
        {QStringLiteral("showStations"), output == QStringLiteral("kitchen_ticket") && !m_stations.empty()},
        {QStringLiteral("stationChips"), stationChips},
        {QStringLiteral("paper"), textAt(row, "paper")},
        {QStringLiteral("primaryDevice"), current},
        {QStringLiteral("deviceOptions"), deviceOptions},
        {QStringLiteral("priority"), priority},
        {QStringLiteral("priorityOptions"), priorityOptions},
        {QStringLiteral("charset"), charset},
        {QStringLiteral("driverMode"), textAt(row, "renderMode") == QStringLiteral("driver")},
        {QStringLiteral("driverFont"), font},
        {QStringLiteral("fontOptions"), fontOptions},
        {QStringLiteral("active"), P::activeOf(row)},
        {QStringLiteral("autoPrint"), flag("auto")},
        {QStringLiteral("cashDrawer"), flag("cashDrawer")},
        {QStringLiteral("openDrawer"), flag("openDrawerOnPrint")},
    };
}

// Makes the cards anew from the rows and texts. Needed whenever rows come or go, or when the set a
// user may see can change; updatePrinterCard is enough for a change within one row.
void ConnectionsPanelState::rebuildPrinterCards()
{
    QList<QVariantMap> cards;
    const auto hasRight = [this](const QString &right) { return has(right); };
    for (size_t i = 0; i < m_regRows.size() && qsizetype(i) < m_regTexts.size(); ++i) {
        if (P::canSeeRow(m_regRows[i], hasRight))
            cards.append(printerCard(int(i)));
    }
    const QList<QVariantMap> &shown = m_printerCards->rows();
    // Cards count as the same when they stand for the same registry indexes in the same order,
    // whatever their content. Removing one of three rows changes the count and so replaces the
    // whole list.
    bool sameRows = shown.size() == cards.size();
    for (qsizetype i = 0; sameRows && i < cards.size(); ++i)
        sameRows = shown.at(i).value(QStringLiteral("row")) == cards.at(i).value(QStringLiteral("row"));
    // The same cards are refreshed in place, so a field being typed in keeps its focus.
    if (sameRows) {
        for (int i = 0; i < int(cards.size()); ++i)
            m_printerCards->setRow(i, cards.at(i));
    } else {
        m_printerCards->replaceAll(std::move(cards));
    }
    emit printersChanged();
}

void ConnectionsPanelState::updatePrinterCard(int index)
{
    const QList<QVariantMap> &cards = m_printerCards->rows();
    // A card's position differs from its registry index once a row is hidden: with only rows 0 and
    // 2 visible, index 2 is the card at position 1. A hidden row has no card, and then only the
    // signal goes out.
    for (int at = 0; at < cards.size(); ++at) {
        if (cards.at(at).value(QStringLiteral("row")).toInt() == index) {
            m_printerCards->setRow(at, printerCard(index));
            break;
        }
    }
    emit printersChanged();
}

void ConnectionsPanelState::togglePrinter(int index)
{
    if (index < 0 || index >= m_regTexts.size())
        return;
    // remove() tells whether the index was there: if so the card is now closed, if not it is
    // opened.
    if (!m_expanded.remove(index))
        m_expanded.insert(index);
    updatePrinterCard(index);
}

void ConnectionsPanelState::addPrinter()
{
    if (!canManagePrinters())
        return;
    // The ids are taken from the typed texts, not the rows, so an id typed but not saved also
    // counts when the next one is picked.
    QStringList ids;
    for (const P::Texts &texts : m_regTexts)
        ids << texts.id.trimmed();
    const QString id = P::nextId(ids);
    // Read before the append, the count is the index of the new row: with three rows it is 3. The
    // new card is opened at once for filling in.
    const int n = int(m_regTexts.size());
    m_regRows.push_back(P::newRow(id, SystemLog::deviceId));
    m_regTexts.append(P::textsOf(m_regRows.back()));
    m_expanded.insert(n);
    rebuildPrinterCards();
}

void ConnectionsPanelState::removePrinter(int index)
{
    if (index < 0 || index >= m_regTexts.size())
        return;
    // Row and texts must go at the same index, or each later row would be rebuilt with its
    // neighbour's texts.
    m_regRows.erase(m_regRows.begin() + index);
    m_regTexts.removeAt(index);
    // The open cards are remembered by index, and every row after the removed one has moved up.
    // Kept as they were, the marks would open the wrong cards, so all are closed.
    m_expanded.clear();
    rebuildPrinterCards();
}

// Stores what was typed exactly as it is, in the texts and not in the row; rebuildRow joins the
// two when the rows are compared or saved.
void ConnectionsPanelState::setPrinterText(int index, const QString &field, const QString &text)
{
    if (index < 0 || index >= m_regTexts.size())
        return;
    P::Texts &texts = m_regTexts[index];
    QString *target = field == QStringLiteral("id")           ? &texts.id
                      : field == QStringLiteral("systemName") ? &texts.systemName
                      : field == QStringLiteral("ip")         ? &texts.ip
                      : field == QStringLiteral("port")       ? &texts.port
                      : field == QStringLiteral("label")      ? &texts.label
                      : field == QStringLiteral("location")   ? &texts.location
                                                              : nullptr;
    // An unknown field is ignored. An unchanged text stops here too, so a field that reports its
    // own value back causes no refresh.
    if (!target || *target == text)
        return;
    *target = text;
    updatePrinterCard(index);
}

// Changes the row itself, unlike setPrinterText. Only the keys named in the branches are accepted,
// each stored with its own type.
void ConnectionsPanelState::setPrinterValue(int index, const QString &key, const QVariant &value)
{
    if (index < 0 || index >= m_regTexts.size())
        return;
    Json &row = m_regRows[size_t(index)];
    static const QStringList switches{QStringLiteral("active"), QStringLiteral("auto"), QStringLiteral("cashDrawer"),
                                      QStringLiteral("openDrawerOnPrint")};
    const QString text = value.toString();
    if (switches.contains(key)) {
        row[sstr(key)] = value.toBool();
    } else if (key == QStringLiteral("priority")) {
        // A text that is no number becomes 0, the key of the option for list order.
        row["priority"] = std::int64_t(text.toInt());
    } else if (key == QStringLiteral("paper")) {
        row["paper"] = sstr(text);
        // The width follows the paper: "K80" stores 80, "K57" stores 57, and anything else stores
        // null, so no width is left over from an earlier choice.
        row["widthMm"] = text == QStringLiteral("K80") ? Json(80) : text == QStringLiteral("K57") ? Json(57) : Json();
    } else if (key == QStringLiteral("renderMode")) {
        // The view works with a switch while the row stores a word; printerCard translates back by
        // comparing with "driver".
        row["renderMode"] = value.toBool() ? "driver" : "escpos";
    } else if (key == QStringLiteral("charset")) {
        row["charset"] = sstr(text.isEmpty() ? QStringLiteral("auto") : text);
    } else if (key == QStringLiteral("driverFont")) {
        row["driverFont"] = sstr(text.isEmpty() ? QStringLiteral("Segoe UI") : text);
    } else if (key == QStringLiteral("connection") || key == QStringLiteral("output") ||
               key == QStringLiteral("primaryDeviceId")) {
        row[sstr(key)] = sstr(text);
    } else {
        // Leaves before any refresh: an unknown key changes nothing and signals nothing.
        return;
    }
    // Who may see the row can change with its output.
    if (key == QStringLiteral("output"))
        rebuildPrinterCards();
    else
        updatePrinterCard(index);
}

void ConnectionsPanelState::togglePrinterStation(int index, const QString &code)
{
    if (index < 0 || index >= m_regTexts.size())
        return;
    Json &row = m_regRows[size_t(index)];
    // The list is built afresh, which also repairs a `stations` value that is no array. Toggling
    // "bar" in ["bar", "bep"] gives ["bep"]; toggling it again gives ["bep", "bar"], as an added
    // code goes to the end.
    Json stations = Json::array();
    bool removed = false;
    if (row.value("stations", Json()).is_array()) {
        for (const Json &c : row["stations"]) {
            // Every occurrence of the code is dropped, so a code stored twice is switched off with
            // one press.
            if (asText(c) == code)
                removed = true;
            else
                stations.push_back(sstr(asText(c)));
        }
    }
    if (!removed)
        stations.push_back(sstr(code));
    row["stations"] = std::move(stations);
    updatePrinterCard(index);
}

void ConnectionsPanelState::testPrinter(int index)
{
    if (index < 0 || index >= m_regTexts.size())
        return;
    // The test goes by the id as typed now, saved or not. The trimmed form is used for m_testing
    // as well, so spaces around an id do not make it another printer.
    const QString id = m_regTexts.at(index).id.trimmed();
    if (id.isEmpty() || m_testing.contains(id))
        return;
    // Marked before the launch, so a second press is refused while the first runs and the
    // refreshed card already shows the test as running.
    m_testing.insert(id);
    updatePrinterCard(index);
    launch(doTestPrinter(id));
}

// Takes the id by value and not the index: the coroutine outlives the call, and rows can be
// removed or added while it waits.
QCoro::Task<> ConnectionsPanelState::doTestPrinter(QString id)
{
    // Each id's test print has its own request: one running never stops another's.
    RequestSlot slot;
    const auto ticket = begin(slot);
    if (!ticket)
        co_return;
    // One key object is kept per printer id and used again for later tests of that printer. `kept`
    // refers into m_testKeys, which other tests may alter, so it must not be used after the wait.
    std::shared_ptr<RequestKey> &kept = m_testKeys[id];
    if (!kept)
        kept = std::make_shared<RequestKey>(QStringLiteral("tp_"));
    // A second owner held by the coroutine itself: answered() and settle() run right after the
    // wait, before the ticket is tested, and must not depend on this state's members.
    const std::shared_ptr<RequestKey> key = kept;
    Json sentFor = Json::object();
    sentFor["printer"] = sstr(id);
    const QString requestKey = key->forSend(sentFor);
    std::optional<QString> failure;
    try {
        QCoro::Task<void> testing = m_api.printing().testPrinter(id, requestKey);
        co_await testing;
        key->answered();
    } catch (const ApiException &e) {
        key->settle(e);
        failure = withoutExceptionPrefix(e.message);
    }
    // Only past this test may members be touched again. The same check follows each wait in the
    // coroutines below.
    if (!ticket)
        co_return;
    // Taken out before the cards are refreshed, since printerCard reads m_testing. The rows are
    // then searched by id, because the row may have moved meanwhile; if its id was changed, no
    // card is found here.
    m_testing.remove(id);
    for (int i = 0; i < m_regTexts.size(); ++i) {
        if (m_regTexts.at(i).id.trimmed() == id)
            updatePrinterCard(i);
    }
    if (failure) {
        m_shell.messenger().toast(*failure, true);
        emit printerTested(false);
        co_return;
    }
    m_shell.messenger().toast(t(QStringLiteral("Đã gửi job in thử")));
    emit printerTested(true);
    // Only the statuses and jobs are read again: the rows and what the person typed stay.
    launch(loadProbes(false));
}

void ConnectionsPanelState::savePrinters()
{
    // One save at a time, from the PIN question to the reply: the first flag covers the write, the
    // second the question before it.
    if (m_savingPrinters || m_askingPrinterPin)
        return;
    // The ids are checked before a PIN is asked: a refused save asks nothing.
    QStringList ids;
    for (const P::Texts &texts : m_regTexts)
        ids << texts.id;
    if (const std::optional<QString> problem = P::saveProblem(ids)) {
        m_shell.messenger().toast(*problem, true);
        emit printersSaved(false);
        return;
    }
    // Raised before the launch, so a second press cannot open a second PIN question.
    // doSavePrinters does not lower it itself but hands it to askSavePin.
    m_askingPrinterPin = true;
    launch(doSavePrinters());
}

QCoro::Task<> ConnectionsPanelState::doSavePrinters()
{
    const auto ticket = begin(m_printerSaveSlot);
    if (!ticket)
        co_return;
    QCoro::Task<std::optional<QString>> asking = askSavePin(
        t(QStringLiteral("Xác nhận thay đổi cấu hình danh mục máy in.")), &ConnectionsPanelState::m_askingPrinterPin);
    const std::optional<QString> pin = co_await asking;
    // Without a PIN nothing is sent and printersSaved is not emitted. The edits stay in the rows.
    if (!ticket || !pin)
        co_return;
    m_savingPrinters = true;
    emit savingPrintersChanged();

    // Read, merge, write: only `printers` changes, and of it only the rows this person changed, laid
    // onto the server's copy as it is now; the template designer's saves made meanwhile stay.
    Json base = Json::object();
    // `base` is what was read and `edited` what is on screen now; their difference is this
    // person's change. If only the label of "bar" differs, only that is laid on the server's copy.
    // Both are rebuilt the same way, as registryOf does for the fresh copy.
    base["printers"] = rebuiltRows(m_regReadRows, m_regReadTexts);
    Json edited = Json::object();
    edited["printers"] = rebuiltRows(m_regRows, m_regTexts);
    // The functions below capture this pointer and plain values, never `this`, and the saver is
    // held by a shared pointer, so the running save does not lean on this object's members.
    ApiService *api = &m_api;
    const std::shared_ptr<SettingsDocSave> saver = m_printerSaver;
    const QString pinText = *pin;
    SettingsDocSave::Way way;
    way.read = [api]() { return api->settings().getAppSettings(); };
    way.view = [](const Json &fresh) { return registryOf(fresh); };
    way.body = [pinText](const Json &merged, const Json &fresh) {
        // savePrinters checked only the ids on this screen; the merged list can hold others. The
        // exception is of the type caught below, so the problem is shown as a normal failed save.
        QStringList mergedIds;
        for (const Json &row : merged["printers"])
            mergedIds << textAt(row, "id");
        // Another device may have added a row with an id this person chose too.
        if (const std::optional<QString> problem = P::saveProblem(mergedIds))
            throw ApiException(*problem);
        // Starts from the configuration just read, not from m_printConfig, which may be old. Only
        // the `printers` key is replaced, and the rest of `print_config` goes back as it came.
        Json config = printConfigOf(fresh);
        config["printers"] = merged["printers"];
        Json body = Json::object();
        body["print_config"] = std::move(config);
        body["security_pin"] = sstr(pinText);
        return body;
    };
    way.send = [api](Json body, QString key) { return api->settings().saveAppSettings(std::move(body), std::move(key)); };
    std::optional<QString> failure;
    SettingsDocSave::Outcome outcome;
    try {
        QCoro::Task<SettingsDocSave::Outcome> saving = saver->save(base, edited, std::move(way));
        outcome = co_await saving;
    } catch (const ApiException &e) {
        // Where outcomeUnknown holds, the saver's own text replaces the error's message; the other
        // failures show their message without the prefix.
        failure = outcomeUnknown(e) ? SettingsDocSave::unknownText() : withoutExceptionPrefix(e.message);
    }
    if (!ticket)
        co_return;
    m_savingPrinters = false;
    emit savingPrintersChanged();
    if (failure) {
        // The rows keep what the person changed, so a second press saves again.
        m_shell.messenger().toast(*failure, true);
        emit printersSaved(false);
        co_return;
    }
    const Json config = printConfigOf(outcome.reply);
    // A reply without a usable `print_config` leaves the earlier configuration in place instead of
    // emptying it.
    if (!config.empty())
        m_printConfig = config;
    // What was saved becomes the new read copy, and does so whether or not the person typed on
    // during the save. Later edits are then measured against the saved rows.
    const Json saved = outcome.saved.value("printers", Json::array());
    m_regReadRows = saved;
    m_regReadTexts = textsOfRows(saved);
    // A row another device removed while this one edited it is not saved: it stays here, unsaved, for
    // the person to save again (as a new row) or to remove.
    const QStringList gone = rowIdsOf(outcome.lost);
    // Compares the screen with what was sent, to see whether anything was changed during the wait.
    // If so, the rows on screen are left alone and stay dirty; replacing them would lose the new
    // typing.
    const bool untouched = rebuiltRows(m_regRows, m_regTexts) == edited["printers"];
    if (untouched) {
        // Starting from the saved rows brings in what other devices changed. Rows lost to a
        // removal elsewhere are added at the end, and as the read copy lacks them, printersDirty
        // keeps reporting them as unsaved.
        Json rows = saved;
        QList<P::Texts> texts = m_regReadTexts;
        for (qsizetype i = 0; i < m_regTexts.size(); ++i) {
            if (gone.contains(m_regTexts.at(i).id.trimmed())) {
                rows.push_back(m_regRows[size_t(i)]);
                texts.append(m_regTexts.at(i));
            }
        }
        // The swap waits until the loop is done, because the loop still reads the lost rows from
        // the old lists.
        m_regRows = std::move(rows);
        m_regTexts = std::move(texts);
    }
    rebuildPrinterCards();
    QString said = t(QStringLiteral("Đã lưu danh mục in thành công"));
    if (!outcome.clashes.isEmpty())
        said = t(QStringLiteral("Đã lưu danh mục in; người khác vừa sửa cùng mục %1, đã lưu giá trị của bạn"))
                   .arg(printerPlaces(outcome.clashes).join(QStringLiteral(", ")));
    if (!gone.isEmpty()) {
        QStringList names;
        for (const QString &id : gone)
            names << QStringLiteral("\"") + id + u'"';
        said += QStringLiteral("\n") + t(QStringLiteral("Máy in %1 vừa bị xóa trên máy khác nên thay đổi của bạn chưa được lưu. Dòng vẫn ở đây: bấm Lưu danh mục in để thêm lại, hoặc Xóa dòng."))
                                           .arg(names.join(QStringLiteral(", ")));
    }
    // The message is flagged like a failure when a row was lost, though the save itself succeeded
    // and printersSaved(true) follows.
    m_shell.messenger().toast(said, !gone.isEmpty());
    emit printersSaved(true);
    launch(loadProbes(true));
}

void ConnectionsPanelState::syncSystemPrinters()
{
    if (m_syncingPrinters)
        return;
    // The wrapper drops the bool, which nobody needs here. The task is passed as a parameter, not
    // captured: parameters are moved into the coroutine's own frame, while captures would vanish
    // with the temporary lambda at the end of this statement.
    launch([](QCoro::Task<bool> syncing) -> QCoro::Task<> { co_await syncing; }(doSyncSystemPrinters(false)));
}

// Gives true only when a new list was read. `quiet` silences the success message for a caller that
// goes on to show the list; a failure is reported either way.
QCoro::Task<bool> ConnectionsPanelState::doSyncSystemPrinters(bool quiet)
{
    const auto ticket = begin(m_syncSlot);
    if (!ticket)
        co_return false;
    m_syncingPrinters = true;
    emit syncingPrintersChanged();
    std::optional<QString> failure;
    Json reply;
    try {
        QCoro::Task<Json> reading = m_api.settings().getSystemPrinters(true);
        reply = co_await reading;
    } catch (const ApiException &e) {
        failure = withoutExceptionPrefix(e.message);
    }
    if (!ticket)
        co_return false;
    // Lowered before the result is looked at, so both success and failure leave the panel ready
    // for another sync.
    m_syncingPrinters = false;
    emit syncingPrintersChanged();
    if (failure) {
        // The list read before stays.
        m_shell.messenger().toast(*failure, true);
        emit systemPrintersSynced(false);
        co_return false;
    }
    // A reply of another shape gives an empty list, and that replaces the old one too; only a
    // failed request keeps it.
    m_systemPrinters = ConnectionsRules::mapEntries(reply.is_object() ? reply.value("printers", Json()) : Json());
    if (!quiet)
        m_shell.messenger().toast(t(QStringLiteral("Đã đồng bộ %1 máy in từ hệ điều hành")).arg(m_systemPrinters.size()));
    emit systemPrintersSynced(true);
    co_return true;
}

void ConnectionsPanelState::discoverPrinter(int index)
{
    // Refused during a plain sync as well, since discovery starts a sync of its own. The flag
    // raised below is held until the chooser closes.
    if (index < 0 || index >= m_regTexts.size() || m_syncingPrinters || m_choosingPrinter)
        return;
    m_choosingPrinter = true;
    launch(doDiscoverPrinter(index));
}

QCoro::Task<> ConnectionsPanelState::doDiscoverPrinter(int index)
{
    RequestSlot slot;
    const auto ticket = begin(slot);
    if (!ticket)
        co_return;
    // The row is followed by what it is, not where it stands: a removal meanwhile must not move the choice.
    const Json rowBefore = m_regRows[size_t(index)];
    // The result is not looked at: after a failed sync the printers read earlier can still be
    // chosen from, and the search stops only if there are none.
    QCoro::Task<bool> syncing = doSyncSystemPrinters(true);
    co_await syncing;
    if (!ticket)
        co_return;
    if (m_systemPrinters.empty()) {
        // This path ends without a chooser, so the flag must be lowered here, or later searches
        // would be refused.
        m_choosingPrinter = false;
        m_shell.messenger().toast(t(QStringLiteral("Không thấy máy in nào đang kết nối. Kiểm tra dây/nguồn máy in và Hardware Agent trên máy đó rồi bấm dò lại.")), true);
        co_return;
    }
    auto request = PrinterEditorChooserDialogState::request(m_systemPrinters);
    QCoro::Task<std::optional<QString>> choosing = m_shell.dialogs().ask(std::move(request));
    const std::optional<QString> chosen = co_await choosing;
    if (!ticket)
        co_return;
    // Lowered whatever the answer, so closing the chooser without a choice also allows another
    // search.
    m_choosingPrinter = false;
    if (!chosen || chosen->isEmpty())
        co_return;
    // The size is tested first, as rows may have been removed. Then the row must equal its earlier
    // copy: if row 1 of three was removed, index 1 now holds another printer and the choice is
    // dropped. Text typed meanwhile does not matter, since it is not part of m_regRows.
    if (index < m_regTexts.size() && m_regRows[size_t(index)] == rowBefore)
        setPrinterText(index, QStringLiteral("systemName"), *chosen);
}

QCoro::Task<> ConnectionsPanelState::askThenRefresh()
{
    const auto ticket = begin(m_refreshAskSlot);
    if (!ticket)
        co_return;
    QCoro::Task<bool> asking = askToDropUnsavedWork(m_shell);
    const bool drop = co_await asking;
    // Keeping the edits means no refresh at all, not a refresh around them.
    if (!ticket || !drop)
        co_return;
    // The person let the edits go: the server's rows replace them.
    m_regRows = m_regReadRows;
    // Rows and texts are both put back before the reload. With either left changed, printersDirty
    // would stay true and takePrinterRows would refuse the server's rows.
    m_regTexts = m_regReadTexts;
    launch(loadAll(true));
}
