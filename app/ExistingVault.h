// What a drive whose configuration does not open may still hold: its old
// configuration file and containers that only that file's key opens. First-run
// setup would make both unreachable, so start-up keeps the file aside and asks
// before setup runs.
#pragma once
#include <cstddef>
#include <string>

#include "platform/FileSystem.h"
#include "vault/VaultConfig.h"

struct ContainerCount {
    size_t found = 0;
    bool complete = true;  // false when the walk stopped at its bound
};
// Files under `root` with a container's size and header, whatever vault
// wrote them: nobody is logged in yet. Links are not followed, the program's
// own files are passed over, and at most `maxEntries` entries are looked at.
ContainerCount CountContainers(const platform::Path& root, size_t maxEntries);

// The question asked before setup; empty when there is nothing to warn of
// (no configuration file and no container). `kept` is null when the drive
// has no configuration file.
std::u16string SetupWarningText(const platform::Path& configFile, const KeptConfig* kept, const ContainerCount& count);
// Told instead when the file cannot be kept: setup then does not run.
std::u16string NotKeptText(const platform::Path& configFile, const KeptConfig& kept);

// Keeps the configuration file aside when it exists, warns, and asks. True
// when setup may run; `kept` then tells what was kept.
bool ConfirmSetupOverExistingVault(const platform::Path& root, KeptConfig* kept);
// A copy kept for a setup that did not complete is removed again: the
// configuration file itself is still there.
void DropUnusedKeptCopy(const KeptConfig& kept);
