#include "services/api/printing_api.h"

#include "services/api_service.h"
