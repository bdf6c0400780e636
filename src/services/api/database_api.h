#pragma once
#include "utils/json.h"

#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceDatabaseApi
{
public:
    explicit ApiServiceDatabaseApi(ApiService &api) : m_api(api) {}

private:
    ApiService &m_api;
};
