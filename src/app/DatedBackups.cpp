#include "app/DatedBackups.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "app/AppTexts.h"
#include "store/StoreFileGuards.h"

namespace quelmora {
namespace {

constexpr std::string_view NamePrefix = "Quelmora-";
constexpr std::string_view MainExtension = ".edb";
constexpr std::string_view CompanionExtension = ".edt";

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The stamp and sequence of a backup's base name ("Quelmora-20261213-181500" or "...-181500-2"); false for any
// other name.
bool ParseBaseName(std::string_view base, std::string& stamp, int& sequence) {
    if (base.substr(0, NamePrefix.size()) != NamePrefix) return false;
    base.remove_prefix(NamePrefix.size());
    constexpr std::size_t StampLength = 15;  // "20261213-181500"
    if (base.size() < StampLength || !AllDigits(base.substr(0, 8)) || base[8] != '-' || !AllDigits(base.substr(9, 6)))
        return false;
    stamp = std::string(base.substr(0, StampLength));
    base.remove_prefix(StampLength);
    sequence = 1;
    if (base.empty()) return true;
    if (base[0] != '-' || !AllDigits(base.substr(1)) || base.size() > 6 || base[1] == '0') return false;
    sequence = std::stoi(std::string(base.substr(1)));
    return sequence >= 2;
}

// A name that starts with a backup's base name and one of the pair's extensions, whatever follows.
bool IsBackupFileName(std::string_view name) {
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return false;
    std::string stamp;
    int sequence = 0;
    const std::string_view extension = name.substr(dot, MainExtension.size());
    return ParseBaseName(name.substr(0, dot), stamp, sequence) &&
           (extension == MainExtension || extension == CompanionExtension);
}

std::string BaseNameFor(const std::string& stamp, int sequence) {
    std::string base = std::string(NamePrefix) + stamp;
    if (sequence > 1) base += "-" + std::to_string(sequence);
    return base;
}

LibraryPair PairFor(const std::string& folder, const std::string& base) {
    return {PathInDirectory(folder, base + std::string(MainExtension)),
            PathInDirectory(folder, base + std::string(CompanionExtension))};
}

std::string StampOf(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

int Digits(const std::string& text, std::size_t from, std::size_t count) {
    return std::stoi(text.substr(from, count));
}

std::time_t TimeOfStamp(const std::string& stamp) {
    std::tm local{};
    local.tm_year = Digits(stamp, 0, 4) - 1900;
    local.tm_mon = Digits(stamp, 4, 2) - 1;
    local.tm_mday = Digits(stamp, 6, 2);
    local.tm_hour = Digits(stamp, 9, 2);
    local.tm_min = Digits(stamp, 11, 2);
    local.tm_sec = Digits(stamp, 13, 2);
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// Days since 1970-01-01 of the calendar date in a stamp: days are counted by the date in the name, so a change
// of the clock's zone or summer time never moves a backup to another day.
long DayNumber(const std::string& stamp) {
    const std::chrono::year_month_day date{std::chrono::year(Digits(stamp, 0, 4)),
                                           std::chrono::month(static_cast<unsigned>(Digits(stamp, 4, 2))),
                                           std::chrono::day(static_cast<unsigned>(Digits(stamp, 6, 2)))};
    return std::chrono::sys_days(date).time_since_epoch().count();
}

std::vector<std::string> NamesInFolder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

bool EnsureFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0755) == 0) {
        SyncDirectory(DirectoryOf(folder));
        return true;
    }
    struct stat info {};
    return errno == EEXIST && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The main file goes first: without it the pair is no backup any more, whatever happens to the companion.
void DeleteBackup(const DatedBackup& backup) {
    ::unlink(backup.files.main.c_str());
    ::unlink(backup.files.companion.c_str());
}

// A free name for a backup made at `now` in folder.
std::pair<std::string, int> FreeName(const std::string& folder, std::time_t now) {
    const std::string stamp = StampOf(now);
    int sequence = 1;
    for (;; ++sequence) {
        const LibraryPair pair = PairFor(folder, BaseNameFor(stamp, sequence));
        if (!FileExists(pair.main) && !FileExists(pair.companion)) break;
    }
    return {stamp, sequence};
}

DatedBackup BackupNamed(const std::string& folder, const std::string& stamp, int sequence) {
    DatedBackup backup;
    backup.files = PairFor(folder, BaseNameFor(stamp, sequence));
    backup.stamp = stamp;
    backup.sequence = sequence;
    backup.time = TimeOfStamp(stamp);
    return backup;
}

// Second names for the start-up copy's files, companion first like every pair that comes into place.
bool LinkPair(const LibraryPair& from, const LibraryPair& to) {
    if (::link(from.companion.c_str(), to.companion.c_str()) != 0) return false;
    if (::link(from.main.c_str(), to.main.c_str()) != 0) {
        ::unlink(to.companion.c_str());
        return false;
    }
    SyncDirectory(DirectoryOf(to.main));
    return true;
}

// Makes a backup of `from` under a new dated name, without pruning.
bool MakeBackupOf(const LibraryPair& from, bool mayLink, const std::string& runDirectory, const BackupClock& clock,
                  DatedBackup* made) {
    const std::string folder = DatedBackupFolder(runDirectory);
    if (!FileExists(from.main) || !EnsureFolder(folder)) return false;
    const auto [stamp, sequence] = FreeName(folder, clock());
    const DatedBackup backup = BackupNamed(folder, stamp, sequence);
    if (!(mayLink && LinkPair(from, backup.files)) && !CopyLibraryPair(from, backup.files)) return false;
    if (made) *made = backup;
    return true;
}

}  // namespace

BackupClock SystemBackupClock() {
    return [] { return std::time(nullptr); };
}

std::string DatedBackup::Label() const {
    if (stamp.size() != 15) return stamp;
    std::string label = stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " +
                        stamp.substr(9, 2) + ":" + stamp.substr(11, 2) + ":" + stamp.substr(13, 2);
    if (sequence > 1) label += " (" + std::to_string(sequence) + ")";
    return label;
}

std::string DatedBackupFolder(const std::string& runDirectory) {
    return PathInDirectory(runDirectory, DatedBackupFolderName);
}

std::vector<DatedBackup> ListDatedBackups(const std::string& runDirectory) {
    const std::string folder = DatedBackupFolder(runDirectory);
    std::vector<DatedBackup> backups;
    for (const std::string& name : NamesInFolder(folder)) {
        if (name.size() <= MainExtension.size() || !name.ends_with(MainExtension)) continue;
        std::string stamp;
        int sequence = 0;
        if (!ParseBaseName(std::string_view(name).substr(0, name.size() - MainExtension.size()), stamp, sequence))
            continue;
        DatedBackup backup = BackupNamed(folder, stamp, sequence);
        if (FileExists(backup.files.companion)) backups.push_back(std::move(backup));
    }
    std::sort(backups.begin(), backups.end(), [](const DatedBackup& a, const DatedBackup& b) {
        return a.stamp != b.stamp ? a.stamp > b.stamp : a.sequence > b.sequence;
    });
    return backups;
}

int NodeCountOf(const DatedBackup& backup) {
    RecordStore store;
    if (!store.OpenDatabaseReadOnly(backup.files.main)) return -1;
    int count = 0;
    for (const TreeFields& record : store.ReadTreeFields(TreeFieldNumbers{})) count += record.deleted ? 0 : 1;
    store.CloseDatabase();
    return count;
}

bool MakeDatedBackup(const std::string& runDirectory, const BackupClock& clock, DatedBackup* made) {
    const std::time_t now = clock();
    if (!MakeBackupOf(
            LibraryPair::InRunDirectory(runDirectory), false, runDirectory, [now] { return now; }, made))
        return false;
    PruneDatedBackups(runDirectory, now);
    return true;
}

bool MakeStartupBackups(const std::string& runDirectory, const BackupClock& clock) {
    RemoveBackupLeftovers(runDirectory);
    const bool copied = MakeStartupCopies(runDirectory);
    SeparateLibraryFromBackups(runDirectory);
    return copied && KeepStartupCopyAsDatedBackup(runDirectory, clock);
}

void PrepareStartupBackups(const std::string& runDirectory) {
    RemoveBackupLeftovers(runDirectory);
    // What a start killed in the middle of its copy left under the copy's temporary names.
    RemovePair(StartupCopyPair(runDirectory).WithSuffix(".copy"));
    SeparateLibraryFromBackups(runDirectory);
}

struct BackgroundStartupBackups::Worker {
    PairCopy copy;
    std::shared_ptr<WriteHold> hold = std::make_shared<WriteHold>();
    QObject context;  // on the thread that started the worker: `done` runs there
    std::atomic<bool> cancelled = false;
    std::atomic<bool> finished = false;
    bool copied = false;  // read once the thread is joined
    std::thread thread;

    void Run(const std::string& runDirectory, const BackupClock& clock, const std::function<void()>& hook,
             const std::function<void(bool)>& done) {
        // Writes wait for this release on every path out of here.
        struct Release {
            WriteHold& hold;
            ~Release() { hold.Release(); }
        } release{*hold};
        if (hook) hook();
        // Given up or not, Finish lets the snapshot go (a cancelled one at once, leaving nothing behind).
        copied = copy.Finish(StartupCopyPair(runDirectory), PairCheck::Opens) && !cancelled;
        // Two links to the copy just made (kept even when the program is closing), before anything else of the
        // run makes a backup of its own.
        if (copied) KeepStartupCopyAsDatedBackup(runDirectory, clock);
        hold->Release();
        finished = true;
        if (done) {
            QMetaObject::invokeMethod(
                &context, [done, made = copied] { done(made); }, Qt::QueuedConnection);
        }
    }
};

BackgroundStartupBackups::BackgroundStartupBackups(std::string runDirectory, BackupClock clock)
    : runDirectory_(std::move(runDirectory)), clock_(std::move(clock)) {}

BackgroundStartupBackups::~BackgroundStartupBackups() {
    Abandon();
}

bool BackgroundStartupBackups::Start(RecordStore& store, std::function<void(bool copied)> done) {
    Abandon();
    worker_.reset();
    const LibraryPair library = LibraryPair::InRunDirectory(runDirectory_);
    // As MakeStartupCopies: nothing to copy at the first run, nothing written where the program may not write.
    if (!FileExists(library.main) || !MayWrite(runDirectory_)) return false;
    auto worker = std::make_unique<Worker>();
    if (!worker->copy.TakeSnapshot(library)) return false;
    Worker* w = worker.get();
    try {
        w->thread = std::thread([w, runDirectory = runDirectory_, clock = clock_, hook = workerHook_,
                                 done = std::move(done)]() mutable { w->Run(runDirectory, clock, hook, done); });
    } catch (const std::system_error&) {
        return false;  // no worker: the snapshot goes, and nothing is held
    }
    worker_ = std::move(worker);
    // Before the library opens, and so before any write of the run; a worker already done has released it.
    store.HoldWritesUntil(w->hold);
    // The copy's own check reads every page of the memo file as the open will find it (no write comes in
    // between), so the open leaves that long check to it: damage there keeps the copy from replacing the previous
    // one.
    store.CheckOnlyMainFileAtNextOpen();
    return true;
}

bool BackgroundStartupBackups::Wait() {
    if (!worker_) return false;
    if (worker_->thread.joinable()) worker_->thread.join();
    return worker_->copied;
}

void BackgroundStartupBackups::Abandon() {
    if (!worker_) return;
    worker_->cancelled = true;
    worker_->copy.Cancel();
    Wait();
}

bool BackgroundStartupBackups::Running() const {
    return worker_ && !worker_->finished;
}

bool SeparateLibraryFromBackups(const std::string& runDirectory) {
    const LibraryPair library = LibraryPair::InRunDirectory(runDirectory);
    auto shared = [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 && info.st_nlink > 1;
    };
    if (!shared(library.main) && !shared(library.companion)) return true;
    // The library's own files are written anew under temporary names and renamed over it, so the other names
    // keep the files as they are.
    return CopyLibraryPair(library, library);
}

bool KeepStartupCopyAsDatedBackup(const std::string& runDirectory, const BackupClock& clock) {
    const std::time_t now = clock();
    // The start-up copy is written anew, under temporary names renamed into place, at every start, so the files
    // it is now stay as they are under their second name.
    if (!MakeBackupOf(
            StartupCopyPair(runDirectory), true, runDirectory, [now] { return now; }, nullptr))
        return false;
    PruneDatedBackups(runDirectory, now);
    return true;
}

void PruneDatedBackups(const std::string& runDirectory, std::time_t now) {
    const long today = DayNumber(StampOf(now));
    std::set<long> daysKept;
    int index = 0;
    bool deleted = false;
    for (const DatedBackup& backup : ListDatedBackups(runDirectory)) {
        if (index++ < NewestBackupsKept) continue;
        const long day = DayNumber(backup.stamp);
        if (today - day < DaysWithOneBackupKept && daysKept.insert(day).second) continue;
        DeleteBackup(backup);
        deleted = true;
    }
    if (deleted) SyncDirectory(DatedBackupFolder(runDirectory));
}

void RemoveBackupLeftovers(const std::string& runDirectory) {
    const std::string folder = DatedBackupFolder(runDirectory);
    std::set<std::string> whole;
    for (const DatedBackup& backup : ListDatedBackups(runDirectory)) {
        whole.insert(BaseNameOf(backup.files.main));
        whole.insert(BaseNameOf(backup.files.companion));
    }
    // Only names of the backups' own files: a temporary copy ("...edb.copy"), its journal, a companion whose main
    // file never came, a main file whose companion was lost.
    bool removed = false;
    for (const std::string& name : NamesInFolder(folder)) {
        if (!IsBackupFileName(name) || whole.count(name)) continue;
        ::unlink(PathInDirectory(folder, name).c_str());
        removed = true;
    }
    if (removed) SyncDirectory(folder);
}

DatedBackups::DatedBackups(std::string runDirectory, LibraryDatabase& library, RecordStore& store, CodeTree& tree,
                           UserPrompts& prompts, BackupClock clock)
    : runDirectory_(std::move(runDirectory)),
      library_(library),
      store_(store),
      tree_(tree),
      prompts_(prompts),
      clock_(std::move(clock)) {}

RestoreOutcome DatedBackups::RestoreDatedBackup(const DatedBackup& backup) {
    if (prompts_.ShowMessage(texts::DatedRestoreQuestionText(backup.Label()), MessageButtons::OkCancel,
                             MessageIcon::Question, texts::MessageCaption()) != MessageAnswer::Ok) {
        return RestoreOutcome::Cancelled;
    }
    // The backup of the library as it is comes first; pruning waits until the restore is over, so the chosen
    // backup cannot be the one the new backup pushes out.
    // This start's own backups come first.
    store_.WaitForHeldWrites();
    const LibraryPair library = LibraryPair::InRunDirectory(runDirectory_);
    if (FileExists(library.main) && !MakeBackupOf(library, false, runDirectory_, clock_, nullptr)) {
        Show(texts::BackupBeforeRestoreFailedText(), MessageIcon::Exclamation);
        return RestoreOutcome::Failed;
    }
    return PutCopyBackAndReopen(backup.files, runDirectory_, library_, store_, tree_, prompts_,
                                {texts::DatedRestoreFailedText(), texts::DatedRestoredText(), true,
                                 [this] { PruneDatedBackups(runDirectory_, clock_()); }});
}

bool DatedBackups::BackUpBeforeEmptying() {
    store_.WaitForHeldWrites();
    return MakeDatedBackup(runDirectory_, clock_);
}

bool DatedBackups::BackUpBeforeRestoringStartupCopy() {
    store_.WaitForHeldWrites();
    return !FileExists(LibraryPair::InRunDirectory(runDirectory_).main) || MakeDatedBackup(runDirectory_, clock_);
}

void DatedBackups::Show(const std::string& text, MessageIcon icon) {
    prompts_.ShowMessage(text, MessageButtons::Ok, icon, texts::MessageCaption());
}

}  // namespace quelmora
