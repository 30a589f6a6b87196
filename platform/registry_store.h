// The library's stand-in for the system registry: one text file per root key,
// holding keys, sub-keys and named values with their Windows value types.
//
// Locations:
//   LocalMachine  /etc/tlxconv/registry/HKEY_LOCAL_MACHINE
//   Users         /etc/tlxconv/registry/HKEY_USERS
//   CurrentUser   $XDG_CONFIG_HOME/tlxconv/registry/HKEY_CURRENT_USER
//                 ($HOME/.config when XDG_CONFIG_HOME is unset or relative)
// Tests point all three at one folder through setRegistryFolderOverride.
//
// Readers take no lock: a file is only ever replaced whole by rename, so a
// reader sees the old store or the new one. Writers serialise on an flock of
// "<file>.lock", read the current file, change it, write "<file>.tmp", fsync
// it and rename it over the old one.
//
// Key names compare without regard to ASCII case and keep the case they were
// created with, as the registry does. A key path joins names with '\'; empty
// names in a path are skipped, so "" and null name the root key itself. The
// default value of a key is the value whose name is empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tlx::platform {

// The root keys, with the values of their Windows handles.
enum class RegRoot : uint32_t {
    CurrentUser = 0x80000001u,
    LocalMachine = 0x80000002u,
    Users = 0x80000003u,
};

// Windows value types. The store keeps any 32-bit type code; these are the
// ones the registry utilities produce.
inline constexpr uint32_t kRegNone = 0;
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;
inline constexpr uint32_t kRegMultiSz = 7;
inline constexpr uint32_t kRegQword = 11;

// The registry's own limits.
inline constexpr size_t kRegMaxKeyNameLength = 255;
inline constexpr size_t kRegMaxValueNameLength = 16383;
inline constexpr size_t kRegMaxValueSize = size_t{1} << 20;

struct RegValue {
    uint32_t type = kRegNone;
    std::vector<uint8_t> data;  // strings carry their terminating zero, as written
    bool operator==(const RegValue& other) const {
        return type == other.type && data == other.data;
    }
};

class RegKey {
public:
    using NamedValue = std::pair<std::string, RegValue>;

    RegKey() = default;
    explicit RegKey(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    // Sorted by name without regard to case.
    const std::vector<RegKey>& subKeys() const { return subKeys_; }
    const std::vector<NamedValue>& values() const { return values_; }
    bool empty() const { return subKeys_.empty() && values_.empty(); }

    // The key at path below this one; null when it does not exist.
    const RegKey* find(std::string_view path) const;
    RegKey* find(std::string_view path);
    // Opens or creates the key at path and every key above it. Null when a
    // name is longer than the registry allows.
    RegKey* create(std::string_view path);
    // Removes a direct sub-key with everything below it.
    bool removeSubKey(std::string_view name);

    const RegValue* value(std::string_view name) const;
    // False when the name or the data is longer than the registry allows.
    bool setValue(std::string_view name, RegValue value);
    bool removeValue(std::string_view name);

    // Copies every sub-key and value of source into this key, replacing
    // values of the same name and keeping the others.
    void merge(const RegKey& source);

    bool operator==(const RegKey& other) const;

private:
    std::string name_;
    std::vector<RegKey> subKeys_;
    std::vector<NamedValue> values_;
};

// Names compare as the registry compares them (ASCII case folded).
bool regNamesEqual(std::string_view a, std::string_view b);

enum class RegLoadStatus {
    Missing,  // no file (or no location): an empty store
    Loaded,
    Damaged,  // unreadable or not in the store's format: reads as empty
};

// A snapshot of one root's store. Throws only std::bad_alloc.
RegKey regLoadRoot(RegRoot root, RegLoadStatus* status = nullptr);

// Locks the root's store, loads it, applies change and, when change returns
// true, replaces the file atomically. False when change returns false, the
// root has no location, the folder or files cannot be written, or the file is
// damaged: a damaged store is left as it is for its owner to mend. Throws only
// what change throws and std::bad_alloc, releasing the lock first.
bool regUpdateRoot(RegRoot root, const std::function<bool(RegKey&)>& change);

// The file that holds a root; empty when there is none (no home folder, or
// an unknown root).
std::string regRootFilePath(RegRoot root);

// Test seam: folder non-null puts every root's file in that folder (named
// HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_USERS); null restores the real
// locations. False when the folder name is too long to keep.
bool setRegistryFolderOverride(const char* folder);

// The file format, one record a line after the header line:
//   K <TAB> key path            following values belong to this key
//   V <TAB> name <TAB> type <TAB> data
// Values before the first K line belong to the root key. Names and data
// escape '%', TAB, line breaks and every other control byte as %XX; type is
// decimal. Lines starting with '#' and empty lines are ignored.
std::string regSerialize(const RegKey& root);
// False (and out left empty) when text is not a well-formed store.
bool regParse(std::string_view text, RegKey* out);

}  // namespace tlx::platform
