#pragma once
#include "utils/json.h"

#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceExpensesApi
{
public:
    explicit ApiServiceExpensesApi(ApiService &api) : m_api(api) {}

private:
    ApiService &m_api;
};
