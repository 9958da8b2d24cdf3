#pragma once
// The files of a replay: each file the game opens by name is a private copy, made at its first
// use from the file as it stands then (or none, when there is no such file), in a folder of the
// replay's own that goes when the replay ends. A replay so reads the player's own high-score
// table, wherever it lives, and plays its table screens on it, but never changes it.
#include <map>
#include <string>

#include "platform/file_service.h"

namespace zm {

class PrivateCopyFiles : public SystemFileService {
public:
    // Makes the private folder in the temporary directory; ok() tells whether that worked, and
    // error() why not.
    PrivateCopyFiles();
    // Removes the folder with every copy in it.
    ~PrivateCopyFiles() override;
    PrivateCopyFiles(const PrivateCopyFiles&) = delete;
    PrivateCopyFiles& operator=(const PrivateCopyFiles&) = delete;

    bool ok() const { return !folder_.empty(); }
    int error() const { return error_; }
    // The copy a name stands for, made on first use. Names in the private folder are themselves.
    std::string copyOf(const std::string& name);

    int openReadWrite(const std::string& name, FileHandle& handle) override;
    int createNew(const std::string& name, FileHandle& handle) override;
    int followLinks(const std::string& name, std::string& target) override;
    using SystemFileService::describe;
    int describe(const std::string& name, FileInfo& info) override;
    int createBeside(const std::string& name, std::string& tempName, FileHandle& handle) override;
    void removeLeftoversBeside(const std::string& name) override;
    int replace(const std::string& from, const std::string& to) override;
    int remove(const std::string& name) override;

private:
    std::string folder_;
    int error_ = 0;
    std::map<std::string, std::string> copies_;
};

}  // namespace zm
