/*
 * Checks three rules behind the idle timeout. Decimal text becomes a 32-bit number: leading white
 * space and one optional sign are skipped, reading stops at the first non-digit, and results clamp
 * to the int32 range. The minutes setting is read from at most 19 characters. Expiry takes the
 * tick difference modulo 2^32 and compares it strictly with minutes × 60000 ms, and a zero or
 * negative setting turns the timeout off.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "tests/support/ScriptedPrompt.h"
#include "vault/IdleRule.h"

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(IdleRule, DecimalConversion) {
    const std::pair<const char16_t*, int32_t> cases[] = {
        {u"0", 0},
        {u"15", 15},
        {u"12abc", 12},
        {u"abc", 0},
        {u"", 0},
        {u"  -5", -5},
        {u"\t\r\n+7", 7},
        {u"- 5", 0},
        {u"--5", 0},
        {u"2147483647", kMax},
        {u"2147483648", kMax},
        {u"-2147483648", kMin},
        {u"-2147483649", kMin},
        {u"99999999999999999999999999", kMax},
        {u"-99999999999999999999999999", kMin},
        {u"4294967306", kMax},  // would wrap to 10 in 32 bits
        {u"\uff11", 0},         // a full-width digit is not a decimal digit here
    };
    // "4294967306" clamps to the maximum rather than wrapping to 10. "- 5" gives 0 because no
    // white space may follow the sign.
    for (const auto& c : cases) EXPECT_EQ(ParseDecimalInt32(c.first), c.second) << Printable(c.first);
}

TEST(IdleRule, MinutesTextReadsAtMost19Characters) {
    EXPECT_EQ(MinutesFromText(u"000000000000000001"), 1);    // 18 characters
    EXPECT_EQ(MinutesFromText(u"0000000000000000001"), 1);   // 19
    EXPECT_EQ(MinutesFromText(u"00000000000000000001"), 0);  // the 20th is cut off
    // Nineteen spaces push the 7 to the twentieth character, past the limit, so nothing is read
    // and the result is 0.
    EXPECT_EQ(MinutesFromText(u"                   7"), 0);
    EXPECT_EQ(MinutesFromText(u"12abc"), 12);
}

struct IdleCase {
    const char* what;
    uint32_t now;
    uint32_t lastInput;
    int32_t minutes;
    bool expired;
};

TEST(IdleRule, Expiry) {
    const IdleCase cases[] = {
        {"off at 0", 10000000, 0, 0, false},
        {"off when negative", 10000000, 0, -5, false},
        {"off at the smallest value", 0xFFFFFFFFu, 0, kMin, false},
        {"1 minute, exactly 60 000 ms", 160000, 100000, 1, false},
        {"1 minute, 60 001 ms", 160001, 100000, 1, true},
        {"tick wrapped since the input", 59999, 0xFFFFFFFFu - 1, 1, true},  // 60 001 ms
        {"tick wrapped, short idle", 100, 0xFFFFFF00u, 1, false},
        {"100 000 minutes never wrap to a short time", 0xFFFFFFFFu, 0, 100000, false},
        {"71 582 minutes is more than a wrap", 0xFFFFFFFFu, 0, 71583, false},
        {"71 582 minutes fits", 0xFFFFFFFFu, 0, 71582, true},
        {"largest minutes", 0xFFFFFFFFu, 0, kMax, false},
    };
    // 59999 minus 0xFFFFFFFE wraps to 60001, over 60000, so it expires. 100 minus 0xFFFFFF00 is
    // 356, so it does not. 71582 minutes is 4294920000 ms, under the largest possible difference,
    // so 0xFFFFFFFF ms expires. 71583 minutes is 4294980000 ms, beyond 32 bits, so it never
    // expires.
    for (const IdleCase& c : cases) EXPECT_EQ(IdleTimeExpired(c.now, c.lastInput, c.minutes), c.expired) << c.what;
}

}  // namespace
