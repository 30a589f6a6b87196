// Registry utilities over the library's registry store, with the product
// family's value-type codes. The library itself only reads folders for the
// sibling-library search; the writers, deleters, copiers and enumerators are
// kept for the family's other components and have no caller here.
//
// Every utility returns 1 on success and 0 otherwise and never throws.
// Null key paths and value names stand for the key itself and its default
// value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry_store.h"

namespace tlx {

using platform::RegRoot;

enum class RegValueType : int32_t {
    DefaultText = 0,       // text in the default value of the sub-key named by the value name
    String = 1,            // named REG_SZ
    ExpandString = 2,      // named REG_EXPAND_SZ
    Binary = 3,            // named REG_BINARY
    Dword = 4,             // named REG_DWORD, always 4 bytes
    DefaultNumber = 1000,  // 32-bit number as decimal text, stored as DefaultText
    NamedString = 2000,    // named text, written as REG_SZ
};

// Reads one value into buffer. size, when given, holds the buffer's capacity
// on entry and the bytes stored on return (what the value needs when it does
// not fit, with result 0). Dword and DefaultNumber always store 4 bytes;
// without a size pointer only these two can be read. Text types are stored
// with their terminating zero; text that does not fit whole is refused, never
// cut. A read under CurrentUser that fails is retried under Users
// ".DEFAULT\" + subKey, the default user.
int32_t regReadValue(RegRoot root, const char* subKey, const char* valueName, void* buffer,
                     RegValueType type, uint32_t* size);

// Names one value; the strings are borrowed, not copied.
struct RegValueRef {
    RegRoot root;
    const char* subKey;
    const char* valueName;
    RegValueType type;

    RegValueRef(const char* subKey, int32_t perUser, const char* valueName, RegValueType type);
    int32_t read(void* buffer, uint32_t size) const;
    void setRoot(RegRoot newRoot) { root = newRoot; }
    void usePerUser() { root = RegRoot::CurrentUser; }
    void useMachine() { root = RegRoot::LocalMachine; }
};

// Whether the value exists, with its Windows type and data size.
int32_t regQueryValueInfo(RegRoot root, const char* subKey, const char* valueName, uint32_t* type,
                          uint32_t* size);

// Writes one value, creating the key when needed. Text types take their
// length from the text (at most 99 characters and the terminating zero) and
// report it through size; Binary takes *size bytes; Dword and DefaultNumber
// take 4 bytes holding a 32-bit number.
int32_t regWriteValue(RegRoot root, const char* subKey, const char* valueName, const uint8_t* data,
                      RegValueType type, uint32_t* size);

int32_t regDeleteValue(RegRoot root, const char* subKey, const char* valueName);
// Deletes keyPath\subKeyName, which must have no sub-keys of its own.
int32_t regDeleteSubKey(RegRoot root, const char* keyPath, const char* subKeyName);
// Deletes keyPath\subKeyName (keyPath itself when subKeyName is null) with
// everything below it. A root key is never deleted.
int32_t regDeleteTree(RegRoot root, const char* keyPath, const char* subKeyName);
// Copies every sub-key and value below the source key into the destination
// key (created when missing; values of the same name replaced). Each value
// passes through dataBuffer and must fit its dataSize bytes; when one does
// not, nothing is copied. A destination inside the source gets the source as
// it was before the call.
int32_t regCopyTree(RegRoot srcRoot, const char* srcPath, RegRoot dstRoot, const char* dstPath,
                    uint8_t* dataBuffer, int32_t dataSize);
// regCopyTree with an 8192-byte buffer of its own.
int32_t regCopyTreeDefault(RegRoot srcRoot, const char* srcPath, RegRoot dstRoot,
                           const char* dstPath);
// Writes the names of the key's values, each with its terminating zero, one
// after another into out (zeroed first), skipping names that no longer fit.
// 1 when every name was looked at; 0 when the key is missing or a name is
// longer than 255 characters (the enumeration stops there).
int32_t regEnumValueNames(RegRoot root, const char* keyPath, uint32_t reserved, char* out,
                          uint32_t outSize);
// Every write reaches the disk before it returns, so this only checks that
// the key exists.
int32_t regFlushKey(RegRoot root, const char* keyPath);

// The registry side of the sibling-library search.
inline constexpr char kProductKey[] = "Software\\Veltrona Systems";
inline constexpr char kMainPathValue[] = "Main Path";
inline constexpr char kSettingsKey[] = "Software\\Veltrona Systems\\Corvexa Settings";
inline constexpr char kSharedFilesValue[] = "SharedFiles";
inline constexpr char kFilterFolder[] = "Filter";
// Folder values are read as String into this many characters, terminator
// included; a longer folder is refused.
inline constexpr uint32_t kFolderValueCapacity = 260;

// The folders that the machine-wide registry names for the product family's
// libraries, in search order: "Main Path" of kProductKey + "\" + subKey (only
// when subKey is given), then "SharedFiles" of kSettingsKey and its "Filter"
// sub-folder. Missing or empty values are left out.
std::vector<std::string> configuredLibraryFolders(const char* subKey);

}  // namespace tlx
