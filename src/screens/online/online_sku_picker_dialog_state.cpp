/*
 * Reads one page of SKUs as soon as it is built, keeps them in a filter and answers each change of
 * the query from memory, without another request. m_shown holds positions in the filter's SKU
 * list, and refilter() rebuilds it together with the rows, so a tapped row leads back to the full
 * SKU that ends the dialog. load() holds a ticket of the load slot while it waits and drops its
 * result when the ticket has lapsed or the dialog is done.
 */
#include "online_sku_picker_dialog_state.h"

#include "api_client.h"
#include "l10n.h"
#include "online_shared.h"
#include "services/api/retail_api.h"
#include "services/launch.h"
#include "utils/free_off_thread.h"

OnlineSkuPickerDialogState::OnlineSkuPickerDialogState(ApiServiceRetailApi &retail, ServerUrl serverUrl,
                                                       QObject *parent)
    : DialogState(parent), m_retail(retail), m_serverUrl(std::move(serverUrl)),
      m_results(new MapRowsModel({"name", "subtitle", "priceText", "image"}, this))
{
    launch(load());
}

DialogRequest<QVariantMap> OnlineSkuPickerDialogState::request(ApiServiceRetailApi &retail, ServerUrl serverUrl)
{
    DialogRequest<QVariantMap> out;
    out.key = kKey;
    out.makeState = [&retail, serverUrl]() -> DialogState * { return new OnlineSkuPickerDialogState(retail, serverUrl); };
    return out;
}

QString OnlineSkuPickerDialogState::bodyView() const
{
    switch (m_status) {
    case LoadStatus::Idle:
    case LoadStatus::Loading:
        return QStringLiteral("loading");
    case LoadStatus::Failed:
        return QStringLiteral("error");
    case LoadStatus::Ready:
        break;
    }
    return m_shown.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
}

void OnlineSkuPickerDialogState::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    refilter();
}

void OnlineSkuPickerDialogState::retry()
{
    if (m_status != LoadStatus::Loading)
        launch(load());
}

void OnlineSkuPickerDialogState::choose(int row)
{
    if (row < 0 || row >= m_shown.size())
        return;
    // The row counts shown lines, not SKUs: with m_shown = {4, 9}, row 1 ends the dialog with SKU
    // 9 of the filter.
    finish(toVariant(m_filter.skus().at(std::size_t(m_shown.at(row)))));
}

void OnlineSkuPickerDialogState::refilter()
{
    m_shown = m_filter.match(m_query);
    m_results->replaceAll(OnlineLinksRules::pickerLines(m_filter, m_shown, m_serverUrl ? m_serverUrl() : QString()));
    emit bodyViewChanged();
}

QCoro::Task<> OnlineSkuPickerDialogState::load()
{
    const auto ticket = m_loadSlot.begin(this);
    m_status = LoadStatus::Loading;
    emit statusChanged();
    emit bodyViewChanged();
    // Thousands of SKUs: the filter is made, and each one folded, where the page was decoded.
    auto made = std::make_shared<OnlineLinksRules::SkuFilter>();
    // The callback holds its own share of the filter, so the filter stays valid for it even when
    // this coroutine has gone.
    MapTake take = [made](Json &&page) { made->setSkus(std::move(page)); };
    QString failure;
    bool failed = false;
    try {
        RetailSkuPageQuery query;
        auto reading = m_retail.readSkusPaginated(OnlineLinksRules::kPickerLimit, 1, query, std::move(take));
        co_await reading;
    } catch (const ApiException &e) {
        failed = true;
        failure = onlineFailureText(e.message);
    } catch (const std::exception &e) {
        failed = true;
        failure = onlineFailureText(QString::fromUtf8(e.what()));
    }
    // The ticket is tested before done(), which reads this object and so needs it to be still
    // there.
    if (!ticket || done()) {
        freeOffThread(std::move(*made));
        co_return;
    }
    if (failed) {
        m_error = failure;
        m_status = LoadStatus::Failed;
    } else {
        freeOffThread(std::exchange(m_filter, std::move(*made)));
        m_error.clear();
        m_status = LoadStatus::Ready;
    }
    emit statusChanged();
    // After a success m_shown still holds positions of the previous filter until this runs, so
    // nothing may wait between the swap and this call.
    refilter();
}
