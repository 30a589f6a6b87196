/*
 * Keeps a registry-like tree of keys and typed values in text files, one per root. RegKey holds
 * its subkeys and values in lists sorted without regard to ASCII case, which lookups search by
 * halves. Loading reads a file, parses it line by line and yields either the parsed tree or an
 * empty one. Updating locks a side file, loads, lets the caller change the tree and swaps in a new
 * file by rename, so plain loading needs no lock. regRootFilePath decides where both look.
 */
#include "platform/registry_store.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/folder_override.h"

namespace tlx::platform {
namespace {

constexpr char kHeader[] = "tlxconv registry 1";
constexpr char kMachineFolder[] = "/etc/tlxconv/registry";
constexpr char kUserSubFolder[] = "/tlxconv/registry";
// A store beyond this is not one we wrote; reading it would only cost memory.
constexpr off_t kMaxFileSize = off_t{64} << 20;

FolderOverride g_registryFolder;  // test seam

char foldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Folding upward decides where the characters between 'Z' and 'a' sort: '_' (0x5F) comes after 'Z'
// (0x5A), but folding downward would put it before 'a' (0x61). The binary searches need one fixed
// order, and it must agree with regNamesEqual on which names are equal.
bool lessNoCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(foldAscii(x)) < static_cast<unsigned char>(foldAscii(y));
    });
}

// Splits a key path at '\', skipping empty names; f returns false to stop.
template <typename F>
bool forEachName(std::string_view path, F f) {
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('\\', pos);
        if (end == std::string_view::npos) end = path.size();
        // Empty parts around a leading, doubled or trailing separator fail end > pos, so "\A\\B\"
        // visits A, then B. An empty path never calls f and returns true.
        if (end > pos && !f(path.substr(pos, end - pos))) return false;
        pos = end + 1;
    }
    return true;
}

template <typename Vec, typename Name>
auto lowerBoundByName(Vec& vec, std::string_view name, Name nameOf) {
    // Gives the first item not ordered before name: the match if there is one, else the place
    // where an insert keeps the list sorted.
    return std::lower_bound(
        vec.begin(), vec.end(), name,
        [&](const auto& item, std::string_view n) { return lessNoCase(nameOf(item), n); });
}

// The element of a sorted list with this name, or the list's end.
template <typename Vec, typename Name>
auto findByName(Vec& vec, std::string_view name, Name nameOf) {
    auto it = lowerBoundByName(vec, name, nameOf);
    return (it != vec.end() && regNamesEqual(nameOf(*it), name)) ? it : vec.end();
}

template <typename Vec, typename Name>
bool eraseByName(Vec& vec, std::string_view name, Name nameOf) {
    auto it = findByName(vec, name, nameOf);
    if (it == vec.end()) return false;
    vec.erase(it);
    return true;
}

const std::string& keyName(const RegKey& k) { return k.name(); }
const std::string& valueName(const RegKey::NamedValue& v) { return v.first; }

}  // namespace

bool regNamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    }
    return true;
}

const RegKey* RegKey::find(std::string_view path) const {
    const RegKey* key = this;
    bool found = forEachName(path, [&](std::string_view name) {
        auto it = findByName(key->subKeys_, name, keyName);
        if (it == key->subKeys_.end()) return false;
        key = &*it;
        return true;
    });
    return found ? key : nullptr;
}

RegKey* RegKey::find(std::string_view path) {
    return const_cast<RegKey*>(static_cast<const RegKey*>(this)->find(path));
}

// The pointer leads into the parent's list of subkeys, so a later insert or removal there may
// leave it dangling; look the key up again after such a change. A path without names gives this
// key itself.
RegKey* RegKey::create(std::string_view path) {
    // All names are checked before any key is made, so an overlong name leaves the tree unchanged
    // instead of half built.
    bool valid = forEachName(
        path, [](std::string_view name) { return name.size() <= kRegMaxKeyNameLength; });
    if (!valid) return nullptr;
    RegKey* key = this;
    forEachName(path, [&](std::string_view name) {
        auto it = lowerBoundByName(key->subKeys_, name, keyName);
        if (it == key->subKeys_.end() || !regNamesEqual(it->name_, name)) {
            it = key->subKeys_.insert(it, RegKey(std::string(name)));
        }
        key = &*it;
        return true;
    });
    return key;
}

// Takes one name, not a path, and drops the key with everything below it.
bool RegKey::removeSubKey(std::string_view name) { return eraseByName(subKeys_, name, keyName); }

const RegValue* RegKey::value(std::string_view name) const {
    auto it = findByName(values_, name, valueName);
    return it != values_.end() ? &it->second : nullptr;
}

bool RegKey::setValue(std::string_view name, RegValue value) {
    if (name.size() > kRegMaxValueNameLength || value.data.size() > kRegMaxValueSize) return false;
    auto it = lowerBoundByName(values_, name, valueName);
    if (it != values_.end() && regNamesEqual(it->first, name)) {
        it->second = std::move(value);  // the value keeps the case it was created with
    } else {
        values_.insert(it, NamedValue(std::string(name), std::move(value)));
    }
    return true;
}

bool RegKey::removeValue(std::string_view name) { return eraseByName(values_, name, valueName); }

// Values of source replace those of the same name here, and what only this key has stays.
void RegKey::merge(const RegKey& source) {
    for (const NamedValue& v : source.values_) setValue(v.first, v.second);
    for (const RegKey& sub : source.subKeys_) {
        if (RegKey* target = create(sub.name_)) target->merge(sub);
    }
}

// Unlike lookups, this compares names exactly, so trees whose names differ only in case are
// unequal.
bool RegKey::operator==(const RegKey& other) const {
    return name_ == other.name_ && subKeys_ == other.subKeys_ && values_ == other.values_;
}

// ---- text format ----

namespace {

// Escaping tabs and line ends keeps the separators unambiguous, and escaping '%' itself keeps
// decoding exact: a tab becomes %09 and '%' becomes %25. Bytes from 0x80 are written as they are.
bool mustEscape(unsigned char c) { return c < 0x20 || c == 0x7F || c == '%'; }

void appendEscaped(std::string& out, const void* data, size_t size) {
    static const char kHex[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        unsigned char c = bytes[i];
        if (mustEscape(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Raw control bytes never appear in a file we wrote: they mark damage.
bool unescape(std::string_view field, std::string* out) {
    out->clear();
    for (size_t i = 0; i < field.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(field[i]);
        if (c < 0x20 || c == 0x7F) return false;
        if (c != '%') {
            *out += static_cast<char>(c);
            continue;
        }
        // Two digits must follow: "%41" passes with 0 + 2 < 3 and gives 4 * 16 + 1 = 0x41, while
        // "%4" has 2 >= 2 and fails.
        if (i + 2 >= field.size()) return false;
        int hi = hexDigit(field[i + 1]);
        int lo = hexDigit(field[i + 2]);
        if (hi < 0 || lo < 0) return false;
        *out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool parseType(std::string_view field, uint32_t* type) {
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum, so the range check
    // can wait until the end.
    if (field.empty() || field.size() > 10) return false;
    uint64_t v = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > 0xFFFFFFFFu) return false;
    *type = static_cast<uint32_t>(v);
    return true;
}

// The root gets no K line: its values come first, and parseInto starts with the root as current
// key. Other keys get a K line even without values, so empty keys survive. Values precede subkeys
// because a V line belongs to the last K line before it.
void serializeKey(std::string& out, const RegKey& key, const std::string& path) {
    if (!path.empty()) {
        out += "K\t";
        appendEscaped(out, path.data(), path.size());
        out += '\n';
    }
    for (const RegKey::NamedValue& v : key.values()) {
        out += "V\t";
        appendEscaped(out, v.first.data(), v.first.size());
        out += '\t';
        out += std::to_string(v.second.type);
        out += '\t';
        appendEscaped(out, v.second.data.data(), v.second.data.size());
        out += '\n';
    }
    for (const RegKey& sub : key.subKeys()) {
        serializeKey(out, sub, path.empty() ? sub.name() : path + '\\' + sub.name());
    }
}

bool parseInto(std::string_view text, RegKey* root) {
    RegKey* current = root;
    bool header = false;
    std::vector<std::string_view> fields;
    std::string name, path, data;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!header) {
            if (line != kHeader) return false;
            header = true;
            continue;
        }
        if (line.empty() || line.front() == '#') continue;

        fields.clear();
        size_t start = 0;
        // The piece after the last tab is kept even when empty, so a V line for a value without
        // data still has four fields.
        for (;;) {
            size_t tab = line.find('\t', start);
            fields.push_back(line.substr(
                start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        if (fields[0] == "K" && fields.size() == 2) {
            if (!unescape(fields[1], &path)) return false;
            // create also finds an existing key, so a repeated K line adds to it and a repeated
            // value name replaces the earlier value. The pointer is taken afresh because inserts
            // may move keys.
            current = root->create(path);
            if (current == nullptr) return false;
        } else if (fields[0] == "V" && fields.size() == 4) {
            RegValue value;
            if (!unescape(fields[1], &name) || !parseType(fields[2], &value.type) ||
                !unescape(fields[3], &data)) {
                return false;
            }
            value.data.assign(data.begin(), data.end());
            if (!current->setValue(name, std::move(value))) return false;
        } else {
            return false;
        }
    }
    return header || text.empty();  // an empty file is an empty store
}

}  // namespace

std::string regSerialize(const RegKey& root) {
    std::string out = kHeader;
    out += '\n';
    serializeKey(out, root, std::string());
    return out;
}

bool regParse(std::string_view text, RegKey* out) {
    *out = RegKey();
    // A failure can come after some lines were stored, so the tree is emptied again and callers
    // get all or nothing.
    if (parseInto(text, out)) return true;
    *out = RegKey();
    return false;
}

// ---- locations ----

namespace {

const char* rootFileName(RegRoot root) {
    switch (root) {
    case RegRoot::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case RegRoot::CurrentUser: return "HKEY_CURRENT_USER";
    case RegRoot::Users: return "HKEY_USERS";
    }
    return nullptr;
}

bool isAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string userConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (isAbsolute(xdg)) return xdg;  // a relative value is to be ignored
    const char* home = std::getenv("HOME");
    if (isAbsolute(home)) return std::string(home) + "/.config";
    long bufSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(bufSize > 0 ? static_cast<size_t>(bufSize) : 16384);
    passwd entry;
    passwd* result = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, so result must be checked too.
    if (getpwuid_r(getuid(), &entry, buf.data(), buf.size(), &result) == 0 && result != nullptr &&
        isAbsolute(result->pw_dir)) {
        return std::string(result->pw_dir) + "/.config";
    }
    return std::string();
}

}  // namespace

bool setRegistryFolderOverride(const char* folder) { return g_registryFolder.set(folder); }

std::string regRootFilePath(RegRoot root) {
    const char* fileName = rootFileName(root);
    if (fileName == nullptr) return std::string();
    // An override serves all roots from one folder. Without it only CurrentUser depends on the
    // environment: HOME=/home/u and no XDG_CONFIG_HOME give
    // /home/u/.config/tlxconv/registry/HKEY_CURRENT_USER.
    std::string folder = g_registryFolder.get();
    if (!folder.empty()) return folder + '/' + fileName;
    if (root != RegRoot::CurrentUser) return std::string(kMachineFolder) + '/' + fileName;
    std::string config = userConfigFolder();
    if (config.empty()) return config;
    return config + kUserSubFolder + '/' + fileName;
}

// ---- files ----

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Clears fd_ first so the destructor does not close a number that may by then belong to
    // another file. The result matters because close can report a late write error.
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// O_CLOEXEC keeps a program started meanwhile from inheriting the lock file's descriptor, which
// would hold the flock after this process closed its own.
int openRetry(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

RegLoadStatus readFile(const std::string& path, std::string* text) {
    text->clear();
    if (path.empty()) return RegLoadStatus::Missing;
    Fd fd(openRetry(path.c_str(), O_RDONLY));
    // Only ENOENT means there is no store yet. Other failures count as Damaged, so regUpdateRoot
    // will not replace a file that exists but could not be opened.
    if (!fd.valid()) return errno == ENOENT ? RegLoadStatus::Missing : RegLoadStatus::Damaged;
    struct stat st;
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileSize) {
        return RegLoadStatus::Damaged;
    }
    text->resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < text->size()) {
        ssize_t n = ::read(fd.get(), &(*text)[got], text->size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return RegLoadStatus::Damaged;
        if (n == 0) break;  // shorter than fstat said: what is there gets parsed
        got += static_cast<size_t>(n);
    }
    text->resize(got);
    return RegLoadStatus::Loaded;
}

RegLoadStatus loadFile(const std::string& path, RegKey* root) {
    std::string text;
    RegLoadStatus status = readFile(path, &text);
    *root = RegKey();
    if (status != RegLoadStatus::Loaded) return status;
    return regParse(text, root) ? RegLoadStatus::Loaded : RegLoadStatus::Damaged;
}

bool makeFolders(const std::string& folder) {
    // Starts at 1 to pass the leading '/'. "/etc/tlxconv/registry" tries "/etc", "/etc/tlxconv"
    // and then the whole path.
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos != folder.size() && folder[pos] != '/') continue;
        std::string part = folder.substr(0, pos);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The fixed .tmp name relies on the caller holding the lock, as two writers would truncate each
// other's file.
bool replaceFile(const std::string& path, const std::string& folder, const std::string& text) {
    std::string tmp = path + ".tmp";
    Fd out(openRetry(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    if (!out.valid()) return false;
    // The order matters: the text must be on the disk before the rename gives it the real name, or
    // a crash could leave an empty or partial store. A failed step skips the rename, and the old
    // file stays.
    if (!writeAll(out.get(), text) || fsync(out.get()) != 0 || !out.close() ||
        ::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    Fd dir(openRetry(folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (dir.valid()) fsync(dir.get());
    return true;
}

}  // namespace

// Takes no lock, since the rename in replaceFile shows a reader either the old file or the new one
// whole. A missing and a damaged store both give an empty tree; only status tells them apart.
RegKey regLoadRoot(RegRoot root, RegLoadStatus* status) {
    RegKey tree;
    RegLoadStatus s = loadFile(regRootFilePath(root), &tree);
    if (status != nullptr) *status = s;
    return tree;
}

// change runs with the lock held, so calling regUpdateRoot for the same root inside it would wait
// forever.
bool regUpdateRoot(RegRoot root, const std::function<bool(RegKey&)>& change) {
    std::string path = regRootFilePath(root);
    if (path.empty()) return false;
    std::string folder = path.substr(0, path.rfind('/'));
    if (!makeFolders(folder)) return false;

    // flock is held per open file, so threads of one process that each open
    // the lock file exclude one another as processes do.
    std::string lockPath = path + ".lock";
    // The lock has a file of its own because each update replaces the data file: a lock on that
    // would stay with the old file while another writer locked the new one.
    Fd lock(openRetry(lockPath.c_str(), O_RDWR | O_CREAT, 0644));
    if (!lock.valid()) return false;
    int r;
    do r = flock(lock.get(), LOCK_EX);
    while (r != 0 && errno == EINTR);
    if (r != 0) return false;

    RegKey tree;
    // Loaded only once the lock is held, so change sees the last writer's result and no update is
    // lost. Missing goes on with an empty tree and creates the store; Damaged stops before
    // anything is overwritten.
    if (loadFile(path, &tree) == RegLoadStatus::Damaged) return false;
    if (!change(tree)) return false;
    return replaceFile(path, folder, regSerialize(tree));
    // The lock goes with its descriptor.
}

}  // namespace tlx::platform
