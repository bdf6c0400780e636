/*
 * Shows what has been paid out for online orders: totals, a card per sales channel, and a list of
 * orders filtered by payout state and channel. open() clears the filters and the data, and each
 * accepted choice starts load() again while the section is open. load() reads the summary, then
 * the orders, and publishes both together or neither. Totals and cards are worked out from the
 * stored summary on each read, whereas the rows are built once per load and held in the model.
 */
#include "online_recon_section_state.h"

#include "api_client.h"
#include "l10n.h"
#include "online_shared.h"
#include "services/api/online_api.h"
#include "services/launch.h"
#include "ui/language.h"
#include "utils/fmt.h"
#include "utils/free_off_thread.h"

#include <QColor>

// chooseSettled() takes an index into this list, and settledChoices() pairs it with three labels
// by position, so entries and labels must change together.
const QStringList OnlineReconSectionState::kSettledKeys{QString(), QStringLiteral("paid"), QStringLiteral("unpaid")};
const QStringList OnlineReconSectionState::kProviderKeys{
    QString(),           QStringLiteral("haravan"),    QStringLiteral("website"), QStringLiteral("shopee"),
    QStringLiteral("tiktokshop"), QStringLiteral("lazada"), QStringLiteral("tiki")};

namespace {

QString reconMoney(const Json &value) { return Fmt::money(oNum(value).toDouble()); }

} // namespace

// The model is a child of this object, which deletes it. Its role names match the keys applyRows()
// fills in. The language handler leaves the rows alone, since applyRows() itself translates
// nothing.
OnlineReconSectionState::OnlineReconSectionState(ApiServiceOnlineApi &api, QObject *parent)
    : QObject(parent), m_api(api),
      m_rows(new MapRowsModel({"code", "provider", "providerLabel", "customerPays", "platformPays", "settled",
                               "pillLabel", "pillColor"},
                              this))
{
    onLanguageChanged(this, [this] {
        emit textsChanged();
        emit summaryChanged();
    });
}

QString OnlineReconSectionState::bodyView() const
{
    // Idle counts as loading, so the page shows the spinner and not an empty list before the first
    // load.
    if (m_status == LoadStatus::Loading || m_status == LoadStatus::Idle)
        return QStringLiteral("loading");
    return m_status == LoadStatus::Failed ? QStringLiteral("error") : QStringLiteral("content");
}

QVariantList OnlineReconSectionState::totals() const
{
    const Json totals = oMap(at(m_summary, "totals"));
    // A tone of 0 stands for no colour and gives an invalid QColor; passed on as a QRgb it would
    // come out as opaque black.
    const auto card = [](const char *key, const QString &label, QString value, QRgb tone) {
        return QVariantMap{{QStringLiteral("key"), QLatin1String(key)},
                           {QStringLiteral("label"), label},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("tone"), tone ? QColor(tone) : QColor()}};
    };
    return {card("revenue", t(QStringLiteral("Tổng doanh thu")), reconMoney(at(totals, "revenue")), 0),
            card("settled", t(QStringLiteral("Đã thanh toán")), reconMoney(at(totals, "settled")), OnlineColors::green),
            card("unsettled", t(QStringLiteral("Chưa thanh toán")), reconMoney(at(totals, "unsettled")),
                 OnlineColors::amber),
            // A count in plain digits, no grouping.
            card("orders", t(QStringLiteral("Số đơn")), QString::number(oInt(at(totals, "orders"))), 0)};
}

QString OnlineReconSectionState::noteText() const { return oStr(at(m_summary, "note")); }

QVariantList OnlineReconSectionState::providerCards() const
{
    QVariantList out;
    const Json providers = oList(at(m_summary, "providers"));
    for (const Json &p : providers) {
        out.append(QVariantMap{{QStringLiteral("provider"), oStr(at(p, "provider"))},
                               {QStringLiteral("orders"), QString::number(oInt(at(p, "orders")))},
                               {QStringLiteral("revenue"), reconMoney(at(p, "revenue"))},
                               {QStringLiteral("settled"), reconMoney(at(p, "settled"))},
                               {QStringLiteral("unsettled"), reconMoney(at(p, "unsettled"))}});
    }
    return out;
}

QVariantList OnlineReconSectionState::settledChoices() const
{
    const QString labels[] = {t(QStringLiteral("Tất cả")), t(QStringLiteral("Đã thanh toán")),
                              t(QStringLiteral("Chưa thanh toán"))};
    QVariantList out;
    for (qsizetype i = 0; i < kSettledKeys.size(); ++i)
        out.append(QVariantMap{{QStringLiteral("key"), kSettledKeys[i]}, {QStringLiteral("label"), labels[i]}});
    return out;
}

QVariantList OnlineReconSectionState::providerChoices() const
{
    QVariantList out;
    for (const QString &key : kProviderKeys) {
        // Brand names stay as they are.
        const QString label = key.isEmpty() ? t(QStringLiteral("Tất cả sàn")) : providerMeta(key).name;
        out.append(QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("label"), label}});
    }
    return out;
}

void OnlineReconSectionState::open()
{
    m_open = true;
    m_provider.clear();
    m_settled.clear();
    m_summary = Json::object();
    m_rows->replaceAll({});
    m_error.clear();
    emit filtersChanged();
    emit summaryChanged();
    launch(load());
}

void OnlineReconSectionState::close()
{
    m_open = false;
    m_loadSlot.cancel();
}

void OnlineReconSectionState::reload()
{
    if (m_open)
        launch(load());
}

void OnlineReconSectionState::chooseSettled(int index)
{
    // An index out of range, such as the -1 a combo box gives for no choice, leaves the filter and
    // the list as they are.
    if (index < 0 || index >= kSettledKeys.size())
        return;
    m_settled = kSettledKeys[index];
    emit filtersChanged();
    reload();
}

void OnlineReconSectionState::chooseProvider(int index)
{
    if (index < 0 || index >= kProviderKeys.size())
        return;
    m_provider = kProviderKeys[index];
    emit filtersChanged();
    reload();
}

void OnlineReconSectionState::applyRows(const Json &list)
{
    QList<QVariantMap> rows;
    for (const Json &row : list) {
        // This code names the row; bill_no takes its place when it is empty.
        const QString external = oStr(at(row, "external_order_code"));
        const QString provider = oStr(at(row, "provider"));
        // Only the JSON value true counts as paid out: 1 or "true" do not.
        const Json &settledValue = at(row, "settled");
        const bool settled = settledValue.is_boolean() && settledValue.get<bool>();
        rows.append(QVariantMap{
            {QStringLiteral("code"), external.isEmpty() ? oStr(at(row, "bill_no")) : external},
            {QStringLiteral("provider"), provider},
            {QStringLiteral("providerLabel"), providerMeta(provider).name},
            {QStringLiteral("customerPays"), reconMoney(at(row, "customer_pays"))},
            {QStringLiteral("platformPays"), reconMoney(at(row, "platform_pays"))},
            {QStringLiteral("settled"), settled},
            {QStringLiteral("pillLabel"), settled ? QStringLiteral("Đã TT") : QStringLiteral("Chưa TT")},
            {QStringLiteral("pillColor"), QColor(settled ? OnlineColors::green : OnlineColors::amber)}});
    }
    m_rows->replaceAll(std::move(rows));
}

QCoro::Task<> OnlineReconSectionState::load()
{
    const auto ticket = m_loadSlot.begin(this);
    m_status = LoadStatus::Loading;
    emit statusChanged();
    // Copies, so both requests ask with the filters this load began with, even if others are
    // picked during the wait.
    const QString provider = m_provider;
    const QString settled = m_settled;
    Json summary;
    // The rows are taken out of the reply where it was decoded.
    auto orders = std::make_shared<Json>(Json::array());
    // The callback and this coroutine share the array, so it stays alive for whichever ends last;
    // nothing here reads it until the request is done.
    MapTake take = [orders](Json &&reply) { *orders = oListUnder(reply, "rows"); };
    QString failure;
    bool failed = false;
    try {
        // The summary is asked for by channel alone: choosing paid or unpaid changes the order
        // request below but not this one.
        auto readingSummary = m_api.getOnlineReconciliationSummary(provider);
        summary = co_await readingSummary;
        // A load already dropped spares the second request; no rows have arrived yet, so there is
        // nothing to free.
        if (!ticket)
            co_return;
        auto readingOrders = m_api.readOnlineReconciliationOrders(provider, settled, std::move(take));
        co_await readingOrders;
    } catch (const ApiException &e) {
        failed = true;
        failure = onlineFailureText(e.message);
    }
    if (!ticket) {
        // The rows may have arrived although the load was dropped, and a long list is costly to
        // destroy on this thread.
        freeOffThread(std::move(*orders));
        co_return;
    }
    if (failed) {
        // What was shown stays for the next try; the error takes its place meanwhile.
        m_error = failure;
        m_status = LoadStatus::Failed;
    } else {
        // Stored only after both requests succeeded, so if the orders fail, the totals on hand
        // still belong to the rows on hand.
        m_summary = oMap(summary);
        applyRows(*orders);
        m_error.clear();
        m_status = LoadStatus::Ready;
        emit summaryChanged();
    }
    // applyRows() has copied what it shows into the model, so the JSON is not read again.
    freeOffThread(std::move(*orders));
    emit statusChanged();
}
