// The two programs as a shell starts them: their answers to the usual options, and what a
// crash of theirs may leave behind.
#include "storage/SealedEnvelope.h"
#include "storage/Secret.h"
#include "system/CoreDumps.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct Answer {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs program with arguments in a shell, with a deadline (a window that opens is a program
// that does not end: timeout ends it with 124), and without a display: the offscreen platform.
Answer run(const std::string& program, const std::string& arguments) {
    char name[] = "/tmp/wrenfold-cli-XXXXXX";
    const fs::path folder = ::mkdtemp(name);
    const std::string command = "cd '" + folder.string() +
                                "' && QT_QPA_PLATFORM=offscreen timeout 20 '" + program + "' " +
                                arguments + " >out.txt 2>err.txt </dev/null";
    const int status = std::system(command.c_str());
    Answer answer;
    answer.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    answer.out = readFile(folder / "out.txt");
    answer.err = readFile(folder / "err.txt");
    fs::remove_all(folder);
    return answer;
}

struct OptionCase {
    const char* program;
    const char* arguments;
    int code;
    const char* out;
    const char* err;
};

TEST(CommandLine, BothProgramsAnswerHelpVersionAndWrongCalls) {
    const std::string version = WRENFOLD_VERSION;
    const OptionCase cases[] = {
        {WRENFOLD_PROGRAM, "--version", 0, "wrenfold (Wrenfold) " WRENFOLD_VERSION "\n", ""},
        {WRENFOLD_PROGRAM, "--help", 0, "Usage: wrenfold [--help] [--version]", ""},
        {WRENFOLD_PROGRAM, "-platform offscreen --help", 0, "Usage: wrenfold", ""},
        {WRENFOLD_TOOL, "--version", 0, "wrenfold-tool (Wrenfold) " WRENFOLD_VERSION "\n", ""},
        {WRENFOLD_TOOL, "--help", 0, "Usage: wrenfold-tool COMMAND", ""},
        {WRENFOLD_TOOL, "check --help", 0, "Usage: wrenfold-tool check", ""},
        {WRENFOLD_TOOL, "--frobnicate check anna", 64, "",
         "wrenfold-tool: unknown option --frobnicate\nTry 'wrenfold-tool --help'"},
        {WRENFOLD_TOOL, "-x check anna", 64, "", "unknown option -x\nTry 'wrenfold-tool --help'"},
        {WRENFOLD_TOOL, "check --dir", 64, "", "--dir needs a value\nTry 'wrenfold-tool --help'"},
        {WRENFOLD_TOOL, "", 64, "", "Try 'wrenfold-tool --help'"},
        {WRENFOLD_TOOL, "frob anna", 64, "", "unknown command frob\nTry 'wrenfold-tool --help'"},
        {WRENFOLD_TOOL, "check anna bob", 64, "", "Try 'wrenfold-tool --help'"},
        {WRENFOLD_TOOL, "export anna out.md", 64, "",
         "needs --format md|html|json|txt\nTry 'wrenfold-tool --help'"},
        {WRENFOLD_TOOL, "check --format md anna", 64, "", "Try 'wrenfold-tool --help'"},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.arguments);
        const Answer answer = run(c.program, c.arguments);
        EXPECT_EQ(answer.code, c.code) << answer.out << answer.err;
        EXPECT_NE(answer.out.find(c.out), std::string::npos) << answer.out;
        EXPECT_NE(answer.err.find(c.err), std::string::npos) << answer.err;
        if (c.code == 0) {
            EXPECT_EQ(answer.err, "");
        } else {
            EXPECT_EQ(answer.out, "");
        }
    }
}

TEST(CommandLine, OptionsStandAnywhereAndDashesEndThem) {
    char name[] = "/tmp/wrenfold-cli-XXXXXX";
    const fs::path folder = ::mkdtemp(name);
    const std::string dir = folder.string();
    for (const std::string& arguments :
         {"check --dir " + dir + " anna", "--dir=" + dir + " check anna", "check anna --di " + dir,
          "check --dir " + dir + " -- anna"}) {
        SCOPED_TRACE(arguments);
        const Answer answer = run(WRENFOLD_TOOL, arguments);
        EXPECT_EQ(answer.code, 2) << answer.err; // no diary there: read, not refused
        EXPECT_NE(answer.out.find(dir + "/anna.dry"), std::string::npos) << answer.out;
    }
    fs::remove_all(folder);
}

// The core-file limit of a running process, as /proc tells it ("0" when none may be written),
// read once the process has set it at its start; empty when the deadline passes first.
std::string coreLimitOnceSet(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string limit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::istringstream lines(readFile("/proc/" + std::to_string(pid) + "/limits"));
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("Max core file size")) {
                std::istringstream words(line.substr(18));
                std::string soft;
                std::string hard;
                words >> soft >> hard;
                limit = soft + " " + hard;
            }
        }
        if (limit == "0 0") {
            return limit;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return limit;
}

// Starts a program that waits (the window waits for a name, the command for a password on its
// standard input, held open here), with core files allowed as far as this process may allow
// them, in a folder of its own; what its core-file limit becomes; then ends it by its pid.
std::string coreLimitOf(const std::vector<std::string>& command, const fs::path& folder) {
    int input[2];
    if (::pipe(input) != 0) {
        return "no pipe";
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        rlimit allowed{};
        ::getrlimit(RLIMIT_CORE, &allowed);
        allowed.rlim_cur = allowed.rlim_max;
        ::setrlimit(RLIMIT_CORE, &allowed);
        ::dup2(input[0], STDIN_FILENO);
        ::close(input[1]);
        if (::chdir(folder.c_str()) != 0) {
            ::_exit(127);
        }
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::vector<char*> argv;
        for (const std::string& word : command) {
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(input[0]);
    const std::string limit = coreLimitOnceSet(pid);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(input[1]);
    return limit;
}

TEST(CommandLine, NeitherProgramMayWriteACoreFile) {
    rlimit own{};
    ::getrlimit(RLIMIT_CORE, &own);
    if (own.rlim_max == 0) {
        GTEST_SKIP() << "core files are switched off for this test already";
    }
    char name[] = "/tmp/wrenfold-cli-XXXXXX";
    const fs::path folder = ::mkdtemp(name);
    // A sealed diary: the command stops to read the password.
    const auto sealed = wrenfold::sealed::seal("", wrenfold::SecretBytes::copyOf("secret"),
                                               wrenfold::sealed::KdfParams{1, 1u << 20});
    ASSERT_TRUE(sealed.ok) << sealed.error;
    std::ofstream(folder / "anna.dry", std::ios::binary) << sealed.bytes;
    EXPECT_EQ(coreLimitOf({WRENFOLD_PROGRAM}, folder), "0 0");
    EXPECT_EQ(
        coreLimitOf({WRENFOLD_TOOL, "check", "--password-stdin", "--dir", folder.string(), "anna"},
                    folder),
        "0 0");
    EXPECT_FALSE(fs::exists(folder / "core"));
    fs::remove_all(folder);
}

TEST(CommandLine, SwitchingCoreDumpsOffMakesTheProcessUndumpable) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool off = wrenfold::switchOffCoreDumps().ok();
        rlimit limit{};
        ::getrlimit(RLIMIT_CORE, &limit);
        ::_exit(off && limit.rlim_cur == 0 && limit.rlim_max == 0 &&
                        ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0
                    ? 0
                    : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
