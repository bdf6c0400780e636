#include "services/api/documents_api.h"

#include "services/api_service.h"
