#include "services/api/warehouse_api.h"

#include "services/api_service.h"
