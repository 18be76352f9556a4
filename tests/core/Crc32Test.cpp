/*
 * Checks Crc32 against a table of expected values and its handling of a null buffer. It also
 * checks that feeding the same bytes through Crc32Update in random-sized chunks, starting from 0,
 * gives the one-shot result.
 */
#include "crypto/Crc32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(Crc32Test, KnownValues) {
    const struct {
        std::string text;
        uint32_t crc;
    } cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Crc32(c.text.data(), c.text.size()), c.crc) << '"' << c.text << '"';
    }
    // A null pointer with a nonzero length is expected to give 0 from Crc32 and to leave a running
    // value untouched in Crc32Update.
    EXPECT_EQ(Crc32(nullptr, 10), 0u);
    EXPECT_EQ(Crc32Update(0x12345678u, nullptr, 10), 0x12345678u);
}

TEST(Crc32Test, ChunkedMatchesWhole) {
    std::vector<uint8_t> data(4096);
    std::mt19937 rng(7);
    for (auto& b : data) b = uint8_t(rng());
    const uint32_t whole = Crc32(data.data(), data.size());

    for (int trial = 0; trial < 20; ++trial) {
        uint32_t crc = 0;
        size_t off = 0;
        while (off < data.size()) {
            // Chunks are 0 to 299 bytes, so zero-length updates occur and must not change the
            // value. The min trims the last chunk to what is left.
            size_t n = std::min<size_t>(rng() % 300, data.size() - off);
            crc = Crc32Update(crc, data.data() + off, n);
            off += n;
        }
        EXPECT_EQ(crc, whole) << "trial " << trial;
    }
}

}  // namespace
