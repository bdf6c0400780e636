#include "services/api/settings_api.h"

#include "services/api_service.h"
