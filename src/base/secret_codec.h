#pragma once

#include "base/json_record.h"
#include "base/secret.h"

/// Lets a record hold a `Secret`. The `json::Value` on the other side is the caller's to wipe.
template <>
struct json::Codec<base::Secret> {
    static Result<base::Secret> read(const Value& value) {
        if (const auto text = value.as_string())
            return base::Secret(*text);
        return mismatch(value, "a string");
    }
    static Value write(const base::Secret& secret) { return secret.view(); }
};
