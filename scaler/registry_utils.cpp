/*
 * Reads, writes, deletes, copies and lists registry values on top of the platform store, turning
 * C-style arguments and value-type codes into key paths and typed bytes. Readers load a snapshot
 * of a whole root and search it; writers pass a change to regUpdateRoot, which runs it under the
 * root's lock and replaces the file only when the change returns true. Both kinds run inside
 * guarded, so callers see 1 or 0. Number and text conversions are kept symmetrical, so what
 * regWriteValue stores as a default number regReadValue can parse back.
 */
#include "scaler/registry_utils.h"

#include <cstring>

namespace tlx {
namespace {

using platform::RegKey;
using platform::RegValue;

// Keeps exceptions from reaching callers that expect only 1 or 0. Catching here leaves no store
// locked, because regUpdateRoot releases its lock before it lets an exception through.
template <typename F>
int32_t guarded(F body) noexcept {
    try {
        return body() ? 1 : 0;
    } catch (...) {
        return 0;  // out of memory: nothing was found or written
    }
}

// A std::string must not be built from null; the empty string stands for the root key or the
// default value instead.
std::string text(const char* s) { return s != nullptr ? std::string(s) : std::string(); }

// "A" and "B" give "A\B", an empty path gives just "B", and a null or empty name gives the path
// unchanged.
std::string joinKey(const char* path, const char* name) {
    std::string joined = text(path);
    if (name != nullptr && *name != '\0') {
        if (!joined.empty()) joined += '\\';
        joined += name;
    }
    return joined;
}

// Splits a key path into its parent and its last name; an empty name means
// the path names the root.
void splitLast(std::string path, std::string* parent, std::string* leaf) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    // Trailing separators are gone by now, so "A\B\" splits into "A" and "B", while a path of
    // separators alone leaves the name empty.
    size_t cut = path.rfind('\\');
    if (cut == std::string::npos) {
        parent->clear();
        *leaf = path;
    } else {
        *parent = path.substr(0, cut);
        *leaf = path.substr(cut + 1);
    }
}

// A caller can cast any 32-bit number to the enum. Codes are checked first because the default
// branches in readOnce and regWriteValue would treat a stray one as text.
bool knownType(RegValueType type) {
    switch (type) {
    case RegValueType::DefaultText:
    case RegValueType::String:
    case RegValueType::ExpandString:
    case RegValueType::Binary:
    case RegValueType::Dword:
    case RegValueType::DefaultNumber:
    case RegValueType::NamedString: return true;
    }
    return false;
}

bool isFixedSize(RegValueType type) {
    return type == RegValueType::Dword || type == RegValueType::DefaultNumber;
}

bool isDefaultValueType(RegValueType type) {
    return type == RegValueType::DefaultText || type == RegValueType::DefaultNumber;
}

// The value that a read of this type looks at: the default value of
// subKey\valueName for the default-value types, else the named value.
bool findValue(RegRoot root, const char* subKey, const char* valueName, RegValueType type,
               RegValue* out) {
    // key and value below point into this snapshot, which is destroyed on return, so the value is
    // copied to out.
    RegKey tree = platform::regLoadRoot(root);
    bool byDefault = isDefaultValueType(type);
    // With subKey "A" and valueName "B", a default-value read opens "A\B" and takes its unnamed
    // value; the other types open "A" and look for "B".
    const RegKey* key = tree.find(byDefault ? joinKey(subKey, valueName) : text(subKey));
    if (key == nullptr) return false;
    const RegValue* value = key->value(byDefault ? std::string() : text(valueName));
    // Default-value reads take text only, as the registry's own call does.
    if (value == nullptr || (byDefault && value->type != platform::kRegSz)) return false;
    *out = *value;
    return true;
}

// The text of a value up to its first zero; false when that and a
// terminator do not fit capacity bytes.
bool copyText(const RegValue& value, char* buffer, uint32_t* size) {
    const auto* bytes = value.data.data();
    const void* zero = std::memchr(bytes, 0, value.data.size());
    // Data stored without a terminating zero counts as text over its whole length.
    size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes)
                                    : value.data.size();
    // size carries the capacity in and the needed bytes out, so the capacity is saved before it is
    // overwritten. The text "abc" needs 4: a capacity of 4 succeeds, while 3 fails with 4
    // reported.
    uint32_t capacity = *size;
    *size = static_cast<uint32_t>(length + 1);
    if (buffer == nullptr || length >= capacity) return false;
    if (length != 0) std::memcpy(buffer, bytes, length);
    buffer[length] = '\0';
    return true;
}

// Decimal text as "%ld" reads it (leading space, a sign, digits, anything
// after), but only into the 32-bit range; no digits is no number.
bool parseDecimal(const char* s, int32_t* out) {
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
    bool negative = *s == '-';
    if (*s == '-' || *s == '+') ++s;
    if (*s < '0' || *s > '9') return false;
    // The negative range reaches one further: "-2147483648" is accepted but "2147483648" is not.
    // Checking after each digit keeps the magnitude far below the 64-bit limit, however long the
    // digits run.
    const uint64_t limit = negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
    uint64_t magnitude = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        magnitude = magnitude * 10 + static_cast<uint64_t>(*s - '0');
        if (magnitude > limit) return false;
    }
    *out = negative ? static_cast<int32_t>(0 - static_cast<uint32_t>(magnitude))
                    : static_cast<int32_t>(magnitude);
    return true;
}

bool readOnce(RegRoot root, const char* subKey, const char* valueName, void* buffer,
              RegValueType type, uint32_t* size) {
    RegValue value;
    if (!findValue(root, subKey, valueName, type, &value)) return false;
    switch (type) {
    case RegValueType::Dword:
        // Only the data size is checked, not the stored type, so any named value of exactly 4
        // bytes can be read as a Dword.
        if (buffer == nullptr || value.data.size() != 4) return false;
        std::memcpy(buffer, value.data.data(), 4);
        return true;
    case RegValueType::DefaultNumber: {
        // Text of up to 29 characters fits, well above the 11 of "-2147483648", the longest that
        // regWriteValue stores. A local size is used so that the text length never reaches the
        // caller's size.
        char digits[30];
        uint32_t digitsSize = sizeof digits;
        int32_t number;
        if (buffer == nullptr || !copyText(value, digits, &digitsSize) ||
            !parseDecimal(digits, &number)) {
            return false;
        }
        // Copied as bytes because buffer need not be aligned for an int32_t.
        std::memcpy(buffer, &number, 4);
        *size = 4;
        return true;
    }
    case RegValueType::Binary: {
        uint32_t capacity = *size;
        *size = static_cast<uint32_t>(value.data.size());
        // The size is already reported here, so a call with a null buffer fails but still learns
        // how many bytes to provide. An empty value succeeds even without a buffer.
        if (value.data.size() > capacity || (buffer == nullptr && !value.data.empty()))
            return false;
        if (!value.data.empty()) std::memcpy(buffer, value.data.data(), value.data.size());
        return true;
    }
    // All remaining types are text: DefaultText, String, ExpandString and NamedString.
    default: return copyText(value, static_cast<char*>(buffer), size);
    }
}

}  // namespace

int32_t regReadValue(RegRoot root, const char* subKey, const char* valueName, void* buffer,
                     RegValueType type, uint32_t* size) {
    if (!knownType(type)) return 0;
    // Without a size the buffer has no known capacity: only the fixed-size
    // types can be read.
    uint32_t ownSize = 0;
    if (size == nullptr) size = &ownSize;
    if (type == RegValueType::Dword) *size = 4;
    // Saved after the Dword adjustment, so a retry for a Dword also starts from 4.
    const uint32_t capacity = *size;
    return guarded([&] {
        if (readOnce(root, subKey, valueName, buffer, type, size)) return true;
        if (root != RegRoot::CurrentUser) return false;
        // The retry gets the caller's capacity, not what the first try
        // reported as needed.
        *size = capacity;
        // "Software\X" becomes ".DEFAULT\Software\X". The joined string is a temporary that lives
        // until readOnce returns, so its c_str() stays valid for the call.
        return readOnce(RegRoot::Users, joinKey(".DEFAULT", subKey).c_str(), valueName, buffer,
                        type, size);
    });
}

// The two strings must outlive this object. A nonzero perUser selects CurrentUser, whose reads can
// fall back to the default user; LocalMachine reads have no fallback.
RegValueRef::RegValueRef(const char* subKey_, int32_t perUser, const char* valueName_,
                         RegValueType type_)
    : root(perUser != 0 ? RegRoot::CurrentUser : RegRoot::LocalMachine),
      subKey(subKey_),
      valueName(valueName_),
      type(type_) {}

// size is a by-value copy, so the caller gets the result but not the number of bytes stored or
// needed.
int32_t RegValueRef::read(void* buffer, uint32_t size) const {
    return regReadValue(root, subKey, valueName, buffer, type, &size);
}

// Looks only at the named key and root, without the default-user retry of regReadValue. type
// receives the store's Windows code, not a RegValueType, and neither output is touched unless the
// value is found.
int32_t regQueryValueInfo(RegRoot root, const char* subKey, const char* valueName, uint32_t* type,
                          uint32_t* size) {
    return guarded([&] {
        RegKey tree = platform::regLoadRoot(root);
        const RegKey* key = tree.find(text(subKey));
        const RegValue* value = key != nullptr ? key->value(text(valueName)) : nullptr;
        if (value == nullptr) return false;
        if (type != nullptr) *type = value->type;
        if (size != nullptr) *size = static_cast<uint32_t>(value->data.size());
        return true;
    });
}

int32_t regWriteValue(RegRoot root, const char* subKey, const char* valueName, const uint8_t* data,
                      RegValueType type, uint32_t* size) {
    if (!knownType(type)) return 0;
    uint32_t ownSize = 0;
    if (size == nullptr) size = &ownSize;
    if (isFixedSize(type)) *size = 4;
    if (data == nullptr) return 0;
    if (type != RegValueType::Binary && !isFixedSize(type)) {
        // strnlen stops at 100 bytes, so data need not be longer than its text. 99 characters and
        // a zero give length 99 and size 100; a result of 100 means no zero was seen.
        size_t length = strnlen(reinterpret_cast<const char*>(data), 100);
        if (length == 100) return 0;  // no terminator within 100 characters
        *size = static_cast<uint32_t>(length + 1);
    }
    // Only Binary can arrive with zero: fixed types were set to 4 and text counts its terminator.
    // A Binary write without a size pointer ends here too.
    if (*size == 0) return 0;

    return guarded([&] {
        std::string path = text(subKey);
        std::string name = text(valueName);
        RegValue value;
        switch (type) {
        case RegValueType::DefaultText:
        case RegValueType::DefaultNumber:
            // Mirrors findValue: the value name becomes the last key of the path, and the text
            // goes into that key's default value as kRegSz, the one type a default-value read
            // accepts.
            path = joinKey(subKey, valueName);
            name.clear();
            value.type = platform::kRegSz;
            if (type == RegValueType::DefaultNumber) {
                int32_t number;
                std::memcpy(&number, data, 4);
                std::string digits = std::to_string(number);
                value.data.assign(digits.begin(), digits.end());
                // The number -5 is stored as the three bytes '-', '5' and zero, while size still
                // reports the 4 bytes taken from data.
                value.data.push_back(0);
            } else {
                value.data.assign(data, data + *size);
            }
            break;
        case RegValueType::ExpandString:
            value.type = platform::kRegExpandSz;
            value.data.assign(data, data + *size);
            break;
        case RegValueType::Binary:
        case RegValueType::Dword:
            // The Binary and Dword codes, 3 and 4, equal kRegBinary and kRegDword, so the cast
            // yields the Windows type.
            value.type = static_cast<uint32_t>(type);
            value.data.assign(data, data + *size);
            break;
        default:  // String, NamedString
            value.type = platform::kRegSz;
            value.data.assign(data, data + *size);
            break;
        }
        return platform::regUpdateRoot(root, [&](RegKey& tree) {
            RegKey* key = tree.create(path);
            // If setValue refuses an overlong name or value, returning false keeps the file as it
            // was, so the key just created is not left behind.
            return key != nullptr && key->setValue(name, std::move(value));
        });
    });
}

int32_t regDeleteValue(RegRoot root, const char* subKey, const char* valueName) {
    return guarded([&] {
        return platform::regUpdateRoot(root, [&](RegKey& tree) {
            RegKey* key = tree.find(text(subKey));
            return key != nullptr && key->removeValue(text(valueName));
        });
    });
}

namespace {

// Shared by regDeleteSubKey and regDeleteTree. The sub-key check and the removal happen in one
// locked update, so no other writer can add a sub-key between them.
bool deleteKey(RegRoot root, const std::string& path, bool withSubKeys) {
    std::string parentPath, leaf;
    splitLast(path, &parentPath, &leaf);
    if (leaf.empty()) return false;  // never a root key
    return platform::regUpdateRoot(root, [&](RegKey& tree) {
        RegKey* parent = tree.find(parentPath);
        const RegKey* target = parent != nullptr ? parent->find(leaf) : nullptr;
        if (target == nullptr || (!withSubKeys && !target->subKeys().empty())) return false;
        return parent->removeSubKey(leaf);
    });
}

// Walks the whole tree below key, since one oversized value at any depth must stop the copy.
bool valuesFit(const RegKey& key, size_t capacity) {
    for (const RegKey::NamedValue& v : key.values()) {
        if (v.second.data.size() > capacity) return false;
    }
    for (const RegKey& sub : key.subKeys()) {
        if (!valuesFit(sub, capacity)) return false;
    }
    return true;
}

}  // namespace

int32_t regDeleteSubKey(RegRoot root, const char* keyPath, const char* subKeyName) {
    // Without a name the joined path would be keyPath itself, and the wrong key would be deleted.
    // regDeleteTree allows that on purpose.
    if (subKeyName == nullptr || *subKeyName == '\0') return 0;
    return guarded([&] { return deleteKey(root, joinKey(keyPath, subKeyName), false); });
}

int32_t regDeleteTree(RegRoot root, const char* keyPath, const char* subKeyName) {
    return guarded([&] { return deleteKey(root, joinKey(keyPath, subKeyName), true); });
}

int32_t regCopyTree(RegRoot srcRoot, const char* srcPath, RegRoot dstRoot, const char* dstPath,
                    uint8_t* dataBuffer, int32_t dataSize) {
    // Only the presence of dataBuffer and its size matter here; nothing is written into it. A null
    // buffer or a size of zero or less gives capacity 0, which lets only empty values through.
    const size_t capacity =
        (dataBuffer != nullptr && dataSize > 0) ? static_cast<size_t>(dataSize) : 0;
    return guarded([&] {
        // Another root is read before the destination is locked; the same
        // root is read under the lock, so the copy sees one consistent store.
        RegKey source;
        bool haveSource = false;
        if (srcRoot != dstRoot) {
            RegKey tree = platform::regLoadRoot(srcRoot);
            const RegKey* key = tree.find(text(srcPath));
            if (key == nullptr) return false;
            source = *key;
            haveSource = true;
        }
        return platform::regUpdateRoot(dstRoot, [&](RegKey& tree) {
            if (!haveSource) {
                const RegKey* key = tree.find(text(srcPath));
                if (key == nullptr) return false;
                source = *key;  // a copy: creating the destination may move the source
            }
            // A false result here or below leaves the destination file unchanged, so a copy is
            // stored whole or not at all.
            if (!valuesFit(source, capacity)) return false;
            RegKey* target = tree.create(text(dstPath));
            if (target == nullptr) return false;
            target->merge(source);
            return true;
        });
    });
}

int32_t regCopyTreeDefault(RegRoot srcRoot, const char* srcPath, RegRoot dstRoot,
                           const char* dstPath) {
    uint8_t buffer[8192];
    // A single value above 8192 bytes makes the whole copy fail.
    return regCopyTree(srcRoot, srcPath, dstRoot, dstPath, buffer, sizeof buffer);
}

int32_t regEnumValueNames(RegRoot root, const char* keyPath, uint32_t /*reserved*/, char* out,
                          uint32_t outSize) {
    if (out == nullptr && outSize != 0) return 0;
    return guarded([&] {
        RegKey tree = platform::regLoadRoot(root);
        const RegKey* key = tree.find(text(keyPath));
        if (key == nullptr) return false;
        if (outSize != 0) std::memset(out, 0, outSize);
        size_t used = 0;
        for (const RegKey::NamedValue& v : key->values()) {
            // Names already copied stay in out when an overlong one ends the loop with 0.
            if (v.first.size() > 255) return false;
            // The default value has an empty name, so it takes one byte, a lone zero.
            size_t need = v.first.size() + 1;
            // used grows only by what fitted, so the subtraction cannot wrap. With outSize 8 and
            // the names "ab", "longname" and "xy", the first uses 3 bytes, the second needs 9 and
            // is skipped, and the third brings used to 6.
            if (need > outSize - used) continue;
            std::memcpy(out + used, v.first.c_str(), need);
            used += need;
        }
        return true;
    });
}

int32_t regFlushKey(RegRoot root, const char* keyPath) {
    return guarded([&] { return platform::regLoadRoot(root).find(text(keyPath)) != nullptr; });
}

std::vector<std::string> configuredLibraryFolders(const char* subKey) {
    std::vector<std::string> folders;
    try {
        char folder[kFolderValueCapacity];
        auto readFolder = [&](const std::string& key, const char* value) {
            // Set again for each read, because regReadValue replaces it with the size of the text.
            // The longest folder that fits has 259 characters.
            uint32_t size = sizeof folder;
            if (regReadValue(RegRoot::LocalMachine, key.c_str(), value, folder,
                             RegValueType::String, &size) == 0 ||
                folder[0] == '\0') {
                return false;
            }
            folders.emplace_back(folder);
            return true;
        };
        // The result is ignored: a missing main path does not stop the search for the shared
        // folder.
        if (subKey != nullptr && *subKey != '\0')
            readFolder(joinKey(kProductKey, subKey), kMainPathValue);
        if (readFolder(kSettingsKey, kSharedFilesValue)) {
            std::string filter = folders.back();
            // readFolder refuses empty text, so back() has a character to look at. "/opt/x" and
            // "/opt/x/" both lead to "/opt/x/Filter", and the shared entry keeps its own spelling
            // because filter is a copy.
            if (filter.back() != '/') filter += '/';
            folders.push_back(filter + kFilterFolder);
        }
    } catch (...) {
        // A list cut short by an exception is dropped, so callers get the full search order or
        // nothing.
        folders.clear();
    }
    return folders;
}

}  // namespace tlx
