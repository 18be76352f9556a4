// The AES instructions and the table path must give the same bytes for every
// key, data and chunking: containers are read by whichever path a machine has.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "crypto/Rijndael.h"

namespace {

class PathChoice {
public:
    explicit PathChoice(bool hardware) { CRijndael::AllowHardware(hardware); }
    ~PathChoice() { CRijndael::AllowHardware(true); }
};

std::vector<uint8_t> Random(std::mt19937& gen, size_t n) {
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(gen());
    return bytes;
}

// Runs the buffer in random chunks (multiples of 16) through one object.
std::vector<uint8_t> Chunked(bool hardware, bool decrypt, int mode, const std::vector<uint8_t>& key,
                             const std::vector<uint8_t>& data, std::mt19937& chunks) {
    PathChoice choice(hardware);
    CRijndael cipher;
    cipher.SetKey(key.data(), key.data(), 16);
    std::vector<uint8_t> out(data.size());
    for (size_t done = 0; done < data.size();) {
        const size_t n = std::min(data.size() - done, 16 * (1 + chunks() % 9));
        if (decrypt)
            cipher.DecryptBuffer(data.data() + done, out.data() + done, n, mode);
        else
            cipher.EncryptBuffer(data.data() + done, out.data() + done, n, mode);
        done += n;
    }
    return out;
}

TEST(RijndaelPathsTest, HardwareAndTablesAgree) {
    if (!CRijndael::HardwareAvailable()) GTEST_SKIP() << "no AES instructions on this processor";
    std::mt19937 gen(2024);
    for (int round = 0; round < 40; ++round) {
        const std::vector<uint8_t> key = Random(gen, 32);
        const std::vector<uint8_t> data = Random(gen, 16 * (1 + gen() % 70));
        for (int mode : {CRijndael::ECB, CRijndael::CBC}) {
            for (bool decrypt : {false, true}) {
                const unsigned seed = static_cast<unsigned>(gen());
                std::mt19937 a(seed), b(seed + 1);
                EXPECT_EQ(Chunked(true, decrypt, mode, key, data, a), Chunked(false, decrypt, mode, key, data, b))
                    << "mode " << mode << (decrypt ? " decrypt" : " encrypt") << ", " << data.size() << " bytes";
            }
        }
    }
}

TEST(RijndaelPathsTest, SingleBlocksAndInPlaceDecryption) {
    if (!CRijndael::HardwareAvailable()) GTEST_SKIP() << "no AES instructions on this processor";
    std::mt19937 gen(7);
    const std::vector<uint8_t> key = Random(gen, 32);
    const std::vector<uint8_t> block = Random(gen, 16);
    uint8_t viaHardware[16], viaTables[16];
    {
        PathChoice choice(true);
        CRijndael cipher;
        cipher.SetKey(key.data(), key.data(), 16);
        cipher.EncryptBlock(block.data(), viaHardware);
    }
    {
        PathChoice choice(false);
        CRijndael cipher;
        cipher.SetKey(key.data(), key.data(), 16);
        cipher.EncryptBlock(block.data(), viaTables);
    }
    EXPECT_EQ(0, memcmp(viaHardware, viaTables, 16));

    // The pipelined CBC decryption writes a group of blocks back to front, each
    // output after the ciphertext it needs was read: in place must still work.
    const std::vector<uint8_t> plain = Random(gen, 16 * 37);
    std::vector<uint8_t> sealed(plain.size());
    CRijndael enc;
    enc.SetKey(key.data(), key.data(), 16);
    enc.EncryptBuffer(plain.data(), sealed.data(), plain.size(), CRijndael::CBC);
    CRijndael dec;
    dec.SetKey(key.data(), key.data(), 16);
    dec.DecryptBuffer(sealed.data(), sealed.data(), sealed.size(), CRijndael::CBC);
    EXPECT_EQ(sealed, plain);
}

}  // namespace
