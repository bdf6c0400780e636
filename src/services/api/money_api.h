#pragma once
#include "utils/json.h"

#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceMoneyApi
{
public:
    explicit ApiServiceMoneyApi(ApiService &api) : m_api(api) {}

private:
    ApiService &m_api;
};
