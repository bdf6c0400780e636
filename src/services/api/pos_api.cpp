#include "services/api/pos_api.h"

#include "services/api_service.h"
