#include "services/api/database_api.h"

#include "services/api_service.h"
