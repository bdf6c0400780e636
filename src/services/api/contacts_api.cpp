#include "services/api/contacts_api.h"

#include "services/api_service.h"
