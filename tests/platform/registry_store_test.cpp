/*
 * Exercises the registry store from the in-memory tree up to files shared between processes.
 * RegKey trees are built and searched, turned into text by regSerialize and read back by regParse,
 * then loaded and updated per root through regLoadRoot and regUpdateRoot. The file tests redirect
 * the roots into a temporary folder, while the location test drops that override and changes
 * environment variables instead. The last test runs writers in threads and a child process against
 * one root while a reader checks the snapshots it loads.
 */
#include "platform/registry_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_registry.h"

namespace tlx::platform {
namespace {

// Takes a std::string rather than a C string so that data may contain zero bytes; callers with
// such data pass the length themselves.
RegValue makeValue(uint32_t type, std::string bytes) {
    RegValue v;
    v.type = type;
    v.data.assign(bytes.begin(), bytes.end());
    return v;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool setValue(RegRoot root, const std::string& path, const std::string& name,
              const RegValue& value) {
    // A refused path or name makes the callback return false, and the update then reports failure
    // without writing the root's file.
    return regUpdateRoot(root, [&](RegKey& tree) {
        RegKey* key = tree.create(path);
        return key != nullptr && key->setValue(name, value);
    });
}

TEST(RegKeyTree, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    RegKey root;
    ASSERT_NE(root.create("Software\\Veltrona Systems"), nullptr);
    // The path differs from the first one in case alone, so create must walk into the existing
    // keys and add just the last. Otherwise the root would end up with two sub-keys.
    RegKey* settings = root.create("SOFTWARE\\veltrona systems\\Corvexa Settings");
    ASSERT_EQ(settings, root.find("software\\VELTRONA SYSTEMS\\corvexa settings"));
    ASSERT_EQ(root.subKeys().size(), 1u);
    EXPECT_EQ(root.subKeys()[0].name(), "Software");
    EXPECT_EQ(root.find("Software")->subKeys()[0].name(), "Veltrona Systems");

    RegKey* key = root.find("software\\veltrona systems");
    ASSERT_TRUE(key->setValue("Main Path", makeValue(kRegSz, "a")));
    // Setting a value again under another spelling replaces its data but keeps the first name, so
    // the count stays at one.
    ASSERT_TRUE(key->setValue("MAIN PATH", makeValue(kRegSz, "b")));
    ASSERT_EQ(key->values().size(), 1u);
    EXPECT_EQ(key->values()[0].first, "Main Path");
    EXPECT_EQ(key->value("main path")->data, makeValue(kRegSz, "b").data);

    // Empty names in a path are skipped; the empty path is the key itself.
    EXPECT_EQ(root.find("\\Software\\\\Veltrona Systems\\"), key);
    EXPECT_EQ(root.find(""), &root);
    EXPECT_EQ(root.find("Software\\Missing"), nullptr);
}

TEST(RegKeyTree, RefusesNamesAndDataBeyondTheRegistryLimits) {
    RegKey root;
    EXPECT_NE(root.create(std::string(kRegMaxKeyNameLength, 'k')), nullptr);
    // The first part, "ok", is a valid name; it must still not be left behind when a later part is
    // one character too long.
    EXPECT_EQ(root.create("ok\\" + std::string(kRegMaxKeyNameLength + 1, 'k')), nullptr);
    EXPECT_EQ(root.find("ok"), nullptr) << "a refused path creates nothing";
    EXPECT_TRUE(root.setValue(std::string(kRegMaxValueNameLength, 'v'), RegValue()));
    EXPECT_FALSE(root.setValue(std::string(kRegMaxValueNameLength + 1, 'v'), RegValue()));
    RegValue big;
    big.data.resize(kRegMaxValueSize + 1);
    EXPECT_FALSE(root.setValue("big", big));
}

TEST(RegStoreFormat, RoundTripsAwkwardNamesTypesAndData) {
    RegKey root;
    root.setValue("", makeValue(kRegSz, std::string("root default\0", 13)));
    // Creates four nested keys. Tab and line break are the format's own separators and the percent
    // sign starts an escape, so these names survive only if they are escaped on writing.
    RegKey* key = root.create("Tab\tKey\\Line\nBreak\\100%\\caf\xc3\xa9");
    key->setValue("", makeValue(kRegSz, ""));
    // The explicit length of 8 keeps the leading zero byte, where a plain C string would end at
    // once. The bytes cover control characters, values above 0x7f, the escape sign and a line
    // break.
    key->setValue("name with \\ backslash\tand tab",
                  makeValue(kRegBinary, std::string("\0\x01\x7f\x80\xff%\r\n", 8)));
    key->setValue("dword", makeValue(kRegDword, std::string("\x04\x03\x02\x01", 4)));
    key->setValue("odd type", makeValue(0xFFFFFFFFu, "x"));
    root.create("Empty\\Leaf");  // keys without values survive too

    std::string text = regSerialize(root);
    for (char c : text.substr(0, text.size() - 1)) {
        // Line breaks and tabs are legitimate here as record and field separators. One left
        // unescaped inside a name would pass this loop, but the round trip below would catch it.
        if (c == '\n' || c == '\t') continue;
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << "raw control byte in the file";
    }
    RegKey back;
    ASSERT_TRUE(regParse(text, &back));
    EXPECT_TRUE(back == root);
}

TEST(RegStoreFormat, HandEditedFilesParse) {
    // Mixes both line ending styles, a comment, a blank line and a second spelling of the same
    // key. A V record belongs to the K record before it, so "n" lands in Software\A\B.
    RegKey root;
    ASSERT_TRUE(
        regParse("tlxconv registry 1\r\n# a comment\n\nK\tSoftware\\A\r\nV\tPath\t1\t/opt/x%00\n"
                 "K\tsoftware\\a\\B\nV\tn\t4\t%01%00%00%00",  // no final line break
                 &root));
    ASSERT_NE(root.find("Software\\A"), nullptr);
    // The escape %00 becomes a real zero byte, so the data is six characters plus one, 7 bytes.
    EXPECT_EQ(root.find("Software\\A")->value("path")->data,
              makeValue(kRegSz, std::string("/opt/x\0", 7)).data);
    EXPECT_EQ(root.find("Software\\A\\B")->value("n")->type, kRegDword);
    // The tree still holds the keys parsed above; a parse replaces the old content instead of
    // adding to it.
    EXPECT_TRUE(regParse("", &root)) << "an empty file is an empty store";
    EXPECT_TRUE(root.empty());
}

TEST(RegStoreFormat, DamagedTextReadsAsNothing) {
    const char* damaged[] = {
        "garbage\n",
        "tlxconv registry 2\n",
        "tlxconv registry 1\nK\n",                       // missing field
        "tlxconv registry 1\nK\ta\tb\n",                 // extra field
        "tlxconv registry 1\nV\tn\t1\n",                 // missing data
        "tlxconv registry 1\nV\tn\tx1\tdata\n",          // type not decimal
        "tlxconv registry 1\nV\tn\t4294967296\tdata\n",  // type beyond 32 bits
        "tlxconv registry 1\nV\tn\t1\t%G0\n",            // bad escape
        "tlxconv registry 1\nV\tn\t1\tab%4\n",           // escape cut short
        "tlxconv registry 1\nV\tn\t1\ta\x01z\n",         // raw control byte
        "tlxconv registry 1\nX\ta\n",                    // unknown record
    };
    // The tree starts with a key in it, so the check also shows that a failed parse clears the
    // output and leaves no mix of old and new keys.
    for (const char* text : damaged) {
        RegKey root;
        root.create("left over");
        EXPECT_FALSE(regParse(text, &root)) << text;
        EXPECT_TRUE(root.empty()) << text;
    }
    // The text before the zeros is valid and 23 bytes long; four zero bytes make 27. The length is
    // spelled out because the string would otherwise end at the first zero.
    std::string nul("tlxconv registry 1\nK\ta\n\0\0\0\0", 27);
    RegKey root;
    EXPECT_FALSE(regParse(nul, &root));
    std::string longName =
        "tlxconv registry 1\nK\t" + std::string(kRegMaxKeyNameLength + 1, 'k') + "\n";
    EXPECT_FALSE(regParse(longName, &root));
}

// The test framework builds a new fixture object for each test, so each one gets its own
// TempRegistry.
class RegStoreFiles : public ::testing::Test {
protected:
    test::TempRegistry registry_;
};

TEST_F(RegStoreFiles, EachRootHasItsOwnFileInTheOverrideFolder) {
    ASSERT_FALSE(registry_.path().empty());
    EXPECT_EQ(regRootFilePath(RegRoot::LocalMachine), registry_.file("HKEY_LOCAL_MACHINE"));
    EXPECT_EQ(regRootFilePath(RegRoot::CurrentUser), registry_.file("HKEY_CURRENT_USER"));
    EXPECT_EQ(regRootFilePath(RegRoot::Users), registry_.file("HKEY_USERS"));
    EXPECT_EQ(regRootFilePath(static_cast<RegRoot>(0x80000000u)), "");

    // A missing file and a damaged one both read as an empty tree; the status alone tells a caller
    // which it was.
    RegLoadStatus status;
    EXPECT_TRUE(regLoadRoot(RegRoot::LocalMachine, &status).empty());
    EXPECT_EQ(status, RegLoadStatus::Missing);

    ASSERT_TRUE(setValue(RegRoot::LocalMachine, "A", "v", makeValue(kRegSz, "machine")));
    ASSERT_TRUE(setValue(RegRoot::CurrentUser, "A", "v", makeValue(kRegSz, "user")));
    // "machine" has 7 bytes and "user" has 4, so the sizes show which file was read. The loaded
    // tree is a temporary that lives to the end of the statement, so pointers found in it must not
    // be kept.
    EXPECT_EQ(regLoadRoot(RegRoot::LocalMachine, &status).find("A")->value("v")->data.size(), 7u);
    EXPECT_EQ(status, RegLoadStatus::Loaded);
    EXPECT_EQ(regLoadRoot(RegRoot::CurrentUser).find("A")->value("v")->data.size(), 4u);
    EXPECT_TRUE(regLoadRoot(RegRoot::Users).empty());
    EXPECT_NE(access(registry_.file("HKEY_LOCAL_MACHINE.tmp").c_str(), F_OK), 0)
        << "no temporary file left";
}

TEST_F(RegStoreFiles, UpdateThatChangesNothingWritesNothing) {
    // A callback that returns false makes the update return false, and the file is not even
    // created.
    EXPECT_FALSE(regUpdateRoot(RegRoot::LocalMachine, [](RegKey&) { return false; }));
    EXPECT_NE(access(registry_.file("HKEY_LOCAL_MACHINE").c_str(), F_OK), 0);
}

TEST_F(RegStoreFiles, MissingFoldersAreCreated) {
    // None of the three folders exists yet, so the first write has to create the whole chain.
    std::string nested = registry_.path() + "/a/b/c";
    ASSERT_TRUE(setRegistryFolderOverride(nested.c_str()));
    EXPECT_TRUE(setValue(RegRoot::Users, ".DEFAULT", "v", makeValue(kRegSz, "x")));
    EXPECT_EQ(access((nested + "/HKEY_USERS").c_str(), F_OK), 0);
}

TEST_F(RegStoreFiles, DamagedFileReadsEmptyAndIsNotOverwritten) {
    const std::string file = registry_.file("HKEY_LOCAL_MACHINE");
    // The key line is valid and only the value's escape is bad, yet the whole file is rejected: a
    // partly read tree could be mistaken for the full content.
    const std::string damaged = "tlxconv registry 1\nK\tSoftware\nV\tbroken\t1\t%Z\n";
    writeAll(file, damaged);
    RegLoadStatus status;
    EXPECT_TRUE(regLoadRoot(RegRoot::LocalMachine, &status).empty());
    EXPECT_EQ(status, RegLoadStatus::Damaged);
    // An update starts from the loaded tree. Going on from the empty tree of a damaged file would
    // replace everything the user might still recover, so it must fail and leave the bytes alone.
    EXPECT_FALSE(setValue(RegRoot::LocalMachine, "Software", "new", makeValue(kRegSz, "x")));
    EXPECT_EQ(readAll(file), damaged);

    ASSERT_EQ(mkdir(registry_.file("HKEY_USERS").c_str(), 0755), 0);  // not a file at all
    EXPECT_TRUE(regLoadRoot(RegRoot::Users, &status).empty());
    EXPECT_EQ(status, RegLoadStatus::Damaged);
}

TEST(RegStoreLocations, FollowTheUsersConfigFolder) {
    // Passing null removes the override, so the default locations apply from here on.
    ASSERT_TRUE(setRegistryFolderOverride(nullptr));
    EXPECT_EQ(regRootFilePath(RegRoot::LocalMachine), "/etc/tlxconv/registry/HKEY_LOCAL_MACHINE");
    EXPECT_EQ(regRootFilePath(RegRoot::Users), "/etc/tlxconv/registry/HKEY_USERS");

    // Copied into strings because setenv may invalidate the pointers getenv returned. The checks
    // below are EXPECTs, which carry on after a failure, so the variables are still restored at
    // the end.
    std::string savedXdg = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(regRootFilePath(RegRoot::CurrentUser),
              "/xdg/config/tlxconv/registry/HKEY_CURRENT_USER");
    // A relative XDG_CONFIG_HOME counts as unset, and the path falls back to .config below HOME.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(regRootFilePath(RegRoot::CurrentUser),
              "/home/someone/.config/tlxconv/registry/HKEY_CURRENT_USER");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(regRootFilePath(RegRoot::CurrentUser),
              "/home/someone/.config/tlxconv/registry/HKEY_CURRENT_USER");

    if (savedXdg.empty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    if (savedHome.empty())
        unsetenv("HOME");
    else
        setenv("HOME", savedHome.c_str(), 1);
    EXPECT_FALSE(setRegistryFolderOverride(std::string(5000, 'x').c_str()));
}

// Writers in threads of this process and in a second process, with a reader
// watching: every snapshot parses and no write is lost.
TEST_F(RegStoreFiles, ConcurrentWritersNeverLeaveADamagedStore) {
    constexpr int kWrites = 40;
    // Writes 40 values of 3000 bytes, each in an update of its own, and stops at the first
    // failure. The fill letter cycles through the alphabet: i = 27 gives 'b'.
    auto writer = [](const std::string& tag) {
        for (int i = 0; i < kWrites; ++i) {
            std::string name = tag + "_" + std::to_string(i);
            // Large enough that a torn write would show.
            if (!setValue(RegRoot::LocalMachine, "Load\\" + tag, name,
                          makeValue(kRegBinary, std::string(3000, 'a' + i % 26)))) {
                return false;
            }
        }
        return true;
    };

    // Forked before any thread starts, because a child gets only the forking thread and a lock
    // held by another would stay locked there. _exit skips destructors and the test runner's exit
    // work, which belong to the parent.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(writer("process") ? 0 : 1);

    std::atomic<bool> done{false};
    std::atomic<int> damagedSeen{0}, wentBack{0}, snapshots{0};
    std::thread reader([&] {
        size_t lastCount = 0;
        while (!done) {
            RegLoadStatus status;
            RegKey tree = regLoadRoot(RegRoot::LocalMachine, &status);
            if (status == RegLoadStatus::Damaged) ++damagedSeen;
            // Writes only add values, so a snapshot with fewer than the one
            // before saw a half-written file.
            size_t count = 0;
            if (const RegKey* load = tree.find("Load")) {
                for (const RegKey& sub : load->subKeys()) count += sub.values().size();
            }
            if (count < lastCount) ++wentBack;
            lastCount = count;
            ++snapshots;
        }
    });
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 3; ++t) {
        // t is captured by value, since the loop changes it while the new threads are starting.
        threads.emplace_back([&, t] {
            if (!writer("thread" + std::to_string(t))) ++failures;
        });
    }
    for (auto& t : threads) t.join();
    int childStatus = 0;
    ASSERT_EQ(waitpid(child, &childStatus, 0), child);
    // Set after the threads and the child have finished, so the reader keeps loading for as long
    // as anything is being written.
    done = true;
    reader.join();

    EXPECT_TRUE(WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(damagedSeen, 0) << "of " << snapshots << " snapshots";
    EXPECT_EQ(wentBack, 0) << "of " << snapshots << " snapshots";
    RegKey tree = regLoadRoot(RegRoot::LocalMachine);
    // Four writers with 40 values each must leave 160 in all; a lost update would show as a
    // smaller count under one tag.
    for (const char* tag : {"process", "thread0", "thread1", "thread2"}) {
        const RegKey* key = tree.find(std::string("Load\\") + tag);
        ASSERT_NE(key, nullptr) << tag;
        EXPECT_EQ(key->values().size(), static_cast<size_t>(kWrites)) << tag;
    }
}

}  // namespace
}  // namespace tlx::platform
