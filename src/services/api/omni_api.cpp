#include "services/api/omni_api.h"

#include "services/api_service.h"
