#pragma once
#include "utils/json.h"

#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceOnlineApi
{
public:
    explicit ApiServiceOnlineApi(ApiService &api) : m_api(api) {}

private:
    ApiService &m_api;
};
