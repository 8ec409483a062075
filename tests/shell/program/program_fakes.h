// Fakes of the shell's ports for the program layer. Like the monitor's fakes they write into one
// shared log, so a test sees the order of what the program asked of the shell.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fakes.h"
#include "pickup/pickup.h"
#include "settings/settings.h"
#include "shell/program_ports.h"

namespace kalvero::testing {

class FakeLoop final : public ProgramLoop {
 public:
  explicit FakeLoop(EventLog& log) : log_(log) {}
  void ProcessMessages() override {
    log_.push_back("events");
    // A request to end met here marks the loop, as the real loop does.
    if (endRequested) terminated = true;
  }
  bool Terminated() const override { return terminated; }
  void Sleep(std::chrono::milliseconds) override {}
  void Terminate() override {
    log_.push_back("end requested");
    endRequested = true;
  }
  bool endRequested = false;
  bool terminated = false;

 private:
  EventLog& log_;
};

class FakeWindow final : public MainWindowView {
 public:
  explicit FakeWindow(EventLog& log) : log_(log) {}
  void ShowStatusText(const std::string& text) override {
    status = text;
    log_.push_back("status " + text);
  }
  void RepaintNow() override {}
  void ShowVersionLine(const std::string& line) override {
    version = line;
    log_.push_back("version " + line);
  }
  void ShowMonitoredFolder(const std::string& text) override {
    folder = text;
    log_.push_back("folder " + text);
  }
  void ShowInFront() override {
    visible = true;
    log_.push_back("window shown");
  }
  void HideWindow() override {
    visible = false;
    log_.push_back("window hidden");
  }
  void ShowHistory(const std::vector<HistoryRow>& rows) override {
    history = rows;
    log_.push_back("history " + std::to_string(rows.size()));
  }
  void ShowReprintable(const std::vector<ReprintableLabel>& labels) override {
    reprintable = labels;
    log_.push_back("reprintable " + std::to_string(labels.size()));
  }
  std::optional<std::size_t> SelectedReprintable() override { return selected; }
  void ShowHistoryPage() override { log_.push_back("history page"); }
  std::string status = "DORMINDO";
  std::string version = "VERSÃO:";
  std::string folder;
  bool visible = false;
  std::vector<HistoryRow> history;
  std::vector<ReprintableLabel> reprintable;
  std::optional<std::size_t> selected;

 private:
  EventLog& log_;
};

class FakeTray final : public TrayView {
 public:
  explicit FakeTray(EventLog& log) : log_(log) {}
  void ShowIcon(bool on) override {
    if (failOnShow && on) throw std::runtime_error("Sem área de notificação");
    visible = on;
    log_.push_back(on ? "icon on" : "icon off");
  }
  void EnableMenu(bool on) override {
    menuEnabled = on;
    log_.push_back(on ? "menu on" : "menu off");
  }
  void ShowNotice(const std::string& title, const std::string& text) override {
    notices.push_back(title + ": " + text);
    log_.push_back("notice " + title);
  }
  std::vector<std::string> notices;
  bool visible = false;
  bool menuEnabled = false;
  bool failOnShow = false;

 private:
  EventLog& log_;
};

class FakeDialogs final : public ProgramDialogs {
 public:
  explicit FakeDialogs(EventLog& log) : log_(log) {}
  void ShowWarning(const std::string& text) override {
    warnings.push_back(text);
    log_.push_back("warning " + text);
    if (duringWarning) duringWarning();
  }
  void ShowError(const std::string& message) override {
    errors.push_back(message);
    log_.push_back("error " + message);
  }
  std::optional<std::string> ChooseFolder(const FolderRequest& request) override {
    requests.push_back(request);
    log_.push_back("browser");
    return answer;
  }
  bool Confirm(const std::string& question) override {
    questions.push_back(question);
    log_.push_back("question");
    if (duringQuestion) duringQuestion();
    return confirm;
  }
  std::vector<std::string> questions;
  bool confirm = true;
  std::function<void()> duringQuestion;
  std::vector<std::string> warnings;
  std::vector<std::string> errors;
  std::vector<FolderRequest> requests;
  std::optional<std::string> answer;
  std::function<void()> duringWarning;

 private:
  EventLog& log_;
};

class FakeInstance final : public InstanceCheck {
 public:
  explicit FakeInstance(EventLog& log) : log_(log) {}
  bool JaEstaEmExecucao() override {
    log_.push_back("guard");
    if (check) return check();
    return anotherCopyRuns;
  }
  bool anotherCopyRuns = false;
  std::function<bool()> check;

 private:
  EventLog& log_;
};

class FakeSettings final : public SettingsStore {
 public:
  explicit FakeSettings(EventLog& log) : log_(log) {}
  std::string LerPastaMonitorada() override { return stored; }
  void GravarPastaMonitorada(const std::string& folder) override {
    log_.push_back("saved " + folder);
    if (failWrite) throw SettingsError("Unable to write to C:\\kalvero\\kalveroMonitorArgox.ini");
    stored = folder;
  }
  std::filesystem::path SettingsFolder() override {
    // Never the current folder: a test that gives none has no place for the record.
    if (folder.empty()) throw std::runtime_error("GetModuleFileNameW");
    return folder;
  }
  std::string stored;
  bool failWrite = false;
  std::filesystem::path folder;

 private:
  EventLog& log_;
};

class FakeFileManager final : public FileManager {
 public:
  void OpenFolder(const std::string& folder) override { opened.push_back(folder); }
  std::vector<std::string> opened;
};

class FakeExecutable final : public ExecutableFacts {
 public:
  std::optional<VersionTime> LastWriteTime() override {
    if (fail) throw std::runtime_error("GetModuleFileNameW");
    return time;
  }
  std::string DateSeparatorSetting() override { return dateSeparator; }
  std::string TimeSeparatorSetting() override { return timeSeparator; }
  std::optional<VersionTime> time = VersionTime{2024, 3, 5, 7, 8};
  std::string dateSeparator = "/";
  std::string timeSeparator = ":";
  bool fail = false;
};

class FakeFolderWatch final : public FolderWatch {
 public:
  explicit FakeFolderWatch(EventLog& log) : log_(log) {}
  void Watch(const std::filesystem::path& folder) override {
    watched.push_back(folder);
    log_.push_back("watch " + folder.string());
  }
  std::vector<std::filesystem::path> watched;

 private:
  EventLog& log_;
};

class FakeOneShotTimer final : public OneShotTimer {
 public:
  explicit FakeOneShotTimer(EventLog& log) : log_(log) {}
  void Start(std::chrono::milliseconds) override {
    armed = true;
    log_.push_back("pick-up timer set");
  }
  void Cancel() override { armed = false; }
  bool armed = false;

 private:
  EventLog& log_;
};

}  // namespace kalvero::testing
