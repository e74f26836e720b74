#pragma once

// Running the link's asynchronous operations to their end in a test: the operation is
// started with a callback, and events are dispatched until the callback has run.

#include <gtest/gtest.h>

#include <optional>

#include "device/command_layer.h"
#include "support/wait.h"

namespace tavrix::test {

// start(done) begins the operation; the value done was given, or nothing after the time limit.
template <typename T, typename Start>
std::optional<T> Await(Start&& start, int timeoutMs = kDeviceTimeoutMs) {
    std::optional<T> result;
    start([&result](const T& value) { result = value; });
    EXPECT_TRUE(WaitUntil([&] { return result.has_value(); }, timeoutMs)) << "never ended";
    return result;
}

// The same for an operation whose end carries nothing.
template <typename Start>
bool AwaitDone(Start&& start, int timeoutMs = kDeviceTimeoutMs) {
    bool done = false;
    start([&done] { done = true; });
    return WaitUntil([&] { return done; }, timeoutMs);
}

inline ExchangeResult RunExchange(CommandLayer& commands, const Exchange& exchange) {
    return Await<ExchangeResult>([&](auto done) { commands.Queue(exchange, done); })
        .value_or(ExchangeResult{});
}

// count reply bytes awaited without sending anything.
inline Reply AwaitReplyBytes(CommandLayer& commands, int count) {
    Exchange exchange;
    exchange.replyBytes = count;
    return RunExchange(commands, exchange).reply;
}

// The command sent over the active link(s), nothing awaited: why it failed, or nothing.
inline std::optional<QString> SendCommand(CommandLayer& commands, const QByteArray& command) {
    Exchange exchange;
    exchange.command = command;
    return RunExchange(commands, exchange).failure;
}

}  // namespace tavrix::test
