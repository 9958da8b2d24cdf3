#pragma once
// Runs the real program headless on a script, in a fresh folder of its own as the current
// directory, and hands back its exit status, what it said on stderr and the files it wrote.
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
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

// A run of ZM_BINARY under way, started by startIn.
struct StartedRun {
    pid_t pid = -1;
    fs::path dir;
    fs::path errPath;
    fs::path outPath;
};

// Who a run is: the tester, or (when the tester is root) a user without rights of its own, for
// runs where file permissions must hold.
enum class RunAs { tester, unprivileged };
inline constexpr uid_t kUnprivilegedUser = 65534;

// Starts ZM_BINARY with the arguments in folder as current directory (stdin empty); `tag` keeps
// the stdout and stderr of runs started side by side apart. `inChild`, when given, is done in the
// new process just before the program starts (a descriptor closed, a limit set). A run that
// hangs is killed by the alarm it carries, so a broken build cannot stall the suite.
inline StartedRun startIn(const RunFolder& folder, const std::vector<std::string>& args, const std::string& tag = "",
                          RunAs as = RunAs::tester, const std::function<void()>& inChild = {}) {
    // The outputs go beside the folder, which may be one the run cannot write.
    const std::string base = folder.path().string() + tag;
    StartedRun run{-1, folder.path(), base + ".stderr", base + ".stdout"};
    run.pid = fork();
    if (run.pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(run.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(run.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        if (as == RunAs::unprivileged && geteuid() == 0 &&
            (setgid(kUnprivilegedUser) != 0 || setuid(kUnprivilegedUser) != 0)) {
            _exit(126);
        }
        if (chdir(folder.path().c_str()) != 0) _exit(126);
        // A run that gets as far as a window's settings keeps them in its folder, not the
        // tester's home.
        setenv("XDG_CONFIG_HOME", (folder.path() / "xdg-config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder.path() / "xdg-data").c_str(), 1);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (inChild) inChild();
        std::vector<char*> argv;
        std::string binary = ZM_BINARY;
        argv.push_back(binary.data());
        std::vector<std::string> copies = args;
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        alarm(300);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    return run;
}

// Waits for a started run to end.
inline RunResult finish(const StartedRun& run) {
    RunResult result;
    result.dir = run.dir;
    int status = 0;
    if (run.pid > 0 && waitpid(run.pid, &status, 0) == run.pid && WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    }
    result.err = readFile(run.errPath);
    result.out = readFile(run.outPath);
    fs::remove(run.errPath);
    fs::remove(run.outPath);
    return result;
}

// Runs ZM_BINARY with the arguments in folder as current directory and waits for its end.
inline RunResult runIn(const RunFolder& folder, const std::vector<std::string>& args) {
    return finish(startIn(folder, args));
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
