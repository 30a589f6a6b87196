/*
 * Covers the typed registry calls on top of the platform store: reading, writing, querying,
 * deleting, copying and listing, and the library folders taken from settings. Most tests plant raw
 * values with store(), bypassing the typed writer, and then check what the typed calls return. The
 * calls answer 1 for success and 0 for refusal, and a size argument usually carries the capacity
 * in and the used or needed size out. Buffers are filled with a marker first, so that a refused
 * call can be shown to have written nothing.
 */
#include "scaler/registry_utils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/temp_registry.h"

namespace tlx {
namespace {

using platform::RegKey;
using platform::RegValue;

const uint8_t* bytes(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

class RegistryUtils : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(registry_.path().empty()); }

    // Puts a value into the store as another program might have written it.
    static void store(RegRoot root, const char* path, const char* name, uint32_t type,
                      const std::string& data) {
        RegValue v;
        v.type = type;
        v.data.assign(data.begin(), data.end());
        // Goes straight to the platform store, so tests can plant data the typed writer would not
        // produce, such as text without a terminator.
        ASSERT_TRUE(platform::regUpdateRoot(
            root, [&](RegKey& tree) { return tree.create(path)->setValue(name, v); }));
    }
    bool fileExists(const char* name) const {
        return access(registry_.file(name).c_str(), F_OK) == 0;
    }

    test::TempRegistry registry_;
};

TEST_F(RegistryUtils, EveryTypeReadsBackWhatWasWritten) {
    const int32_t number = -123456;
    const uint8_t blob[] = {0, 1, 2, 0xFF, 0};
    const uint32_t dword = 0xDEADBEEFu;
    // Text sizes include the terminator: "default text" is 12 characters and reads back as 13
    // bytes. DefaultNumber is stored as decimal text but reads back as a 4-byte integer, which is
    // why its stored type is kRegSz.
    struct Case {
        RegValueType type;
        const uint8_t* data;
        uint32_t size;      // given for binary only
        uint32_t stored;    // the type found in the store
        uint32_t readSize;  // what the read reports
    } cases[] = {
        {RegValueType::DefaultText, bytes("default text"), 0, platform::kRegSz, 13},
        {RegValueType::String, bytes("/opt/veltrona"), 0, platform::kRegSz, 14},
        {RegValueType::ExpandString, bytes("$HOME/lib"), 0, platform::kRegExpandSz, 10},
        {RegValueType::Binary, blob, sizeof blob, platform::kRegBinary, sizeof blob},
        {RegValueType::Dword, reinterpret_cast<const uint8_t*>(&dword), 0, platform::kRegDword, 4},
        {RegValueType::DefaultNumber, reinterpret_cast<const uint8_t*>(&number), 0,
         platform::kRegSz, 4},
        {RegValueType::NamedString, bytes("named"), 0, platform::kRegSz, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // A copy, because the write call may store the written size through the pointer and the
        // table is const.
        uint32_t size = c.size;
        ASSERT_EQ(
            regWriteValue(RegRoot::LocalMachine, "Software\\T", "value", c.data, c.type, &size), 1);
        uint8_t out[64];
        // The marker 0xAA makes the byte just after the value checkable; a zero fill would hide a
        // stray terminator.
        std::memset(out, 0xAA, sizeof out);
        uint32_t outSize = sizeof out;
        ASSERT_EQ(
            regReadValue(RegRoot::LocalMachine, "Software\\T", "value", out, c.type, &outSize), 1);
        EXPECT_EQ(outSize, c.readSize);
        if (c.type == RegValueType::DefaultNumber) {
            int32_t back;
            std::memcpy(&back, out, 4);
            EXPECT_EQ(back, number);
        } else {
            // Comparing readSize bytes covers the terminator of the text types as well.
            EXPECT_EQ(std::memcmp(out, c.data, c.readSize), 0);
        }
        EXPECT_EQ(out[outSize], 0xAA) << "nothing written past the value";

        // The default-value types live in a sub-key named by the value name.
        bool byDefault =
            c.type == RegValueType::DefaultText || c.type == RegValueType::DefaultNumber;
        uint32_t type = 0, infoSize = 0;
        ASSERT_EQ(regQueryValueInfo(RegRoot::LocalMachine,
                                    byDefault ? "Software\\T\\value" : "Software\\T",
                                    byDefault ? "" : "value", &type, &infoSize),
                  1);
        EXPECT_EQ(type, c.stored);
        // Removes the key so that the next case cannot pass by reading what this one left behind.
        ASSERT_EQ(regDeleteTree(RegRoot::LocalMachine, "Software", "T"), 1);
    }
}

TEST_F(RegistryUtils, DecimalNumbersAreRangeCheckedInto32Bits) {
    // The limits are tested one step to either side: 2147483647 is accepted and 2147483648
    // refused, not wrapped to a negative number. The 20-digit case is too large even for 64 bits.
    struct Case {
        const char* text;
        int32_t found;
        int32_t value;
    } cases[] = {
        {"1234", 1, 1234},
        {"  -2147483648", 1, INT32_MIN},
        {"+2147483647", 1, INT32_MAX},
        {"42 and more", 1, 42},  // read as "%ld" reads it
        {"2147483648", 0, 0},
        {"-2147483649", 0, 0},
        {"99999999999999999999", 0, 0},
        {"abc", 0, 0},
        {"", 0, 0},
        {"123456789012345678901234567890", 0, 0},  // does not fit the 30-character field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A default number is the unnamed value of the sub-key, so reading "count" under "N" looks
        // in the key N\count.
        store(RegRoot::LocalMachine, "N\\count", "", platform::kRegSz, std::string(c.text) + '\0');
        // -7 appears in none of the cases, so finding it afterwards shows that a refused read left
        // the output alone.
        int32_t out = -7;
        uint32_t size = 0;  // fixed-size reads ignore the capacity
        EXPECT_EQ(regReadValue(RegRoot::LocalMachine, "N", "count", &out,
                               RegValueType::DefaultNumber, &size),
                  c.found);
        EXPECT_EQ(out, c.found ? c.value : -7);
        if (c.found) {
            EXPECT_EQ(size, 4u);
        }
    }
    // Reads without a size pointer work for the fixed-size types.
    int32_t out = 0;
    // Stored without a terminator; the number must still be read correctly from exactly two bytes.
    store(RegRoot::LocalMachine, "N\\count", "", platform::kRegSz, "77");
    EXPECT_EQ(regReadValue(RegRoot::LocalMachine, "N", "count", &out, RegValueType::DefaultNumber,
                           nullptr),
              1);
    EXPECT_EQ(out, 77);
    // A named value of the same name is not the default value.
    store(RegRoot::LocalMachine, "M", "count", platform::kRegSz, "5");
    EXPECT_EQ(regReadValue(RegRoot::LocalMachine, "M", "count", &out, RegValueType::DefaultNumber,
                           nullptr),
              0);
}

TEST_F(RegistryUtils, StringsAreBoundedTerminatedAndNeverCut) {
    // Ten characters and a terminator make 11 bytes, the smallest capacity that will do.
    store(RegRoot::LocalMachine, "S", "ten", platform::kRegSz, std::string("0123456789\0", 11));
    store(RegRoot::LocalMachine, "S", "bare", platform::kRegSz,
          "abc");  // stored without its terminator
    // Six bytes with a terminator in the middle; read as text, the value ends at the first one and
    // gives "ab".
    store(RegRoot::LocalMachine, "S", "inner", platform::kRegSz, std::string("ab\0cd\0", 6));

    char buf[16];
    std::memset(buf, 'x', sizeof buf);
    uint32_t size = 10;  // one short of the text and its terminator
    EXPECT_EQ(regReadValue(RegRoot::LocalMachine, "S", "ten", buf, RegValueType::String, &size), 0);
    EXPECT_EQ(size, 11u) << "the size it needs";
    EXPECT_EQ(std::string(buf, sizeof buf), std::string(sizeof buf, 'x')) << "refused, not cut";

    // Set again because the refused call replaced it; the value happens to be the size just
    // reported.
    size = 11;
    EXPECT_EQ(regReadValue(RegRoot::LocalMachine, "S", "ten", buf, RegValueType::String, &size), 1);
    EXPECT_STREQ(buf, "0123456789");

    std::memset(buf, 'x', sizeof buf);
    // Three stored bytes plus the terminator the read adds need 4. With a capacity of 3 the read
    // is refused, since the text would otherwise come back unterminated.
    size = 4;
    EXPECT_EQ(regReadValue(RegRoot::LocalMachine, "S", "bare", buf, RegValueType::String, &size),
              1);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(size, 4u);
    size = 3;
    EXPECT_EQ(regReadValue(RegRoot::LocalMachine, "S", "bare", buf, RegValueType::String, &size),
              0);

    size = sizeof buf;
    EXPECT_EQ(
        regReadValue(RegRoot::LocalMachine, "S", "inner", buf, RegValueType::NamedString, &size),
        1);
    EXPECT_STREQ(buf, "ab");

    // Without a size the buffer's capacity is unknown: nothing is written.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(regReadValue(RegRoot::LocalMachine, "S", "ten", buf, RegValueType::String, nullptr),
              0);
    EXPECT_EQ(buf[0], 'x');

    // A folder longer than the search's buffer is refused rather than cut.
    std::string longFolder(kFolderValueCapacity, 'f');
    store(RegRoot::LocalMachine, kSettingsKey, kSharedFilesValue, platform::kRegSz,
          longFolder + '\0');
    EXPECT_TRUE(configuredLibraryFolders(nullptr).empty());
}

TEST_F(RegistryUtils, UnknownTypeReadsAndWritesNothing) {
    // The type number 7 matches none of the handled types. Both the text and the size must come
    // back unchanged.
    char buf[8] = "keep";
    uint32_t size = sizeof buf;
    store(RegRoot::LocalMachine, "K", "v", platform::kRegSz, "x");
    EXPECT_EQ(
        regReadValue(RegRoot::LocalMachine, "K", "v", buf, static_cast<RegValueType>(7), &size), 0);
    EXPECT_STREQ(buf, "keep");
    EXPECT_EQ(size, sizeof buf);
    EXPECT_EQ(regWriteValue(RegRoot::CurrentUser, "K", "v", bytes("x"),
                            static_cast<RegValueType>(7), &size),
              0);
    // An update that went through would have created this file, so its absence shows that the
    // write was refused before reaching the store.
    EXPECT_FALSE(fileExists("HKEY_CURRENT_USER")) << "the store was not touched";
}

TEST_F(RegistryUtils, PerUserReadsFallBackToTheDefaultUser) {
    // The fallback for a per-user path is the same path below .DEFAULT in the Users root.
    store(RegRoot::Users, ".DEFAULT\\Software\\App", "Colour", platform::kRegSz,
          std::string("blue\0", 5));
    char buf[16];
    uint32_t size = sizeof buf;
    EXPECT_EQ(regReadValue(RegRoot::CurrentUser, "Software\\App", "Colour", buf,
                           RegValueType::String, &size),
              1);
    EXPECT_STREQ(buf, "blue");

    // The machine-wide root has no fallback.
    size = sizeof buf;
    EXPECT_EQ(regReadValue(RegRoot::LocalMachine, "Software\\App", "Colour", buf,
                           RegValueType::String, &size),
              0);

    // The user's own value wins once there is one.
    store(RegRoot::CurrentUser, "Software\\App", "Colour", platform::kRegSz,
          std::string("red\0", 4));
    // The second argument picks the root: 1 means per user and 0 the machine, as the last check of
    // this test shows.
    RegValueRef ref("Software\\App", 1, "Colour", RegValueType::String);
    EXPECT_EQ(ref.root, RegRoot::CurrentUser);
    EXPECT_EQ(ref.read(buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "red");
    ref.useMachine();
    EXPECT_EQ(ref.read(buf, sizeof buf), 0);
    // Reading the Users root directly looks for Software\App at its top, without the .DEFAULT
    // prefix, and finds nothing. The fallback belongs to CurrentUser.
    ref.setRoot(RegRoot::Users);
    EXPECT_EQ(ref.read(buf, sizeof buf), 0);
    ref.usePerUser();
    EXPECT_EQ(ref.read(buf, sizeof buf), 1);
    EXPECT_EQ(RegValueRef("Software\\App", 0, "Colour", RegValueType::String).root,
              RegRoot::LocalMachine);
}

TEST_F(RegistryUtils, FallbackRetriesWithTheCallersCapacity) {
    // The user's value is too long; the first try reports 41 bytes needed.
    // The retry must still be bounded by the 8 bytes the caller has.
    store(RegRoot::CurrentUser, "App", "v", platform::kRegSz, std::string(40, 'u') + '\0');
    // The default user's text needs 21 bytes. A retry that took the reported 41 as its capacity
    // would accept it and write past the caller's 8.
    store(RegRoot::Users, ".DEFAULT\\App", "v", platform::kRegSz, std::string(20, 'd') + '\0');
    // The extra 32 bytes catch an overrun: the call is told 8, so a longer copy would land in the
    // marked area instead of in other variables.
    char buf[8 + 32];
    std::memset(buf, 'x', sizeof buf);
    uint32_t size = 8;
    EXPECT_EQ(regReadValue(RegRoot::CurrentUser, "App", "v", buf, RegValueType::String, &size), 0);
    EXPECT_EQ(std::string(buf, sizeof buf), std::string(sizeof buf, 'x'));

    // Now the default user's text needs 6 bytes, so the retry succeeds although the user's own
    // value still does not fit.
    store(RegRoot::Users, ".DEFAULT\\App", "v", platform::kRegSz, std::string("short\0", 6));
    size = 8;
    EXPECT_EQ(regReadValue(RegRoot::CurrentUser, "App", "v", buf, RegValueType::String, &size), 1);
    EXPECT_STREQ(buf, "short");
    EXPECT_EQ(buf[8], 'x');
}

TEST_F(RegistryUtils, DwordAndBinaryReads) {
    store(RegRoot::LocalMachine, "D", "four", platform::kRegDword,
          std::string("\x01\x02\x03\x04", 4));
    store(RegRoot::LocalMachine, "D", "five", platform::kRegBinary,
          std::string("\x01\x02\x03\x04\x05", 5));
    // size starts at 0 and the dword read still succeeds, because a fixed-size type does not use
    // it as a capacity.
    uint32_t dword = 0, size = 0;
    EXPECT_EQ(regReadValue(RegRoot::LocalMachine, "D", "four", &dword, RegValueType::Dword, &size),
              1);
    // The lowest byte comes first in the store, so 01 02 03 04 reads as 0x04030201.
    EXPECT_EQ(dword, 0x04030201u);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(
        regReadValue(RegRoot::LocalMachine, "D", "five", &dword, RegValueType::Dword, nullptr), 0)
        << "five bytes are no dword";

    uint8_t blob[8] = {};
    // The first call is refused but sets size to the 5 bytes needed. The second call passes that
    // on unchanged, which is how a caller can ask for the size and then read.
    size = 4;
    EXPECT_EQ(regReadValue(RegRoot::LocalMachine, "D", "five", blob, RegValueType::Binary, &size),
              0);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(blob[0], 0);
    EXPECT_EQ(regReadValue(RegRoot::LocalMachine, "D", "five", blob, RegValueType::Binary, &size),
              1);
    EXPECT_EQ(blob[4], 5);
}

TEST_F(RegistryUtils, WriteChecksTextLengthAndSize) {
    // The limit is 100 bytes with the terminator: 99 characters fit and 100 do not. The refused
    // write leaves the earlier value, whose size is still 100 when queried below.
    std::string text99(99, 't');
    uint32_t size = 0;
    EXPECT_EQ(regWriteValue(RegRoot::LocalMachine, "W", "t", bytes(text99.c_str()),
                            RegValueType::String, &size),
              1);
    EXPECT_EQ(size, 100u);
    std::string text100(100, 't');
    EXPECT_EQ(regWriteValue(RegRoot::LocalMachine, "W", "t", bytes(text100.c_str()),
                            RegValueType::String, &size),
              0);

    // Binary data has no terminator to measure by, so a size of 0 or a null size pointer is
    // refused.
    size = 0;
    EXPECT_EQ(
        regWriteValue(RegRoot::LocalMachine, "W", "b", bytes("abc"), RegValueType::Binary, &size),
        0);
    EXPECT_EQ(
        regWriteValue(RegRoot::LocalMachine, "W", "b", bytes("abc"), RegValueType::Binary, nullptr),
        0);
    EXPECT_EQ(
        regWriteValue(RegRoot::LocalMachine, "W", "b", nullptr, RegValueType::String, nullptr), 0);
    uint32_t dword = 9;
    // The 123 is ignored on the way in, since a dword's length is fixed, and comes back as 4.
    size = 123;
    EXPECT_EQ(regWriteValue(RegRoot::LocalMachine, "W", "d", reinterpret_cast<uint8_t*>(&dword),
                            RegValueType::Dword, &size),
              1);
    EXPECT_EQ(size, 4u);

    uint32_t type = 0;
    EXPECT_EQ(regQueryValueInfo(RegRoot::LocalMachine, "W", "t", &type, &size), 1);
    EXPECT_EQ(type, platform::kRegSz);
    EXPECT_EQ(size, 100u);
    // With both outputs null the query simply tests whether the value exists. "b" does not, as the
    // three attempts to write it were refused.
    EXPECT_EQ(regQueryValueInfo(RegRoot::LocalMachine, "W", "b", nullptr, nullptr), 0);
    EXPECT_EQ(regQueryValueInfo(RegRoot::LocalMachine, "W", "d", nullptr, nullptr), 1);
}

TEST_F(RegistryUtils, DeleteValueSubKeyAndTree) {
    // Creating the deepest key also creates A and B on the way, though neither has a value yet.
    store(RegRoot::LocalMachine, "A\\B\\C", "v", platform::kRegSz, "x");
    store(RegRoot::LocalMachine, "A\\B", "w", platform::kRegSz, "y");
    store(RegRoot::LocalMachine, "A\\Leaf", "", platform::kRegSz, "z");

    EXPECT_EQ(regDeleteValue(RegRoot::LocalMachine, "A\\B", "w"), 1);
    EXPECT_EQ(regDeleteValue(RegRoot::LocalMachine, "A\\B", "w"), 0);
    // Deleting the value "w" must leave the sub-keys of the same key untouched.
    EXPECT_EQ(regQueryValueInfo(RegRoot::LocalMachine, "A\\B\\C", "v", nullptr, nullptr), 1);

    EXPECT_EQ(regDeleteSubKey(RegRoot::LocalMachine, "A", "B"), 0) << "B still has a sub-key";
    // Values do not stand in the way of deleting a key, only sub-keys do: Leaf still has its
    // default value here.
    EXPECT_EQ(regDeleteSubKey(RegRoot::LocalMachine, "A", "Leaf"), 1);
    EXPECT_EQ(regDeleteSubKey(RegRoot::LocalMachine, "A", "Leaf"), 0);
    EXPECT_EQ(regDeleteSubKey(RegRoot::LocalMachine, "A", nullptr), 0);

    EXPECT_EQ(regDeleteTree(RegRoot::LocalMachine, "A", "B"), 1);
    // regFlushKey serves as an existence test in these checks: it gives 1 for a key that is there
    // and 0 for one that is not.
    EXPECT_EQ(regFlushKey(RegRoot::LocalMachine, "A\\B"), 0);
    EXPECT_EQ(regFlushKey(RegRoot::LocalMachine, "A"), 1);
    // With a null sub-key name the key itself is deleted together with everything below it.
    EXPECT_EQ(regDeleteTree(RegRoot::LocalMachine, "A", nullptr), 1);
    EXPECT_EQ(regFlushKey(RegRoot::LocalMachine, "A"), 0);
    EXPECT_EQ(regFlushKey(RegRoot::LocalMachine, nullptr), 1) << "the root key is always there";
    EXPECT_EQ(regDeleteTree(RegRoot::LocalMachine, nullptr, nullptr), 0)
        << "a root key is never deleted";
}

TEST_F(RegistryUtils, CopyTreeCopiesKeysValuesAndTypes) {
    store(RegRoot::LocalMachine, "Src", "top", platform::kRegDword,
          std::string("\x07\x00\x00\x00", 4));
    store(RegRoot::LocalMachine, "Src\\Sub\\Deep", "big", platform::kRegBinary,
          std::string(100, 'b'));
    // The destination starts with one value the source lacks and one it shares, to show that
    // copying merges: "kept" survives and "top" is replaced, type included.
    store(RegRoot::CurrentUser, "Dst", "kept", platform::kRegSz, "k");
    store(RegRoot::CurrentUser, "Dst", "top", platform::kRegSz, "replaced");

    // The 100-byte value "big" does not fit in 50. "top" would fit, but the copy is all or
    // nothing.
    uint8_t small[50];
    EXPECT_EQ(
        regCopyTree(RegRoot::LocalMachine, "Src", RegRoot::CurrentUser, "Dst", small, sizeof small),
        0);
    EXPECT_EQ(regFlushKey(RegRoot::CurrentUser, "Dst\\Sub"), 0)
        << "nothing copied when one value does not fit";

    EXPECT_EQ(regCopyTreeDefault(RegRoot::LocalMachine, "Src", RegRoot::CurrentUser, "Dst"), 1);
    // Trees are loaded as separate copies, so source still shows the state before the copy into
    // itself further down.
    RegKey source = platform::regLoadRoot(RegRoot::LocalMachine);
    RegKey copy = platform::regLoadRoot(RegRoot::CurrentUser);
    EXPECT_TRUE(*copy.find("Dst\\Sub") == *source.find("Src\\Sub"));
    EXPECT_TRUE(*copy.find("Dst")->value("top") == *source.find("Src")->value("top"));
    EXPECT_NE(copy.find("Dst")->value("kept"), nullptr);

    // Into itself: the destination gets the source as it was.
    EXPECT_EQ(
        regCopyTreeDefault(RegRoot::LocalMachine, "Src", RegRoot::LocalMachine, "Src\\Sub\\Again"),
        1);
    RegKey after = platform::regLoadRoot(RegRoot::LocalMachine);
    EXPECT_TRUE(*after.find("Src\\Sub\\Again\\Sub\\Deep") == *source.find("Src\\Sub\\Deep"));
    // Had the copy walked the live tree, it would have met its own destination and gone on copying
    // it into itself.
    EXPECT_EQ(after.find("Src\\Sub\\Again\\Sub\\Again"), nullptr);

    EXPECT_EQ(regCopyTreeDefault(RegRoot::LocalMachine, "Missing", RegRoot::CurrentUser, "Dst2"),
              0);
    // A failed copy must not leave an empty destination key behind.
    EXPECT_EQ(regFlushKey(RegRoot::CurrentUser, "Dst2"), 0);
}

TEST_F(RegistryUtils, EnumValueNamesSkipsWhatNoLongerFits) {
    store(RegRoot::LocalMachine, "E", "alpha", platform::kRegSz, "");
    store(RegRoot::LocalMachine, "E", "beta-long-name", platform::kRegSz, "");
    store(RegRoot::LocalMachine, "E", "c", platform::kRegSz, "");
    char out[16];
    std::memset(out, 'x', sizeof out);
    // Names are packed one after another with their terminators. Of 10 bytes "alpha" takes 6,
    // "beta-long-name" needs 15 and is skipped, "c" takes 2, and the last 2 are zeroed.
    EXPECT_EQ(regEnumValueNames(RegRoot::LocalMachine, "E", 0, out, 10), 1);
    EXPECT_EQ(std::string(out, 10), std::string("alpha\0c\0\0\0", 10));
    EXPECT_EQ(out[10], 'x');
    // A capacity of 0 still succeeds, as the key exists and there is simply no room for a name.
    EXPECT_EQ(regEnumValueNames(RegRoot::LocalMachine, "E", 0, out, 0), 1);
    EXPECT_EQ(regEnumValueNames(RegRoot::LocalMachine, "Missing", 0, out, sizeof out), 0);

    // Unlike a name that lacks room in the output, one of 256 characters makes the whole call
    // fail, even though "alpha" would still fit.
    store(RegRoot::LocalMachine, "E", std::string(256, 'n').c_str(), platform::kRegSz, "");
    EXPECT_EQ(regEnumValueNames(RegRoot::LocalMachine, "E", 0, out, sizeof out), 0);
}

TEST_F(RegistryUtils, ConfiguredLibraryFoldersInSearchOrder) {
    EXPECT_TRUE(configuredLibraryFolders("Player").empty());
    store(RegRoot::LocalMachine, kSettingsKey, kSharedFilesValue, platform::kRegSz,
          std::string("/opt/shared\0", 12));
    // One shared folder yields two entries, the folder itself and its Filter sub-folder, in that
    // order.
    EXPECT_EQ(configuredLibraryFolders(nullptr),
              (std::vector<std::string>{"/opt/shared", "/opt/shared/Filter"}));
    store(RegRoot::LocalMachine, "Software\\Veltrona Systems\\Player", kMainPathValue,
          platform::kRegSz, std::string("/opt/player/\0", 13));
    // The Main Path comes before the shared folders and keeps its trailing slash; joinPath copes
    // with one when a file name is added.
    EXPECT_EQ(configuredLibraryFolders("Player"),
              (std::vector<std::string>{"/opt/player/", "/opt/shared", "/opt/shared/Filter"}));
    EXPECT_EQ(configuredLibraryFolders(nullptr).size(), 2u) << "Main Path only with a sub-key";
    // Only the machine-wide registry names folders.
    store(RegRoot::CurrentUser, kSettingsKey, kSharedFilesValue, platform::kRegSz,
          std::string("/home/x\0", 8));
    EXPECT_EQ(configuredLibraryFolders(nullptr)[0], "/opt/shared");
}

}  // namespace
}  // namespace tlx
