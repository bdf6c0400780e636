#pragma once
#include "utils/json.h"

#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceCatalogueApi
{
public:
    explicit ApiServiceCatalogueApi(ApiService &api) : m_api(api) {}

private:
    ApiService &m_api;
};
