#pragma once
#include "utils/json.h"

#include <qcoro/qcorotask.h>

class ApiService;

class ApiServicePrintingApi
{
public:
    explicit ApiServicePrintingApi(ApiService &api) : m_api(api) {}

private:
    ApiService &m_api;
};
