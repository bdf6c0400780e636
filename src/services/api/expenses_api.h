#pragma once
// Expenses, their categories and the printed expense voucher.
#include "utils/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

class ApiService;

// The named arguments of getExpenses; each travels only when set. Dates as "yyyy-MM-dd".
struct ExpensesFilter {
    QString from = {};
    QString to = {};
    QString source = {};
    QString categoryId = {};
};

class ApiServiceExpensesApi
{
public:
    explicit ApiServiceExpensesApi(ApiService &api) : m_api(api) {}

    using ExpenseFilter = ExpensesFilter;

    QCoro::Task<Json> getExpenses(ExpenseFilter filter = {});
    QCoro::Task<Json> getExpenseCategories();
    // `requestKey`: a repeat under it gets the first create's answer and records nothing more.
    QCoro::Task<Json> createExpense(Json expense, QString requestKey = {});
    // The body carries the `version` it was read at; the key makes a repeat after a lost reply answer
    // as the first did.
    QCoro::Task<Json> updateExpense(QString expenseId, Json expense, QString requestKey = {});
    // `version`: the one the row was read at, sent as {"version"} (null sends no body).
    QCoro::Task<void> deleteExpense(QString expenseId, Json version = nullptr, QString requestKey = {});
    QCoro::Task<Json> upsertExpenseCategory(Json category, QString requestKey = {});
    QCoro::Task<Json> printExpenseVoucher(QString expenseId, QString requestKey = {});

private:
    ApiService &m_api;
};
