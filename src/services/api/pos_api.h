#pragma once
#include "utils/json.h"

#include <qcoro/qcorotask.h>

class ApiService;

class ApiServicePosApi
{
public:
    explicit ApiServicePosApi(ApiService &api) : m_api(api) {}

private:
    ApiService &m_api;
};
