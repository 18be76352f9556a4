/*
 * Implements Rijndael with a 32-byte key for 16- or 32-byte blocks, in ECB and CBC. SetKey expands
 * the key once into round keys for encryption and into the equivalent inverse cipher's keys for
 * decryption, and stores the IV in chain_. The block and buffer calls then read those keys and, in
 * CBC, advance chain_, so consecutive calls continue one stream. The lookup tables are built on
 * first use by GetTables and shared read-only by every object. For 16-byte blocks, when the CPU
 * has AES instructions and they are allowed at SetKey time, the work goes to the AesNi functions
 * with byte-order copies of the same keys; otherwise the table code here runs.
 */
#include "crypto/Rijndael.h"

#include <atomic>
#include <cstring>

#include "crypto/RijndaelAesNi.h"
#include "crypto/SecureZero.h"

namespace {

// All tables are derived at first use from GF(2^8) arithmetic and the affine
// map, so there is no transcribed constant that could carry a typo.
struct Tables {
    // The forward S-box; sbox[0] comes out as 0x63, because 0 has no inverse and only the affine
    // map applies to it.
    uint8_t sbox[256];
    // Filled as the inverse of sbox, so inv[sbox[x]] == x for every byte x.
    uint8_t inv[256];
    // te[0][x] packs the MixColumns column (2·S, S, S, 3·S) of S = sbox[x] into one word, and
    // te[k] is that word rotated right by 8k bits, so a full round of one column is four lookups
    // and xors.
    uint32_t te[4][256];
    // Built the same way from inv[x] with the InvMixColumns coefficients 0E, 09, 0D, 0B.
    uint32_t td[4][256];

    Tables();
};

// Multiplies by 2 in GF(2^8): a left shift, reduced by 0x1B when the top bit falls out; for
// example Xtime(0x80) is 0x1B and Xtime(0x57) is 0xAE.
inline uint8_t Xtime(uint8_t x) { return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0x00)); }

// Shift-and-add: for each set bit of b the current multiple of a is xored in, and a is doubled by
// Xtime; for example GfMul(0x57, 3) = 0x57 ^ 0xAE = 0xF9.
uint8_t GfMul(uint8_t a, uint8_t b) {
    uint8_t r = 0;
    while (b) {
        if (b & 1) r ^= a;
        a = Xtime(a);
        b >>= 1;
    }
    return r;
}

// n is 1 to 4 in the affine map, so neither shift reaches 8 bits.
inline uint8_t Rotl8(uint8_t x, int n) { return static_cast<uint8_t>((x << n) | (x >> (8 - n))); }

inline uint32_t Ror32(uint32_t x, int n) {
    return n == 0 ? x : (x >> n) | (x << (32 - n));  // a shift by 32 is undefined
}

// Puts b0 in the top byte, the same order LoadBE reads, so a word's bytes stand in row order 0 to
// 3.
inline uint32_t Word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return (uint32_t(b0) << 24) | (uint32_t(b1) << 16) | (uint32_t(b2) << 8) | b3;
}

Tables::Tables() {
    // 3 generates the multiplicative group, so inverses come from log/exp.
    uint8_t exp[256];
    uint8_t log[256] = {};
    uint8_t x = 1;
    // x ^ Xtime(x) is 3·x, so exp runs 1, 3, 5, 15, ... and log records each exponent; after 255
    // steps every nonzero byte has appeared exactly once.
    for (int i = 0; i < 255; ++i) {
        exp[i] = x;
        log[x] = static_cast<uint8_t>(i);
        x = static_cast<uint8_t>(x ^ Xtime(x));
    }
    for (int i = 0; i < 256; ++i) {
        // The inverse of i is 3^(255 - log i); for i = 1, log is 0 and (255 - 0) % 255 selects
        // exp[0] = 1. Zero has no log and is mapped to 0 directly.
        const uint8_t b = i ? exp[(255 - log[i]) % 255] : 0;
        // The affine map of the AES S-box: the inverse xored with its four left rotations and the
        // constant 0x63.
        const uint8_t s = static_cast<uint8_t>(b ^ Rotl8(b, 1) ^ Rotl8(b, 2) ^ Rotl8(b, 3) ^ Rotl8(b, 4) ^ 0x63);
        sbox[i] = s;
        inv[s] = static_cast<uint8_t>(i);
    }
    for (int i = 0; i < 256; ++i) {
        const uint8_t s = sbox[i];
        const uint8_t is = inv[i];
        const uint32_t e = Word(GfMul(s, 2), s, s, GfMul(s, 3));
        const uint32_t d = Word(GfMul(is, 0x0E), GfMul(is, 0x09), GfMul(is, 0x0D), GfMul(is, 0x0B));
        // The rotation lets te[k] and td[k] serve the byte taken from row k, so the four tables of
        // each kind differ only by rotation.
        for (int k = 0; k < 4; ++k) {
            te[k][i] = Ror32(e, 8 * k);
            td[k][i] = Ror32(d, 8 * k);
        }
    }
}

// A function-local static is initialised on first call, so a CRijndael used
// during another translation unit's static initialisation still finds tables.
const Tables& GetTables() {
    static const Tables tables;
    return tables;
}

inline uint32_t LoadBE(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

inline void StoreBE(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Used by the key schedule; each byte keeps its position.
inline uint32_t SubWord(const uint8_t* sbox, uint32_t w) {
    return Word(sbox[w >> 24], sbox[(w >> 16) & 0xFF], sbox[(w >> 8) & 0xFF], sbox[w & 0xFF]);
}

// Rows of eight words, the shape of encKey_ and decKey_; a 16-byte block uses only the first four
// words of each row.
typedef const uint32_t (*RoundKeys)[8];

#if defined(__GNUC__)
#define VK_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define VK_ALWAYS_INLINE inline
#endif

// One 16-byte block as four big-endian column words. After the first round-key xor, each of the
// rounds - 1 full rounds takes row k from column j + k (ShiftRows), looks it up in te (SubBytes
// and MixColumns) and adds the round key; the last round has no MixColumns, so it uses the bare
// S-box and rk[rounds].
VK_ALWAYS_INLINE void Encrypt4(const Tables& t, RoundKeys rk, int rounds, uint32_t& s0, uint32_t& s1, uint32_t& s2,
                               uint32_t& s3) {
    const uint32_t* te0 = t.te[0];
    const uint32_t* te1 = t.te[1];
    const uint32_t* te2 = t.te[2];
    const uint32_t* te3 = t.te[3];
    s0 ^= rk[0][0];
    s1 ^= rk[0][1];
    s2 ^= rk[0][2];
    s3 ^= rk[0][3];
    for (int r = 1; r < rounds; ++r) {
        const uint32_t t0 = te0[s0 >> 24] ^ te1[(s1 >> 16) & 0xFF] ^ te2[(s2 >> 8) & 0xFF] ^ te3[s3 & 0xFF] ^ rk[r][0];
        const uint32_t t1 = te0[s1 >> 24] ^ te1[(s2 >> 16) & 0xFF] ^ te2[(s3 >> 8) & 0xFF] ^ te3[s0 & 0xFF] ^ rk[r][1];
        const uint32_t t2 = te0[s2 >> 24] ^ te1[(s3 >> 16) & 0xFF] ^ te2[(s0 >> 8) & 0xFF] ^ te3[s1 & 0xFF] ^ rk[r][2];
        const uint32_t t3 = te0[s3 >> 24] ^ te1[(s0 >> 16) & 0xFF] ^ te2[(s1 >> 8) & 0xFF] ^ te3[s2 & 0xFF] ^ rk[r][3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    const uint8_t* sb = t.sbox;
    const uint32_t* k = rk[rounds];
    const uint32_t t0 = Word(sb[s0 >> 24], sb[(s1 >> 16) & 0xFF], sb[(s2 >> 8) & 0xFF], sb[s3 & 0xFF]) ^ k[0];
    const uint32_t t1 = Word(sb[s1 >> 24], sb[(s2 >> 16) & 0xFF], sb[(s3 >> 8) & 0xFF], sb[s0 & 0xFF]) ^ k[1];
    const uint32_t t2 = Word(sb[s2 >> 24], sb[(s3 >> 16) & 0xFF], sb[(s0 >> 8) & 0xFF], sb[s1 & 0xFF]) ^ k[2];
    const uint32_t t3 = Word(sb[s3 >> 24], sb[(s0 >> 16) & 0xFF], sb[(s1 >> 8) & 0xFF], sb[s2 & 0xFF]) ^ k[3];
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
}

// The mirror of Encrypt4 for the equivalent inverse cipher: row k comes from column j - k,
// wrapping (s3 for row 1 of column 0), and dk must hold the reversed, InvMixColumns-adjusted keys
// that SetKey puts in decKey_.
VK_ALWAYS_INLINE void Decrypt4(const Tables& t, RoundKeys dk, int rounds, uint32_t& s0, uint32_t& s1, uint32_t& s2,
                               uint32_t& s3) {
    const uint32_t* td0 = t.td[0];
    const uint32_t* td1 = t.td[1];
    const uint32_t* td2 = t.td[2];
    const uint32_t* td3 = t.td[3];
    s0 ^= dk[0][0];
    s1 ^= dk[0][1];
    s2 ^= dk[0][2];
    s3 ^= dk[0][3];
    for (int r = 1; r < rounds; ++r) {
        const uint32_t t0 = td0[s0 >> 24] ^ td1[(s3 >> 16) & 0xFF] ^ td2[(s2 >> 8) & 0xFF] ^ td3[s1 & 0xFF] ^ dk[r][0];
        const uint32_t t1 = td0[s1 >> 24] ^ td1[(s0 >> 16) & 0xFF] ^ td2[(s3 >> 8) & 0xFF] ^ td3[s2 & 0xFF] ^ dk[r][1];
        const uint32_t t2 = td0[s2 >> 24] ^ td1[(s1 >> 16) & 0xFF] ^ td2[(s0 >> 8) & 0xFF] ^ td3[s3 & 0xFF] ^ dk[r][2];
        const uint32_t t3 = td0[s3 >> 24] ^ td1[(s2 >> 16) & 0xFF] ^ td2[(s1 >> 8) & 0xFF] ^ td3[s0 & 0xFF] ^ dk[r][3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    const uint8_t* ib = t.inv;
    const uint32_t* k = dk[rounds];
    const uint32_t t0 = Word(ib[s0 >> 24], ib[(s3 >> 16) & 0xFF], ib[(s2 >> 8) & 0xFF], ib[s1 & 0xFF]) ^ k[0];
    const uint32_t t1 = Word(ib[s1 >> 24], ib[(s0 >> 16) & 0xFF], ib[(s3 >> 8) & 0xFF], ib[s2 & 0xFF]) ^ k[1];
    const uint32_t t2 = Word(ib[s2 >> 24], ib[(s1 >> 16) & 0xFF], ib[(s0 >> 8) & 0xFF], ib[s3 & 0xFF]) ^ k[2];
    const uint32_t t3 = Word(ib[s3 >> 24], ib[(s2 >> 16) & 0xFF], ib[(s1 >> 8) & 0xFF], ib[s0 & 0xFF]) ^ k[3];
    s0 = t0;
    s1 = t1;
    s2 = t2;
    s3 = t3;
}

struct Shifts {
    int c1, c2, c3;
};

// Row offsets of ShiftRows: 1, 2, 3 for four columns and 1, 3, 4 for eight; SetKey accepts only
// 16- and 32-byte blocks, so nb is 4 or 8 here.
inline Shifts ShiftsFor(int nb) { return nb == 4 ? Shifts{1, 2, 3} : Shifts{1, 3, 4}; }

// Any block size; all words are loaded before any is stored, so in == out is safe.
void EncryptGeneric(const Tables& t, RoundKeys rk, int nb, int rounds, const uint8_t* in, uint8_t* out) {
    const Shifts sh = ShiftsFor(nb);
    // nb is a power of two, so masking with nb - 1 wraps a column index; for nb = 8, column 6 with
    // offset 3 reads column 1.
    const int m = nb - 1;
    // Eight words cover the largest block; each round writes into n so that all of its reads still
    // see the old state.
    uint32_t s[8];
    uint32_t n[8];
    for (int j = 0; j < nb; ++j) s[j] = LoadBE(in + 4 * j) ^ rk[0][j];
    for (int r = 1; r < rounds; ++r) {
        for (int j = 0; j < nb; ++j) {
            n[j] = t.te[0][s[j] >> 24] ^ t.te[1][(s[(j + sh.c1) & m] >> 16) & 0xFF] ^
                   t.te[2][(s[(j + sh.c2) & m] >> 8) & 0xFF] ^ t.te[3][s[(j + sh.c3) & m] & 0xFF] ^ rk[r][j];
        }
        for (int j = 0; j < nb; ++j) s[j] = n[j];
    }
    const uint8_t* sb = t.sbox;
    for (int j = 0; j < nb; ++j) {
        n[j] = Word(sb[s[j] >> 24], sb[(s[(j + sh.c1) & m] >> 16) & 0xFF], sb[(s[(j + sh.c2) & m] >> 8) & 0xFF],
                    sb[s[(j + sh.c3) & m] & 0xFF]) ^
               rk[rounds][j];
    }
    for (int j = 0; j < nb; ++j) StoreBE(out + 4 * j, n[j]);
}

void DecryptGeneric(const Tables& t, RoundKeys dk, int nb, int rounds, const uint8_t* in, uint8_t* out) {
    const Shifts sh = ShiftsFor(nb);
    const int m = nb - 1;
    // Shifting by nb - c undoes a shift by c; for nb = 8 the offsets are 7, 5 and 4.
    const int c1 = nb - sh.c1;
    const int c2 = nb - sh.c2;
    const int c3 = nb - sh.c3;
    uint32_t s[8];
    uint32_t n[8];
    for (int j = 0; j < nb; ++j) s[j] = LoadBE(in + 4 * j) ^ dk[0][j];
    for (int r = 1; r < rounds; ++r) {
        for (int j = 0; j < nb; ++j) {
            n[j] = t.td[0][s[j] >> 24] ^ t.td[1][(s[(j + c1) & m] >> 16) & 0xFF] ^
                   t.td[2][(s[(j + c2) & m] >> 8) & 0xFF] ^ t.td[3][s[(j + c3) & m] & 0xFF] ^ dk[r][j];
        }
        for (int j = 0; j < nb; ++j) s[j] = n[j];
    }
    const uint8_t* ib = t.inv;
    for (int j = 0; j < nb; ++j) {
        n[j] = Word(ib[s[j] >> 24], ib[(s[(j + c1) & m] >> 16) & 0xFF], ib[(s[(j + c2) & m] >> 8) & 0xFF],
                    ib[s[(j + c3) & m] & 0xFF]) ^
               dk[rounds][j];
    }
    for (int j = 0; j < nb; ++j) StoreBE(out + 4 * j, n[j]);
}

}  // namespace

// The key arrays start zeroed and keyReady_ false, so every crypt call returns at once until
// SetKey succeeds.
CRijndael::CRijndael() : keyReady_(false), keyLength_(0), blockSize_(0), rounds_(0) {
    std::memset(encKey_, 0, sizeof(encKey_));
    std::memset(decKey_, 0, sizeof(decKey_));
    std::memset(chain_, 0, sizeof(chain_));
}

// Wipes both forms of the round keys and the chain value when the object goes away.
CRijndael::~CRijndael() {
    SecureZero(encKey_, sizeof(encKey_));
    SecureZero(decKey_, sizeof(decKey_));
    SecureZero(chain_, sizeof(chain_));
    SecureZero(hwEncKey_, sizeof(hwEncKey_));
    SecureZero(hwDecKey_, sizeof(hwDecKey_));
}

namespace {
// Read once during this file's static initialisation; the result holds for the whole run.
const bool g_cpuHasAesNi = CpuHasAesNi();
// Atomic so it can be flipped from any thread; only SetKey consults it, so an object already keyed
// keeps the path it chose.
std::atomic<bool> g_hardwareAllowed{true};
}  // namespace

bool CRijndael::HardwareAvailable() { return g_cpuHasAesNi && g_hardwareAllowed; }
void CRijndael::AllowHardware(bool allow) { g_hardwareAllowed = allow; }

void CRijndael::SetKey(const uint8_t* key, const uint8_t* chain, int blockSize) {
    // A rejected call leaves every member as it was, an earlier key included.
    if (!key || (blockSize != 16 && blockSize != 32)) return;
    const Tables& t = GetTables();

    // With kKeyBytes = 32, nk is 8 and rounds is 8 + 6 = 14 for either block size; total is 60
    // words for 16-byte blocks and 120 for 32-byte ones.
    const int nk = kKeyBytes / 4;
    const int nb = blockSize / 4;
    const int rounds = (nk > nb ? nk : nb) + 6;
    const int total = (rounds + 1) * nb;

    keyLength_ = kKeyBytes;
    blockSize_ = blockSize;
    rounds_ = rounds;
    // A null chain cannot be honoured; a zero IV keeps the object usable and predictable.
    if (chain)
        std::memcpy(chain_, chain, size_t(blockSize));
    else
        std::memset(chain_, 0, sizeof(chain_));

    // Sized for the largest schedule: 15 rounds of 8 words, 120 words.
    uint32_t w[(kMaxRounds + 1) * 8];
    for (int i = 0; i < nk; ++i) w[i] = LoadBE(key + 4 * i);
    // rcon doubles at each use: 01, 02, 04, ... 80, then 1B; a 16-byte schedule reaches i = 56 and
    // so uses seven values.
    uint8_t rcon = 0x01;
    for (int i = nk; i < total; ++i) {
        uint32_t temp = w[i - 1];
        // Every nk-th word gets RotWord, SubWord and the round constant; with nk = 8 the word
        // halfway between gets SubWord alone.
        if (i % nk == 0) {
            temp = SubWord(t.sbox, (temp << 8) | (temp >> 24)) ^ (uint32_t(rcon) << 24);
            rcon = Xtime(rcon);
        } else if (i % nk == 4) {
            temp = SubWord(t.sbox, temp);
        }
        w[i] = w[i - nk] ^ temp;
    }

    // Cleared first, so for 16-byte blocks the words past nb in each row stay zero.
    std::memset(encKey_, 0, sizeof(encKey_));
    std::memset(decKey_, 0, sizeof(decKey_));
    // Word i lands in round i / nb, column i % nb; for nb = 4, word 9 is round 2, column 1.
    for (int i = 0; i < total; ++i) encKey_[i / nb][i % nb] = w[i];
    // The stack schedule held every round key; after the wipe they remain only in the object.
    SecureZero(w, sizeof(w));

    // Decryption keys run in reverse: decKey_[0] is encKey_[rounds] and decKey_[rounds] is
    // encKey_[0], both unchanged; the rounds between get InvMixColumns so Decrypt4 can add them
    // after its combined table step.
    for (int r = 0; r <= rounds; ++r) {
        const uint32_t* src = encKey_[rounds - r];
        for (int j = 0; j < nb; ++j) {
            uint32_t v = src[j];
            if (r > 0 && r < rounds) {
                // td[k][sbox[x]] is x times the InvMixColumns column, the S-box cancelling.
                v = t.td[0][t.sbox[v >> 24]] ^ t.td[1][t.sbox[(v >> 16) & 0xFF]] ^ t.td[2][t.sbox[(v >> 8) & 0xFF]] ^
                    t.td[3][t.sbox[v & 0xFF]];
            }
            decKey_[r][j] = v;
        }
    }
    // The AES instructions here handle only 16-byte blocks, so 32-byte blocks always take the
    // table path.
    hardware_ = blockSize == 16 && HardwareAvailable();
    if (hardware_) {
        // The words were loaded big-endian, so StoreBE gives the round keys in the block's own
        // byte order, the form the AesNi functions load.
        for (int r = 0; r <= rounds; ++r)
            for (int j = 0; j < 4; ++j) {
                StoreBE(hwEncKey_ + 16 * r + 4 * j, encKey_[r][j]);
                StoreBE(hwDecKey_ + 16 * r + 4 * j, decKey_[r][j]);
            }
    }
    // Set only after both key forms, and the hardware copies when used, are complete.
    keyReady_ = true;
}

// Encrypts one block of blockSize_ bytes without touching chain_: a 16-byte block goes to the
// instructions or Encrypt4, a 32-byte block to EncryptGeneric.
void CRijndael::EncryptBlock(const uint8_t* in, uint8_t* out) {
    if (!keyReady_ || !in || !out) return;
    if (hardware_) {
        AesNiEncryptEcb(hwEncKey_, in, out, 1);
        return;
    }
    const Tables& t = GetTables();
    if (blockSize_ == 16) {
        uint32_t s0 = LoadBE(in), s1 = LoadBE(in + 4), s2 = LoadBE(in + 8), s3 = LoadBE(in + 12);
        Encrypt4(t, encKey_, rounds_, s0, s1, s2, s3);
        StoreBE(out, s0);
        StoreBE(out + 4, s1);
        StoreBE(out + 8, s2);
        StoreBE(out + 12, s3);
    } else {
        EncryptGeneric(t, encKey_, blockSize_ / 4, rounds_, in, out);
    }
}

// Same dispatch as EncryptBlock, with the decryption keys.
void CRijndael::DecryptBlock(const uint8_t* in, uint8_t* out) {
    if (!keyReady_ || !in || !out) return;
    if (hardware_) {
        AesNiDecryptEcb(hwDecKey_, in, out, 1);
        return;
    }
    const Tables& t = GetTables();
    if (blockSize_ == 16) {
        uint32_t s0 = LoadBE(in), s1 = LoadBE(in + 4), s2 = LoadBE(in + 8), s3 = LoadBE(in + 12);
        Decrypt4(t, decKey_, rounds_, s0, s1, s2, s3);
        StoreBE(out, s0);
        StoreBE(out + 4, s1);
        StoreBE(out + 8, s2);
        StoreBE(out + 12, s3);
    } else {
        DecryptGeneric(t, decKey_, blockSize_ / 4, rounds_, in, out);
    }
}

void CRijndael::EncryptBuffer(const uint8_t* in, uint8_t* out, size_t n, int mode) {
    // A zero length or one that is not a whole number of blocks does nothing; no partial block is
    // ever processed.
    if (!keyReady_ || !in || !out || n == 0 || n % size_t(blockSize_) != 0) return;
    if (hardware_) {
        // The AesNi CBC functions read chain_ and write the last ciphertext block back into it, so
        // the next call continues the same stream.
        if (mode == CBC)
            AesNiEncryptCbc(hwEncKey_, chain_, in, out, n / 16);
        else
            AesNiEncryptEcb(hwEncKey_, in, out, n / 16);
        return;
    }
    const Tables& t = GetTables();
    const int rounds = rounds_;

    if (blockSize_ == 16) {
        const size_t blocks = n / 16;
        if (mode == CBC) {
            // The chain lives in registers for the whole call and is written back once.
            uint32_t c0 = LoadBE(chain_), c1 = LoadBE(chain_ + 4);
            uint32_t c2 = LoadBE(chain_ + 8), c3 = LoadBE(chain_ + 12);
            // Each ciphertext block is E(previous ciphertext ^ plaintext), so the registers after
            // Encrypt4 are both the output and the next chain value.
            for (size_t b = 0; b < blocks; ++b, in += 16, out += 16) {
                c0 ^= LoadBE(in);
                c1 ^= LoadBE(in + 4);
                c2 ^= LoadBE(in + 8);
                c3 ^= LoadBE(in + 12);
                Encrypt4(t, encKey_, rounds, c0, c1, c2, c3);
                StoreBE(out, c0);
                StoreBE(out + 4, c1);
                StoreBE(out + 8, c2);
                StoreBE(out + 12, c3);
            }
            StoreBE(chain_, c0);
            StoreBE(chain_ + 4, c1);
            StoreBE(chain_ + 8, c2);
            StoreBE(chain_ + 12, c3);
        } else {
            for (size_t b = 0; b < blocks; ++b, in += 16, out += 16) {
                uint32_t s0 = LoadBE(in), s1 = LoadBE(in + 4), s2 = LoadBE(in + 8), s3 = LoadBE(in + 12);
                Encrypt4(t, encKey_, rounds, s0, s1, s2, s3);
                StoreBE(out, s0);
                StoreBE(out + 4, s1);
                StoreBE(out + 8, s2);
                StoreBE(out + 12, s3);
            }
        }
        return;
    }

    const size_t bs = size_t(blockSize_);
    const int nb = blockSize_ / 4;
    // For 32-byte blocks the plaintext is xored into chain_ and encrypted in place, which leaves
    // chain_ equal to the ciphertext just copied out.
    for (size_t off = 0; off < n; off += bs) {
        if (mode == CBC) {
            for (size_t i = 0; i < bs; ++i) chain_[i] ^= in[off + i];
            EncryptGeneric(t, encKey_, nb, rounds, chain_, chain_);
            std::memcpy(out + off, chain_, bs);
        } else {
            EncryptGeneric(t, encKey_, nb, rounds, in + off, out + off);
        }
    }
}

// Mirrors EncryptBuffer: in CBC each output block is D(ciphertext) ^ the previous ciphertext, and
// chain_ ends as the last ciphertext block.
void CRijndael::DecryptBuffer(const uint8_t* in, uint8_t* out, size_t n, int mode) {
    if (!keyReady_ || !in || !out || n == 0 || n % size_t(blockSize_) != 0) return;
    if (hardware_) {
        if (mode == CBC)
            AesNiDecryptCbc(hwDecKey_, chain_, in, out, n / 16);
        else
            AesNiDecryptEcb(hwDecKey_, in, out, n / 16);
        return;
    }
    const Tables& t = GetTables();
    const int rounds = rounds_;

    if (blockSize_ == 16) {
        const size_t blocks = n / 16;
        if (mode == CBC) {
            uint32_t c0 = LoadBE(chain_), c1 = LoadBE(chain_ + 4);
            uint32_t c2 = LoadBE(chain_ + 8), c3 = LoadBE(chain_ + 12);
            for (size_t b = 0; b < blocks; ++b, in += 16, out += 16) {
                // The ciphertext is held before the output is written: it is the next chain value.
                const uint32_t i0 = LoadBE(in), i1 = LoadBE(in + 4), i2 = LoadBE(in + 8), i3 = LoadBE(in + 12);
                uint32_t s0 = i0, s1 = i1, s2 = i2, s3 = i3;
                Decrypt4(t, decKey_, rounds, s0, s1, s2, s3);
                StoreBE(out, s0 ^ c0);
                StoreBE(out + 4, s1 ^ c1);
                StoreBE(out + 8, s2 ^ c2);
                StoreBE(out + 12, s3 ^ c3);
                c0 = i0;
                c1 = i1;
                c2 = i2;
                c3 = i3;
            }
            StoreBE(chain_, c0);
            StoreBE(chain_ + 4, c1);
            StoreBE(chain_ + 8, c2);
            StoreBE(chain_ + 12, c3);
        } else {
            for (size_t b = 0; b < blocks; ++b, in += 16, out += 16) {
                uint32_t s0 = LoadBE(in), s1 = LoadBE(in + 4), s2 = LoadBE(in + 8), s3 = LoadBE(in + 12);
                Decrypt4(t, decKey_, rounds, s0, s1, s2, s3);
                StoreBE(out, s0);
                StoreBE(out + 4, s1);
                StoreBE(out + 8, s2);
                StoreBE(out + 12, s3);
            }
        }
        return;
    }

    const size_t bs = size_t(blockSize_);
    const int nb = blockSize_ / 4;
    // Holds the current ciphertext block, which is decrypted from and then becomes chain_ once the
    // old chain has been xored into the output.
    uint8_t saved[kMaxBlock];
    for (size_t off = 0; off < n; off += bs) {
        if (mode == CBC) {
            std::memcpy(saved, in + off, bs);
            DecryptGeneric(t, decKey_, nb, rounds, saved, out + off);
            for (size_t i = 0; i < bs; ++i) out[off + i] ^= chain_[i];
            std::memcpy(chain_, saved, bs);
        } else {
            DecryptGeneric(t, decKey_, nb, rounds, in + off, out + off);
        }
    }
}
