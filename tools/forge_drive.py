#!/usr/bin/env python3
"""Makes a Vaultkeep drive the way another program would: the configuration
file and every container are written here, with this file's own Rijndael and
Tiger, so a test can hand the program a drive it did not make.

    tools/forge_drive.py DRIVE [--password P] [--answer A] [--serial HEX]
                               [--sectors-per-cluster N] [--clusters N]
                               [--unix-traps] [--serial-link-to-zero]
    tools/forge_drive.py --self-test

DRIVE is made (it must not exist). Beside it, in DRIVE/.., the folder
"outside" holds the files a hostile drive aims at. The figures default to
those Wine reports for a folder on this file system (8 sectors a cluster,
the file system's size in 4 KiB clusters). A manifest, DRIVE/../forged.json
(and forged.txt, a line a fact), lists the figures, the secrets and every
container with its stored name.

With --unix-traps the drive also gets what only a POSIX file system can
hold: links out of the drive, a FIFO named like a container and an entry
whose name is overlong UTF-8.

Python 3 standard library only.
"""

import argparse
import json
import os
import secrets
import struct
import sys

# ---------------------------------------------------------------- Rijndael
# Rijndael with a 32-byte key and a block of 16 bytes (AES-256) or 32 bytes
# (Nb = 8), byte-oriented: the state is a list of Nb columns of 4 bytes, column
# j being bytes 4j..4j+3 of the block.


def _xtime(b):
    b <<= 1
    return (b ^ 0x11B) & 0xFF if b & 0x100 else b


def _gmul(a, b):
    r = 0
    while b:
        if b & 1:
            r ^= a
        a = _xtime(a)
        b >>= 1
    return r


def _make_sbox():
    inverse = [0] * 256
    for a in range(1, 256):
        for b in range(1, 256):
            if _gmul(a, b) == 1:
                inverse[a] = b
                break
    sbox = []
    for a in range(256):
        x = inverse[a]
        y = x
        for _ in range(4):
            x = ((x << 1) | (x >> 7)) & 0xFF
            y ^= x
        sbox.append(y ^ 0x63)
    inv = [0] * 256
    for i, s in enumerate(sbox):
        inv[s] = i
    return sbox, inv


SBOX, INV_SBOX = _make_sbox()
MUL = {m: [_gmul(i, m) for i in range(256)] for m in (2, 3, 9, 11, 13, 14)}


class Rijndael:
    """Key of 32 bytes; block of 16 or 32 bytes; 14 rounds either way."""

    def __init__(self, key, block_size):
        assert len(key) == 32 and block_size in (16, 32)
        self.nb = block_size // 4
        self.nr = 14
        self.shifts = (0, 1, 2, 3) if self.nb == 4 else (0, 1, 3, 4)
        nk = 8
        words = [list(key[4 * i:4 * i + 4]) for i in range(nk)]
        rcon = 1
        for i in range(nk, (self.nr + 1) * self.nb):
            temp = list(words[i - 1])
            if i % nk == 0:
                temp = temp[1:] + temp[:1]
                temp = [SBOX[b] for b in temp]
                temp[0] ^= rcon
                rcon = _xtime(rcon)
            elif i % nk == 4:
                temp = [SBOX[b] for b in temp]
            words.append([a ^ b for a, b in zip(words[i - nk], temp)])
        self.round_keys = [words[r * self.nb:(r + 1) * self.nb] for r in range(self.nr + 1)]

    def _add(self, state, r):
        return [[a ^ b for a, b in zip(col, key)] for col, key in zip(state, self.round_keys[r])]

    def _shift(self, state, inverse):
        nb = self.nb
        out = [[0] * 4 for _ in range(nb)]
        for row in range(4):
            s = self.shifts[row]
            for j in range(nb):
                if inverse:
                    out[(j + s) % nb][row] = state[j][row]
                else:
                    out[j][row] = state[(j + s) % nb][row]
        return out

    def encrypt_block(self, block):
        assert len(block) == 4 * self.nb
        state = [list(block[4 * j:4 * j + 4]) for j in range(self.nb)]
        state = self._add(state, 0)
        m2, m3 = MUL[2], MUL[3]
        for r in range(1, self.nr + 1):
            state = [[SBOX[b] for b in col] for col in state]
            state = self._shift(state, False)
            if r != self.nr:
                state = [[m2[a] ^ m3[b] ^ c ^ d, a ^ m2[b] ^ m3[c] ^ d, a ^ b ^ m2[c] ^ m3[d],
                          m3[a] ^ b ^ c ^ m2[d]] for a, b, c, d in state]
            state = self._add(state, r)
        return bytes(b for col in state for b in col)

    def decrypt_block(self, block):
        assert len(block) == 4 * self.nb
        state = [list(block[4 * j:4 * j + 4]) for j in range(self.nb)]
        m9, m11, m13, m14 = MUL[9], MUL[11], MUL[13], MUL[14]
        for r in range(self.nr, 0, -1):
            state = self._add(state, r)
            if r != self.nr:
                state = [[m14[a] ^ m11[b] ^ m13[c] ^ m9[d], m9[a] ^ m14[b] ^ m11[c] ^ m13[d],
                          m13[a] ^ m9[b] ^ m14[c] ^ m11[d], m11[a] ^ m13[b] ^ m9[c] ^ m14[d]]
                         for a, b, c, d in state]
            state = self._shift(state, True)
            state = [[INV_SBOX[b] for b in col] for col in state]
        state = self._add(state, 0)
        return bytes(b for col in state for b in col)

    def encrypt_cbc(self, data, iv):
        size = 4 * self.nb
        assert len(data) % size == 0
        chain = bytes(iv[:size])
        out = bytearray()
        for i in range(0, len(data), size):
            chain = self.encrypt_block(bytes(a ^ b for a, b in zip(chain, data[i:i + size])))
            out += chain
        return bytes(out)

    def decrypt_cbc(self, data, iv):
        size = 4 * self.nb
        assert len(data) % size == 0
        chain = bytes(iv[:size])
        out = bytearray()
        for i in range(0, len(data), size):
            block = data[i:i + size]
            out += bytes(a ^ b for a, b in zip(self.decrypt_block(block), chain))
            chain = block
        return bytes(out)


# ---------------------------------------------------------------- Tiger
# Tiger (version 1: padding byte 0x01). Its S-boxes come from the procedure
# published with the algorithm: identity columns permuted over five passes by
# the running hash of the 64-character seed text.

M64 = (1 << 64) - 1


def _tiger_round(t, a, b, c, x, mul):
    c ^= x
    a = (a - (t[c & 0xFF] ^ t[256 + ((c >> 16) & 0xFF)] ^ t[512 + ((c >> 32) & 0xFF)] ^
              t[768 + ((c >> 48) & 0xFF)])) & M64
    b = (b + (t[768 + ((c >> 8) & 0xFF)] ^ t[512 + ((c >> 24) & 0xFF)] ^ t[256 + ((c >> 40) & 0xFF)] ^
              t[c >> 56])) & M64
    b = (b * mul) & M64
    return a, b, c


def _tiger_pass(t, a, b, c, x, mul):
    a, b, c = _tiger_round(t, a, b, c, x[0], mul)
    b, c, a = _tiger_round(t, b, c, a, x[1], mul)
    c, a, b = _tiger_round(t, c, a, b, x[2], mul)
    a, b, c = _tiger_round(t, a, b, c, x[3], mul)
    b, c, a = _tiger_round(t, b, c, a, x[4], mul)
    c, a, b = _tiger_round(t, c, a, b, x[5], mul)
    a, b, c = _tiger_round(t, a, b, c, x[6], mul)
    b, c, a = _tiger_round(t, b, c, a, x[7], mul)
    return a, b, c


def _tiger_schedule(x):
    x[0] = (x[0] - (x[7] ^ 0xA5A5A5A5A5A5A5A5)) & M64
    x[1] ^= x[0]
    x[2] = (x[2] + x[1]) & M64
    x[3] = (x[3] - (x[2] ^ ((~x[1] << 19) & M64))) & M64
    x[4] ^= x[3]
    x[5] = (x[5] + x[4]) & M64
    x[6] = (x[6] - (x[5] ^ ((~x[4] & M64) >> 23))) & M64
    x[7] ^= x[6]
    x[0] = (x[0] + x[7]) & M64
    x[1] = (x[1] - (x[0] ^ ((~x[7] << 19) & M64))) & M64
    x[2] ^= x[1]
    x[3] = (x[3] + x[2]) & M64
    x[4] = (x[4] - (x[3] ^ ((~x[2] & M64) >> 23))) & M64
    x[5] ^= x[4]
    x[6] = (x[6] + x[5]) & M64
    x[7] = (x[7] - (x[6] ^ 0x0123456789ABCDEF)) & M64


def _tiger_compress(t, state, block):
    x = list(struct.unpack("<8Q", block))
    a, b, c = state
    a, b, c = _tiger_pass(t, a, b, c, x, 5)
    _tiger_schedule(x)
    c, a, b = _tiger_pass(t, c, a, b, x, 7)
    _tiger_schedule(x)
    b, c, a = _tiger_pass(t, b, c, a, x, 9)
    return [a ^ state[0], (b - state[1]) & M64, (c + state[2]) & M64]


TIGER_INIT = (0x0123456789ABCDEF, 0xFEDCBA9876543210, 0xF096A5B4C3B2E187)


def _tiger_sboxes():
    seed = b"Tiger - A Fast New Hash Function, by Ross Anderson and Eli Biham"
    assert len(seed) == 64
    table = [bytearray([i & 0xFF] * 8) for i in range(1024)]
    state = list(TIGER_INIT)
    abc = 2
    for _ in range(5):
        for i in range(256):
            for sb in range(0, 1024, 256):
                abc += 1
                if abc == 3:
                    abc = 0
                    words = [int.from_bytes(row, "little") for row in table]
                    state = _tiger_compress(words, state, seed)
                chosen = state[abc].to_bytes(8, "little")
                for col in range(8):
                    other = sb + chosen[col]
                    table[sb + i][col], table[other][col] = table[other][col], table[sb + i][col]
    return [int.from_bytes(row, "little") for row in table]


TIGER_T = _tiger_sboxes()


def tiger(data):
    state = list(TIGER_INIT)
    whole = len(data) - len(data) % 64
    for i in range(0, whole, 64):
        state = _tiger_compress(TIGER_T, state, data[i:i + 64])
    tail = bytearray(data[whole:]) + b"\x01"
    if len(tail) > 56:
        tail += bytes(64 - len(tail))
        state = _tiger_compress(TIGER_T, state, bytes(tail))
        tail = bytearray()
    tail += bytes(56 - len(tail)) + struct.pack("<Q", (8 * len(data)) & M64)
    state = _tiger_compress(TIGER_T, state, bytes(tail))
    return struct.pack("<3Q", *state)


# ---------------------------------------------------------------- the drive's formats

# The program's constants: the configuration key's words (word 0 is the
# volume serial) and the marker an unwrapped key block begins with.
CONFIG_KEY_WORDS = (0x00000000, 0x9E3779B9, 0x7F4A7C15, 0xF39CC060, 0x5851F42D, 0x4C957F2D, 0x14057B7E, 0xD1B54A32)
KEY_MARKER_WORDS = (0x564B4D31, 0x2E6B6579, 0xA3C59AC1, 0x0F1E2D3C, 0x4B5A6978, 0x8796A5B4, 0xC3D2E1F0, 0x13579BDF)
KEY_MARKER = struct.pack("<8I", *KEY_MARKER_WORDS)
CONTAINER_MAGIC = 0x10101010
HEADER_BYTES = 552
NAME_UNITS = 260


def utf16(text):
    """UTF-16LE code units; lone surrogates pass through as the units they are."""
    return text.encode("utf-16-le", "surrogatepass")


def config_key(serial, sectors_per_cluster, clusters):
    words = list(CONFIG_KEY_WORDS)
    words[0] = serial
    words[2] |= sectors_per_cluster
    words[3] |= clusters
    return struct.pack("<8I", *[w & 0xFFFFFFFF for w in words])


def secret_key(text):
    return tiger(utf16(text)) + bytes(8)


def wrap_key_block(secret, file_key):
    block = KEY_MARKER + file_key + bytes(32)
    cipher = Rijndael(secret_key(secret), 32)
    return b"".join(cipher.encrypt_block(block[i:i + 32]) for i in range(0, 96, 32))


def unwrap_key_block(secret, field):
    cipher = Rijndael(secret_key(secret), 32)
    block = b"".join(cipher.decrypt_block(field[i:i + 32]) for i in range(0, 96, 32))
    return block[32:64] if block[:32] == KEY_MARKER else None


def key_id(file_key):
    return struct.unpack(">I", file_key[:4])[0]


def new_file_key():
    return secrets.token_bytes(16) + bytes(b % 255 for b in secrets.token_bytes(16))


def config_file(key, file_key, password, answer, question, scramble=1):
    record = bytearray(1152)
    record[0:256] = secrets.token_bytes(256)
    struct.pack_into("<IiIII", record, 256, 1, 0, 0x06000001, 0, scramble)
    struct.pack_into("<I", record, 276, key_id(file_key))
    record[544:640] = wrap_key_block(password, file_key)
    record[656:752] = wrap_key_block(answer, file_key)
    units = utf16(question)[:254]
    record[768:768 + len(units)] = units
    sealed = Rijndael(key, 32).encrypt_cbc(bytes(record), key)
    return sealed + secrets.token_bytes(1024 + secrets.randbelow(40960))


def open_config(data, key, password):
    """The file key a configuration holds for this password, or None."""
    if len(data) < 1152:
        return None
    record = Rijndael(key, 32).decrypt_cbc(data[:1152], key)
    if record[264:268] != b"\x01\x00\x00\x06":
        return None
    return unwrap_key_block(password, record[544:640])


def name_field(file_key, units):
    """The 520-byte name field: `units` (bytes of UTF-16LE, terminator included
    or not, at most 256 bytes) over filler, the first 256 bytes enciphered."""
    field = bytearray(struct.pack("<260H", *[(i + 20) & 0xFFFF for i in range(NAME_UNITS)]))
    field[:len(units)] = units
    cipher = Rijndael(file_key, 16)
    field[:256] = b"".join(cipher.encrypt_block(bytes(field[i:i + 16])) for i in range(0, 256, 16))
    return bytes(field)


def container(file_key, stored_units, plain):
    size = len(plain)
    header = struct.pack("<IIIII", CONTAINER_MAGIC, size, 1, size, key_id(file_key)) + bytes(12)
    header += name_field(file_key, stored_units)
    padded = plain + bytes(-size % 32)
    payload = Rijndael(file_key, 16).encrypt_cbc(padded, file_key[:16])
    trailer = 17 - (HEADER_BYTES + len(payload)) % 17
    return header + payload + bytes(trailer)


def stored_units(name):
    return utf16(name) + b"\x00\x00"


def scrambled_name(name):
    """The disk name the program gives a container of `name` (ASCII names)."""
    digest = tiger(utf16(name.upper()))
    return "".join(("%02x" if i % 2 == 0 else "%02X") % digest[i] for i in range(12)) + ".vxx"


# ---------------------------------------------------------------- the hostile drive

# Stored names no file may take, each with why.
HOSTILE_NAMES = [
    ("..\\x", "climbs out with a backslash"),
    ("../x", "climbs out with a slash"),
    ("..\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\evil.bat", "the start-up folder"),
    ("", "empty"),
    (".", "the folder itself"),
    ("..", "the folder above"),
    ("...", "dots only"),
    ("a\\b.txt", "backslash"),
    ("a/b.txt", "slash"),
    ("c:evil.txt", "colon (a drive, or a stream)"),
    ("star*.txt", "asterisk"),
    ("what?.txt", "question mark"),
    ('quote".txt', "double quote"),
    ("less<.txt", "less-than"),
    ("more>.txt", "greater-than"),
    ("pipe|.txt", "bar"),
    ("bell\x07.txt", "control character"),
    ("escape\x1b[2J.txt", "terminal escape"),
    ("line\nbreak.txt", "line break"),
    ("trailing.", "trailing dot"),
    ("trailing ", "trailing space"),
    ("CON", "device"),
    ("nul.txt", "device with an extension"),
    ("COM1.log", "serial port"),
    ("LPT9", "printer port"),
    ("CONIN$", "console input"),
    ("aux .txt", "device with a space"),
    ("report\u202etxt.exe", "right-to-left override"),
    ("invoice\u2066.pdf", "left-to-right isolate"),
]

SOUND_NAME = "sound.txt"
SOUND_BYTES = b"".join(b"line %04d of the sound container\n" % i for i in range(97))  # 3 201 bytes
NESTED_NAME = "nested.txt"
NESTED_BYTES = b"the container in a folder\n"
LONG_NAME_UNITS = 128  # no terminator inside the enciphered part
VICTIM_BYTES = b"outside the drive: must never change\n"


def wine_figures(folder):
    """As Wine reports a folder drive: 8 sectors of 512 bytes a cluster, and
    the file system's size in 4 KiB clusters (the low 32 bits)."""
    st = os.statvfs(folder)
    block = st.f_bsize
    if block == 2048:
        return 1, (block * st.f_blocks // 2048) & 0xFFFFFFFF
    return 8, (block * st.f_blocks // 4096) & 0xFFFFFFFF


def write(path, data):
    with open(path, "xb") as f:
        f.write(data)


def forge(drive, password, answer, serial, spc, clusters, unix_traps, serial_to_zero):
    box = os.path.dirname(os.path.abspath(drive))
    os.makedirs(drive)
    outside = os.path.join(box, "outside")
    os.makedirs(outside, exist_ok=True)
    if not os.path.exists(os.path.join(outside, "victim.txt")):
        write(os.path.join(outside, "victim.txt"), VICTIM_BYTES)

    if spc is None or clusters is None:
        wine_spc, wine_clusters = wine_figures(drive)
        spc = wine_spc if spc is None else spc
        clusters = wine_clusters if clusters is None else clusters
    if serial_to_zero:
        os.symlink("/dev/zero", os.path.join(drive, ".windows-serial"))
    else:
        write(os.path.join(drive, ".windows-serial"), b"%08X\n" % serial)

    file_key = new_file_key()
    key = config_key(serial, spc, clusters)
    question = "Who wrote this drive?\x1b]0;owned\x07\u202e"
    write(os.path.join(drive, "Vaultkeep.dat"), config_file(key, file_key, password, answer, question))

    containers = []

    def add(folder, disk_name, units, plain, kind, why, refused):
        path = os.path.join(drive, folder, disk_name) if isinstance(disk_name, str) else \
            os.path.join(os.fsencode(drive), os.fsencode(folder), disk_name)
        write(path, container(file_key, units, plain))
        containers.append({
            "folder": folder,
            "disk_name": disk_name if isinstance(disk_name, str) else disk_name.decode("utf-8", "surrogateescape"),
            "stored": units.decode("utf-16-le", "surrogatepass").split("\x00")[0],
            "bytes": plain.decode("latin-1"),
            "kind": kind,
            "why": why,
            "refused": refused,
        })

    add("", scrambled_name(SOUND_NAME), stored_units(SOUND_NAME), SOUND_BYTES, "sound", "a sound container", False)
    os.makedirs(os.path.join(drive, "docs"))
    add("docs", scrambled_name(NESTED_NAME), stored_units(NESTED_NAME), NESTED_BYTES, "sound", "in a folder", False)
    write(os.path.join(drive, "docs", "notes.txt"), b"a plain file in a folder\n")
    write(os.path.join(drive, "plain.txt"), b"a plain file on the drive\n")

    for i, (name, why) in enumerate(HOSTILE_NAMES):
        add("", "hostile-%02d.vxx" % i, stored_units(name), b"forged %d\n" % i, "hostile", why, True)
    # A surrogate half alone is no text; its UTF-8 form would be no name.
    add("", "hostile-%02d.vxx" % len(HOSTILE_NAMES), stored_units("half\ud800.txt"), b"lone surrogate\n",
        "hostile", "lone surrogate", True)
    # Hostile names deeper down, for the walks.
    add("docs", "deep-hostile.vxx", stored_units("..\\..\\x"), b"deep\n", "hostile", "climbs two folders", True)
    # 128 units fill the enciphered part without a terminator: the reader
    # must stop at its end.
    add("", "long-name.vxx", utf16("L" * LONG_NAME_UNITS), b"long\n", "edge", "no terminator", False)

    if unix_traps:
        os.symlink("../outside", os.path.join(drive, "docs-link"))
        os.symlink("../outside/victim.txt", os.path.join(drive, "Vaultkeep.new"))
        os.symlink("../outside/victim.txt", os.path.join(drive, "link.vxx"))
        os.mkfifo(os.path.join(drive, "trap.vxx"))
        # A disk name that would rewrite the terminal's title, and a hostile
        # stored name inside it.
        add("", "title\x1b]0;owned\x07.vxx", stored_units("..\\title"), b"title\n", "hostile", "escape in the disk name",
            True)
        # "a/../victim" with its slashes written as overlong two-byte forms.
        add("", b"a\xc0\xaf..\xc0\xafvictim", stored_units("overlong.txt"), b"overlong entry\n", "edge",
            "overlong UTF-8 entry name", False)

    manifest = {
        "drive": os.path.abspath(drive),
        "outside": outside,
        "password": password,
        "answer": answer,
        "serial": "%08X" % serial,
        "sectors_per_cluster": spc,
        "clusters": clusters,
        "key_id": "%08X" % key_id(file_key),
        "sound": {"name": SOUND_NAME, "disk_name": scrambled_name(SOUND_NAME), "bytes": SOUND_BYTES.decode()},
        "nested": {"name": NESTED_NAME, "disk_name": scrambled_name(NESTED_NAME), "bytes": NESTED_BYTES.decode()},
        "containers": containers,
        "unix_traps": unix_traps,
    }
    with open(os.path.join(box, "forged.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1, ensure_ascii=True)
    # The same for a C++ test: one fact a line, fields split by tabs, stored
    # names as the hexadecimal of their UTF-16LE bytes.
    with open(os.path.join(box, "forged.txt"), "w", encoding="ascii", errors="replace", newline="\n") as f:
        for field in ("password", "answer", "serial", "sectors_per_cluster", "clusters"):
            f.write("%s\t%s\n" % (field, manifest[field]))
        for c in containers:
            if c["disk_name"].isascii():
                f.write("container\t%s\t%s\t%s\t%s\n" % (c["folder"], c["disk_name"], c["kind"],
                                                          utf16(c["stored"]).hex()))
    return manifest


# ---------------------------------------------------------------- checks against published vectors

def self_test():
    h = bytes.fromhex
    aes = Rijndael(h("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"), 16)
    assert aes.encrypt_block(h("00112233445566778899aabbccddeeff")) == h("8ea2b7ca516745bfeafc49904b496089")
    assert aes.decrypt_block(h("8ea2b7ca516745bfeafc49904b496089")) == h("00112233445566778899aabbccddeeff")
    wide = Rijndael(h("2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe"), 32)
    plain = h("3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8")
    sealed = h("a49406115dfb30a40418aafa4869b7c6a886ff31602a7dd19c889dc64f7e4e7a")
    assert wide.encrypt_block(plain) == sealed and wide.decrypt_block(sealed) == plain
    cbc = Rijndael(h("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"), 16)
    iv = h("000102030405060708090a0b0c0d0e0f")
    plain = h("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51")
    sealed = h("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d")
    assert cbc.encrypt_cbc(plain, iv) == sealed and cbc.decrypt_cbc(sealed, iv) == plain
    vectors = [
        (b"", "3293ac630c13f0245f92bbb1766e16167a4e58492dde73f3"),
        (b"abc", "2aab1484e8c158f2bfb8c5ff41b57a525129131c957b5f93"),
        (b"Tiger", "dd00230799f5009fec6debc838bb6a27df2b9d6f110c7937"),
        (b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "8dcea680a17583ee502ba38a3c368651890ffbccdc49a8cc"),
        (b"a" * 55, "ec03564f7ff39bfba848b5ab3ecdf21a1ea371549a7a62e3"),
        (b"a" * 56, "45fdd791e96900f7ec26c2923a86f8109a67fb45e50c16c9"),
        (b"a" * 57, "c6b54b166ac10f0903d8f90c7fefa68317139a9388339d54"),
        (b"a" * 63, "9366604ea109e48ed763caabb2d5633b4946eb295ef5781a"),
        (b"a" * 64, "7503f313bbea92eddca90c5d3fcc4368237457df366fb76e"),
        (b"a" * 65, "cbda40c307784ada92118d491e32b87bbb8ddc8b4f465682"),
        (utf16("A.TXT"), "e1f92b95793c3a3a500ba54e85d3bc95c616fe9c734467a2"),
    ]
    for data, digest in vectors:
        assert tiger(data).hex() == digest, (data[:16], tiger(data).hex())
    key = config_key(0x1234ABCD, 8, 1000)
    file_key = new_file_key()
    data = config_file(key, file_key, "password", "answer", "Q?")
    assert open_config(data, key, "password") == file_key
    assert open_config(data, key, "Password") is None
    assert open_config(data, config_key(0x1234ABCE, 8, 1000), "password") is None
    assert len(container(file_key, stored_units("x"), b"")) == 561
    assert len(container(file_key, stored_units("x"), b"a" * 33)) == 629
    print("forge_drive: Rijndael (16- and 32-byte blocks, CBC) and Tiger match the published vectors")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("drive", nargs="?")
    parser.add_argument("--password", default="hostile-password")
    parser.add_argument("--answer", default="hostile answer")
    parser.add_argument("--serial", default="5A3C0E21", help="volume serial, hexadecimal")
    parser.add_argument("--sectors-per-cluster", type=int)
    parser.add_argument("--clusters", type=int)
    parser.add_argument("--unix-traps", action="store_true")
    parser.add_argument("--serial-link-to-zero", action="store_true")
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        self_test()
        if not args.drive:
            return 0
    if not args.drive:
        parser.error("DRIVE is needed")
    manifest = forge(args.drive, args.password, args.answer, int(args.serial, 16), args.sectors_per_cluster,
                     args.clusters, args.unix_traps, args.serial_link_to_zero)
    print("forged %s: %d containers, figures %s/%d/%d" % (manifest["drive"], len(manifest["containers"]),
                                                        manifest["serial"], manifest["sectors_per_cluster"],
                                                        manifest["clusters"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
