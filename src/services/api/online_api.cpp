#include "services/api/online_api.h"

#include "services/api_service.h"
