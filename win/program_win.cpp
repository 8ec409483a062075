#include "win/program_win.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <system_error>
#include <utility>

#include "program/app_info.h"
#include "support/executable.h"
#include "support/utf16_win.h"
#include "win/message_dialog_win.h"

namespace kalvero {

namespace {

// The shell's verb that opens a folder in the file manager.
constexpr wchar_t kVerboAbrir[] = L"open";
// Longest regional separator setting Windows keeps, terminating null included, with room to
// spare; a longer answer counts as unreadable.
constexpr int kTamanhoSeparador = 16;

// A regional setting of the user (UTF-8); `whenUnreadable` when Windows cannot tell.
std::string ConfiguracaoRegional(LCTYPE setting, char whenUnreadable) {
  wchar_t value[kTamanhoSeparador];
  const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, setting, value, kTamanhoSeparador);
  if (length <= 0) return std::string(1, whenUnreadable);
  return Narrow(std::wstring_view(value, static_cast<std::size_t>(length - 1)));
}

}  // namespace

bool AskYesNo(HWND owner, const std::string& question) {
  return MessageBoxW(owner, Widen(question).c_str(), Widen(kApplicationTitle).c_str(),
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void OpenInFileManager(const std::string& folder) {
  ShellExecuteW(nullptr, kVerboAbrir, Widen(folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void Win32Dialogs::ShowWarning(const std::string& text) {
  options_.warning(kTituloAviso, text);
}

void Win32Dialogs::ShowSecondCopyWarning(const std::string& text) {
  options_.warning(kWarningCaption, text);
}

void Win32Dialogs::ShowError(const std::string& message) {
  ShowErrorBox(message, options_.errorBox);
}

std::optional<std::string> Win32Dialogs::ChooseFolder(const FolderRequest& request) {
  FolderBrowserSettings settings;
  settings.title = request.title;
  settings.flags = kFlagsSelecaoPasta;
  settings.root = nullptr;
  settings.initialSelection = request.initialSelection;
  settings.owner = owner_.Handle();
  return options_.folderBrowser(settings);
}

bool Win32Dialogs::Confirm(const std::string& question) {
  // Asked from the window "Etiqueta", the question is its own: that window waits for the answer.
  return options_.confirm(labelWindow_.Reporting() ? labelWindow_.Handle() : owner_.Handle(),
                          question);
}

std::optional<VersionTime> Win32ExecutableFacts::LastWriteTime() {
  const std::filesystem::path file = executable_.empty() ? CaminhoDoExecutavel() : executable_;
  WIN32_FILE_ATTRIBUTE_DATA data;
  FILETIME local;
  SYSTEMTIME time;
  // The offset in force now, whatever it was at the file's date.
  if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data) ||
      !FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) ||
      !FileTimeToSystemTime(&local, &time)) {
    return std::nullopt;
  }
  return VersionTime{time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute};
}

std::string Win32ExecutableFacts::DateSeparatorSetting() {
  return ConfiguracaoRegional(LOCALE_SDATE, kStandardDateSeparator);
}

std::string Win32ExecutableFacts::TimeSeparatorSetting() {
  return ConfiguracaoRegional(LOCALE_STIME, kStandardTimeSeparator);
}

Win32Program::TrayIconView::TrayIconView(TrayIcon& tray, PopupMenu& menu)
    : tray_(tray), menu_(menu) {
  tray_.SetOnBalloonClick([this] {
    if (events_) events_->NoticeClicked();
  });
  tray_.SetOnCommand([this](UINT id) {
    if (!events_) return;
    switch (id) {
      case kSobreokalveroAssistente1Id:
        events_->SobreokalveroAssistente1Click();
        break;
      case kSair1Id:
        events_->Sair1Click();
        break;
    }
  });
}

Win32Program::TrayIconView::~TrayIconView() {
  // The icon outlives this view by a moment: nothing it reports may reach it then.
  tray_.SetOnCommand({});
  tray_.SetOnBalloonClick({});
}

Win32Program::Win32Program(EventLoop& loop, Win32ProgramOptions options)
    : options_(std::move(options)),
      loop_(loop),
      window_(TfrmPrincipalOptions{.dpi = options_.dpi, .errorBox = options_.errorBox}),
      labelWindow_(TfrmEtiquetaOptions{
          .dpi = options_.dpi, .errorBox = options_.errorBox, .imageFile = options_.imageFile}),
      timer_(window_.Handle(), kIdTimerMonitorArgox, options_.monitorInterval),
      popupMenu1_(CreateTrayPopupMenu()),
      trayIcon1_(loop, options_.trayNotify, options_.errorBox),
      trayView_(trayIcon1_, popupMenu1_),
      dialogs_(window_, labelWindow_, options_),
      instance_(options_.jaEstaEmExecucao),
      settings_(options_.settingsFile),
      fileManager_(options_.folderOpener),
      executable_(options_.executable),
      pickupTimer_([this] {
        if (program_) program_->PickupDue();
      }),
      printers_(catalog_, options_.printers) {
  if (options_.instantPickup) {
    try {
      folderWatcher_.emplace([this] {
        if (program_) program_->LabelChanged();
      });
    } catch (const std::system_error&) {
      // Without the watcher the monitor timer still serves the folder.
    }
  }
  trayIcon1_.SetHint(kApplicationTitle);
  trayIcon1_.SetIcon(window_.SmallIcon());
  trayIcon1_.SetPopupMenu(&popupMenu1_);
  // After the menu closed, the main window gets the shell's WM_NULL.
  trayIcon1_.SetMainWindow(window_.Handle());
  window_.SetForegroundRelay(trayIcon1_.Window());
  loop.AddDialogWindow(window_.Handle());
  loop.AddDialogWindow(labelWindow_.Handle());

  StartProgram(
      program_,
      ProgramPorts{loop, timer_, window_, trayView_, dialogs_, instance_, settings_, fileManager_,
                   executable_, printers_, Watcher(), &pickupTimer_, &labelWindow_},
      ProgramOptions{.statusPause = options_.statusPause, .systemLog = options_.systemLog}, window_,
      trayView_);
  labelWindow_.SetEvents(&program_->LabelEvents());
}

Win32Program::~Win32Program() {
  // The icon itself leaves with trayIcon1_, after the window.
  TearDownProgram(program_, window_, trayView_,
                  {.stopWatching = [this] { folderWatcher_.reset(); },
                   .closeWindow =
                       [this] {
                         // "Etiqueta" goes quiet with the main window, then both go.
                         labelWindow_.SetEvents(nullptr);
                         loop_.RemoveDialogWindow(labelWindow_.Handle());
                         loop_.RemoveDialogWindow(window_.Handle());
                         labelWindow_.Destroy();
                         window_.Destroy();
                       }});
}

}  // namespace kalvero
