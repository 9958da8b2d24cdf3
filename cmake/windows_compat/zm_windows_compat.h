// Read before every source of the Windows build: the POSIX calls that the tests and the fuzz
// targets' scratch folders use, which MinGW's C library lacks.
#pragma once
#ifdef __cplusplus
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <direct.h>
#include <process.h>

// mkdtemp: the template's six X replaced by a name not taken yet, made as a folder.
inline char* mkdtemp(char* pattern) {
    const size_t length = std::strlen(pattern);
    if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    static unsigned made = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        std::snprintf(pattern + length - 6, 7, "%03x%03x", static_cast<unsigned>(_getpid()) & 0xfff, ++made & 0xfff);
        if (_mkdir(pattern) == 0) return pattern;
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}
#endif
