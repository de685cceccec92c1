// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs a task to its end from a test; what it throws comes out of wait().

#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

namespace velmor::testing {

// QCoro 0.8's waitFor never returns when the task throws; catch inside and rethrow outside.
template <typename T>
QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> captured(QCoro::Task<T> task) {
    try {
        co_return std::pair<std::optional<T>, std::exception_ptr>{co_await std::move(task), nullptr};
    } catch (...) {
        co_return std::pair<std::optional<T>, std::exception_ptr>{std::nullopt, std::current_exception()};
    }
}

template <typename T> T wait(QCoro::Task<T> task) {
    auto [value, error] = QCoro::waitFor(captured(std::move(task)));
    if (error) std::rethrow_exception(error);
    return std::move(*value);
}

} // namespace velmor::testing
