#pragma once
#include "utils/json.h"

#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceAuthApi
{
public:
    explicit ApiServiceAuthApi(ApiService &api) : m_api(api) {}

private:
    ApiService &m_api;
};
