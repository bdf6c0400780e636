/*
 * Lists, records, changes, deletes and prints expenses and keeps their categories. The writes
 * share one pattern: a request key sends them through writeKeyed, an empty key through postJson,
 * with the same path, body and failure text. Updates and deletes are POST requests too, told apart
 * by the path. Exceptions from a request pass to the caller.
 */
#include "services/api/expenses_api.h"

#include "services/api_service.h"

#include <QStringList>

QCoro::Task<Json> ApiServiceExpensesApi::getExpenses(ExpenseFilter filter)
{
    // Only the filters that are set are collected, so join puts "&" between them and never at an
    // end: source "cash" and category "7" give "source=cash&category_id=7".
    QStringList pairs;
    if (!filter.from.isEmpty())
        pairs << QStringLiteral("from=") + encodeComponent(filter.from);
    if (!filter.to.isEmpty())
        pairs << QStringLiteral("to=") + encodeComponent(filter.to);
    if (!filter.source.isEmpty())
        pairs << QStringLiteral("source=") + encodeComponent(filter.source);
    if (!filter.categoryId.isEmpty())
        pairs << QStringLiteral("category_id=") + encodeComponent(filter.categoryId);
    // With no filter set the path ends in a bare "?", which is an empty query.
    co_return TilloraApiClient::mapFrom(co_await m_api.getJson(QStringLiteral("/api/expenses?") + pairs.join(u'&'),
                                                               QStringLiteral("Không tải được chi phí")));
}

QCoro::Task<Json> ApiServiceExpensesApi::getExpenseCategories()
{
    // The caller gets a list here, through listFrom, where the other reads and writes of this
    // class that return a reply use mapFrom.
    co_return TilloraApiClient::listFrom(co_await m_api.getJson(QStringLiteral("/api/expenses/categories"),
                                                                QStringLiteral("Không tải được danh mục chi phí")));
}

QCoro::Task<Json> ApiServiceExpensesApi::createExpense(Json expense, QString requestKey)
{
    // `expense` is moved in one branch or the other, never both, since the keyed one returns.
    if (!requestKey.isEmpty())
        co_return TilloraApiClient::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"), QStringLiteral("/api/expenses"),
                                                                      std::move(expense), requestKey,
                                                                      QStringLiteral("Không ghi được chi phí")));
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(QStringLiteral("/api/expenses"), std::move(expense),
                                                                QStringLiteral("Không ghi được chi phí")));
}

QCoro::Task<Json> ApiServiceExpensesApi::updateExpense(QString expenseId, Json expense, QString requestKey)
{
    // The id is taken from the argument and encoded into the path; `expense` is sent as given, and
    // an id inside it is not compared with this one.
    const QString path = QStringLiteral("/api/expenses/") + encodeComponent(expenseId);
    const QString failure = QStringLiteral("Không cập nhật được chi phí");
    if (!requestKey.isEmpty())
        co_return TilloraApiClient::mapFrom(
            co_await m_api.writeKeyed(QStringLiteral("POST"), path, std::move(expense), requestKey, failure));
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(path, std::move(expense), failure));
}

QCoro::Task<void> ApiServiceExpensesApi::deleteExpense(QString expenseId, Json version, QString requestKey)
{
    const QString path = QStringLiteral("/api/expenses/") + encodeComponent(expenseId) + QStringLiteral("/delete");
    const QString failure = QStringLiteral("Không xóa được chi phí");
    // The body stays null unless there is a version to send: version 3 gives {"version": 3}, a
    // null version gives no object at all. The partner delete differs, as it sends its version
    // even when null.
    Json body = nullptr;
    if (!version.is_null())
        body = Json{{"version", version}};
    if (!requestKey.isEmpty()) {
        co_await m_api.writeKeyed(QStringLiteral("POST"), path, std::move(body), requestKey, failure);
        // Ends the keyed case here; falling through would send the delete again with a body
        // already moved from.
        co_return;
    }
    co_await m_api.postJson(path, std::move(body), failure);
}

QCoro::Task<Json> ApiServiceExpensesApi::upsertExpenseCategory(Json category, QString requestKey)
{
    // New and changed categories share this path, which holds no id, so what identifies an
    // existing one has to be in `category`.
    if (!requestKey.isEmpty())
        co_return TilloraApiClient::mapFrom(co_await m_api.writeKeyed(QStringLiteral("POST"),
                                                                      QStringLiteral("/api/expenses/categories"),
                                                                      std::move(category), requestKey,
                                                                      QStringLiteral("Không lưu được danh mục")));
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(QStringLiteral("/api/expenses/categories"),
                                                                std::move(category),
                                                                QStringLiteral("Không lưu được danh mục")));
}

QCoro::Task<Json> ApiServiceExpensesApi::printExpenseVoucher(QString expenseId, QString requestKey)
{
    const QString path = QStringLiteral("/api/expenses/") + encodeComponent(expenseId) + QStringLiteral("/print");
    const QString failure = QStringLiteral("Không in được phiếu chi");
    // A print has nothing to send beyond the id in its path, and the body is an empty object, not
    // the null that deleteExpense may send. Each call without a key is a separate print request,
    // with nothing to mark it as a repeat.
    if (!requestKey.isEmpty())
        co_return TilloraApiClient::mapFrom(
            co_await m_api.writeKeyed(QStringLiteral("POST"), path, Json::object(), requestKey, failure));
    co_return TilloraApiClient::mapFrom(co_await m_api.postJson(path, Json::object(), failure));
}
