// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decodestop.h"
#include "errors.h"
#include "jsonvalue.h"

#include <QByteArray>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <type_traits>
#include <variant>
#include <vector>

namespace velmor {

// Decoding of panel answers with simdjson. Large answers are decoded on a worker thread and only
// the finished result comes back.
class JsonDecode {
public:
    // Bodies up to this size are decoded in place; larger ones on a worker.
    static constexpr qsizetype backgroundThreshold = 512 * 1024;

    // The whole body as one value; XtreamException("Sunucu geçersiz yanıt verdi") when it is not JSON.
    // Malformed UTF-8 is replaced, not refused.
    static JsonValue parse(QByteArray body);

    // What a list answer turned out to be.
    enum class ListShape { array, refused, other };
    // Calls each for every element of a top-level array without building the whole document:
    // the array is parsed in windows of whole elements, so memory stays near the body's size.
    // refused: an object whose "user_info" is an object. other: any other JSON value.
    // Throws XtreamException("Sunucu geçersiz yanıt verdi") when the body is not JSON.
    static ListShape forEachElement(QByteArray& body,
                                    const std::function<void(simdjson::dom::element)>& each);

    // Cuts a top-level array into windows of whole elements and calls onWindow with the positions of
    // the delimiters around each (the array's brackets or its commas), in order. The body must have
    // padding behind its end (readList and forEachElement see to that); malformed UTF-8 in it is
    // left for the windows' reader to replace.
    static ListShape scanList(QByteArray& body, const std::function<void(size_t, size_t)>& onWindow);
    // Reads a list answer window by window and calls each(window index, elements); for large lists the
    // windows are read on a pool while the scan goes on, so calls for different windows may run at
    // the same time. The body's bytes are consumed: the pages of read windows go back to the system.
    static ListShape readList(QByteArray& body,
                              const std::function<void(size_t, simdjson::dom::array)>& each);
    // At most this many windows come out of a body of this size.
    static size_t maxWindows(qsizetype bodySize);

    [[noreturn]] static void throwInvalid();

    // Runs f in place when bytes is at most the threshold, else on a worker; exceptions come back.
    template <class F> static QCoro::Task<std::invoke_result_t<F>> run(qsizetype bytes, F f) {
        return run(bytes, std::move(f), QDeadlineTimer(QDeadlineTimer::Forever));
    }
    // The same within a deadline: when it passes first, TimeoutError is raised then, and whatever the
    // worker still makes is thrown away when it is done.
    template <class F>
    static QCoro::Task<std::invoke_result_t<F>> run(qsizetype bytes, F f, QDeadlineTimer deadline);

    // How many decodes went to the worker so far, and how many of them still run (tests watch them).
    static int backgroundRuns() { return backgroundRuns_.load(); }
    static int inFlight() { return inFlight_.load(); }

private:
    // Reads the windows one after the other on this thread (valid: the body is well-formed UTF-8).
    static ListShape readInOrder(QByteArray& body, bool valid,
                                 const std::function<void(size_t, simdjson::dom::array)>& each);
    static inline std::atomic<int> backgroundRuns_{0};
    static inline std::atomic<int> inFlight_{0};
};

template <class F>
QCoro::Task<std::invoke_result_t<F>> JsonDecode::run(qsizetype bytes, F f, QDeadlineTimer deadline) {
    using R = std::invoke_result_t<F>;
    const auto late = [] { return TimeoutError(QStringLiteral("decoding did not finish in time")); };
    if (bytes <= backgroundThreshold) {
        if (deadline.hasExpired()) throw late();
        R result = f();
        if (deadline.hasExpired()) throw late();
        co_return result;
    }
    ++backgroundRuns_;
    // The result travels in a slot of our own, not in the future's result store: the store (and the
    // watcher that reads it) would keep a second reference to the catalog alive until a later turn of
    // the event loop, and the records of the one it replaces would then be freed there.
    using Outcome = std::variant<std::monostate, std::exception_ptr, R>;
    auto slot = std::make_shared<Outcome>();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    ++inFlight_;
    QFuture<void> done = QtConcurrent::run([f = std::move(f), slot, stop]() mutable {
        decodestop::current = stop.get();
        try {
            slot->template emplace<2>(f());
        } catch (...) {
            slot->template emplace<1>(std::current_exception());
        }
        decodestop::current = nullptr;
        --inFlight_;
    });
    if (deadline.isForever()) {
        co_await done;
    } else {
        QFutureWatcher<void> watcher;
        watcher.setFuture(done);
        if (!done.isFinished()) {
            const auto left = std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
            auto finished = qCoro(&watcher, &QFutureWatcherBase::finished, left);
            const auto in = co_await finished;
            if (!in && !done.isFinished()) {
                stop->store(true, std::memory_order_relaxed);
                throw late();
            }
        }
    }
    if (slot->index() == 1) std::rethrow_exception(std::get<1>(*slot));
    co_return std::move(std::get<2>(*slot));
}

} // namespace velmor
