/*
 * Checks when a Signal calls its handlers and how long a subscription lasts. connect() returns a
 * Connection that owns the subscription, and emit() runs the handlers before it returns.
 */
#include "engine/core/Signal.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

TEST(Signal, HandlersRunAtOnceInSubscriptionOrder) {
    Signal<int> signal;
    std::vector<int> calls;
    // The connection has to be kept: dropping the returned object would unsubscribe the handler
    // before the emit.
    auto a = signal.connect([&](int v) { calls.push_back(v * 10 + 1); });
    auto b = signal.connect([&](int v) { calls.push_back(v * 10 + 2); });
    signal.emit(3);
    EXPECT_EQ(calls, (std::vector<int>{31, 32}));
}

TEST(Signal, ConnectionDisconnectsWhenDestroyed) {
    Signal<> signal;
    int calls = 0;
    {
        auto connection = signal.connect([&] { ++calls; });
        signal.emit();
    }
    signal.emit();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(signal.connection_count(), 0u);
}

TEST(Signal, HandlerMayDisconnectItselfAndConnectOthersDuringEmit) {
    Signal<> signal;
    std::vector<int> calls;
    std::optional<Signal<>::Connection> first;
    std::vector<Signal<>::Connection> late;
    first = signal.connect([&] {
        calls.push_back(1);
        // The handler goes on using its captures after disconnecting itself, so the signal must
        // keep it intact until it returns.
        first->disconnect();
        for (int i = 0; i < 8; ++i)
            late.push_back(signal.connect([&] { calls.push_back(3); }));
    });
    auto second = signal.connect([&] { calls.push_back(2); });
    signal.emit();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));  // late handlers wait for the next emit
    calls.clear();
    signal.emit();
    // The second handler and the eight late ones make nine calls, with the older subscription
    // first.
    EXPECT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls.front(), 2);
}

TEST(Signal, ConnectionOutlivingSignalIsHarmless) {
    Signal<>::Connection connection;
    {
        Signal<> signal;
        connection = signal.connect([] {});
    }
    EXPECT_FALSE(connection.connected());
    // With the signal gone, disconnecting has nothing to do and must not reach for it.
    connection.disconnect();
}
