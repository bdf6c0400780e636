#pragma once
#include "utils/json.h"

#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceRetailApi
{
public:
    explicit ApiServiceRetailApi(ApiService &api) : m_api(api) {}

private:
    ApiService &m_api;
};
