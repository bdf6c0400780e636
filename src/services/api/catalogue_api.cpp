#include "services/api/catalogue_api.h"

#include "services/api_service.h"
