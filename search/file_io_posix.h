// Descriptors in the engine's pointer-sized FileHandle, shared by the POSIX
// twins of the file and folder seams. POSIX builds only.
#pragma once

#include <cstdint>

#include "search/file_io.h"

namespace parvelo {

// -1, no descriptor, is noFile().
inline int descriptorOf(FileHandle file) { return static_cast<int>(reinterpret_cast<std::intptr_t>(file)); }

inline FileHandle handleOf(int descriptor) {
    return reinterpret_cast<FileHandle>(static_cast<std::intptr_t>(descriptor));
}

}  // namespace parvelo
