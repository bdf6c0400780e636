#include "services/api/money_api.h"

#include "services/api_service.h"
