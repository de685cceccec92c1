// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "errors.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QString>
#include <QTest>
#include <exception>
#include <optional>
#include <typeinfo>

namespace velmor::test {

namespace detail {
template <class T> using Slot = std::optional<std::conditional_t<std::is_void_v<T>, bool, T>>;

template <class T>
QCoro::Task<void> settle(QCoro::Task<T>& task, Slot<T>& result, std::exception_ptr& error, bool& done,
                         QEventLoop& loop) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            result.emplace(true);
        } else {
            result.emplace(co_await task);
        }
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
} // namespace detail

// Runs a task to its end in a nested loop (tests only) and returns its value or rethrows its error.
// QCoro::waitFor would hang on a task that throws.
template <class T> T await(QCoro::Task<T>&& task) {
    QEventLoop loop;
    detail::Slot<T> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = detail::settle(task, result, error, done, loop);
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// Runs a task to its end and gives back the error it raised (null when it succeeded).
template <class T> std::exception_ptr failureOf(QCoro::Task<T>&& task) {
    try {
        await(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

template <class E> bool isA(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The kind of an error as a word, for tables.
inline QString kindOf(const std::exception_ptr& e) {
    if (!e) return QStringLiteral("none");
    if (isA<TimeoutError>(e)) return QStringLiteral("timeout");
    if (isA<NetworkError>(e)) return QStringLiteral("network");
    if (isA<TlsError>(e)) return QStringLiteral("tls");
    if (isA<FormatError>(e)) return QStringLiteral("format");
    if (isA<TooLargeError>(e)) return QStringLiteral("too large");
    if (isA<ListExpiredException>(e)) return QStringLiteral("expired");
    if (isA<XtreamException>(e)) return QStringLiteral("xtream");
    return QStringLiteral("other");
}

} // namespace velmor::test
