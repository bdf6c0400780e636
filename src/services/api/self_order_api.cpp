#include "services/api/self_order_api.h"

#include "services/api_service.h"
