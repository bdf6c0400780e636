#pragma once
#include "utils/json.h"

#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceContactsApi
{
public:
    explicit ApiServiceContactsApi(ApiService &api) : m_api(api) {}

private:
    ApiService &m_api;
};
