#include "win/folder_watcher_win.h"

#include <memory>
#include <optional>
#include <system_error>

#include "monitor/label_job.h"
#include "support/utf16_win.h"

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
// A label is looked at once no change has come for this long, and again this often while its
// writer holds it open. Looking means opening it in a way that its writer's own open would fail
// against at that very moment; so it is never done while the writer is busy with the file, only
// after it. Short enough for a pass to start well within 0.3 s of a writer's last change.
constexpr std::chrono::milliseconds kLabelQuietInterval{100};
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

// Which folder a handle is open on: volume and file index.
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

// What tells one version of the label from another without opening it (an open could get in the
// way of its writer): size and time of the last write.
struct LabelStamp {
  DWORD sizeHigh = 0;
  DWORD sizeLow = 0;
  FILETIME lastWrite{};
  bool operator==(const LabelStamp& other) const {
    return sizeHigh == other.sizeHigh && sizeLow == other.sizeLow &&
           CompareFileTime(&lastWrite, &other.lastWrite) == 0;
  }
};

// Nothing when there is no label.
std::optional<LabelStamp> StampOfLabel(const std::wstring& labelPath) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(labelPath.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  return LabelStamp{data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime};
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
    // Opening the folder again would report a label that waits there for a pass anyway.
    if (folder == requested_) return;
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
  using Clock = std::chrono::steady_clock;
  const std::wstring labelName = Widen(kLabelFileName);
  std::wstring folder;
  std::wstring labelPath;
  Clock::time_point nextRefresh;
  // When to look at the label: once changes have stopped for a while, or again while its writer
  // holds it.
  std::optional<Clock::time_point> lookAt;
  // The label as it was when last looked at.
  std::optional<LabelStamp> seen;

  const auto labelChanged = [&] { lookAt = Clock::now() + kLabelQuietInterval; };
  const auto lookAtLabel = [&] {
    lookAt.reset();
    seen = StampOfLabel(labelPath);
    if (!seen) return;
    if (LabelHeldByWriter(labelPath)) {
      lookAt = Clock::now() + kLabelQuietInterval;
      return;
    }
    Report();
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
          lookAt.reset();
          folder = requested_.empty() ? std::wstring() : OpenablePath(requested_);
          labelPath = folder.empty() ? std::wstring() : (fs::path(folder) / labelName).wstring();
        }
      }
      if (!watch.IsOpen() && !folder.empty() && watch.Open(folder)) {
        armed_ = true;
        nextRefresh = Clock::now() + checkInterval_;
        // Dropped while nothing watched: nothing else will tell of it.
        labelChanged();
      }

      DWORD timeout = INFINITE;
      if (!folder.empty()) {
        Clock::time_point wakeAt = Clock::now() + checkInterval_;
        if (watch.IsOpen()) wakeAt = nextRefresh;
        if (lookAt) wakeAt = std::min(wakeAt, *lookAt);
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::max(wakeAt - Clock::now(), Clock::duration::zero()));
        timeout = static_cast<DWORD>(wait.count());
      }
      const HANDLE waits[] = {control_.get(), watch.Event()};
      const DWORD woke = WaitForMultipleObjects(watch.IsOpen() ? 2 : 1, waits, FALSE, timeout);
      if (woke == WAIT_FAILED) break;

      if (woke == WAIT_OBJECT_0 + 1) {
        switch (watch.Collect(labelName)) {
          case DirectoryWatch::Changes::Label:
            labelChanged();
            break;
          case DirectoryWatch::Changes::Lost:
            watch.Close();
            armed_ = false;
            lookAt.reset();
            break;
          case DirectoryWatch::Changes::None:
            break;
        }
      }
      if (lookAt && Clock::now() >= *lookAt) lookAtLabel();

      if (watch.IsOpen() && Clock::now() >= nextRefresh) {
        // The held handle keeps a deleted folder in being (see the header): let it go and take
        // the folder the path names now.
        const FolderId held = watch.Id();
        watch.Close();
        if (!watch.Open(folder)) {
          armed_ = false;
          lookAt.reset();
        } else {
          nextRefresh = Clock::now() + checkInterval_;
          // A new folder, or a label whose changes went with the closed handle.
          if (watch.Id() != held || StampOfLabel(labelPath) != seen) labelChanged();
        }
      }
    }
  } catch (...) {
    // No event for the watch: the monitor timer still serves every label.
  }
  armed_ = false;
}

}  // namespace kalvero
