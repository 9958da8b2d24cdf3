#pragma once
// The file services of the high-score file (fixed 15-byte records in the current directory).
// PosixFileService is the real one; tests substitute fault-injecting ones.
// (The operations are filled in with the high-score file.)

namespace zm {

class FileService {
public:
    virtual ~FileService() = default;
};

class PosixFileService : public FileService {};

}  // namespace zm
