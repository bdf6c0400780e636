#include "services/api/auth_api.h"

#include "services/api_service.h"
