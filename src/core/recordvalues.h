#pragma once

#include <QString>
#include <optional>

// Value rules the record constructors share.
namespace velmor::record {

// An image address that does not begin with "http" counts as absent.
inline std::optional<QString> httpOnly(std::optional<QString> v) {
    if (v && !v->startsWith(QLatin1String("http"))) return std::nullopt;
    return v;
}
inline std::optional<QString> nonEmpty(std::optional<QString> v) {
    return v && !v->isEmpty() ? v : std::nullopt;
}
inline std::optional<double> positive(std::optional<double> v) {
    return v && *v > 0 ? v : std::nullopt;
}

} // namespace velmor::record
