#pragma once
// What a read hands its reply to, for a caller that makes its rows where the reply was decoded: on a
// worker for a large reply, which also frees what is left of it there.
#include "utils/json.h"

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

// Given a list reply (an empty array for anything else).
using ListTake = std::function<void(Json &&)>;
// Given an object reply (an empty object for anything else).
using MapTake = std::function<void(Json &&)>;

// A read's reply as one value, for the calls that give it whole: `empty` when the read hands none.
inline QCoro::Task<Json> takenValue(std::function<QCoro::Task<>(std::function<void(Json &&)>)> read, Json empty)
{
    auto out = std::make_shared<Json>(std::move(empty));
    co_await read([out](Json &&value) { *out = std::move(value); });
    Json value = std::move(*out);
    co_return value;
}
