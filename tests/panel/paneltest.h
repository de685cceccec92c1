#pragma once

#include "errors.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QTest>
#include <exception>
#include <typeinfo>

namespace velmor::test {

// Runs a task to its end and gives back the error it raised (null when it succeeded).
template <class T>
std::exception_ptr failureOf(QCoro::Task<T>&& task)
{
    try {
        QCoro::waitFor(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

template <class E>
bool isA(const std::exception_ptr& e)
{
    try {
        std::rethrow_exception(e);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The kind of an error as a word, for tables.
inline QString kindOf(const std::exception_ptr& e)
{
    if (!e)
        return QStringLiteral("none");
    if (isA<TimeoutError>(e))
        return QStringLiteral("timeout");
    if (isA<NetworkError>(e))
        return QStringLiteral("network");
    if (isA<TlsError>(e))
        return QStringLiteral("tls");
    if (isA<FormatError>(e))
        return QStringLiteral("format");
    if (isA<ListExpiredException>(e))
        return QStringLiteral("expired");
    if (isA<XtreamException>(e))
        return QStringLiteral("xtream");
    return QStringLiteral("other");
}

} // namespace velmor::test
