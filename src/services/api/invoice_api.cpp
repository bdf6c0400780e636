#include "services/api/invoice_api.h"

#include "services/api_service.h"
