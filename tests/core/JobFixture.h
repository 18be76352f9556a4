// A logged-in vault on a temporary drive, with its own temporary folder, and
// the helpers the job tests share.
#pragma once
#include <random>
#include <string>

#include "engine/Container.h"
#include "engine/ContainerIo.h"
#include "engine/DecryptJob.h"
#include "engine/EncryptJob.h"
#include "engine/JobView.h"
#include "engine/ScrambledName.h"
#include "tests/core/VaultFixture.h"
#include "vault/VaultSession.h"

class JobFixture : public VaultFixture {
protected:
    void SetUp() override {
        VaultFixture::SetUp();
        UseTempFolder(temp.path());
        SetJobView(nullptr);
        SetUpVault(u"password", u"answer");
        ASSERT_TRUE(LoginCheck(u"password"));
        OpenSession(g_vaultKey);
        g_config.setScrambleNames(0);
        prompt.Clear();
    }

    void TearDown() override {
        UseTempFolder(systemTemp);
        VaultFixture::TearDown();
    }

    static std::string RandomBytes(size_t n, unsigned seed = 7) {
        std::mt19937 gen(seed);
        std::string bytes(n, '\0');
        for (char& c : bytes) c = static_cast<char>(gen());
        return bytes;
    }

    // Encrypts `plain` in place, the way the encrypt command does.
    int EncryptInPlace(const platform::Path& plain, CEncryptJob* job = nullptr) {
        CEncryptJob local;
        CEncryptJob& run = job ? *job : local;
        run.AddWorkItem(MakeEncryptWorkItem(true, plain, plain, FileNameOf(plain)));
        return run.Run();
    }

    // Makes `path` a container of `original` and returns the container's bytes.
    std::string SealedFile(const platform::Path& path, const std::string& original) {
        WriteAll(path, original);
        EXPECT_EQ(EncryptInPlace(path), 0);
        return ReadAll(path);
    }

    // Deciphers a container outside the drive and returns its bytes ("" if it is none).
    std::string Decipher(const platform::Path& container) {
        const platform::Path out = temp / u"check.out";
        std::u16string name;
        if (WritePlainFile(
                container, out, {}, [](double) { return true; }, &name) != IoResult::kDone)
            return "<not a container>";
        const std::string bytes = ReadAll(out);
        platform::RemoveFile(out);
        return bytes;
    }

    // The file's data survived: as plain bytes at `plain`, as a container at
    // `container`, or as a copy kept in the work folder.
    ::testing::AssertionResult DataSurvives(const platform::Path& plain, const platform::Path& container,
                                            const std::string& original) {
        if (platform::FileExists(plain)) {
            const std::string bytes = ReadAll(plain);
            if (bytes == original) return ::testing::AssertionSuccess();
            if (!SamePath(plain, container)) return ::testing::AssertionFailure() << "the plain file was changed";
        }
        if (platform::FileExists(container) && Decipher(container) == original) return ::testing::AssertionSuccess();
        for (const std::u16string& name : ListNames(WorkFolder()))
            if (name.rfind(u"Kept-", 0) == 0 && Decipher(WorkFolder() + name) == original)
                return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the file's data is lost";
    }

    // No staging file beside the data and no work file left in the temporary folder.
    ::testing::AssertionResult NoStrays(const platform::Path& folder) {
        for (const std::u16string& name : ListNames(folder))
            if (IsStagingName(name)) return ::testing::AssertionFailure() << "stray " << Printable(name);
        for (const std::u16string& name : ListNames(WorkFolder()))
            if (IsWorkFileName(name) || (name.size() > 4 && name.compare(name.size() - 4, 4, u".job") == 0 &&
                                         IsWorkFileName(name.substr(0, name.size() - 4))))
                return ::testing::AssertionFailure() << "work file " << Printable(name) << " left behind";
        return ::testing::AssertionSuccess();
    }

    platform::Path systemTemp = platform::TempFolder();  // taken before SetUp moves it
    TempDir temp;
};
