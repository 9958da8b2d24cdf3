// Failing disks: every file operation of the table screen and the saves, failed in turn at
// each of its calls, with an error number or a short count. The program must end with the
// right status and report, and the file must hold a whole table, byte for byte the one before
// the failing save or the one after it, with nothing left beside it.
#include <cerrno>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "platform/file_service.h"
#include "score_file_fixture.h"
#include "scores/high_score_screen.h"
#include "scores/record_file.h"

namespace zm::testing {
namespace {

enum class Op { open, createNew, follow, describe, lock, create, read, write, seek, size, flush, close, replace };
// errorBefore reports the error with nothing done; errorAfter does the real work and then reports
// the error, so the caller is told of a failure whose effect is already there; shortCount moves
// one byte less than asked and returns the real call's own result.
enum class How { errorBefore, errorAfter, shortCount };

const char* opName(Op op) {
    switch (op) {
        case Op::open: return "open";
        case Op::createNew: return "create the table";
        case Op::follow: return "follow links";
        case Op::describe: return "describe";
        case Op::lock: return "lock";
        case Op::create: return "create";
        case Op::read: return "read";
        case Op::write: return "write";
        case Op::seek: return "seek";
        case Op::size: return "size";
        case Op::flush: return "flush";
        case Op::close: return "close";
        case Op::replace: return "replace";
    }
    return "?";
}

const char* howName(How how) {
    switch (how) {
        case How::errorBefore: return "fails";
        case How::errorAfter: return "fails after doing its work";
        case How::shortCount: return "comes up short";
    }
    return "?";
}

// The real file service, with the n-th call of one operation made to fail; counts the calls
// and the renames that really happened.
class FaultyFiles : public SystemFileService {
public:
    FaultyFiles() = default;
    // nth counts from 1, since hit() increments the counter before comparing. The default
    // constructor leaves armed_ false, and such a service only counts.
    FaultyFiles(Op op, int nth, How how, int error) : armed_(true), op_(op), nth_(nth), how_(how), error_(error) {}

    int openReadWrite(const std::string& name, FileHandle& handle) override {
        if (hit(Op::open)) return error_;
        return SystemFileService::openReadWrite(name, handle);
    }
    int createNew(const std::string& name, FileHandle& handle) override {
        if (hit(Op::createNew)) return error_;
        return SystemFileService::createNew(name, handle);
    }
    int followLinks(const std::string& name, std::string& target) override {
        return simple(Op::follow, [&] { return SystemFileService::followLinks(name, target); });
    }
    int describe(FileHandle h, FileInfo& info) override {
        return simple(Op::describe, [&] { return SystemFileService::describe(h, info); });
    }
    int describe(const std::string& name, FileInfo& info) override {
        return simple(Op::describe, [&] { return SystemFileService::describe(name, info); });
    }
    int lockExclusive(FileHandle h, int waitMs) override {
        return simple(Op::lock, [&] { return SystemFileService::lockExclusive(h, waitMs); });
    }
    int createBeside(const std::string& name, std::string& tempName, FileHandle& handle) override {
        if (hit(Op::create)) return error_;
        return SystemFileService::createBeside(name, tempName, handle);
    }
    int read(FileHandle h, uint8_t* bytes, size_t count, size_t& done) override {
        return transfer(Op::read, count, done, [&](size_t n) { return SystemFileService::read(h, bytes, n, done); });
    }
    int write(FileHandle h, const uint8_t* bytes, size_t count, size_t& done) override {
        return transfer(Op::write, count, done, [&](size_t n) { return SystemFileService::write(h, bytes, n, done); });
    }
    int seek(FileHandle h, int64_t offset) override {
        return simple(Op::seek, [&] { return SystemFileService::seek(h, offset); });
    }
    int size(FileHandle h, int64_t& bytes) override {
        return simple(Op::size, [&] { return SystemFileService::size(h, bytes); });
    }
    int flush(FileHandle h) override {
        return simple(Op::flush, [&] { return SystemFileService::flush(h); });
    }
    int close(FileHandle h) override {
        return simple(Op::close, [&] { return SystemFileService::close(h); });
    }
    int replace(const std::string& from, const std::string& to) override {
        return simple(Op::replace, [&] {
            int result = SystemFileService::replace(from, to);
            if (result == 0) ++renames;
            return result;
        });
    }

    std::map<Op, int> calls;
    int renames = 0;
    // Set when the chosen call is reached, so that a run whose fault never struck is told apart
    // from one that coped with it.
    bool fired = false;

private:
    // Call it once per operation, as it advances the counter. The fault strikes a single time: for
    // write and nth_ 3, calls 1, 2 and 4 go through and call 3 fails, so the clean-up after a
    // failure meets a working disk.
    bool hit(Op op) {
        int n = ++calls[op];
        if (!armed_ || op != op_ || n != nth_) return false;
        fired = true;
        return true;
    }
    // For any how_ but errorBefore the real work is done and its result dropped in favour of
    // error_. shortCount has no meaning here, and the test leaves that pair out.
    template <typename Real>
    int simple(Op op, Real real) {
        if (!hit(op)) return real();
        if (how_ == How::errorBefore) return error_;
        real();
        return error_;
    }
    template <typename Real>
    int transfer(Op op, size_t count, size_t& done, Real real) {
        if (!hit(op)) return real(count);
        switch (how_) {
            case How::errorBefore: done = 0; return error_;
            case How::errorAfter: real(count); return error_;
            // Needs a count of at least 1, as 0 - 1 would wrap to the largest size_t.
            case How::shortCount: return real(count - 1);
        }
        return 0;
    }

    bool armed_ = false;
    Op op_ = Op::open;
    int nth_ = 0;
    How how_ = How::errorBefore;
    int error_ = 0;
};

struct Start {
    const char* what;
    bool file;
    std::vector<StoredEntry> table;
};

// The players' 400 and 200 make the table from each start. In the full one Ann goes in after F and
// pushes out J, then Bob goes in after H and pushes out I.
const std::vector<Start> kStarts = {
    {"a table of three", true, {{"Ada", 500}, {"Cy", 300}, {"Di", 100}}},
    {"no file", false, {}},
    {"a full table",
     true,
     {{"A", 900},
      {"B", 800},
      {"C", 700},
      {"D", 600},
      {"E", 500},
      {"F", 450},
      {"G", 350},
      {"H", 250},
      {"I", 150},
      {"J", 50}}},
};

class FailingDisk : public ScoreFileTest {
protected:
    // The game's end: both players make the table and type a name.
    int showTable(const Start& start, FileService& files) {
        if (start.file) writeTable(start.table);
        platform.setFileService(&files);
        game.state.players[1].score = 400;
        game.state.players[2].score = 200;
        platform.typeKeys("Ann\rBob\r");
        int status = exitStatusOf([&] { showHighScores(game); });
        // files belongs to the caller and ends with it, so the platform must not keep the pointer.
        platform.setFileService(nullptr);
        return status;
    }

    // The tables the file goes through in a run without faults: before, after the first save,
    // after the second; and how often each operation is called.
    struct CleanRun {
        // The index is the number of renames that took effect, from 0 to 2.
        std::vector<std::string> tables;
        std::map<Op, int> calls;
    };
    CleanRun cleanRun(const Start& start) {
        CleanRun run;
        run.tables.push_back(start.file ? bytesOf(start.table) : std::string());
        std::vector<StoredEntry> t = start.table;
        // Works out the expected table apart from the code under test. Passing scores equal to
        // e.score puts a tie below, and a plain insert is enough because no two scores in these
        // runs are equal.
        auto insert = [&t](StoredEntry e) {
            auto at = t.begin();
            while (at != t.end() && at->score >= e.score) ++at;
            t.insert(at, e);
            if (t.size() > 10) t.pop_back();
        };
        insert({"Ann", 400});
        run.tables.push_back(bytesOf(t));
        insert({"Bob", 200});
        run.tables.push_back(bytesOf(t));
        FaultyFiles counting;
        EXPECT_EQ(showTable(start, counting), -1);
        EXPECT_EQ(fileBytes(), run.tables[counting.renames]) << start.what;
        run.calls = counting.calls;
        std::filesystem::remove(kScoreFile);
        return run;
    }
};

TEST_F(FailingDisk, EveryFailureEndsCleanlyAndKeepsAWholeTable) {
    for (const Start& start : kStarts) {
        CleanRun clean = cleanRun(start);
        for (const auto& [op, count] : clean.calls) {
            for (How how : {How::errorBefore, How::errorAfter, How::shortCount}) {
                bool transfer = op == Op::read || op == Op::write;
                if (how == How::shortCount && !transfer) continue;
                // An open or a create that fails has made nothing; one that reports a failure
                // after making its file is not a service the program can be given.
                if (how == How::errorAfter && (op == Op::open || op == Op::createNew || op == Op::create)) continue;
#ifdef _WIN32
                // A close that fails without closing leaves a handle that keeps, on Windows, every
                // later file from being moved over the one it is on, for as long as the test runs.
                if (how == How::errorBefore && op == Op::close) continue;
#endif
                for (int nth = 1; nth <= count; ++nth) {
                    const int error = op == Op::write ? ENOSPC : EIO;
                    FaultyFiles faulty(op, nth, how, error);
                    const std::string context = std::string(start.what) + ": call " + std::to_string(nth) + " of " +
                                                opName(op) + " " + howName(how);
                    ::testing::internal::CaptureStderr();
                    int status = showTable(start, faulty);
                    std::string report = ::testing::internal::GetCapturedStderr();
                    ASSERT_TRUE(faulty.fired) << context;

                    // The table screen's own open may fail: it shows the players alone and goes on.
                    if (op == Op::open && nth == 1) {
                        EXPECT_EQ(status, -1) << context;
                    } else {
                        // The system's error is named and ends with the status of a failed file;
                        // a record cut short is the game's own error and its own status.
                        const int named = how != How::shortCount ? error
                                          : op == Op::read       ? kShortReadError
                                                                 : kShortWriteError;
                        EXPECT_EQ(status, how != How::shortCount ? kFileFailedStatus : named) << context;
                        EXPECT_NE(report.find("(run-time error " + std::to_string(named) + ")"), std::string::npos)
                            << context << ": " << report;
                    }
                    EXPECT_EQ(fileBytes(), clean.tables[static_cast<size_t>(faulty.renames)]) << context;
                    EXPECT_EQ(strayFiles(), std::vector<std::string>()) << context;
                    std::filesystem::remove(kScoreFile);
                    platform.text().clear();
                    try {
                        while (platform.keyPressed()) platform.readKey();
                    } catch (const ProgramExit&) {}
                }
            }
        }
    }
}

}  // namespace
}  // namespace zm::testing
