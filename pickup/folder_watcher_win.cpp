#include "pickup/folder_watcher_win.h"

#include <memory>
#include <optional>
#include <system_error>

#include "monitor/label_job.h"
#include "monitor/utf16_win.h"

namespace kalvero {

namespace fs = std::filesystem;

namespace {

// Posted to the watcher's window when a change concerns the label file.
constexpr UINT kLabelChangedMessage = WM_APP + 1;
// Creating, renaming and writing the label; deletions are reported too but need no pass.
constexpr DWORD kChangeFilter =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;
// Room for a few hundred changes between two reads; more are reported as an overflow, which
// counts as a change. Network shares refuse more than 64 KB.
constexpr DWORD kChangeBufferBytes = 16 * 1024;
// How often a label held open by its writer is looked at, until the writer closes it: Windows
// reports the writes but not always the close, and a label is printed only once it is closed.
constexpr std::chrono::milliseconds kWriterCheckInterval{100};
// Paths from this length on need the extended-length form for CreateFileW.
constexpr std::size_t kLongPathLength = MAX_PATH - 12;
constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view kUncPrefix = L"\\\\";
constexpr std::wstring_view kExtendedUncPrefix = L"\\\\?\\UNC\\";

std::wstring OpenablePath(const fs::path& folder) {
  std::wstring path = folder.lexically_normal().make_preferred().wstring();
  if (path.size() < kLongPathLength || path.starts_with(kExtendedPrefix)) return path;
  if (path.starts_with(kUncPrefix)) {
    return std::wstring(kExtendedUncPrefix) + path.substr(kUncPrefix.size());
  }
  return std::wstring(kExtendedPrefix) + path;
}

// Which folder a handle or a path names: volume and file index.
struct FolderId {
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
  bool operator==(const FolderId&) const = default;
};

std::optional<FolderId> IdOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FolderId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

bool IsLabelName(const wchar_t* name, DWORD bytes, const std::wstring& label) {
  // File names are case-insensitive on Windows: "etiqueta_os214plus.TXT" is the same file.
  return CompareStringOrdinal(name, static_cast<int>(bytes / sizeof(wchar_t)), label.c_str(),
                              static_cast<int>(label.size()), TRUE) == CSTR_EQUAL;
}

// True while another program holds the label open for writing: sharing read access only is
// refused then. The same test the dispatcher makes before it prints.
bool LabelHeldByWriter(const std::wstring& labelPath) {
  FileHandle handle(CreateFileW(labelPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return !handle && GetLastError() == ERROR_SHARING_VIOLATION;
}

bool LabelPresent(const std::wstring& labelPath) {
  const DWORD attributes = GetFileAttributesW(labelPath.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// One armed watch: the folder's handle with its pending read of changes.
class DirectoryWatch {
 public:
  enum class Changes { None, Label, Lost };

  DirectoryWatch()
      : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        buffer_(std::make_unique<DWORD[]>(kChangeBufferBytes / sizeof(DWORD))) {
    if (!event_) {
      throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                              "CreateEventW");
    }
  }
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;
  ~DirectoryWatch() { Close(); }

  bool IsOpen() const { return static_cast<bool>(folder_); }
  HANDLE Event() const { return event_.get(); }

  bool Open(const std::wstring& path) {
    Close();
    folder_.reset(CreateFileW(
        path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    const std::optional<FolderId> id = folder_ ? IdOf(folder_.get()) : std::nullopt;
    if (!id || !Read()) {
      Close();
      return false;
    }
    id_ = *id;
    return true;
  }

  void Close() {
    if (folder_ && pending_) {
      // The read must be over before its buffer and OVERLAPPED are reused.
      CancelIo(folder_.get());
      DWORD ignored = 0;
      GetOverlappedResult(folder_.get(), &overlapped_, &ignored, TRUE);
    }
    pending_ = false;
    folder_.reset();
  }

  // Called when the event is set: what the finished read holds; the next read is started.
  Changes Collect(const std::wstring& label) {
    DWORD bytes = 0;
    pending_ = false;
    // A folder deleted or made unreachable ends the read with an error.
    if (!GetOverlappedResult(folder_.get(), &overlapped_, &bytes, FALSE)) return Changes::Lost;
    // No bytes: more changes than the buffer holds; any of them may be the label's.
    Changes changes = bytes == 0 ? Changes::Label : Changes::None;
    const auto* base = reinterpret_cast<const BYTE*>(buffer_.get());
    for (DWORD offset = 0; bytes != 0 && offset + sizeof(FILE_NOTIFY_INFORMATION) <= bytes;) {
      const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(base + offset);
      const bool arrives = info->Action == FILE_ACTION_ADDED ||
                           info->Action == FILE_ACTION_MODIFIED ||
                           info->Action == FILE_ACTION_RENAMED_NEW_NAME;
      if (arrives && IsLabelName(info->FileName, info->FileNameLength, label)) {
        changes = Changes::Label;
      }
      if (info->NextEntryOffset == 0) break;
      offset += info->NextEntryOffset;
    }
    if (!Read()) return Changes::Lost;
    return changes;
  }

  const FolderId& Id() const { return id_; }

 private:
  bool Read() {
    ResetEvent(event_.get());
    overlapped_ = OVERLAPPED{};
    overlapped_.hEvent = event_.get();
    pending_ = ReadDirectoryChangesW(folder_.get(), buffer_.get(), kChangeBufferBytes, FALSE,
                                     kChangeFilter, nullptr, &overlapped_, nullptr) != 0;
    return pending_;
  }

  Handle event_;
  std::unique_ptr<DWORD[]> buffer_;  // DWORD-aligned, as ReadDirectoryChangesW requires
  FileHandle folder_;
  OVERLAPPED overlapped_{};
  bool pending_ = false;
  FolderId id_;
};

}  // namespace

FolderWatcher::FolderWatcher(std::function<void()> onLabelChanged,
                             std::chrono::milliseconds checkInterval)
    : onLabelChanged_(std::move(onLabelChanged)),
      checkInterval_(checkInterval),
      control_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      window_([this](UINT message, WPARAM, LPARAM) {
        if (message != kLabelChangedMessage) return;
        reportQueued_ = false;
        if (onLabelChanged_) onLabelChanged_();
      }) {
  if (!control_) {
    throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                            "CreateEventW");
  }
  worker_ = std::thread([this] { Work(); });
}

FolderWatcher::~FolderWatcher() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  SetEvent(control_.get());
  worker_.join();
}

void FolderWatcher::Watch(const fs::path& folder) {
  {
    std::lock_guard lock(mutex_);
    requested_ = folder;
    requestChanged_ = true;
  }
  armed_ = false;
  SetEvent(control_.get());
}

void FolderWatcher::Report() {
  if (!reportQueued_.exchange(true)) {
    if (!PostMessageW(window_.Get(), kLabelChangedMessage, 0, 0)) reportQueued_ = false;
  }
}

void FolderWatcher::Work() {
  const std::wstring labelName = Widen(kLabelFileName);
  std::wstring folder;
  std::wstring labelPath;
  // A writer holds the label open: it is reported once the writer lets it go.
  bool writerHolding = false;
  using Clock = std::chrono::steady_clock;
  Clock::time_point nextRefresh;

  // The label may be there now: reported when it can be printed.
  const auto labelArrived = [&] {
    writerHolding = LabelPresent(labelPath) && LabelHeldByWriter(labelPath);
    if (!writerHolding && LabelPresent(labelPath)) Report();
  };

  try {
    DirectoryWatch watch;
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (stop_) break;
        if (requestChanged_) {
          requestChanged_ = false;
          watch.Close();
          armed_ = false;
          writerHolding = false;
          folder = requested_.empty() ? std::wstring() : OpenablePath(requested_);
          labelPath = folder.empty() ? std::wstring() : (fs::path(folder) / labelName).wstring();
        }
      }
      if (!watch.IsOpen() && !folder.empty() && watch.Open(folder)) {
        armed_ = true;
        nextRefresh = Clock::now() + checkInterval_;
        // Dropped while nothing watched: nothing else will tell of it.
        labelArrived();
      }

      DWORD timeout = INFINITE;
      if (!folder.empty()) {
        auto wait = watch.IsOpen() ? std::max(nextRefresh - Clock::now(), Clock::duration::zero())
                                   : Clock::duration(checkInterval_);
        if (writerHolding) wait = std::min<Clock::duration>(wait, kWriterCheckInterval);
        timeout =
            static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count());
      }
      const HANDLE waits[] = {control_.get(), watch.Event()};
      const DWORD woke = WaitForMultipleObjects(watch.IsOpen() ? 2 : 1, waits, FALSE, timeout);
      if (woke == WAIT_FAILED) break;

      if (woke == WAIT_OBJECT_0 + 1) {
        switch (watch.Collect(labelName)) {
          case DirectoryWatch::Changes::Label:
            labelArrived();
            break;
          case DirectoryWatch::Changes::Lost:
            watch.Close();
            armed_ = false;
            break;
          case DirectoryWatch::Changes::None:
            break;
        }
      }
      // A writer's close sends no change under Wine: its end is looked for.
      if (woke == WAIT_TIMEOUT && writerHolding) labelArrived();

      if (watch.IsOpen() && Clock::now() >= nextRefresh) {
        // The held handle keeps a deleted folder in being (see the header): let it go and take
        // the folder the path names now.
        const FolderId held = watch.Id();
        const bool labelWaiting = LabelPresent(labelPath);
        watch.Close();
        if (!watch.Open(folder)) {
          armed_ = false;
          writerHolding = false;
        } else {
          nextRefresh = Clock::now() + checkInterval_;
          // A new folder, or a label that came while no handle was open.
          if (watch.Id() != held || !labelWaiting) labelArrived();
        }
      }
    }
  } catch (...) {
    // No event for the watch: the monitor timer still serves every label.
  }
  armed_ = false;
}

}  // namespace kalvero
