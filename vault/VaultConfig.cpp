#include "vault/VaultConfig.h"

#include <cstring>
#include <string>
#include <vector>

#include "crypto/ByteOrder.h"
#include "crypto/Rijndael.h"
#include "vault/CrtRand.h"

const char16_t kConfigFileName[] = u"Vaultkeep.dat";
const char16_t kConfigTempFileName[] = u"Vaultkeep.new";
const char16_t kLegacyConfigFileName[] = u"Vaultkept.dat";
const char16_t kKeptConfigMark[] = u".kept-";

CVaultConfig g_config;

namespace {

// The program's part of the configuration key. Changing any word makes every
// existing drive unreadable. Word 0 is always replaced by the volume serial.
const uint32_t kConfigKeyWords[8] = {
    0x00000000u, 0x9E3779B9u, 0x7F4A7C15u, 0xF39CC060u, 0x5851F42Du, 0x4C957F2Du, 0x14057B7Eu, 0xD1B54A32u,
};

const uint8_t kFormatMarkBytes[4] = {0x01, 0x00, 0x00, 0x06};

constexpr uint32_t kTrailerMin = 1024;
constexpr uint32_t kTrailerSpread = 40960;

SaveStatus ReportWriteFailure() {
    platform::ShowMessage(nullptr, u"Internal Error:  Unable to create the configuration file.", u"Error",
                          platform::kMbOk);
    return SaveStatus::kWriteFailed;
}

}  // namespace

uint32_t CVaultConfig::Get32(size_t offset) const { return GetLe32(record + offset); }
void CVaultConfig::Set32(size_t offset, uint32_t value) { PutLe32(record + offset, value); }

std::u16string CVaultConfig::question() const {
    std::u16string text;
    for (size_t i = 0; i + 1 < kQuestionUnits; ++i) {
        const char16_t unit = static_cast<char16_t>(record[kQuestion + 2 * i] | (record[kQuestion + 2 * i + 1] << 8));
        if (unit == 0) break;
        text += unit;
    }
    return text;
}

void CVaultConfig::setQuestion(const std::u16string& text) {
    std::memset(record + kQuestion, 0, 2 * kQuestionUnits);
    for (size_t i = 0; i < text.size() && i + 1 < kQuestionUnits; ++i) {
        record[kQuestion + 2 * i] = static_cast<uint8_t>(text[i]);
        record[kQuestion + 2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
}

void CVaultConfig::SetNewVaultDefaults(bool scramble) {
    setShowAttributes(1);
    setIdleCloseMinutes(0);
    setReserved268(0);
    Set32(kReserved280, 0);
    std::memset(record + kReserved284, 0, kReserved284Bytes);
    setScrambleNames(scramble ? 1 : 0);
}

void CVaultConfig::BuildConfigKey(const platform::Path& driveRoot) {
    BuildConfigKey(driveRoot, platform::QueryVolume(driveRoot));
}

void CVaultConfig::BuildConfigKey(const platform::Path& driveRoot, const platform::VolumeFacts& facts) {
    root_ = driveRoot;
    uint32_t words[8];
    std::memcpy(words, kConfigKeyWords, sizeof words);
    words[0] = facts.serialNumber;
    words[2] |= facts.sectorsPerCluster;
    words[3] |= facts.totalClusters;
    for (int i = 0; i < 8; ++i) PutLe32(configKey + 4 * i, words[i]);
}

// A file that does not open leaves the record as it was: during a session the
// record is what the next Save writes, and garbage deciphered from another
// drive's file (or a damaged one) would then replace this drive's only
// wrapped copies of the file key. The key id stays the session's either way.
bool CVaultConfig::Load() {
    setKeyId(sessionKeyId_);
    platform::File file;
    if (!file.OpenRead(FilePath())) return false;
    uint8_t sealed[kConfigRecordBytes];
    size_t got = 0;
    if (!file.Read(sealed, sizeof sealed, &got) || got < sizeof sealed) return false;
    file.Close();

    uint8_t opened[kConfigRecordBytes];
    CRijndael cipher;
    cipher.SetKey(configKey, configKey, 32);
    cipher.DecryptBuffer(sealed, opened, kConfigRecordBytes, CRijndael::CBC);
    if (std::memcmp(opened + kFormatMark, kFormatMarkBytes, sizeof kFormatMarkBytes) != 0) return false;
    std::memcpy(record, opened, sizeof record);
    setKeyId(sessionKeyId_);
    return true;
}

// The file holds the only wrapped copies of the file key, so the old file is
// replaced only once the new one is completely written and flushed; a failed
// write leaves the old file as it was.
SaveStatus CVaultConfig::Save(platform::WindowRef owner) {
    uint64_t available = 0;
    if (platform::FreeBytesFor(root_, &available) && available < kConfigMinFreeBytes) {
        platform::ShowMessage(owner,
                              u"There is not enough free disk space on the drive to store required configuration "
                              u"information.  The application will need to close.",
                              u"Vaultkeep Error", platform::kMbOk);
        return SaveStatus::kNoSpace;
    }

    const platform::Path path = FilePath();
    // Beside the file it replaces, so that the replacement is one rename.
    const platform::Path temp = path.substr(0, path.find_last_of(u"\\/") + 1) + kConfigTempFileName;
    const uint32_t oldAttributes = platform::GetAttributes(path);
    if (oldAttributes != platform::kInvalidAttributes) platform::SetAttributes(path, platform::kAttrHidden);

    for (size_t i = 0; i < kFillerBytes; ++i) record[kFiller + i] = g_crtRand.NextByte();
    std::memcpy(record + kFormatMark, kFormatMarkBytes, sizeof kFormatMarkBytes);

    if (!WriteNewFile(temp) || !platform::ReplaceAtomically(temp, path)) {
        platform::RemoveFile(temp);
        if (oldAttributes != platform::kInvalidAttributes) platform::SetAttributes(path, oldAttributes);
        return ReportWriteFailure();
    }
    platform::SetAttributes(path, platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrSystem);
    return SaveStatus::kSaved;
}

bool CVaultConfig::WriteNewFile(const platform::Path& path) {
    platform::SetAttributes(path, platform::kAttrHidden);  // a leftover of an interrupted save
    platform::File file;
    if (!file.Create(path, platform::kAttrHidden)) return false;

    uint8_t sealed[kConfigRecordBytes];
    CRijndael cipher;
    cipher.SetKey(configKey, configKey, 32);
    cipher.EncryptBuffer(record, sealed, kConfigRecordBytes, CRijndael::CBC);

    const uint32_t trailerBytes = kTrailerMin + static_cast<uint32_t>(g_crtRand.Next()) % kTrailerSpread;
    std::vector<uint8_t> trailer(trailerBytes);
    for (uint8_t& byte : trailer) byte = g_crtRand.NextByte();

    return file.Write(sealed, sizeof sealed) && file.Write(trailer.data(), trailer.size()) && file.Flush() &&
           file.Close();
}

namespace {

// A configuration file is at most 43 135 bytes; a larger file at its name is
// still kept whole, up to this.
constexpr uint64_t kKeepLimitBytes = 16u << 20;
constexpr int kKeptNameTries = 100;

bool ReadWhole(const platform::Path& path, std::string* bytes) {
    platform::File file;
    uint64_t size = 0;
    if (!file.OpenRead(path) || !file.Size(&size) || size > kKeepLimitBytes) return false;
    bytes->assign(static_cast<size_t>(size), '\0');
    size_t got = 0;
    if (size > 0 && (!file.Read(&(*bytes)[0], bytes->size(), &got) || got != bytes->size())) return false;
    // A file that grew while it was read is not kept in part.
    char more = 0;
    return file.Read(&more, 1, &got) && got == 0;
}

std::u16string Digits(unsigned value, int width) {
    std::u16string text(static_cast<size_t>(width), u'0');
    for (int i = width - 1; i >= 0; --i, value /= 10)
        text[static_cast<size_t>(i)] = static_cast<char16_t>(u'0' + value % 10);
    return text;
}

}  // namespace

std::u16string KeptConfigName(const std::u16string& fileName, uint64_t fileTime) {
    constexpr uint64_t kUnitsPerSecond = 10000000u;
    constexpr int64_t kDaysFrom1601To1970 = 134774;
    const uint64_t seconds = fileTime / kUnitsPerSecond;
    const unsigned secondOfDay = static_cast<unsigned>(seconds % 86400);
    // Days since 1970-01-01 to a civil date (proleptic Gregorian).
    const int64_t z = static_cast<int64_t>(seconds / 86400) - kDaysFrom1601To1970 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(z - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
    return fileName + kKeptConfigMark + Digits(static_cast<unsigned>(year), 4) + Digits(month, 2) + Digits(day, 2) +
           u"-" + Digits(secondOfDay / 3600, 2) + Digits(secondOfDay / 60 % 60, 2) + Digits(secondOfDay % 60, 2);
}

KeptConfig KeepConfigAside(const platform::Path& file, uint64_t nowFileTime) {
    KeptConfig result;
    std::string bytes;
    if (!ReadWhole(file, &bytes)) {
        result.error = u"it cannot be read whole";
        return result;
    }
    const size_t cut = file.find_last_of(u"\\/") + 1;
    const platform::Path folder = file.substr(0, cut);
    const std::u16string prefix = file.substr(cut) + kKeptConfigMark;

    // Every start that meets the same file would otherwise add a copy.
    for (const std::u16string& name : platform::ListFolder(folder)) {
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string earlier;
        if (ReadWhole(folder + name, &earlier) && earlier == bytes) {
            result.kept = true;
            result.path = folder + name;
            return result;
        }
    }

    const std::u16string base = KeptConfigName(file.substr(cut), nowFileTime);
    for (int attempt = 1; attempt <= kKeptNameTries; ++attempt) {
        const platform::Path path = folder + base + (attempt == 1 ? u"" : u"-" + Digits(attempt, attempt < 10 ? 1 : 2));
        platform::File copy;
        if (!copy.CreateNew(path, platform::kAttrHidden)) {
            if (platform::GetAttributes(path) != platform::kInvalidAttributes) continue;  // taken: the next name
            break;
        }
        const bool written = (bytes.empty() || copy.Write(bytes.data(), bytes.size())) && copy.Flush();
        if (!copy.Close() || !written) {
            platform::RemoveFile(path);
            break;
        }
        platform::SetAttributes(path, platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrSystem);
        result.kept = true;
        result.created = true;
        result.path = path;
        return result;
    }
    result.error = u"no copy of it can be written beside it";
    return result;
}
