// Loading other shared objects at run time, and the path helpers that the
// sibling-library search builds its candidates with.
#pragma once

#include <string>

namespace tlx::platform {

using ModuleHandle = void*;

// Loads a shared object by bare name (the system's search order) or by path,
// binding every symbol now and keeping its symbols out of the global scope.
// Null when it cannot be loaded, and for a null or empty name.
ModuleHandle loadModule(const char* nameOrPath);
// The address of an exported symbol; null when the module or the symbol is
// missing.
void* findSymbol(ModuleHandle module, const char* name);
// Drops one reference taken by loadModule. False for null or on failure.
bool freeModule(ModuleHandle module);

// A file name "has a folder" when it contains '/'; such a name is loaded as
// given, without any search.
bool hasFolder(const char* fileName);
// folder + '/' + name, without doubling a '/' that ends the folder. Empty only
// when memory runs out.
std::string joinPath(const std::string& folder, const char* name) noexcept;
// The current working folder; empty when it cannot be read.
std::string currentFolder() noexcept;
// The folder of the shared object (or program) whose code or data holds
// address; empty when no loaded object holds it.
std::string moduleFolderOf(const void* address) noexcept;
// The folder of the object this library's code was linked into: the shared
// library, or the program that linked the static library.
std::string ownModuleFolder() noexcept;

}  // namespace tlx::platform
