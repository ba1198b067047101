#pragma once

#include <type_traits>

// One value read from a record that may be missing (an index out of range, an absent row): the record's value,
// or the caller's fallback.
namespace record_field {

// The field's value; missing when there is no record.
template <class Record, class Field>
Field valueOr(const Record* record, Field Record::*field, std::type_identity_t<Field> missing = Field()) {
    return record ? record->*field : missing;
}

// The text field as C text; "" when there is no record.
template <class Record, class Str>
const char* textOr(const Record* record, Str Record::*field) {
    return record ? (record->*field).c_str() : "";
}

// The getter's result, copied; missing when there is no record.
template <class Record, class Result>
std::decay_t<Result> callOr(const Record* record, Result (Record::*getter)() const,
                            std::type_identity_t<std::decay_t<Result>> missing = std::decay_t<Result>()) {
    return record ? (record->*getter)() : missing;
}

}  // namespace record_field
