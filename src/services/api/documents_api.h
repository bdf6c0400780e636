#pragma once
#include "utils/json.h"

#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceDocumentsApi
{
public:
    explicit ApiServiceDocumentsApi(ApiService &api) : m_api(api) {}

private:
    ApiService &m_api;
};
