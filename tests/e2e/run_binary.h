#pragma once
// Runs the real program headless on a script, in a fresh folder of its own as the current
// directory, and hands back its exit status, what it said on stderr and the files it wrote.
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zm::e2e {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A folder that lives as long as the object.
class RunFolder {
public:
    RunFolder() {
        std::string pattern = (fs::temp_directory_path() / "zm-e2e-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~RunFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct RunResult {
    int status = -1;  // the exit status, or -1 when the program did not exit by itself
    std::string err;  // what it wrote on stderr
    std::string out;  // what it wrote on stdout
    fs::path dir;     // its current directory

    std::string file(const std::string& name) const { return readFile(dir / name); }
    bool has(const std::string& name) const { return fs::exists(dir / name); }
    // Row 1..25 of a text dump, as its UTF-8 text.
    std::string textRow(const std::string& name, int row) const {
        std::string all = file(name);
        size_t start = 0;
        for (int r = 1; r < row && start != std::string::npos; ++r) {
            start = all.find('\n', start);
            if (start != std::string::npos) ++start;
        }
        if (start == std::string::npos || start >= all.size()) return {};
        return all.substr(start, all.find('\n', start) - start);
    }
};

// Runs ZM_BINARY with the arguments in folder as current directory (stdin empty). A run that
// hangs is killed by the alarm it carries, so a broken build cannot stall the suite.
inline RunResult runIn(const RunFolder& folder, const std::vector<std::string>& args) {
    RunResult result;
    result.dir = folder.path();
    const fs::path errPath = folder.path() / ".stderr";
    const fs::path outPath = folder.path() / ".stdout";
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.path().c_str()) != 0) _exit(126);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        std::string binary = ZM_BINARY;
        argv.push_back(binary.data());
        std::vector<std::string> copies = args;
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        alarm(60);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.err = readFile(errPath);
    result.out = readFile(outPath);
    fs::remove(errPath);
    fs::remove(outPath);
    return result;
}

// Writes the script as "run.script" in the folder and runs it headless.
inline RunResult runScript(const RunFolder& folder, const std::string& script,
                           const std::vector<std::string>& extraArgs = {}) {
    writeFile(folder.path() / "run.script", script);
    std::vector<std::string> args = {"--headless", "--script", "run.script"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    return runIn(folder, args);
}

}  // namespace zm::e2e
