#include "scaler/sibling_library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "scaler/registry_utils.h"
#include "support/folder_paths.h"
#include "support/sibling_search.h"

namespace tlx {
namespace {

using test::canonicalPath;
using test::copyFile;
using test::KeepCurrentFolder;
using test::makeFolder;
using test::TempSiblingSearch;

// A name that nothing but these tests' copies answers to, so the system's
// own search order never finds it.
constexpr char kPlanted[] = "tlxPlantedSibling.so";

// Where the loaded copy lies.
std::string folderOf(platform::ModuleHandle module) {
    // Any address inside the module would tell its folder; MorfaCreate serves because the planted
    // file exports it. The tests compare the result with a canonical path, as the loader may
    // report a folder in another spelling.
    return platform::moduleFolderOf(platform::findSymbol(module, "MorfaCreate"));
}

class SiblingSearch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(search_.ready());
        ASSERT_FALSE(places_.path().empty());
        mainPath_ = places_.file("main");
        shared_ = places_.file("shared");
        filter_ = shared_ + "/" + kFilterFolder;
        // The filter folder lies inside the shared one, so it has to be made after it.
        for (const std::string* f : {&mainPath_, &shared_, &filter_}) ASSERT_TRUE(makeFolder(*f));
        // The main path is stored under the "Corvexa" sub-key only, so a search with another
        // sub-key does not find it.
        ASSERT_TRUE(TempSiblingSearch::setFolderValue("Software\\Veltrona Systems\\Corvexa",
                                                      kMainPathValue, mainPath_));
        ASSERT_TRUE(TempSiblingSearch::setFolderValue(kSettingsKey, kSharedFilesValue, shared_));
    }

    // Each folder gets a file of its own, not a link, so the loader can tell the copies apart.
    static void plant(const std::string& folder, const char* name = kPlanted) {
        ASSERT_TRUE(copyFile(TLX_FAKE_MORFA_PATH, folder + "/" + name)) << folder;
    }
    static void unplant(const std::string& folder, const char* name = kPlanted) {
        unlink((folder + "/" + name).c_str());
    }

    TempSiblingSearch search_;
    test::TempFolder places_;
    std::string mainPath_, shared_, filter_;
};

TEST_F(SiblingSearch, EachFolderIsTriedInTurn) {
    const std::string& own = search_.ownFolder();
    struct Case {
        // The folders that hold a copy in this case. Each row leaves out places that would win
        // earlier, so the next one in the order has to answer.
        std::vector<const std::string*> holding;
        const char* subKey;
        const std::string* expected;  // null: nothing loads
    } cases[] = {
        {{&own, &mainPath_, &shared_, &filter_}, "Corvexa", &own},
        {{&mainPath_, &shared_, &filter_}, "Corvexa", &mainPath_},
        {{&mainPath_, &shared_, &filter_}, nullptr, &shared_},  // Main Path only with a sub-key
        {{&mainPath_, &shared_, &filter_}, "Other", &shared_},
        {{&filter_}, nullptr, &filter_},
        {{&mainPath_}, nullptr, nullptr},
        {{}, "Corvexa", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "holders " << c.holding.size() << ", sub-key "
                                        << (c.subKey ? c.subKey : "none"));
        for (const std::string* folder : c.holding) plant(*folder);
        platform::ModuleHandle module = loadSiblingLibrary(kPlanted, c.subKey);
        if (c.expected == nullptr) {
            EXPECT_EQ(module, nullptr);
        } else {
            ASSERT_NE(module, nullptr);
            EXPECT_EQ(folderOf(module), canonicalPath(*c.expected));
            // Freed before the next case, so that one starts with no copy loaded.
            EXPECT_TRUE(platform::freeModule(module));
        }
        for (const std::string* folder : c.holding) unplant(*folder);
    }
}

TEST_F(SiblingSearch, NameWithAFolderIsLoadedUnchanged) {
    // chdir acts on the whole process, so this is set up before the folder changes.
    KeepCurrentFolder keep;
    plant(search_.ownFolder());
    plant(shared_);
    plant(filter_);
    // The copy named, not the one the search would find first.
    platform::ModuleHandle module = loadSiblingLibrary((filter_ + "/" + kPlanted).c_str(), nullptr);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(folderOf(module), canonicalPath(filter_));
    EXPECT_TRUE(platform::freeModule(module));
    // A relative folder is the caller's own choice and stays relative.
    ASSERT_EQ(chdir(shared_.c_str()), 0);
    // Resolved from the shared folder, this relative name leads to the filter folder, although the
    // shared folder holds a copy too.
    module = loadSiblingLibrary((std::string(kFilterFolder) + "/" + kPlanted).c_str(), nullptr);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(folderOf(module), canonicalPath(filter_));
    EXPECT_TRUE(platform::freeModule(module));
    // No search behind a name with a folder that does not load.
    EXPECT_EQ(loadSiblingLibrary((places_.file("nowhere") + "/" + kPlanted).c_str(), nullptr),
              nullptr);
}

TEST_F(SiblingSearch, WorkingFolderIsNeverSearched) {
    KeepCurrentFolder keep;
    test::TempFolder cwd;
    // Copies lie both in the working folder and in its "lib", so "." and "lib" would each lead to
    // a real file. A null result below therefore means the place was refused, not that it was
    // empty.
    ASSERT_TRUE(makeFolder(cwd.file("lib")));
    plant(cwd.path());
    plant(cwd.file("lib"));
    ASSERT_EQ(chdir(cwd.path().c_str()), 0);
    EXPECT_EQ(loadSiblingLibrary(kPlanted, nullptr), nullptr);
    // Relative configured folders would resolve against the working folder.
    ASSERT_TRUE(TempSiblingSearch::setFolderValue(kSettingsKey, kSharedFilesValue, "lib"));
    EXPECT_EQ(loadSiblingLibrary(kPlanted, nullptr), nullptr);
    ASSERT_TRUE(TempSiblingSearch::setFolderValue(kSettingsKey, kSharedFilesValue, "."));
    EXPECT_EQ(loadSiblingLibrary(kPlanted, nullptr), nullptr);
    // Once the library lies in a configured folder, that copy loads.
    plant(shared_);
    // The working folder has not changed; only the absolute path makes the difference.
    ASSERT_TRUE(TempSiblingSearch::setFolderValue(kSettingsKey, kSharedFilesValue, shared_));
    platform::ModuleHandle module = loadSiblingLibrary(kPlanted, nullptr);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(folderOf(module), canonicalPath(shared_));
    EXPECT_TRUE(platform::freeModule(module));
}

TEST_F(SiblingSearch, SystemSearchOrderComesLast) {
    // None of the test's folders holds this library, so only the system's search can find it.
    platform::ModuleHandle libc = loadSiblingLibrary("libc.so.6", nullptr);
    ASSERT_NE(libc, nullptr);
    EXPECT_NE(platform::findSymbol(libc, "strlen"), nullptr);
    // This gives back one reference; the running program keeps its C library loaded.
    EXPECT_TRUE(platform::freeModule(libc));
    // dlopen itself answers a null name with a handle on the main program, so null has to be
    // turned away explicitly.
    EXPECT_EQ(loadSiblingLibrary(nullptr, nullptr), nullptr);
    EXPECT_EQ(loadSiblingLibrary("", nullptr), nullptr);
}

TEST(SiblingSearchSeam, OwnFolderOverrideRefusesWhatItCannotKeep) {
    EXPECT_FALSE(setOwnFolderOverride(""));
    // 5000 characters are longer than a path may be on Linux, and the override has to refuse them,
    // not cut them short.
    EXPECT_FALSE(setOwnFolderOverride(std::string(5000, 'x').c_str()));
    EXPECT_TRUE(setOwnFolderOverride("/tmp"));
    // Null is accepted as well, and it comes last so that "/tmp" is not the last value set.
    EXPECT_TRUE(setOwnFolderOverride(nullptr));
}

}  // namespace
}  // namespace tlx
