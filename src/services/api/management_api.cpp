#include "services/api/management_api.h"

#include "services/api_service.h"
