// The drive's configuration file: a 1152-byte record enciphered under a key
// built from program constants and the volume's properties, followed by a
// random trailer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Capacities.h"
#include "platform/FileSystem.h"
#include "platform/Prompt.h"

constexpr size_t kConfigRecordBytes = 1152;
constexpr size_t kConfigKeyBytes = 32;
constexpr size_t kQuestionUnits = capacity::kEntryUnits;
constexpr uint64_t kConfigMinFreeBytes = 64000;

extern const char16_t kConfigFileName[];        // "Vaultkeep.dat"
extern const char16_t kConfigTempFileName[];    // the new file before it replaces the old one
extern const char16_t kLegacyConfigFileName[];  // "Vaultkept.dat", removed by a reset
extern const char16_t kKeptConfigMark[];        // ".kept-": the configuration file's name, this, then the time

enum class SaveStatus {
    kSaved,
    kNoSpace,      // told the user; the program quits with code 0
    kWriteFailed,  // told the user; the program ends with code 1
};

class CVaultConfig {
public:
    // Offsets of the record's fields.
    static constexpr size_t kFiller = 0;
    static constexpr size_t kFillerBytes = 256;
    static constexpr size_t kShowAttributes = 256;
    static constexpr size_t kIdleCloseMinutes = 260;
    static constexpr size_t kFormatMark = 264;
    static constexpr size_t kReserved268 = 268;
    static constexpr size_t kScrambleNames = 272;
    static constexpr size_t kKeyId = 276;
    static constexpr size_t kReserved280 = 280;
    static constexpr size_t kReserved284 = 284;
    static constexpr size_t kReserved284Bytes = 256;
    static constexpr size_t kPasswordWrap = 544;
    static constexpr size_t kAnswerWrap = 656;
    static constexpr size_t kWrapBytes = 96;
    static constexpr size_t kQuestion = 768;

    // Builds the configuration key from the volume whose root is given, and
    // remembers that root as the place of the configuration file.
    void BuildConfigKey(const platform::Path& driveRoot);
    // The same from figures found elsewhere: the command line reads them from
    // the drive's boot sector or takes them from the user, since the file
    // system it runs on may report other figures than Windows would.
    void BuildConfigKey(const platform::Path& driveRoot, const platform::VolumeFacts& facts);
    bool Load();
    // Replaces the file with the record; the old file stays whole until the
    // new one is completely on disk. Messages are owned by `owner`.
    SaveStatus Save(platform::WindowRef owner);

    uint32_t showAttributes() const { return Get32(kShowAttributes); }
    void setShowAttributes(uint32_t value) { Set32(kShowAttributes, value); }
    int32_t idleCloseMinutes() const { return static_cast<int32_t>(Get32(kIdleCloseMinutes)); }
    void setIdleCloseMinutes(int32_t value) { Set32(kIdleCloseMinutes, static_cast<uint32_t>(value)); }
    uint32_t scrambleNames() const { return Get32(kScrambleNames); }
    void setScrambleNames(uint32_t value) { Set32(kScrambleNames, value); }
    uint32_t keyId() const { return Get32(kKeyId); }
    void setKeyId(uint32_t value) { Set32(kKeyId, value); }
    // The key id of the key logged in: a reload of the file keeps it, since
    // the record on disk may carry another.
    void setSessionKeyId(uint32_t value) {
        sessionKeyId_ = value;
        setKeyId(value);
    }
    uint32_t reserved268() const { return Get32(kReserved268); }
    void setReserved268(uint32_t value) { Set32(kReserved268, value); }
    std::u16string question() const;
    // Keeps at most 127 characters.
    void setQuestion(const std::u16string& text);
    uint8_t* passwordWrap() { return record + kPasswordWrap; }
    uint8_t* answerWrap() { return record + kAnswerWrap; }
    // The fields a new vault starts from: the options at their defaults, the
    // reserved words zero.
    void SetNewVaultDefaults(bool scramble);

    // The drive root's "Vaultkeep.dat", unless another file was named.
    platform::Path FilePath() const { return file_.empty() ? root_ + kConfigFileName : file_; }
    // Opens and saves `file` instead (a configuration kept aside, or one
    // copied elsewhere); its volume figures are still the ones the key was
    // built from.
    void UseFile(const platform::Path& file) { file_ = file; }
    const platform::Path& root() const { return root_; }

    uint8_t record[kConfigRecordBytes] = {};
    uint8_t configKey[kConfigKeyBytes] = {};

private:
    uint32_t Get32(size_t offset) const;
    void Set32(size_t offset, uint32_t value);
    bool WriteNewFile(const platform::Path& path);

    platform::Path root_;
    platform::Path file_;
    uint32_t sessionKeyId_ = 0;
};

// A configuration file that does not open here holds the only wrapped copies
// of its drive's file key (the drive may have been cloned or reformatted, or
// the file misread), so nothing may replace it before it is kept aside.
struct KeptConfig {
    bool kept = false;     // the file's bytes are whole under `path`
    bool created = false;  // made now, rather than an earlier kept copy found holding the same bytes
    platform::Path path;
    std::u16string error;  // why it could not be kept
};
// Copies `file` beside itself as "<its name>.kept-YYYYMMDD-HHMMSS" (the UTC
// time of `nowFileTime`; "-2", "-3" and on when that name is taken), made new
// and hidden, so an earlier kept copy is never overwritten. An earlier kept
// copy with the same bytes is named instead of making another.
KeptConfig KeepConfigAside(const platform::Path& file, uint64_t nowFileTime);
// "Vaultkeep.dat.kept-20261213-074205" for that moment.
std::u16string KeptConfigName(const std::u16string& fileName, uint64_t fileTime);

// The one configuration of the drive the program runs from.
extern CVaultConfig g_config;
