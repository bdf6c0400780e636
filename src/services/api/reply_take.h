#pragma once
// What a read hands its reply to, for a caller that makes its rows where the reply was decoded: on a
// worker for a large reply, which also frees what is left of it there.
#include "utils/json.h"

#include <functional>

// Given a list reply (an empty array for anything else).
using ListTake = std::function<void(Json &&)>;
// Given an object reply (an empty object for anything else).
using MapTake = std::function<void(Json &&)>;
