#pragma once
#include "utils/json.h"

#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceManagementApi
{
public:
    explicit ApiServiceManagementApi(ApiService &api) : m_api(api) {}

private:
    ApiService &m_api;
};
