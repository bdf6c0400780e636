#include "services/api/purchase_api.h"

#include "services/api_service.h"
