// OK in the identification dialog to the main window shown, on the program's own windows (the
// offscreen platform), with an enciphered diary of 10,000 and of 100,000 pages (about 2.3 KB
// each, as bench/tools/make-diary.py writes them).
//
// BM_OkToMainWindow: the dialog is up, the name and password typed; the time runs from the
// click on OK to the first paint of the main window, through everything the program does in
// between (the preferences read and the password compared, the lock, the diary read and
// deciphered with its progress window, today's page shown, the preferences rewritten, the
// main window shown). Counters:
//   seconds            that time (the fastest run)
//   limit_seconds      the sum of reading the file and deciphering its lines the plain way
//                      (support/PlainReference.h: read(2), one character at a time, no code of
//                      the program's, no book, no pumps) and an empty frameless window with a
//                      text box shown until its first paint; both timed in every iteration,
//                      fastest kept
//   ratio_to_limit     seconds / limit_seconds
//   peak_over_file     the most heap in use at any moment from OK to the main window shown,
//                      beyond what was in use just before OK, over the file's size (target at
//                      most 1.3). Every allocation of the program is counted: this program
//                      puts its own malloc family over the C library's (below), which notes
//                      the bytes each block holds (malloc_usable_size) as blocks come and go.
//   book_over_file     the heap in use after the start-up beyond that before OK, over the
//                      file's size: what the loaded book itself holds
//
// BM_SealedOkToMainWindow: the same with the same book in the sealed form (the preferences with
// a verifier, the program's own key derivation parameters), as the program wrote them.
// Counters: seconds, book_over_file and
//   peak_over_file     as above, less the key derivation's own arena when the heap holds it
//                      (kdf_arena_mb: the most heap one derivation alone takes)
//
// BM_ExitToGoneOnX: the other end of a run, Exit to the program gone (on an X server only; see
// "Exit to the program gone" below).
#include "forms/CommandButton.h"
#include "forms/QtClock.h"
#include "forms/TextBox.h"
#include "lifecycle/EncryptionForm.h"
#include "lifecycle/MissingForm.h"
#include "lifecycle/PassWordForm.h"
#include "settings/PrefForm.h"
#include "storage/DiaryFile.h"
#include "storage/DiaryFormat.h"
#include "storage/LineCipher.h"
#include "storage/Run.h"
#include "storage/SealedDiary.h"
#include "storage/SilentStorageHost.h"
#include "storage/StorageHost.h"
#include "system/FileSystem.h"
#include "system/PosixFileSystem.h"
#include "window/DiaryMainForm.h"

#include "app/ProgramHost.h"

#include "support/PlainReference.h"
#include "support/ScratchFolder.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

// ---- Heap accounting: the C library's allocator, with the bytes in use counted ----
//
// The executable's malloc, free and the rest stand in front of the C library's for every part
// of the program (Qt, the standard library, storage), and hand the work to glibc's own entry
// points (__libc_malloc and the rest).
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<std::int64_t> g_inUse{0};
std::atomic<std::int64_t> g_peak{0};

void counted(void* block) {
    if (block == nullptr) {
        return;
    }
    const auto now = g_inUse.fetch_add(static_cast<std::int64_t>(malloc_usable_size(block)),
                                       std::memory_order_relaxed) +
                     static_cast<std::int64_t>(malloc_usable_size(block));
    std::int64_t peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void uncounted(void* block) {
    if (block != nullptr) {
        g_inUse.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(block)),
                          std::memory_order_relaxed);
    }
}

std::int64_t heapInUse() {
    return g_inUse.load(std::memory_order_relaxed);
}

// From now on the peak counts from what is in use now.
void restartPeak() {
    g_peak.store(heapInUse(), std::memory_order_relaxed);
}

std::int64_t heapPeak() {
    return g_peak.load(std::memory_order_relaxed);
}

} // namespace

extern "C" {
void* malloc(size_t size) {
    void* block = __libc_malloc(size);
    counted(block);
    return block;
}
void* calloc(size_t count, size_t size) {
    void* block = __libc_calloc(count, size);
    counted(block);
    return block;
}
void* realloc(void* block, size_t size) {
    uncounted(block);
    void* moved = __libc_realloc(block, size);
    if (moved == nullptr && size != 0) {
        counted(block); // it failed: the block is as it was
        return nullptr;
    }
    counted(moved);
    return moved;
}
void free(void* block) {
    uncounted(block);
    __libc_free(block);
}
void* memalign(size_t alignment, size_t size) {
    void* block = __libc_memalign(alignment, size);
    counted(block);
    return block;
}
void* aligned_alloc(size_t alignment, size_t size) {
    return memalign(alignment, size);
}
int posix_memalign(void** result, size_t alignment, size_t size) {
    void* block = memalign(alignment, size);
    if (block == nullptr) {
        return ENOMEM;
    }
    *result = block;
    return 0;
}
void* valloc(size_t size) {
    return memalign(static_cast<size_t>(::sysconf(_SC_PAGESIZE)), size);
}
void* pvalloc(size_t size) {
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return memalign(page, (size + page - 1) / page * page);
}
}

namespace wrenfold {
namespace {

using Clock_ = std::chrono::steady_clock;

constexpr const char* UserName = "bench";
constexpr const char* Password = "wren-bench";

double seconds(Clock_::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The windows as the program shows them; a message or a question would wait for a person, so
// none may come.
class BenchHost final : public StorageHost {
public:
    void setBusyPointer(bool busy) override { program_.setBusyPointer(busy); }
    void setMainCaption(const std::string& caption) override { program_.setMainCaption(caption); }
    void showProgress(const std::string& process) override { program_.showProgress(process); }
    void setProgressText(const std::string& text) override { program_.setProgressText(text); }
    void hideProgress() override { program_.hideProgress(); }
    bool askEncryption(const std::string& prompt) override { fail(prompt); }
    bool askYesNo(const std::string& question) override { fail(question); }
    void warn(const std::string& message) override { fail(message); }

private:
    [[noreturn]] static void fail(const std::string& message) {
        std::fprintf(stderr, "unexpected message: %s\n", message.c_str());
        std::abort();
    }
    ProgramHost program_;
};

const std::string& folder() {
    return bench::scratchFolder("wrenfold-startup");
}

// A page of about 2.3 KB: lines of words, different on every page.
std::string pageText(std::size_t n) {
    static const char* const words[] = {
        "the",     "morning", "was",    "grey",    "and",     "garden", "wet",    "after",
        "rain",    "we",      "walked", "to",      "harbour", "talked", "about",  "summer",
        "letters", "from",    "home",   "arrived", "late",    "again",  "tonight"};
    std::string page;
    std::size_t seed = n * 2654435761u + 1;
    while (page.size() < 2300) {
        if (!page.empty()) {
            page += "\r\n";
        }
        const std::size_t count = 8 + seed % 9;
        for (std::size_t w = 0; w < count; ++w) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            page += (w == 0 ? "" : " ");
            page += words[(seed >> 33) % (sizeof words / sizeof *words)];
        }
    }
    return page;
}

// The working folder of so many pages: the user's enciphered diary and preferences files.
const std::string& workFolder(std::int64_t pages) {
    static std::map<std::int64_t, std::string> made;
    std::string& path = made[pages];
    if (!path.empty()) {
        return path;
    }
    path = folder() + "/pages-" + std::to_string(pages);
    std::filesystem::create_directory(path);
    const auto line = [](std::ofstream& out, std::string_view text) {
        out << Encipher(true, text) << "\r\n";
    };
    std::ofstream diary(path + "/" + UserName + ".dry", std::ios::binary);
    diary << EncipheredMarker << "\r\n";
    for (std::int64_t i = 0; i < pages; ++i) {
        line(diary, "Page " + std::to_string(i + 1));
        line(diary, "Monday, March 4, 2024");
        line(diary, pageText(static_cast<std::size_t>(i)));
        line(diary, EntryTerminator);
    }
    std::ofstream prefs(path + "/" + UserName + ".prf", std::ios::binary);
    prefs << EncipheredMarker << "\r\n";
    // The entry count as the program stores it: a 16-bit number, at most 32767.
    std::string count = std::to_string(std::min<std::int64_t>(pages, 32767));
    count.insert(count.begin(), ' ');
    for (const std::string_view value :
         {std::string_view(Password), std::string_view(), std::string_view("False"),
          std::string_view("False"), std::string_view("False"), std::string_view(" 10"),
          std::string_view("Times New Roman"), std::string_view("12"), std::string_view("True"),
          std::string_view(count)}) {
        line(prefs, value);
    }
    diary.close();
    prefs.close();
    if (!diary || !prefs) {
        std::abort();
    }
    // The plain reference deciphers what the program enciphered: the first memo.
    std::vector<std::string> lines;
    bench::plain::forEachLine(bench::plain::readWhole(path + "/" + UserName + ".dry"),
                              [&](std::string_view text) {
                                  if (lines.size() < 2) {
                                      lines.emplace_back(text);
                                  }
                              });
    std::string memo;
    bench::plain::decipherLine(lines.at(1), memo);
    if (memo != "Page 1") {
        std::abort();
    }
    return path;
}

// The working folder of the same pages sealed: the diary and preferences as the program writes
// them once the sealed form is chosen (the preferences naming the diary's key).
const std::string& sealedWorkFolder(std::int64_t pages) {
    static std::map<std::int64_t, std::string> made;
    std::string& path = made[pages];
    if (!path.empty()) {
        return path;
    }
    path = folder() + "/sealed-pages-" + std::to_string(pages);
    std::filesystem::create_directory(path);
    AppState state;
    state.UserName = UserName;
    state.DiaryPath = path + "/" + UserName + ".dry";
    state.PrefsPath = path + "/" + UserName + ".prf";
    state.TempPath = path + "/temp.tmp";
    state.Entries.resize(static_cast<std::size_t>(pages));
    for (std::int64_t i = 0; i < pages; ++i) {
        state.Entries[static_cast<std::size_t>(i)] = {pageText(static_cast<std::size_t>(i)),
                                                      "Monday, March 4, 2024",
                                                      "Page " + std::to_string(i + 1)};
    }
    state.EntryCount = static_cast<std::int32_t>(pages);
    state.CurrentEntry = state.EntryCount;
    state.SealOn = true;
    PosixFileSystem files;
    QtClock clock;
    SilentStorageHost host;
    SealedKeyring keyring;
    keyring.password = SecretBytes::copyOf(Password); // folded: it is lower case
    StorageContext context{state, files, clock, host, windows1252(), &keyring};
    FormPreferences forms;
    forms.cipherChoice = true;
    forms.sealChoice = true;
    const DiaryEntry& last = state.Entries.back();
    if (!SavePreferences(context, forms) || !SaveWork(context, false, {last.Memo, last.PageText}) ||
        !SavePreferences(context, forms)) {
        std::abort();
    }
    std::filesystem::remove_all(path + "/backups");
    return path;
}

// The most heap one key derivation with the program's parameters takes alone.
std::int64_t kdfArena() {
    const std::int64_t before = heapInUse();
    restartPeak();
    sealed::DataKey key;
    std::string detail;
    if (sealed::makeDataKey(SecretBytes::copyOf(Password), sealed::DefaultParams, key, detail) !=
        sealed::OpenStatus::Opened) {
        std::abort();
    }
    return heapPeak() - before;
}

// The first paint of a window, watched through the whole application.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QString windowName) : name_(std::move(windowName)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~FirstPaint() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool seen() const { return seen_; }
    Clock_::time_point when() const { return when_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
            const QWidget* window = static_cast<QWidget*>(watched)->window();
            if (window->objectName() == name_) {
                seen_ = true;
                when_ = Clock_::now();
            }
        }
        return false;
    }

private:
    QString name_;
    bool seen_ = false;
    Clock_::time_point when_{};
};

void waitFor(const FirstPaint& paint) {
    QElapsedTimer waited;
    waited.start();
    while (!paint.seen()) {
        if (waited.elapsed() > 60000) {
            std::abort();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// What one start-up from OK took.
struct SignIn {
    double seconds = 0;
    std::int64_t peakBeyond = 0; // the most heap in use beyond that before OK
    std::int64_t bookBeyond = 0; // the heap in use after it beyond that before OK
    QSize windowSize;            // the main window's
};

// Signs in as a person does: once the dialog is up, the name and the password typed, OK.
SignIn signInOnce(const std::string& work) {
    resetRun();
    QDir::setCurrent(QString::fromStdString(work));
    installClock(std::make_unique<QtClock>());
    BenchHost host;
    installStorageHost(&host);

    SignIn result;
    std::int64_t before = 0;
    Clock_::time_point clicked;
    FirstPaint shown(QStringLiteral("DiaryMainForm"));
    QTimer typist;
    typist.setInterval(1);
    QObject::connect(&typist, &QTimer::timeout, [&] {
        PassWordForm* dialog = passWordForm().loaded();
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        typist.stop();
        dialog->UserNameText->setText(QString::fromLatin1(UserName));
        dialog->PasswordText->setText(QString::fromLatin1(Password));
        QCoreApplication::processEvents(); // the typing handled, the program idle again
        before = heapInUse();
        restartPeak();
        clicked = Clock_::now();
        dialog->OKButton->click();
    });
    typist.start();
    // Its Load runs the start-up sequence and shows it.
    diaryMainForm().get();
    waitFor(shown);
    result.seconds = seconds(shown.when() - clicked);
    result.peakBeyond = heapPeak() - before;
    result.bookBeyond = heapInUse() - before;
    result.windowSize = diaryMainForm()->size();

    for (auto* unload : {+[] { passWordForm().unload(); }, +[] { missingForm().unload(); },
                         +[] { encryptionForm().unload(); }, +[] { prefForm().unload(); },
                         +[] { diaryMainForm().unload(); }}) {
        unload();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    installStorageHost(nullptr);
    resetRun();
    return result;
}

// The file's lines read and deciphered the plain way, nothing kept.
double readAndDecipher(const std::string& path) {
    const auto start = Clock_::now();
    benchmark::DoNotOptimize(bench::plain::readLines(path, true));
    return seconds(Clock_::now() - start);
}

// An empty frameless window of the main window's size with a text box, shown until its first
// paint.
double emptyWindowFirstMap(const QSize& size) {
    auto window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    window->setObjectName(QStringLiteral("EmptyWindow"));
    window->resize(size);
    auto* box = new QPlainTextEdit(window.get());
    box->setGeometry(10, 10, size.width() - 20, size.height() - 20);
    FirstPaint painted(QStringLiteral("EmptyWindow"));
    const auto start = Clock_::now();
    window->show();
    waitFor(painted);
    const double time = seconds(painted.when() - start);
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return time;
}

void BM_OkToMainWindow(benchmark::State& state) {
    const std::int64_t pages = state.range(0);
    const std::string& work = workFolder(pages);
    const std::string diary = work + "/" + UserName + ".dry";
    const auto fileSize = static_cast<double>(std::filesystem::file_size(diary));
    // Warmed, then each measured once in every iteration, the fastest kept.
    const QSize mainSize = signInOnce(work).windowSize;
    readAndDecipher(diary);
    emptyWindowFirstMap(mainSize);
    double best = 1e30;
    double read = 1e30;
    double map = 1e30;
    SignIn last;
    for (auto _ : state) {
        read = std::min(read, readAndDecipher(diary));
        map = std::min(map, emptyWindowFirstMap(mainSize));
        last = signInOnce(work);
        state.SetIterationTime(last.seconds);
        best = std::min(best, last.seconds);
    }
    const double limit = read + map;
    state.counters["seconds"] = best;
    state.counters["limit_seconds"] = limit;
    state.counters["read_decipher_ms"] = read * 1000;
    state.counters["empty_window_ms"] = map * 1000;
    state.counters["ratio_to_limit"] = best / limit;
    state.counters["peak_over_file"] = static_cast<double>(last.peakBeyond) / fileSize;
    state.counters["book_over_file"] = static_cast<double>(last.bookBeyond) / fileSize;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fileSize));
}

void BM_SealedOkToMainWindow(benchmark::State& state) {
    const std::int64_t pages = state.range(0);
    const std::string& work = sealedWorkFolder(pages);
    const auto fileSize =
        static_cast<double>(std::filesystem::file_size(work + "/" + UserName + ".dry"));
    const std::int64_t arena = kdfArena();
    signInOnce(work); // warmed
    double best = 1e30;
    SignIn last;
    for (auto _ : state) {
        last = signInOnce(work);
        state.SetIterationTime(last.seconds);
        best = std::min(best, last.seconds);
    }
    state.counters["seconds"] = best;
    state.counters["kdf_arena_mb"] = static_cast<double>(arena) / (1 << 20);
    state.counters["peak_over_file"] = static_cast<double>(last.peakBeyond - arena) / fileSize;
    state.counters["book_over_file"] = static_cast<double>(last.bookBeyond) / fileSize;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fileSize));
}

// ---- Exit to the program gone ----
//
// BM_ExitToGoneOnX (on an X server only): the program signed in to the enciphered diary of
// 10,000 pages, today's page changed; the time runs from the click on Yes in "Quit for now?"
// to the program's process gone (its exit status collected): the caption and the window
// minimised, the save of the changed diary (the temporary copy and the diary file, each on
// the disk before the program ends), the process's end. Each exit is a process of its own:
// this program started again as the child (ExitChildVariable names the working folder, and
// ExitPipeVariable the pipe it tells the moment of the click on), which signs in as above,
// changes the page and chooses Exit; the run before the first timed one has kept the day's
// version of the diary, so the timed exits are later saves of the day, as most are. Against
// the plain way of the same: the diary file's bytes as the save left them written durably twice
// (support/PlainReference.h: write, fsync, rename, the folder's fsync), timed in every
// iteration, the fastest of each kept. Counters: seconds, limit_seconds, ratio_to_limit.
constexpr const char* ExitChildVariable = "WRENFOLD_BENCH_EXIT_CHILD";
constexpr const char* ExitPipeVariable = "WRENFOLD_BENCH_EXIT_PIPE";

// In the child: signs in, changes today's page, chooses Exit and answers Yes. The close
// handling ends the process.
void BM_ExitChild(benchmark::State& state) {
    const std::string work = std::getenv(ExitChildVariable);
    const int pipe = std::atoi(std::getenv(ExitPipeVariable));
    for (auto _ : state) {
        resetRun();
        QDir::setCurrent(QString::fromStdString(work));
        installClock(std::make_unique<QtClock>());
        static BenchHost host;
        installStorageHost(&host);
        FirstPaint shown(QStringLiteral("DiaryMainForm"));
        QTimer typist;
        typist.setInterval(1);
        QObject::connect(&typist, &QTimer::timeout, [&] {
            PassWordForm* dialog = passWordForm().loaded();
            if (dialog == nullptr || !dialog->isVisible()) {
                return;
            }
            typist.stop();
            dialog->UserNameText->setText(QString::fromLatin1(UserName));
            dialog->PasswordText->setText(QString::fromLatin1(Password));
            dialog->OKButton->click();
        });
        typist.start();
        DiaryMainForm* main = diaryMainForm().get();
        waitFor(shown);
        main->RightPage->setText(main->RightPage->text() + QStringLiteral(" and then the rain"));
        if (!appState().Changed) {
            std::abort();
        }
        QTimer answer;
        answer.setInterval(1);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(top);
                if (box != nullptr && box->isVisible() && box->text() == "Quit for now?") {
                    answer.stop();
                    const std::int64_t clicked =
                        std::chrono::steady_clock::now().time_since_epoch().count();
                    if (::write(pipe, &clicked, sizeof clicked) != sizeof clicked) {
                        std::abort();
                    }
                    box->button(QMessageBox::Yes)->click();
                    return;
                }
            }
        });
        answer.start();
        main->MnuExit_Click();
        std::abort(); // the close handling ends the program
    }
}

// Starts this program as the child in work; gives the moment of the click on Yes and the
// moment the child's exit status came, its status, or aborts after a minute.
std::pair<Clock_::time_point, Clock_::time_point> exitOnce(const std::string& work) {
    int ends[2];
    if (::pipe(ends) != 0) {
        std::abort();
    }
    const std::string childVariable = std::string(ExitChildVariable) + "=" + work;
    const std::string pipeVariable = std::string(ExitPipeVariable) + "=" + std::to_string(ends[1]);
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        environment.push_back(*variable);
    }
    environment.push_back(const_cast<char*>(childVariable.c_str()));
    environment.push_back(const_cast<char*>(pipeVariable.c_str()));
    environment.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--benchmark_filter=^BM_ExitChild/";
    char* arguments[] = {self.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), &actions, nullptr, arguments, environment.data()) != 0) {
        std::abort();
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    pollfd told{ends[0], POLLIN, 0};
    std::int64_t clicked = 0;
    if (::poll(&told, 1, 60000) != 1 ||
        ::read(ends[0], &clicked, sizeof clicked) != sizeof clicked) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        std::abort();
    }
    ::close(ends[0]);
    // Waited for without taking a core from the child: its end wakes the poll.
    const int exited = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    pollfd ending{exited, POLLIN, 0};
    if (exited < 0 || ::poll(&ending, 1, 60000) != 1) {
        ::kill(child, SIGKILL);
    }
    const auto gone = Clock_::now();
    int status = 0;
    const pid_t ended = ::waitpid(child, &status, 0);
    ::close(exited);
    if (ended != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the exiting program did not end well (status %d)\n", status);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        std::abort();
    }
    return {Clock_::time_point(Clock_::duration(clicked)), gone};
}

// The diary's bytes written durably twice, the plain way, beside it.
double twoDurableWrites(const std::string& work) {
    const std::string bytes = bench::plain::readWhole(work + "/" + UserName + ".dry");
    const std::string path = work + "/plain-copy.dry";
    const auto start = Clock_::now();
    bench::plain::writeDurably(path, bytes);
    bench::plain::writeDurably(path, bytes);
    const double time = seconds(Clock_::now() - start);
    std::filesystem::remove(path);
    return time;
}

void BM_ExitToGoneOnX(benchmark::State& state) {
    const std::int64_t pages = state.range(0);
    // A folder of its own: the exits save into it.
    const std::string work = folder() + "/exit-pages-" + std::to_string(pages);
    std::filesystem::remove_all(work);
    std::filesystem::create_directory(work);
    for (const char* ending : {".dry", ".prf"}) {
        std::filesystem::copy_file(workFolder(pages) + "/" + UserName + ending,
                                   work + "/" + UserName + ending);
    }
    exitOnce(work); // the day's version kept, the page stamped with today
    twoDurableWrites(work);
    double best = 1e30;
    double limit = 1e30;
    for (auto _ : state) {
        limit = std::min(limit, twoDurableWrites(work));
        const auto [clicked, gone] = exitOnce(work);
        state.SetIterationTime(seconds(gone - clicked));
        best = std::min(best, seconds(gone - clicked));
    }
    state.counters["seconds"] = best;
    state.counters["limit_seconds"] = limit;
    state.counters["ratio_to_limit"] = best / limit;
}

// On an X server (QT_QPA_PLATFORM=xcb: scripts/bench.sh and scripts/bench-startup.sh run this
// program on Xvfb) the names end in OnX, so that their figures stand apart from those of the
// offscreen platform, where a window costs next to nothing to show. They run without a window
// manager: the main window begins minimised, which a window manager would keep iconic and
// never paint, while on the bare server it is mapped and painted at once, so the first paint
// is the window as the user gets it after restoring it, less the restoring.
const bool registered = [] {
    if (std::getenv(ExitChildVariable) != nullptr) {
        benchmark::RegisterBenchmark("BM_ExitChild", BM_ExitChild)->Iterations(1);
        return true;
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string onX = platform != nullptr && std::string(platform) == "xcb" ? "OnX" : "";
    if (!onX.empty()) {
        benchmark::RegisterBenchmark("BM_ExitToGoneOnX", BM_ExitToGoneOnX)
            ->ArgName("pages")
            ->Arg(10000)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(5);
    }
    for (const auto& [name, function] :
         {std::pair{"BM_OkToMainWindow", &BM_OkToMainWindow},
          std::pair{"BM_SealedOkToMainWindow", &BM_SealedOkToMainWindow}}) {
        benchmark::RegisterBenchmark((name + onX).c_str(), function)
            ->ArgName("pages")
            ->Arg(10000)
            ->Arg(100000)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(5);
    }
    return true;
}();

} // namespace
} // namespace wrenfold
