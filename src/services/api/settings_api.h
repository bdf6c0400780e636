#pragma once
#include "utils/json.h"

#include <qcoro/qcorotask.h>

class ApiService;

class ApiServiceSettingsApi
{
public:
    explicit ApiServiceSettingsApi(ApiService &api) : m_api(api) {}

private:
    ApiService &m_api;
};
