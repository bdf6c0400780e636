#pragma once
// Json by name only, for headers that take or return it by reference or declare functions with it;
// a file that builds, reads or copies values includes utils/json.h.
#include <nlohmann/json_fwd.hpp>

using Json = nlohmann::ordered_json;
