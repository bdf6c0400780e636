#include "services/api/retail_api.h"

#include "services/api_service.h"
