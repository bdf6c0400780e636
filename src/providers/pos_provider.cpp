#include "providers/pos_provider.h"

#include "services/api_service.h"

ApiService *PosProvider::api() const { return m_api; }

PosProvider::PosProvider(ApiService *api, QObject *parent) : QObject(parent), m_api(api) {}
