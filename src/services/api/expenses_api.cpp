#include "services/api/expenses_api.h"

#include "services/api_service.h"
