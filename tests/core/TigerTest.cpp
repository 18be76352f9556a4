/*
 * Checks the CTiger hash against known digests, both through the one-shot CTiger::Digest and
 * through an object fed by Init, Update and Final. Small helpers turn digests into lowercase hex
 * and UTF-16 text into little-endian bytes, so every expected value is a plain string. The tests
 * cover padding at block edges, splitting input across Update calls, a null pointer with a nonzero
 * length, Final with a null output, and Init discarding earlier input.
 */
#include "crypto/Tiger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// Writes each byte as two lowercase hex digits, high nibble first, so 0x2E becomes "2e" and n
// bytes give 2n characters.
std::string ToHex(const uint8_t* p, size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
    }
    return s;
}

// Hashes the n bytes in one call. The expected strings are 48 hex characters, which is 24 digest
// bytes.
std::string TigerHex(const void* data, size_t n) {
    uint8_t out[CTiger::kDigestBytes];
    CTiger::Digest(data, n, out);
    return ToHex(out, sizeof(out));
}

std::string TigerHex(const Bytes& b) { return TigerHex(b.data(), b.size()); }

// Emits each UTF-16 code unit low byte first, with no byte-order mark. A character outside the BMP
// already sits in the u16string as two surrogate units, so it yields four bytes.
Bytes Utf16Le(const std::u16string& s) {
    Bytes out;
    for (char16_t c : s) {
        out.push_back(uint8_t(c & 0xFF));
        out.push_back(uint8_t(c >> 8));
    }
    return out;
}

// Tiger version 1 (NESSIE). The repeated-"a" lengths straddle the 56-byte
// boundary where the length field no longer fits in the padded block.
TEST(TigerTest, NessieVectors) {
    const struct {
        std::string text;
        size_t repeat;
        const char* digest;
    } cases[] = {
        {"", 1, "3293ac630c13f0245f92bbb1766e16167a4e58492dde73f3"},
        {"abc", 1, "2aab1484e8c158f2bfb8c5ff41b57a525129131c957b5f93"},
        {"Tiger", 1, "dd00230799f5009fec6debc838bb6a27df2b9d6f110c7937"},
        {"message digest", 1, "d981f8cb78201a950dcf3048751e441c517fca1aa55a29f6"},
        {"abcdefghijklmnopqrstuvwxyz", 1, "1714a472eee57d30040412bfcc55032a0b11602ff37beee9"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 1,
         "8dcea680a17583ee502ba38a3c368651890ffbccdc49a8cc"},
        {"a", 55, "ec03564f7ff39bfba848b5ab3ecdf21a1ea371549a7a62e3"},
        {"a", 56, "45fdd791e96900f7ec26c2923a86f8109a67fb45e50c16c9"},
        {"a", 57, "c6b54b166ac10f0903d8f90c7fefa68317139a9388339d54"},
        {"a", 63, "9366604ea109e48ed763caabb2d5633b4946eb295ef5781a"},
        {"a", 64, "7503f313bbea92eddca90c5d3fcc4368237457df366fb76e"},
        {"a", 65, "cbda40c307784ada92118d491e32b87bbb8ddc8b4f465682"},
        {"a", 1000000, "6db0e2729cbead93d715c6a7d36302e9b3cee0d2bc314b41"},
    };
    for (const auto& c : cases) {
        std::string msg;
        // The message is built by concatenation, so the 1000000-repeat case hashes a million-byte
        // string in a single Digest call.
        for (size_t i = 0; i < c.repeat; ++i) msg += c.text;
        // Labels a failure with the quoted text, or with "N x text" for a repeated case, so a long
        // message is not printed.
        SCOPED_TRACE(c.repeat == 1 ? "\"" + c.text + "\"" : std::to_string(c.repeat) + " x " + c.text);
        EXPECT_EQ(TigerHex(msg.data(), msg.size()), c.digest);
    }
}

// UTF-16LE text contributes its code units only, with no terminator.
TEST(TigerTest, Utf16LittleEndianText) {
    const Bytes name = Utf16Le(u"A.TXT");
    EXPECT_EQ(name, (Bytes{0x41, 0x00, 0x2E, 0x00, 0x54, 0x00, 0x58, 0x00, 0x54, 0x00}));
    EXPECT_EQ(TigerHex(name), "e1f92b95793c3a3a500ba54e85d3bc95c616fe9c734467a2");

    const Bytes one = Utf16Le(u"A");
    EXPECT_EQ(one, (Bytes{0x41, 0x00}));
    // The hash sees exactly the two bytes 0x41 0x00. A literal hashed with an explicit length of 2
    // gives the same digest, while dropping the zero high byte changes it.
    EXPECT_EQ(TigerHex(one), TigerHex("A\0", 2));
    EXPECT_NE(TigerHex(one), TigerHex("A", 1));
}

TEST(TigerTest, PiecewiseUpdateMatchesOneCall) {
    Bytes data(5000);
    // The fixed seed keeps both the data and the piece sizes drawn below the same on every run.
    std::mt19937 rng(42);
    for (auto& b : data) b = uint8_t(rng());

    // The totals are empty input, one byte, the 56-byte padding edge, one full 64-byte block, one
    // byte short of two blocks, and many blocks.
    for (size_t total : {size_t(0), size_t(1), size_t(56), size_t(64), size_t(127), size_t(5000)}) {
        // The one-shot digest of the same prefix is the reference that every piecewise trial must
        // match.
        const std::string want = TigerHex(data.data(), total);
        for (int trial = 0; trial < 10; ++trial) {
            CTiger h;
            size_t off = 0;
            while (off < total) {
                // Piece sizes include 0 and span less than, exactly and more than one block.
                size_t n = std::min<size_t>(rng() % 150, total - off);
                h.Update(data.data() + off, n);
                off += n;
            }
            uint8_t out[CTiger::kDigestBytes];
            h.Final(out);
            EXPECT_EQ(ToHex(out, sizeof(out)), want) << "total " << total << " trial " << trial;
        }
    }
}

TEST(TigerTest, NullArgumentsAndReuse) {
    const std::string abc = "abc";
    const char* kAbc = "2aab1484e8c158f2bfb8c5ff41b57a525129131c957b5f93";
    const char* kEmpty = "3293ac630c13f0245f92bbb1766e16167a4e58492dde73f3";
    uint8_t out[CTiger::kDigestBytes];

    CTiger h;
    // A null pointer with a nonzero length must add nothing: the final digest equals that of "abc"
    // alone.
    h.Update(nullptr, 100);
    h.Update(abc.data(), abc.size());
    h.Final(nullptr);  // must not consume the state
    h.Final(out);
    EXPECT_EQ(ToHex(out, sizeof(out)), kAbc);

    // Init must drop both the earlier state and the "junk" fed after it, so Final yields the
    // empty-input digest.
    h.Init();
    h.Update("junk", 4);
    h.Init();
    h.Final(out);
    EXPECT_EQ(ToHex(out, sizeof(out)), kEmpty);
}

}  // namespace
