/*
 * Shows the two messages that refuse a file whose encrypted or decrypted path would be too long,
 * both under one caption and owned by the main window.
 */
#include "plan/PathLimits.h"

#include "platform/Prompt.h"
#include "platform/Text.h"

namespace {

constexpr char16_t kCaption[] = u"Filename length error";
constexpr size_t kMessageUnits = 1024;

}  // namespace

void ReportEncryptTooLong(const std::u16string& name) {
    const std::u16string text =
        platform::FormatText(u"The filename %s can not be encrypted because the resulting UNC will be too long.",
                             {platform::Truncated(name, kDestinationPathUnits)});
    platform::ShowMessage(platform::MainWindow(), text, kCaption, platform::kMbOk);
}

void ReportDecryptTooLong(const platform::Path& path) {
    const std::u16string text =
        platform::FormatText(u"The file %s can not be decrypted because the resulting path will be too long.", {path});
    // Here the whole formatted text is cut to kMessageUnits, while the encrypt message cuts only
    // the name, to the destination capacity.
    platform::ShowMessage(platform::MainWindow(), platform::Truncated(text, kMessageUnits), kCaption, platform::kMbOk);
}
