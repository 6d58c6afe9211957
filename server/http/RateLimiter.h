#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

// A token bucket per key (an address, a token's hash): `burst` requests at once, then
// `per_second` on average. A rate of 0 or less lets everything through.
class RateLimiter {
public:
    RateLimiter(double per_second, double burst) : _per_second(per_second), _burst(burst) {}

    bool allow(const std::string& key, std::int64_t now_ms);

private:
    struct Bucket {
        double tokens;
        std::int64_t at_ms;
    };

    // Buckets that have filled up again say nothing; they go when the table grows.
    void _forget_full(std::int64_t now_ms);

    double _per_second;
    double _burst;
    std::mutex _mutex;
    std::unordered_map<std::string, Bucket> _buckets;
};
