/*
 * Checks CRijndael against fixed known-answer blocks for 16- and 32-byte block sizes, and against
 * a four-block CBC stream. It also checks how the object treats bad keys, bad block sizes and bad
 * lengths, and how the CBC chain behaves. SetKey takes a key, an initial chain and a block size;
 * the chain then carries from one buffer call to the next until SetKey is called again. Fixed
 * seeds make every random buffer the same on each run, so any failure can be repeated.
 */
#include "crypto/Rijndael.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// Reads two hex digits at a time. A trailing odd digit is dropped because the loop needs both
// digits of a pair, and a non-hex pair makes std::stoul throw.
Bytes FromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// The same seed always gives the same bytes.
Bytes RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = uint8_t(rng());
    return out;
}

// 32 zero bytes, enough to serve as the initial chain for the largest block size used here.
const Bytes kZeroChain(32, 0);

// One known answer: the block size in bytes, plus the key, plaintext and ciphertext written as
// hex.
struct BlockVector {
    const char* name;
    int blockSize;
    const char* key;
    const char* plain;
    const char* cipher;
};

// Every key here is 32 bytes. One case uses a 16-byte block and two use a 32-byte block.
const BlockVector kBlockVectors[] = {
    {"FIPS-197 C.3 AES-256", 16, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    {"Rijndael Nb=8 Nk=8 (Gladman)", 32, "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
     "a49406115dfb30a40418aafa4869b7c6a886ff31602a7dd19c889dc64f7e4e7a"},
    {"Rijndael-256-256 NESSIE set 1 vector 0", 32, "8000000000000000000000000000000000000000000000000000000000000000",
     "0000000000000000000000000000000000000000000000000000000000000000",
     "e62abce069837b65309be4eda2c0e149fe56c07b7082d3287f592c4a4927a277"},
};

// Each vector is checked three ways: with separate input and output buffers, in place, and through
// the ECB buffer call on its single block, which must match the bare block cipher.
TEST(RijndaelTest, KnownAnswerBlocksBothWaysAndInPlace) {
    for (const BlockVector& v : kBlockVectors) {
        SCOPED_TRACE(v.name);
        const Bytes key = FromHex(v.key), plain = FromHex(v.plain), cipher = FromHex(v.cipher);
        CRijndael aes;
        aes.SetKey(key.data(), kZeroChain.data(), v.blockSize);
        ASSERT_TRUE(aes.IsKeyed());
        ASSERT_EQ(aes.BlockSize(), v.blockSize);

        Bytes out(plain.size());
        aes.EncryptBlock(plain.data(), out.data());
        EXPECT_EQ(out, cipher);
        aes.DecryptBlock(cipher.data(), out.data());
        EXPECT_EQ(out, plain);

        Bytes buf = plain;
        aes.EncryptBlock(buf.data(), buf.data());
        EXPECT_EQ(buf, cipher);
        aes.DecryptBlock(buf.data(), buf.data());
        EXPECT_EQ(buf, plain);

        aes.EncryptBuffer(plain.data(), out.data(), out.size(), CRijndael::ECB);
        EXPECT_EQ(out, cipher);
        aes.DecryptBuffer(cipher.data(), out.data(), out.size(), CRijndael::ECB);
        EXPECT_EQ(out, plain);
    }
}

// Key, chain and four 16-byte blocks of plaintext and ciphertext from a fixed CBC answer.
TEST(RijndaelTest, CbcAes256MatchesSp80038a) {
    const Bytes key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const Bytes iv = FromHex("000102030405060708090a0b0c0d0e0f");
    const Bytes plain = FromHex(
        "6bc1bee22e409f96e93d7e117393172a"
        "ae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52ef"
        "f69f2445df4f9b17ad2b417be66c3710");
    const Bytes cipher = FromHex(
        "f58c4c04d6e5f1ba779eabfb5f7bfbd6"
        "9cfc4e967edb808d679f777bc6702c7d"
        "39f23369a9d9bacfa530e26304231461"
        "b2eb05e2c39be9fcda6c19078c6a9d1b");

    CRijndael aes;
    Bytes out(plain.size());
    aes.SetKey(key.data(), iv.data(), 16);
    aes.EncryptBuffer(plain.data(), out.data(), out.size(), CRijndael::CBC);
    EXPECT_EQ(out, cipher);

    // Keying again resets the chain to the IV. Without this, decryption would start from the last
    // ciphertext block left by the encryption above, and the first block would come out wrong.
    aes.SetKey(key.data(), iv.data(), 16);
    aes.DecryptBuffer(cipher.data(), out.data(), out.size(), CRijndael::CBC);
    EXPECT_EQ(out, plain);
}

// Block sizes 24, 0 and 64 and a null key must all be refused.
TEST(RijndaelTest, InvalidSetKeyIsIgnored) {
    const Bytes key = RandomBytes(32, 1);
    const struct {
        const char* name;
        const uint8_t* key;
        int blockSize;
    } cases[] = {
        {"block 24", key.data(), 24},
        {"block 0", key.data(), 0},
        {"block 64", key.data(), 64},
        {"null key", nullptr, 16},
    };
    const Bytes plain = RandomBytes(64, 2);
    // A fill pattern that any write by a refused object would disturb.
    const Bytes untouched(64, 0xAA);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRijndael fresh;
        fresh.SetKey(c.key, kZeroChain.data(), c.blockSize);
        EXPECT_FALSE(fresh.IsKeyed());
        Bytes out = untouched;
        // An unkeyed object must write nothing in either mode or through either block call.
        fresh.EncryptBuffer(plain.data(), out.data(), out.size(), CRijndael::CBC);
        fresh.DecryptBuffer(plain.data(), out.data(), out.size(), CRijndael::ECB);
        fresh.EncryptBlock(plain.data(), out.data());
        fresh.DecryptBlock(plain.data(), out.data());
        EXPECT_EQ(out, untouched);

        // An object already keyed keeps its key, block size and chain.
        CRijndael keyed, reference;
        keyed.SetKey(key.data(), kZeroChain.data(), 16);
        reference.SetKey(key.data(), kZeroChain.data(), 16);
        // This call passes a different chain together with bad arguments. The output matching
        // reference shows that the key, the block size and the chain were all left as they were.
        keyed.SetKey(c.key, plain.data(), c.blockSize);
        EXPECT_EQ(keyed.BlockSize(), 16);
        Bytes got(64), want(64);
        keyed.EncryptBuffer(plain.data(), got.data(), got.size(), CRijndael::CBC);
        reference.EncryptBuffer(plain.data(), want.data(), want.size(), CRijndael::CBC);
        EXPECT_EQ(got, want);
    }
}

// Each length here is zero or not a multiple of the block size, such as 33 with 16-byte blocks or
// 48 with 32-byte blocks. Such calls must leave the 0x5C fill unchanged in both modes.
TEST(RijndaelTest, BadLengthsLeaveOutputUntouched) {
    const Bytes key = RandomBytes(32, 3);
    const struct {
        int blockSize;
        size_t n;
    } cases[] = {{16, 0}, {16, 33}, {16, 15}, {32, 16}, {32, 48}};
    const Bytes plain = RandomBytes(64, 4);

    for (const auto& c : cases) {
        SCOPED_TRACE("block " + std::to_string(c.blockSize) + " n " + std::to_string(c.n));
        for (int mode : {int(CRijndael::ECB), int(CRijndael::CBC)}) {
            CRijndael aes;
            aes.SetKey(key.data(), kZeroChain.data(), c.blockSize);
            Bytes out(64, 0x5C);
            aes.EncryptBuffer(plain.data(), out.data(), c.n, mode);
            aes.DecryptBuffer(plain.data(), out.data(), c.n, mode);
            EXPECT_EQ(out, Bytes(64, 0x5C));
        }
    }
}

// A file is encrypted through many buffer calls: the chain must carry over.
TEST(RijndaelTest, CbcStreamSpansCalls) {
    // The IV is 32 bytes so that it covers both block sizes.
    const Bytes key = RandomBytes(32, 5), iv = RandomBytes(32, 6);
    for (int bs : {16, 32}) {
        SCOPED_TRACE("block " + std::to_string(bs));
        // 64032 bytes is 2001 blocks of 32 or 4002 blocks of 16. Since 64000 is also a multiple of
        // both sizes, the split calls below stay on block boundaries for either size.
        const Bytes plain = RandomBytes(64032, 7);
        CRijndael whole, split;
        whole.SetKey(key.data(), iv.data(), bs);
        split.SetKey(key.data(), iv.data(), bs);

        Bytes a(plain.size()), b(plain.size());
        whole.EncryptBuffer(plain.data(), a.data(), a.size(), CRijndael::CBC);
        split.EncryptBuffer(plain.data(), b.data(), 64000, CRijndael::CBC);
        split.EncryptBuffer(plain.data() + 64000, b.data() + 64000, 32, CRijndael::CBC);
        EXPECT_EQ(a, b);

        std::mt19937 rng(8 + bs);
        for (int trial = 0; trial < 5; ++trial) {
            CRijndael dec;
            dec.SetKey(key.data(), iv.data(), bs);
            Bytes back(a.size(), 0);
            size_t off = 0;
            while (off < a.size()) {
                // Chunks of 1 to 300 blocks, with the last one clipped to what remains. The total
                // is a whole number of blocks, so every chunk stays a block multiple.
                size_t blocks = 1 + rng() % 300;
                size_t n = std::min(blocks * size_t(bs), a.size() - off);
                dec.DecryptBuffer(a.data() + off, back.data() + off, n, CRijndael::CBC);
                off += n;
            }
            EXPECT_EQ(back, plain) << "trial " << trial;
        }
    }
}

// Keying again with the same IV restarts the chain, so the same plaintext gives the same
// ciphertext twice.
TEST(RijndaelTest, SetKeyResetsChain) {
    const Bytes key = RandomBytes(32, 9), iv = RandomBytes(16, 10), plain = RandomBytes(48, 11);
    CRijndael aes;
    Bytes first(48), second(48);
    aes.SetKey(key.data(), iv.data(), 16);
    aes.EncryptBuffer(plain.data(), first.data(), 48, CRijndael::CBC);
    aes.SetKey(key.data(), iv.data(), 16);
    aes.EncryptBuffer(plain.data(), second.data(), 48, CRijndael::CBC);
    EXPECT_EQ(first, second);
}

TEST(RijndaelTest, EcbRepeatsEqualBlocksCbcDoesNot) {
    const Bytes key = RandomBytes(32, 12), iv = RandomBytes(32, 13);
    for (int bs : {16, 32}) {
        SCOPED_TRACE("block " + std::to_string(bs));
        // The plaintext is one random block followed by a copy of itself.
        Bytes plain = RandomBytes(bs, 14);
        plain.insert(plain.end(), plain.begin(), plain.end());
        Bytes ecb(plain.size()), cbc(plain.size());
        CRijndael aes;
        aes.SetKey(key.data(), iv.data(), bs);
        aes.EncryptBuffer(plain.data(), ecb.data(), plain.size(), CRijndael::ECB);
        aes.EncryptBuffer(plain.data(), cbc.data(), plain.size(), CRijndael::CBC);
        // ECB encrypts the two equal blocks to equal output, while CBC mixes in the first
        // ciphertext block, so its second half differs.
        EXPECT_TRUE(std::equal(ecb.begin(), ecb.begin() + bs, ecb.begin() + bs));
        EXPECT_FALSE(std::equal(cbc.begin(), cbc.begin() + bs, cbc.begin() + bs));
        // Shows that the cipher ran at all, rather than copying its input.
        EXPECT_NE(Bytes(ecb.begin(), ecb.begin() + bs), Bytes(plain.begin(), plain.begin() + bs));
    }
}

}  // namespace
