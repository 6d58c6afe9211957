/*
 * Refills a key's bucket from the time since its last request, so no timer is needed.
 */
#include "server/http/RateLimiter.h"

#include <algorithm>

namespace {
constexpr std::size_t FORGET_AT = 100000;
}  // namespace

bool RateLimiter::allow(const std::string& key, std::int64_t now_ms) {
    if (_per_second <= 0) return true;
    const std::lock_guard lock(_mutex);
    if (_buckets.size() >= FORGET_AT) _forget_full(now_ms);
    auto [found, added] = _buckets.try_emplace(key, Bucket{_burst, now_ms});
    Bucket& bucket = found->second;
    // At 10 per second with a burst of 30, 2 tokens after 250 ms become 4.5, and this request
    // leaves 3.5. A clock that steps back adds nothing.
    const double elapsed = static_cast<double>(std::max<std::int64_t>(0, now_ms - bucket.at_ms));
    bucket.tokens = std::min(_burst, bucket.tokens + elapsed / 1000.0 * _per_second);
    bucket.at_ms = now_ms;
    if (bucket.tokens < 1.0) return false;
    bucket.tokens -= 1.0;
    return true;
}

void RateLimiter::_forget_full(std::int64_t now_ms) {
    std::erase_if(_buckets, [&](const auto& entry) {
        const Bucket& bucket = entry.second;
        const double elapsed = static_cast<double>(now_ms - bucket.at_ms);
        return bucket.tokens + elapsed / 1000.0 * _per_second >= _burst;
    });
}
